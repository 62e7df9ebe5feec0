/*
 * Copies the text unit by unit and replaces each backslash pair by one character; a single bad
 * pair discards everything read so far.
 */
#include "core/Escapes.h"

namespace yurane {

std::optional<QString> readEscapes(const QString& text) {
    QString read;
    read.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\\') {
            read += text[i];
            continue;
        }
        // Consumes the unit after the backslash, so in \\n the second backslash is spent and the n
        // stays a letter.
        if (++i == text.size()) {
            return std::nullopt;
        }
        switch (text[i].unicode()) {
        case u'n':
            read += u'\n';
            break;
        case u'r':
            read += u'\r';
            break;
        case u't':
            read += u'\t';
            break;
        case u'\\':
            read += u'\\';
            break;
        default:
            return std::nullopt;
        }
    }
    return read;
}

} // namespace yurane
