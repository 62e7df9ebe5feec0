#include "core/Utf8.h"
#include "core/Threads.h"

#include <QStringDecoder>
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <vector>

namespace yurane {
namespace {

using namespace Qt::StringLiterals;

using Pieces = std::vector<QByteArrayView>;

// What Qt's decoder makes of the pieces: the text, or nothing if it found an error. A sequence cut
// off at the end is an error only once something follows it.
std::optional<QString> qtDecode(const Pieces& pieces) {
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    QString text;
    for (QByteArrayView piece : pieces) {
        text += decoder.decode(piece);
    }
    text += decoder.decode(QByteArrayView("\n"));
    if (decoder.hasError()) {
        return std::nullopt;
    }
    text.chop(1);
    return text;
}

std::optional<QString> decode(const Pieces& pieces) {
    Utf8Decoder decoder;
    QString text;
    for (QByteArrayView piece : pieces) {
        decoder.appendTo(text, piece);
    }
    return decoder.finish() ? std::optional(text) : std::nullopt;
}

void expectSameAsQt(const Pieces& pieces) {
    const std::optional<QString> expected = qtDecode(pieces);
    const std::optional<QString> got = decode(pieces);
    ASSERT_EQ(got.has_value(), expected.has_value());
    if (got) {
        ASSERT_EQ(*got, *expected);
    }
}

// The bytes in one piece, in two at every point, and one byte a piece.
void expectSameAsQtInAnyPieces(QByteArrayView bytes) {
    expectSameAsQt({bytes});
    for (qsizetype cut = 0; cut <= bytes.size(); ++cut) {
        SCOPED_TRACE(cut);
        expectSameAsQt({bytes.first(cut), bytes.sliced(cut)});
    }
    Pieces single;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        single.push_back(bytes.sliced(i, 1));
    }
    expectSameAsQt(single);
}

// Whole characters, at least `size` bytes of them: ASCII, or mixed with two- and three-byte ones.
QByteArray surroundings(int seed, qsizetype size = 70, bool ascii = false) {
    const char* parts[] = {"a", "Z9", " ", "\xC3\xA9", "\xE7\xBD\xAE\xE6\x8F\x9B", "\xEF\xBD\xB1"};
    std::mt19937 random(seed);
    QByteArray text;
    while (text.size() < size) {
        text += parts[random() % (ascii ? 3 : std::size(parts))];
    }
    return text;
}

const struct {
    const char* name;
    QByteArray bytes;
} fragments[] = {
    {"empty", ""},
    {"ascii", "plain text"},
    {"each length", "a\xC3\xA9\xE7\xBD\xAE\xF0\x9F\x98\x80z"},
    {"largest of each length", "\x7F\xDF\xBF\xEF\xBF\xBF\xF4\x8F\xBF\xBF"},
    {"smallest of each length", QByteArray("\0\xC2\x80\xE0\xA0\x80\xF0\x90\x80\x80", 10)},
    {"around the surrogates", "\xED\x9F\xBF\xEE\x80\x80"},
    {"non-characters", "\xEF\xBF\xBE\xEF\xB7\x90"},
    {"byte-order mark", "\xEF\xBB\xBF\xEF\xBB\xBF"},
    {"overlong two bytes", "\xC1\xBF"},
    {"overlong three bytes", "\xE0\x9F\xBF"},
    {"overlong four bytes", "\xF0\x8F\xBF\xBF"},
    {"high surrogate", "\xED\xA0\x80"},
    {"low surrogate", "\xED\xBF\xBF"},
    {"beyond U+10FFFF", "\xF4\x90\x80\x80"},
    {"lead beyond U+10FFFF", "\xF5\x80\x80\x80"},
    {"five bytes", "\xF8\x88\x80\x80\x80"},
    {"byte FF", "\xFF"},
    {"stray continuation", "a\x80"},
    {"continuation after a whole sequence", "\xC3\xA9\xBF"},
    {"lead without its continuation", "\xE7\xBDz"},
    {"two leads", "\xC3\xC3\xA9"},
    {"cut off", "\xE7\xBD"},
    {"four-byte lead cut off", "\xF0\x9F\x98"},
};

TEST(Utf8Decoder, JudgesAndDecodesAsQtInAnyPieces) {
    for (const auto& fragment : fragments) {
        SCOPED_TRACE(fragment.name);
        expectSameAsQtInAnyPieces(fragment.bytes);
    }
}

// Each fragment at each offset of a block, so that the blocks meet it on either side of their
// edges, in their first block as well as later ones, amid ASCII and amid mixed text.
TEST(Utf8Decoder, JudgesAsQtWhereverTheBlocksMeetAFragment) {
    for (const auto& fragment : fragments) {
        SCOPED_TRACE(fragment.name);
        for (int offset = 0; offset < 80; ++offset) {
            SCOPED_TRACE(offset);
            const bool ascii = offset % 2 == 0;
            const QByteArray bytes = surroundings(offset, offset / 2 + 3, ascii) + fragment.bytes +
                                     surroundings(offset + 100, 70, ascii);
            expectSameAsQt({bytes});
            const QByteArray after = bytes + surroundings(offset + 200);
            expectSameAsQt({after.first(offset + 40), after.sliced(offset + 40)});
        }
    }
}

// Valid text of every length of sequence, then the same with one byte changed, in pieces of
// random sizes.
TEST(Utf8Decoder, JudgesAndDecodesLongTextsAsQt) {
    std::mt19937 random(1);
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        QString text;
        const int length = 1 + int(random() % 3000);
        const int mix = int(random() % 4); // mostly ASCII, mostly Japanese, and in between
        while (text.size() < length) {
            const uint32_t kind = random() % 8;
            if (kind < 2 * uint32_t(3 - mix)) {
                text += QChar(char16_t(0x20 + random() % 0x5F));
            } else if (kind < 7) {
                text += QChar(char16_t(0x3040 + random() % 0x60 + (random() % 2) * 0x5000));
            } else {
                text += random() % 2 ? QStringLiteral("\U0001F600") : QStringLiteral("\u00E9");
            }
        }
        QByteArray bytes = text.toUtf8();
        std::vector<QByteArrayView> pieces;
        for (qsizetype from = 0; from < bytes.size();) {
            const qsizetype size = std::min<qsizetype>(1 + random() % 700, bytes.size() - from);
            pieces.push_back(QByteArrayView(bytes).sliced(from, size));
            from += size;
        }
        ASSERT_EQ(decode(pieces), text);
        bytes[random() % bytes.size()] = char(random());
        expectSameAsQt(pieces);
    }
}

