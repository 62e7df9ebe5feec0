/*
 * Checks an index of the lines in a text. Break characters are left out of a line's start and
 * length, yet a position on one belongs to the line it ends. The helper cuts the lines out of the
 * text by these offsets, so a wrong start or length shows up as wrong text.
 */
#include "core/TextLines.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace yurane {
namespace {

QStringList linesOf(const TextLines& lines) {
    QStringList result;
    for (qsizetype line = 0; line < lines.count(); ++line) {
        result << lines.text().mid(lines.start(line), lines.length(line));
    }
    return result;
}

// There is one line more than there are breaks, so an empty text has one line and a trailing break
// adds an empty one. Only CR followed by LF counts as a single break: "\r\r\n" makes two, and so
// does "\n\r".
TEST(TextLines, SplitsAtEveryKindOfBreak) {
    const struct {
        const char* name;
        QString text;
        QStringList lines;
        qsizetype longest;
    } cases[] = {
        {"Empty", QString(), {QString()}, 0},
        {"NoBreak", u"abc"_s, {u"abc"_s}, 3},
        {"Lf", u"ab\ncde\nf"_s, {u"ab"_s, u"cde"_s, u"f"_s}, 3},
        {"CrLf", u"ab\r\ncde\r\nf"_s, {u"ab"_s, u"cde"_s, u"f"_s}, 3},
        {"LoneCr", u"ab\rcde"_s, {u"ab"_s, u"cde"_s}, 3},
        {"Mixed", u"a\r\n\r\nb\n\rc"_s, {u"a"_s, u""_s, u"b"_s, u""_s, u"c"_s}, 1},
        {"CrBeforeCrLf", u"a\r\r\nb"_s, {u"a"_s, u""_s, u"b"_s}, 1},
        {"TrailingBreak", u"ab\n"_s, {u"ab"_s, u""_s}, 2},
        {"TrailingCrLf", u"日本語\r\n"_s, {u"日本語"_s, u""_s}, 3},
        {"OnlyBreaks", u"\n\n"_s, {u""_s, u""_s, u""_s}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TextLines lines(c.text);
        EXPECT_EQ(linesOf(lines), c.lines);
        EXPECT_EQ(lines.longest(), c.longest);
    }
}

TEST(TextLines, EachPositionBelongsToTheLineItIsIn) {
    const QString text = u"ab\r\n\nc\rd"_s;
    const TextLines lines(text);
    //                        a  b  \r \n \n c  \r d  end
    const qsizetype expected[] = {0, 0, 0, 0, 1, 2, 2, 3, 3};
    // Runs up to and including size(): the position after the last unit is valid and belongs to
    // the last line.
    for (qsizetype position = 0; position <= text.size(); ++position) {
        EXPECT_EQ(lines.lineOf(position), expected[position]) << "at " << position;
    }
}

TEST(TextLines, SharesTheTextInsteadOfCopyingIt) {
    const QString text = u"one\ntwo"_s;
    const TextLines lines(text);
    // constData() does not detach, so equal pointers show that both strings use one buffer.
    EXPECT_EQ(lines.text().constData(), text.constData());
}

} // namespace
} // namespace yurane
