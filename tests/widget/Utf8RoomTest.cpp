#include "platform/Utf8Room.h"

#include <gtest/gtest.h>

namespace yurane::platform {
namespace {

// An earlier encoding's buffer is written over only when nothing else holds it and it fits the
// text without keeping far more memory than it needs.
TEST(Utf8Room, IsWrittenOverOnlyWhenNobodyElseHoldsIt) {
    const QString text = QStringLiteral("置換abc").repeated(100);
    const QByteArray expected = text.toUtf8();
    const struct {
        const char* name;
        qsizetype roomSize;
        bool shared;
        bool reused;
    } cases[] = {
        {"fits", expected.size() + 10, false, true},
        {"shared with another holder", expected.size() + 10, true, false},
        {"too small", expected.size() / 2, false, false},
        {"far too large", 3 * expected.size(), false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray room(c.roomSize, 'x');
        const QByteArray other = c.shared ? room : QByteArray();
        const char* const roomData = room.constData();
        const std::shared_ptr<Utf8Encoding> encoding = EncodeInRoom(text, std::move(room));
        EXPECT_EQ(encoding->whole(), expected);
        // A fresh buffer may be given the address the room had once it is freed: only the room
        // itself also has the room's size.
        const bool reused =
            encoding->whole().constData() == roomData && encoding->whole().capacity() >= c.roomSize;
        EXPECT_EQ(reused, c.reused);
        if (c.shared) {
            EXPECT_EQ(other, QByteArray(c.roomSize, 'x'));
        }
        // For the next encoding, unless a transfer still shares this one.
        const char* const written = encoding->whole().constData();
        {
            const std::shared_ptr<Utf8Encoding> transfer = encoding;
            EXPECT_TRUE(TakeUtf8Room(encoding).isNull());
        }
        EXPECT_EQ(TakeUtf8Room(encoding).constData(), written);
    }
}

} // namespace
} // namespace yurane::platform