TEST(Utf8Decoder, DecodesOntoTheEndOfTheText) {
    Utf8Decoder decoder;
    QString text = QStringLiteral("置換:");
    decoder.appendTo(text, "\xE6\x96\x87");
    EXPECT_EQ(text, QStringLiteral("置換:文"));
    EXPECT_TRUE(decoder.finish());
}

TEST(Utf8Decoder, StopsAtTheFirstInvalidPiece) {
    Utf8Decoder decoder;
    QString text;
    decoder.appendTo(text, "ok");
    decoder.appendTo(text, "\xFF");
    decoder.appendTo(text, "more");
    EXPECT_FALSE(decoder.finish());
    EXPECT_EQ(text, QStringLiteral("ok"));
}

QString units(std::initializer_list<char16_t> list) {
    QString text;
    for (char16_t unit : list) {
        text += QChar(unit);
    }
    return text;
}

// Pieces that together are Qt's bytes, each as full as the size allows: a pair cut at a piece's
// end goes whole into that piece or the next.
void expectQtsPieces(const QString& text, qsizetype pieceBytes) {
    const QByteArray expected = text.toUtf8();
    Utf8Pieces pieces(text, pieceBytes);
    QByteArray joined;
    for (QByteArrayView piece = pieces.next(); !piece.isEmpty(); piece = pieces.next()) {
        ASSERT_LE(piece.size(), pieceBytes);
        // Room for under 64 units, three bytes each at most, is left unfilled.
        ASSERT_TRUE(joined.size() + piece.size() == expected.size() ||
                    piece.size() >= pieceBytes - 192)
            << piece.size() << " of " << pieceBytes;
        joined += piece;
        pieces.encodeAhead();
    }
    ASSERT_EQ(joined, expected) << "in pieces of " << pieceBytes;
}

