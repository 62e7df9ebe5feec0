/*
 * Checks which backslash sequences readEscapes turns into characters and that it refuses a text
 * holding any other.
 */
#include "core/Escapes.h"

#include <gtest/gtest.h>

namespace yurane {
namespace {

TEST(ReadEscapes, ReadsTheFourEscapesAndKeepsEverythingElse) {
    const struct {
        QString text;
        QString read;
    } cases[] = {
        {QStringLiteral("a\\nb"), QStringLiteral("a\nb")},
        {QStringLiteral("\\r\\n"), QStringLiteral("\r\n")},
        {QStringLiteral("\\t"), QStringLiteral("\t")},
        {QStringLiteral("C:\\\\Tools"), QStringLiteral("C:\\Tools")},
        // An escaped backslash does not start another escape.
        {QStringLiteral("\\\\n"), QStringLiteral("\\n")},
        {QStringLiteral("検索　ｸﾘｯﾌﾟ"), QStringLiteral("検索　ｸﾘｯﾌﾟ")},
        {{}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // Wrapped in an optional so that an empty text, which must succeed, stays distinct from a
        // refusal.
        EXPECT_EQ(readEscapes(c.text), std::optional<QString>(c.read));
    }
}

// The last case is three backslashes: the first two form one escape and the third is left with
// nothing after it.
TEST(ReadEscapes, RefusesAnyOtherEscapeAndALoneBackslashAtTheEnd) {
    for (const QString& text : {QStringLiteral("\\q"), QStringLiteral("a\\"),
                                QStringLiteral("\\x41"), QStringLiteral("\\\\\\")}) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(readEscapes(text), std::nullopt);
    }
}

} // namespace
} // namespace yurane
