// The settings file's rules on arbitrary content: a section, a key and a value from the input
// are written into the rest of it, and the result is checked against the rules, stated here
// independently of the reader and writer.
#include "FuzzInput.h"
#include "core/IniFile.h"

#include <QList>

#include <utility>

using namespace yurane;
using namespace yurane::fuzz;

namespace {

// The file's encoding on this system.
QString text(QByteArrayView bytes) {
    return QString::fromUtf8(bytes);
}

bool isBlank(QChar c) {
    return QStringView(u" \t\n\v\f\r").contains(c);
}

QString withoutBlanks(const QString& name) {
    qsizetype begin = 0;
    qsizetype end = name.size();
    while (begin < end && isBlank(name[begin])) {
        ++begin;
    }
    while (end > begin && isBlank(name[end - 1])) {
        --end;
    }
    return name.sliced(begin, end - begin);
}

QString otherCase(const QString& name) {
    QString flipped = name;
    for (QChar& c : flipped) {
        if (c.unicode() < 0x80 && c.isLetter()) {
            c = c.isUpper() ? c.toLower() : c.toUpper();
        }
    }
    return flipped;
}

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

struct FileLine {
    QByteArrayView text;
    QByteArrayView lineBreak;
};

// Lines end at CR LF, CR or LF; the last may have no break.
QList<FileLine> linesOf(QByteArrayView content) {
    QList<FileLine> lines;
    qsizetype begin = 0;
    while (begin < content.size()) {
        qsizetype end = begin;
        while (end < content.size() && content[end] != '\r' && content[end] != '\n') {
            ++end;
        }
        qsizetype next = end;
        if (next < content.size()) {
            next += content.sliced(next).startsWith("\r\n") ? 2 : 1;
        }
        lines.append({content.sliced(begin, end - begin), content.sliced(end, next - end)});
        begin = next;
    }
    return lines;
}

struct Request {
    QString section; // without blanks around it
    QString key;
    QString value;
};

bool fitsOnOneLine(const QString& name) {
    return !name.contains(u'\r') && !name.contains(u'\n') && !name.contains(QChar(u'\0'));
}

bool isWritable(const Request& r) {
    return fitsOnOneLine(r.section) && fitsOnOneLine(r.key) && fitsOnOneLine(r.value) &&
           !r.key.contains(u'=') && !r.key.startsWith(u'[') && !r.key.startsWith(u';');
}

// A value reads back without its blanks, cut to whole characters within 1023 bytes.
void requireReadBack(const QString& read, const QString& written) {
    const QByteArray full = written.toUtf8().trimmed();
    const QByteArray got = read.toUtf8();
    require(full.startsWith(got) && got.size() <= 1023, "a written value reads back");
    require(got == full || got.size() > 1023 - 4, "a value is cut only at 1023 bytes");
}

// Every line but the key line of the request is kept in order, byte for byte; the new lines
// are the key line, after a new section line when the section is new.
void requireOtherLinesKept(QByteArrayView before, QByteArrayView after, const Request& r) {
    const QList<FileLine> old = linesOf(before);
    const QList<FileLine> now = linesOf(after);
    qsizetype head = 0;
    while (head < old.size() && head < now.size() && old[head].text == now[head].text) {
        ++head;
    }
    qsizetype tail = 0;
    while (tail < old.size() - head && tail < now.size() - head &&
           old[old.size() - 1 - tail].text == now[now.size() - 1 - tail].text) {
        ++tail;
    }
    const qsizetype dropped = old.size() - head - tail;
    const qsizetype added = now.size() - head - tail;
    require(dropped <= 1, "at most one line is replaced");
    if (dropped == 1) {
        const QByteArrayView line = old[head].text.trimmed();
        require(line.contains('=') &&
                    sameName(withoutBlanks(text(line.first(line.indexOf('=')))), r.key),
                "the replaced line is the key's line");
    }
    const QByteArray keyLine = r.key.toUtf8() + '=' + r.value.toUtf8();
    const QByteArray sectionLine = '[' + r.section.toUtf8() + ']';
    const bool justKey = added == 1 && now[head].text == keyLine;
    const bool sectionAndKey = added == 2 && dropped == 0 && now[head].text == sectionLine &&
                               now[head + 1].text == keyLine;
    // The key's line may have kept its text and gained a CR LF.
    const bool sameTexts = added == 0 && dropped == 0;
    require(justKey || sectionAndKey || sameTexts,
            "the new lines are the key line and its section");
    for (qsizetype i = 0; i < now.size(); ++i) {
        const bool isNew = i >= head && i < head + added;
        const qsizetype oldIndex = i < head ? i : i - added + dropped;
        // The key's line is written whole, with CR LF, even when its text stays the same.
        const bool rewritten = isNew || now[i].text == keyLine;
        const bool kept = !isNew && now[i].lineBreak == old[oldIndex].lineBreak;
        // Lines added after an open last line start on a line of their own.
        const bool closed =
            !isNew && oldIndex == old.size() - 1 && old[oldIndex].lineBreak.isEmpty();
        require(kept || ((rewritten || closed) && now[i].lineBreak == "\r\n"),
                "line breaks are kept, and written lines end in CR LF");
    }
}

// Names that the content may hold, to probe keys other than the written one.
QList<std::pair<QString, QString>> probes(QByteArrayView content) {
    QList<QString> sections;
    QList<QString> keys;
    for (const FileLine& line : linesOf(content)) {
        const QByteArrayView trimmed = line.text.trimmed();
        if (trimmed.startsWith('[') && trimmed.contains(']') && sections.size() < 8) {
            sections.append(withoutBlanks(text(trimmed.sliced(1, trimmed.lastIndexOf(']') - 1))));
        } else if (trimmed.contains('=') && keys.size() < 8) {
            keys.append(withoutBlanks(text(trimmed.first(trimmed.indexOf('=')))));
        }
    }
    QList<std::pair<QString, QString>> pairs;
    for (const QString& section : sections) {
        for (const QString& key : keys) {
            pairs.append({section, key});
        }
    }
    return pairs;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input(data, size);
    const QString section = text(input.field());
    const QString key = text(input.field());
    // Values beyond the 1023 bytes that are read back.
    const QString value = text(input.field()).repeated(1 + input.byte() % 16);
    const QByteArrayView before = input.remaining();
    const Request request{withoutBlanks(section), withoutBlanks(key), value};

    const QString oldValue = iniValue(before, section, key);
    const QByteArray after = iniWithValue(before, section, key, value);
    if (!isWritable(request)) {
        require(after == before, "a key line that would not read back is not written");
        return 0;
    }
    const QString read = iniValue(after, section, key);
    requireReadBack(read, value);
    require(iniValue(after, otherCase(section), otherCase(key)) == read,
            "names are case-insensitive");
    require(iniWithValue(after, section, key, value) == after,
            "writing the same value again changes nothing");
    if (read == oldValue && after == before) {
        return 0; // the file held that line already
    }
    requireOtherLinesKept(before, after, request);
    for (const auto& [otherSection, otherKey] : probes(before)) {
        if (!sameName(otherSection, request.section) || !sameName(otherKey, request.key)) {
            require(iniValue(after, otherSection, otherKey) ==
                        iniValue(before, otherSection, otherKey),
                    "other keys keep their values");
        }
    }
    const QByteArray duplicated = after + "\r\n[" + otherCase(request.section).toUtf8() + "]\r\n" +
                                  otherCase(request.key).toUtf8() + "=other\r\n";
    require(iniValue(duplicated, section, key) == read, "the first section and key win");
    return 0;
}
