#pragma once

#include <QString>

#include <vector>

namespace yurane {

// A text and where each of its lines starts, found in one scan. The text is shared, not copied.
// A line ends at LF, CR LF or a lone CR; a text that ends with a break has an empty last line.
class TextLines {
public:
    explicit TextLines(const QString& text = {});

    const QString& Text() const { return text_; }
    qsizetype Count() const { return static_cast<qsizetype>(starts_.size()); }
    qsizetype Start(qsizetype line) const { return starts_[static_cast<size_t>(line)]; }
    // Where the line's text ends, before its break.
    qsizetype End(qsizetype line) const;
    qsizetype Length(qsizetype line) const { return End(line) - Start(line); }
    // The line that holds the position; a break belongs to the line it ends.
    qsizetype LineOf(qsizetype position) const;
    // The length of the longest line, in code units.
    qsizetype Longest() const { return longest_; }

private:
    void indexBreaks();

    QString text_;
    std::vector<qsizetype> starts_;
    qsizetype longest_ = 0;
};

} // namespace yurane
