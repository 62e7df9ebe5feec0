/*
 * Builds an ascending table of line starts once and answers line queries from it. The table must
 * be complete before lengths are measured, since a line's end is derived from the next start.
 */
#include "core/TextLines.h"

#include <algorithm>

namespace yurane {

TextLines::TextLines(const QString& text) : text_(text) {
    indexBreaks();
    for (qsizetype line = 0; line < count(); ++line) {
        longest_ = std::max(longest_, length(line));
    }
}

void TextLines::indexBreaks() {
    starts_.push_back(0);
    const QStringView text(text_);
    // Most texts have no CR: then QStringView's vectorised search finds the breaks.
    if (!text.contains(u'\r')) {
        for (qsizetype at = text.indexOf(u'\n'); at >= 0; at = text.indexOf(u'\n', at + 1)) {
            starts_.push_back(at + 1);
        }
        return;
    }
    const qsizetype size = text.size();
    for (qsizetype at = 0; at < size; ++at) {
        const char16_t unit = text[at].unicode();
        if (unit == u'\r' && at + 1 < size && text[at + 1] == u'\n') {
            ++at;
        }
        if (unit == u'\r' || unit == u'\n') {
            starts_.push_back(at + 1);
        }
    }
}

qsizetype TextLines::end(qsizetype line) const {
    if (line + 1 >= count()) {
        return text_.size();
    }
    const qsizetype next = start(line + 1);
    const bool crlf =
        next - 2 >= start(line) && text_[next - 1] == u'\n' && text_[next - 2] == u'\r';
    return next - (crlf ? 2 : 1);
}

qsizetype TextLines::lineOf(qsizetype position) const {
    const auto after = std::upper_bound(starts_.begin(), starts_.end(), position);
    return static_cast<qsizetype>(after - starts_.begin()) - 1;
}

} // namespace yurane
