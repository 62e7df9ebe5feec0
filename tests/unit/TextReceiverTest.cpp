#include "core/TextReceiver.h"
#include "core/PageAdvice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace yurane {
namespace {

using Encoding = TextReceiver::Encoding;

std::optional<QString> receive(Encoding encoding, const std::vector<QByteArray>& pieces) {
    TextReceiver receiver(encoding);
    for (const QByteArray& piece : pieces) {
        receiver.append(piece);
    }
    return receiver.finish();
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
    receiver.reserve(1000);
    receiver.append("abc");
    EXPECT_EQ(receiver.finish(), QStringLiteral("abc"));
}

// A text of the announced size fits the room reserved for it: growing there would copy the whole
// text into a buffer twice its size. A sequence cut between the pieces must not count twice.
TEST(TextReceiver, AnnouncedSizeIsRoomEnough) {
    const QByteArray ascii(100'000, 'a');
    const QByteArray mixed = QStringLiteral("置換").repeated(20'000).toUtf8();
    for (const QByteArray& bytes : {ascii, mixed}) {
        TextReceiver receiver(Encoding::Utf8);
        receiver.reserve(bytes.size());
        for (qsizetype from = 0; from < bytes.size(); from += 4096 + 1) {
            receiver.append(QByteArrayView(bytes).sliced(from).first(
                std::min<qsizetype>(4096 + 1, bytes.size() - from)));
        }
        const std::optional<QString> text = receiver.finish();
        ASSERT_TRUE(text);
        EXPECT_EQ(*text, QString::fromUtf8(bytes));
        EXPECT_LE(text->capacity(), bytes.size());
    }
}

// An announced size is only the sender's word: room for four gigabytes is not taken for it,
// and what the text does not fill is not kept with it.
TEST(TextReceiver, TakesBoundedRoomAndKeepsOnlyTheText) {
    for (const qsizetype announced : {qsizetype{0xFFFFFFFF}, qsizetype{1000}}) {
        TextReceiver receiver(Encoding::Utf8);
        receiver.reserve(announced);
        receiver.append("hello");
        const std::optional<QString> text = receiver.finish();
        ASSERT_EQ(text, QStringLiteral("hello"));
        EXPECT_LT(text->capacity(), 100) << announced;
    }
}

// The announced room is advised before the text is written into it: large pages fill faster.
TEST(TextReceiver, AdvisesTheReservedRoom) {
    static std::vector<std::pair<const void*, qsizetype>> advised;
    setPageAdvice([](void* start, qsizetype bytes) { advised.emplace_back(start, bytes); });
    TextReceiver receiver(Encoding::Utf8);
    receiver.reserve(1000);
    receiver.append(QByteArray(1000, 'a'));
    const std::optional<QString> text = receiver.finish();
    setPageAdvice(nullptr);
    ASSERT_EQ(advised.size(), 1u);
    EXPECT_EQ(advised[0].first, text->constData());
    EXPECT_EQ(advised[0].second, text->capacity() * qsizetype(sizeof(QChar)));
}

} // namespace
} // namespace yurane
