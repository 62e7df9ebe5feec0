#pragma once

#include <QString>

#include <vector>

namespace yurane {

// A text and where each of its lines starts, found in one scan. The text is shared, not copied.
// A line ends at LF, CR LF or a lone CR; a text that ends with a break has an empty last line.
class TextLines {
public:
    explicit TextLines(const QString& text = {});

    const QString& text() const { return text_; }
    qsizetype count() const { return static_cast<qsizetype>(starts_.size()); }
    qsizetype start(qsizetype line) const { return starts_[static_cast<size_t>(line)]; }
    // Where the line's text ends, before its break.
    qsizetype end(qsizetype line) const;
    qsizetype length(qsizetype line) const { return end(line) - start(line); }
    // The line that holds the position; a break belongs to the line it ends.
    qsizetype lineOf(qsizetype position) const;
    // The length of the longest line, in code units.
    qsizetype longest() const { return longest_; }

private:
    void indexBreaks();

    QString text_;
    std::vector<qsizetype> starts_;
    qsizetype longest_ = 0;
};

} // namespace yurane