// Qt's bytes from the whole at once, and from an encoding in parts of random sizes, each part
// a start of the whole, whose size is known before; steps may end inside a pair.
void expectQtsBytes(const QString& text, std::mt19937& random) {
    const QByteArray expected = text.toUtf8();
    ASSERT_EQ(encodeUtf8(text), expected);
    Utf8Encoding encoding(text);
    ASSERT_EQ(encoding.size(), expected.size());
    for (qsizetype wanted = 0; wanted < expected.size(); wanted += qsizetype(random() % 70)) {
        const QByteArrayView start = encoding.start(wanted);
        ASSERT_GE(start.size(), wanted);
        ASSERT_EQ(start, QByteArrayView(expected).first(start.size())) << "at " << wanted;
    }
    ASSERT_EQ(encoding.whole(), expected);
    expectQtsPieces(text, 4 + qsizetype(random() % 80));
}

// Byte for byte Qt's, surrogates without their other half included.
TEST(EncodeUtf8, GivesQtsBytes) {
    std::mt19937 random(1);
    const QString fragments[] = {
        QString(),
        QStringLiteral("plain"),
        QStringLiteral("a\u00E9\u7F6E\U0001F600z"),
        units({0x7F, 0x80, 0x7FF, 0x800, 0xD7FF, 0xE000, 0xFFFF, 0xFEFF, 0}),
        units({0xD83D}),
        units({0xDE00, u'a'}),
        units({0xD83D, 0xD83D, 0xDE00}),
        units({0xD83D, 0xDE00, 0xDE00}),
        units({u'a', 0xDBFF, 0xDFFF, 0xD800, 0xDC00}),
    };
    for (const QString& fragment : fragments) {
        SCOPED_TRACE(fragment.toUtf8().toHex().constData());
        for (int offset = 0; offset < 40; ++offset) {
            const QString text = QString::fromUtf8(surroundings(offset, offset)) + fragment +
                                 QString::fromUtf8(surroundings(offset + 100));
            SCOPED_TRACE(offset);
            expectQtsBytes(text, random);
        }
        expectQtsBytes(fragment, random);
    }
}

TEST(EncodeUtf8, GivesQtsBytesForLongRandomUnits) {
    std::mt19937 random(2);
    for (int round = 0; round < 200; ++round) {
        QString text(1 + int(random() % 3000), Qt::Uninitialized);
        const uint32_t surrogates = random() % 3; // none, rare, frequent
        for (QChar& unit : text) {
            const uint32_t kind = random() % 64;
            unit = kind < surrogates * surrogates ? QChar(char16_t(0xD800 + random() % 0x800))
                   : kind < 30                    ? QChar(char16_t(random() % 0x80))
                   : kind < 34                    ? QChar(char16_t(random() % 0x800))
                                                  : QChar(char16_t(random()));
            if (surrogates == 0 && unit.isSurrogate()) {
                unit = u'x';
            }
        }
        SCOPED_TRACE(round);
        expectQtsBytes(text, random);
    }
}

// Texts long enough to be counted and encoded in parts on the work threads. Pairs fill the first
// two after one unit or none: as their length divides by every count of threads, each part's end
// splits a pair in one of them. The third mixes every length of sequence, lone surrogates too.
TEST(EncodeUtf8, CountsAndEncodesALongTextInPartsAsQt) {
    const qsizetype pairs = 420 * ((threadPartUnits + 419) / 420);
    const QString mixed = u"ab置換\U0001F600c"_s + QChar(0xDC00) + u"é"_s;
    const QString texts[] = {u"\U0001F600"_s.repeated(pairs),
                             u"a"_s + u"\U0001F600"_s.repeated(pairs),
                             mixed.repeated(2 * threadPartUnits / mixed.size() + 5)};
    for (const QString& text : texts) {
        const QByteArray expected = text.toUtf8();
        EXPECT_EQ(Utf8Encoding(text).size(), expected.size());
        EXPECT_TRUE(encodeUtf8(text) == expected) << "a text of " << text.size() << " units";
        expectQtsPieces(text, 4099);
    }
}

// Bytes that came as UTF-8 are served as they are.
TEST(EncodeUtf8, TakesBytesThatCameAsUtf8AsTheyAre) {
    const QByteArray bytes = "caf\xC3\xA9 \xFF"; // not even checked: they are passed on
    Utf8Encoding encoding(bytes);
    EXPECT_EQ(encoding.size(), bytes.size());
    EXPECT_EQ(encoding.start(2), QByteArrayView(bytes));
    EXPECT_EQ(encoding.whole().constData(), bytes.constData());
}

} // namespace
} // namespace yurane
