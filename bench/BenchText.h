#pragma once

#include <QString>

#include <random>

namespace yurane::bench {

inline constexpr qsizetype mebibyteUnits = 1024 * 1024 / sizeof(char16_t); // 1 MiB of UTF-16
inline constexpr qsizetype textUnits = 10 * mebibyteUnits;

// Mixed ASCII and Japanese filler with the occurrences spread evenly. The filler lacks the search
// string's first unit, so it adds no occurrence of its own.
inline QString makeText(const QString& search, int occurrences, qsizetype units = textUnits) {
    QString filler =
        QStringLiteral("abcdefghijklmnopqrstuvwxyz ABCXYZ 0123456789.,\n"
                       "あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほ"
                       "漢字仮名文字列置換日本語東京都クリップボードテキストツール、。");
    filler.remove(search.front());
    std::mt19937 random(7);
    std::uniform_int_distribution<qsizetype> unit(0, filler.size() - 1);
    const qsizetype fillerUnits = units - occurrences * search.size();
    QString text;
    text.reserve(units);
    qsizetype written = 0;
    for (int gap = 0; gap <= occurrences; ++gap) {
        for (const qsizetype end = fillerUnits * (gap + 1) / (occurrences + 1); written < end;
             ++written)
            text += filler.at(unit(random));
        if (gap < occurrences)
            text += search;
    }
    return text;
}

} // namespace yurane::bench
