#include "core/IniFile.h"
#include "core/AtomicSave.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <optional>

namespace yurane {

namespace {

// The reader's buffer held 1024 bytes, one of them for the closing NUL.
constexpr qsizetype maxValueBytes = 1023;

// A line of the file as offsets, so that untouched lines are copied byte for byte.
struct Line {
    qsizetype begin; // first byte
    qsizetype end;   // one past the last byte before the line break
    qsizetype next;  // first byte of the following line
};

// A name as the file spells it; nothing when its bytes are not text in the file's encoding, so
// that no asked name matches it.
using FileName = std::optional<QString>;

struct KeyLine {
    FileName name;
    QByteArrayView value;
};

// What the first matching section holds for a key.
struct Lookup {
    bool sectionFound = false;
    qsizetype keysEnd = 0; // where a new key goes: after the last key line, else after the header
    std::optional<Line> keyLine;
    QByteArrayView value;
};

// A U+FEFF inside a line is part of the name or value, not a byte order mark to drop.
constexpr QStringConverter::Flags keepBom = QStringConverter::Flag::ConvertInitialBom;

QString decoded(QByteArrayView bytes) {
    QStringDecoder decoder(QStringConverter::System, keepBom | QStringConverter::Flag::Stateless);
    return decoder.decode(bytes);
}

// Nothing when the text has characters the file's encoding cannot hold (the UTF-8 encoder
// writes a lone surrogate as a replacement without reporting an error).
std::optional<QByteArray> encoded(QStringView text) {
    QStringEncoder encoder(QStringConverter::System);
    QByteArray bytes = encoder.encode(text);
    return decoded(bytes) == text ? std::optional(bytes) : std::nullopt;
}

// The name decoded from the start of `bytes`, if it gives those bytes back.
FileName exactName(const QString& name, QByteArrayView bytes) {
    const std::optional<QByteArray> spelling = encoded(name);
    return spelling && bytes.startsWith(*spelling) ? FileName(name) : std::nullopt;
}

// The blanks around names and values: ASCII white space only, as the bytes are trimmed, so that
// a full-width space or U+00A0 stays part of a name.
QStringView withoutBlanks(QStringView text) {
    const auto isBlank = [](QChar c) { return QStringView(u" \t\n\v\f\r").contains(c); };
    while (!text.isEmpty() && isBlank(text.front())) {
        text = text.sliced(1);
    }
    while (!text.isEmpty() && isBlank(text.back())) {
        text.chop(1);
    }
    return text;
}

bool sameName(const FileName& inFile, const QString& asked) {
    return inFile && inFile->compare(asked, Qt::CaseInsensitive) == 0;
}

// A line ends at CR LF, at a lone CR or at a lone LF, as hand-edited files have them.
Line lineAt(QByteArrayView content, qsizetype begin) {
    const auto isBreak = [](char c) { return c == '\r' || c == '\n'; };
    const qsizetype end =
        std::find_if(content.begin() + begin, content.end(), isBreak) - content.begin();
    if (end == content.size()) {
        return {begin, end, end};
    }
    const bool crLf = content[end] == '\r' && end + 1 < content.size() && content[end + 1] == '\n';
    return {begin, end, end + (crLf ? 2 : 1)};
}

// A byte order mark left by an editor is not part of the first line.
qsizetype firstLineBegin(QByteArrayView content) {
    return content.startsWith("\xEF\xBB\xBF") ? 3 : 0;
}

// The name of a "[name]" line; the bracket is searched in the decoded text, because in a
// double-byte code page the second byte of a character may look like "]".
std::optional<FileName> sectionName(QByteArrayView text) {
    if (!text.startsWith('[')) {
        return std::nullopt;
    }
    const QString line = decoded(text.sliced(1));
    const qsizetype close = line.lastIndexOf(u']');
    if (close < 0) {
        return std::nullopt;
    }
    const FileName name = exactName(line.first(close), text.sliced(1));
    return name ? FileName(withoutBlanks(*name).toString()) : FileName();
}

std::optional<KeyLine> keyLine(QByteArrayView text) {
    const qsizetype equals = text.indexOf('=');
    if (equals < 0 || text.startsWith(';') || text.startsWith('[')) {
        return std::nullopt;
    }
    const QByteArrayView name = text.first(equals).trimmed();
    return KeyLine{exactName(decoded(name), name), text.sliced(equals + 1).trimmed()};
}

Lookup lookup(QByteArrayView content, const QString& section, const QString& key) {
    Lookup found;
    bool inSection = false;
    for (qsizetype pos = firstLineBegin(content); pos < content.size();) {
        const Line line = lineAt(content, pos);
        pos = line.next;
        const QByteArrayView text = content.sliced(line.begin, line.end - line.begin).trimmed();
        if (const std::optional<FileName> name = sectionName(text)) {
            if (inSection) {
                break;
            }
            inSection = sameName(*name, section);
            if (inSection) {
                found.sectionFound = true;
                found.keysEnd = line.next;
            }
            continue;
        }
        const std::optional<KeyLine> entry = inSection ? keyLine(text) : std::nullopt;
        if (!entry) {
            continue;
        }
        found.keysEnd = line.next;
        if (sameName(entry->name, key)) {
            found.keyLine = line;
            found.value = entry->value;
            break;
        }
    }
    return found;
}

// The value as the program reads it: up to a NUL, at most maxValueBytes, and never a
// character cut in half.
QString valueText(QByteArrayView value) {
    const qsizetype nul = value.indexOf('\0');
    const QByteArrayView text = nul < 0 ? value : value.first(nul);
    // A decoder that keeps its state holds back a character whose bytes are not all there.
    QStringDecoder decoder(QStringConverter::System, keepBom);
    return decoder.decode(text.first(std::min(text.size(), maxValueBytes)));
}

bool fitsOnOneLine(const QString& text) {
    return !text.contains(u'\r') && !text.contains(u'\n') && !text.contains(QChar(u'\0'));
}

// A key line that would read back as something else is not written (nor one with characters the
// file's encoding cannot hold).
bool isWritable(const QString& section, const QString& key, const QString& value) {
    return fitsOnOneLine(section) && fitsOnOneLine(key) && fitsOnOneLine(value) &&
           !key.contains(u'=') && !key.startsWith(u'[') && !key.startsWith(u';');
}

QByteArray replaced(QByteArrayView content, const Line& line, const QByteArray& lines) {
    QByteArray result;
    result.reserve(content.size() + lines.size());
    return result.append(content.first(line.begin)).append(lines).append(content.sliced(line.next));
}

// Lines inserted after a last line without a line break start on a line of their own.
QByteArray inserted(QByteArrayView content, qsizetype at, const QByteArray& lines) {
    const bool afterOpenLine = at > 0 && content[at - 1] != '\n' && content[at - 1] != '\r';
    QByteArray result;
    result.reserve(content.size() + lines.size() + 2);
    result.append(content.first(at));
    if (afterOpenLine) {
        result.append("\r\n");
    }
    return result.append(lines).append(content.sliced(at));
}

} // namespace

QString iniValue(QByteArrayView content, const QString& section, const QString& key) {
    const Lookup found =
        lookup(content, withoutBlanks(section).toString(), withoutBlanks(key).toString());
    return found.keyLine ? valueText(found.value) : QString();
}

QByteArray iniWithValue(QByteArrayView content, const QString& section, const QString& key,
                        const QString& value) {
    const QString sectionName = withoutBlanks(section).toString();
    const QString keyName = withoutBlanks(key).toString();
    const std::optional<QByteArray> sectionBytes = encoded(sectionName);
    const std::optional<QByteArray> keyBytes = encoded(keyName);
    const std::optional<QByteArray> valueBytes = encoded(value);
    if (!sectionBytes || !keyBytes || !valueBytes || !isWritable(sectionName, keyName, value)) {
        return content.toByteArray();
    }
    const Lookup found = lookup(content, sectionName, keyName);
    const QByteArray line = *keyBytes + '=' + *valueBytes + "\r\n";
    if (found.keyLine) {
        return replaced(content, *found.keyLine, line);
    }
    if (found.sectionFound) {
        return inserted(content, found.keysEnd, line);
    }
    return inserted(content, content.size(), '[' + *sectionBytes + "]\r\n" + line);
}

QString iniRead(const QString& path, const QString& section, const QString& key,
                FileSystem& files) {
    return iniValue(files.read(path).value_or(QByteArray()), section, key);
}

bool iniWrite(const QString& path, const QString& section, const QString& key, const QString& value,
              FileSystem& files) {
    const std::optional<QByteArray> content = files.read(path);
    // Replacing a file that could not be read would lose its lines.
    if (!content) {
        return false;
    }
    const QByteArray updated = iniWithValue(*content, section, key, value);
    if (updated == *content) {
        // A write that changes nothing still clears what a killed one left.
        removeSaveLeftovers(files, path);
        return iniValue(updated, section, key) == value;
    }
    return saveAtomically(files, path, updated);
}

} // namespace yurane
