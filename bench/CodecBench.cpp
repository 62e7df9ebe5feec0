// The clipboard text's conversions at 100 MB: UTF-8 read in pieces as another program's transfer
// delivers them, and the program's text encoded for other programs; the core's beside Qt's.
#include "Suites.h"

#include "core/TextReceiver.h"
#include "core/Utf8.h"

#include <QString>
#include <QStringDecoder>
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr qsizetype textBytes = 100'000'000;
constexpr qsizetype pieceBytes = 1024 * 1024; // what xclip sends at a time

struct Text {
    QByteArray utf8;
    QString utf16;
};

Text withUtf16(QString utf16) {
    return {utf16.toUtf8(), utf16};
}

// As the whole-job benchmark's text: pieces of 1 to 20 characters drawn from ASCII and Japanese,
// joined by "abc".
Text mixedText() {
    const QString filler =
        QStringLiteral("bcdefghijklmnopqrstuvwxyz ABCXYZ 0123456789.,\n"
                       "あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほ"
                       "漢字仮名文字列置換日本語東京都クリップボードテキストツール、。");
    std::mt19937 random(7);
    std::vector<QString> pieces(4096);
    for (QString& piece : pieces) {
        for (auto length = 1 + random() % 20; length > 0; --length) {
            piece += filler.at(random() % filler.size());
        }
    }
    std::vector<qsizetype> pieceSizes;
    for (const QString& piece : pieces) {
        pieceSizes.push_back(piece.toUtf8().size() + 3);
    }
    QString text;
    for (qsizetype bytes = 0; bytes < textBytes;) {
        const size_t chosen = random() % pieces.size();
        text += pieces[chosen];
        text += QStringLiteral("abc");
        bytes += pieceSizes[chosen];
    }
    return withUtf16(text);
}

Text asciiText() {
    std::mt19937 random(7);
    QString text(textBytes, Qt::Uninitialized);
    for (QChar& unit : text) {
        unit = QChar(char16_t(0x20 + random() % 0x5F));
    }
    return withUtf16(text);
}

// The bytes in the pieces of a transfer.
template <typename Take> void inPieces(const QByteArray& bytes, Take take) {
    for (qsizetype from = 0; from < bytes.size(); from += pieceBytes) {
        take(QByteArrayView(bytes).sliced(from, std::min(pieceBytes, bytes.size() - from)));
    }
}

QString decode(const QByteArray& bytes) {
    yurane::TextReceiver receiver(yurane::TextReceiver::Encoding::Utf8);
    receiver.reserve(bytes.size());
    inPieces(bytes, [&receiver](QByteArrayView piece) { receiver.append(piece); });
    return receiver.finish().value_or(QString());
}

// Qt's decoder as the program used it: each piece into the room after the text.
QString decodeQt(const QByteArray& bytes) {
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    QString text;
    text.reserve(bytes.size());
    inPieces(bytes, [&](QByteArrayView piece) {
        const qsizetype size = text.size();
        text.resize(size + decoder.requiredSpace(piece.size()));
        text.resize(decoder.appendToBuffer(text.data() + size, piece) - text.constData());
    });
    return text;
}

// One conversion, checked once against the expected result.
template <typename In, typename Out>
void benchStep(benchmark::State& state, const In& input, const Out& expected,
               Out (*convert)(const In&)) {
    if (convert(input) != expected) {
        state.SkipWithError("wrong result");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(convert(input).constData());
    }
}

// The least a conversion can cost: its result copied onto pages as fresh as its own.
template <typename Out> void benchFloor(benchmark::State& state, const Out& expected) {
    for (auto _ : state) {
        Out copy(expected.size(), Qt::Uninitialized);
        std::memcpy(copy.data(), expected.constData(), expected.size() * sizeof(expected[0]));
        benchmark::DoNotOptimize(copy.constData());
    }
}

QByteArray encode(const QString& text) {
    return yurane::encodeUtf8(text);
}

QByteArray encodeQt(const QString& text) {
    return text.toUtf8();
}

// The text as one reader of a transfer takes it from the program: pieces encoded one over the
// other. Checked once against the whole.
void benchPieces(benchmark::State& state, const QString& text, const QByteArray& expected) {
    const auto eachPiece = [&text](auto take) {
        yurane::Utf8Pieces pieces(text, pieceBytes);
        for (QByteArrayView piece = pieces.next(); !piece.isEmpty(); piece = pieces.next()) {
            take(piece);
        }
    };
    QByteArray joined;
    eachPiece([&joined](QByteArrayView piece) { joined += piece; });
    if (joined != expected) {
        state.SkipWithError("wrong result");
        return;
    }
    for (auto _ : state) {
        qsizetype bytes = 0;
        eachPiece([&bytes](QByteArrayView piece) { bytes += piece.size(); });
        benchmark::DoNotOptimize(bytes);
    }
}

} // namespace

namespace yurane::bench {

// Ours, Qt's and the floor, and the line of the table for them.
template <typename In, typename Out>
void registerStep(Table& table, const std::string& name, const In& input, const Out& expected,
                  Out (*ours)(const In&), Out (*qt)(const In&), std::optional<double> target) {
    const std::string oursName = "Utf8" + name;
    const std::string qtName = "Qt" + name;
    const std::string floorName = "Floor" + name;
    benchmark::RegisterBenchmark(oursName.c_str(), benchStep<In, Out>, input, expected, ours)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(qtName.c_str(), benchStep<In, Out>, input, expected, qt)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(floorName.c_str(), benchFloor<Out>, expected)
        ->Unit(benchmark::kMillisecond);
    table.lines.push_back(
        {name, {{oursName, qtName, {}}, {oursName, floorName, {}}, {oursName, {}, target}}});
}

Table registerCodecBenchmarks() {
    Table table{"Utf8 / Qt, / Floor, and Utf8 alone (target at 100 MB)", {}};
    const struct {
        const char* name;
        Text text;
        std::optional<double> target;
    } texts[] = {{"mixed", mixedText(), 70.0}, {"ascii", asciiText(), {}}};
    for (const auto& [name, text, target] : texts) {
        registerStep(table, "Decode/" + std::string(name), text.utf8, text.utf16, decode, decodeQt,
                     target);
        registerStep(table, "Encode/" + std::string(name), text.utf16, text.utf8, encode, encodeQt,
                     target);
        const std::string pieces = "Utf8EncodePieces/" + std::string(name);
        benchmark::RegisterBenchmark(pieces.c_str(), benchPieces, text.utf16, text.utf8)
            ->Unit(benchmark::kMillisecond);
        table.lines.push_back({"Pieces/" + std::string(name),
                               {{pieces, "QtEncode/" + std::string(name), {}},
                                {pieces, "FloorEncode/" + std::string(name), {}},
                                {pieces, {}, {}}}});
    }
    return table;
}

} // namespace yurane::bench
