#include "core/TextReceiver.h"

#include <gtest/gtest.h>

#include <vector>

namespace yurane {
namespace {

using Encoding = TextReceiver::Encoding;

std::optional<QString> receive(Encoding encoding, const std::vector<QByteArray>& pieces) {
    TextReceiver receiver(encoding);
    for (const QByteArray& piece : pieces) {
        receiver.Append(piece);
    }
    return receiver.Finish();
}

TEST(TextReceiver, GivesTheTextExactlyOrNothing) {
    const QString mixed = QStringLiteral("abc置換\U0001F600xyz");
    const QByteArray utf8 = mixed.toUtf8();
    const struct {
        const char* name;
        Encoding encoding;
        std::vector<QByteArray> pieces;
        std::optional<QString> text;
    } cases[] = {
        {"empty is a text", Encoding::Utf8, {}, QString()},
        {"in one piece", Encoding::Utf8, {utf8}, mixed},
        // Every sequence of two to four bytes is cut between two pieces somewhere here.
        {"cut inside sequences",
         Encoding::Utf8,
         {utf8.first(4), utf8.sliced(4, 4), utf8.sliced(8, 3), utf8.sliced(11)},
         mixed},
        {"byte-order mark kept", Encoding::Utf8, {"\xEF\xBB\xBFz"}, QStringLiteral("\uFEFFz")},
        {"invalid byte", Encoding::Utf8, {"ab\xFF"}, std::nullopt},
        {"overlong form", Encoding::Utf8, {"\xC0\xAF"}, std::nullopt},
        {"encoded surrogate", Encoding::Utf8, {"\xED\xA0\x80"}, std::nullopt},
        {"cut off at the end", Encoding::Utf8, {"ab", "\xE7\xBD"}, std::nullopt},
        {"latin-1", Encoding::Latin1, {"caf\xE9", "\xFF"}, QStringLiteral("caf\u00E9\u00FF")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<QString> text = receive(c.encoding, c.pieces);
        ASSERT_EQ(text.has_value(), c.text.has_value());
        if (text) {
            EXPECT_EQ(*text, *c.text);
        }
    }
}

TEST(TextReceiver, ReservedRoomIsNotPartOfTheText) {
    TextReceiver receiver(Encoding::Utf8);
    receiver.Reserve(1000);
    receiver.Append("abc");
    EXPECT_EQ(receiver.Finish(), QStringLiteral("abc"));
}

} // namespace
} // namespace yurane
