#include "core/Utf8.h"
#include "core/PageAdvice.h"
#include "core/Threads.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#if YURANE_VECTOR_CODE && defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#define YURANE_UTF8_BLOCKS 1
#else
#define YURANE_UTF8_BLOCKS 0
#endif

namespace yurane {
namespace {

bool isContinuation(uint8_t byte) {
    return (byte & 0xC0) == 0x80;
}

// The bytes of the sequence a byte starts; 0 for a byte that starts none (a continuation byte,
// the leads of overlong two-byte forms, and those beyond U+10FFFF).
int sequenceLength(uint8_t lead) {
    if (lead < 0x80) {
        return 1;
    }
    if (lead < 0xC2) {
        return 0;
    }
    if (lead < 0xE0) {
        return 2;
    }
    if (lead < 0xF0) {
        return 3;
    }
    return lead < 0xF5 ? 4 : 0;
}

// The second bytes a lead allows: the rest would be overlong forms, surrogates or beyond U+10FFFF.
struct ByteRange {
    uint8_t low;
    uint8_t high;
};

ByteRange secondByteRange(uint8_t lead) {
    switch (lead) {
    case 0xE0:
        return {0xA0, 0xBF};
    case 0xED:
        return {0x80, 0x9F};
    case 0xF0:
        return {0x90, 0xBF};
    case 0xF4:
        return {0x80, 0x8F};
    default:
        return {0x80, 0xBF};
    }
}

// The sequence at `in`, of which `available` bytes are there: returns the bytes it takes, 0 when
// it is cut off, -1 when it is invalid.
qsizetype decodeSequence(const uint8_t* in, qsizetype available, char16_t*& out) {
    const uint8_t lead = in[0];
    if (lead < 0x80) {
        *out++ = lead;
        return 1;
    }
    const int length = sequenceLength(lead);
    if (length == 0) {
        return -1;
    }
    if (available < length) {
        return 0;
    }
    const ByteRange second = secondByteRange(lead);
    if (in[1] < second.low || in[1] > second.high) {
        return -1;
    }
    char32_t code = lead & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        if (!isContinuation(in[i])) {
            return -1;
        }
        code = code << 6 | (in[i] & 0x3F);
    }
    if (code < 0x10000) {
        *out++ = char16_t(code);
    } else {
        *out++ = char16_t(0xD7C0 + (code >> 10)); // 0xD800 + ((code - 0x10000) >> 10)
        *out++ = char16_t(0xDC00 | (code & 0x3FF));
    }
    return length;
}

// Whole sequences from `pos` that start before `limit`, as far as the piece (`end`) holds them.
// Returns where it stopped: at or past `limit`, before a sequence cut off by the piece's end, or
// -1 at an invalid sequence.
qsizetype decodePlain(const uint8_t* in, qsizetype pos, qsizetype limit, qsizetype end,
                      char16_t*& out) {
    for (limit = std::min(limit, end); pos < limit;) {
        const qsizetype taken = decodeSequence(in + pos, end - pos, out);
        if (taken <= 0) {
            return taken < 0 ? -1 : pos;
        }
        pos += taken;
    }
    return pos;
}

// The units from `pos` on up to `limit` (and the other half of a pair that `limit` cuts);
// returns where it stopped.
qsizetype encodePlain(const char16_t* in, qsizetype pos, qsizetype limit, qsizetype end,
                      uint8_t*& written) {
    uint8_t* out = written; // a local: bytes stored through the reference could alias it
    for (; pos < limit; ++pos) {
        const char16_t unit = in[pos];
        if (unit < 0x80) {
            *out++ = uint8_t(unit);
        } else if (unit < 0x800) {
            *out++ = uint8_t(0xC0 | unit >> 6);
            *out++ = uint8_t(0x80 | (unit & 0x3F));
        } else if (!QChar::isSurrogate(unit)) {
            *out++ = uint8_t(0xE0 | unit >> 12);
            *out++ = uint8_t(0x80 | (unit >> 6 & 0x3F));
            *out++ = uint8_t(0x80 | (unit & 0x3F));
        } else if (QChar::isHighSurrogate(unit) && pos + 1 < end &&
                   QChar::isLowSurrogate(in[pos + 1])) {
            const char32_t code = QChar::surrogateToUcs4(unit, in[++pos]);
            *out++ = uint8_t(0xF0 | code >> 18);
            *out++ = uint8_t(0x80 | (code >> 12 & 0x3F));
            *out++ = uint8_t(0x80 | (code >> 6 & 0x3F));
            *out++ = uint8_t(0x80 | (code & 0x3F));
        } else {
            *out++ = '?';
        }
    }
    written = out;
    return pos;
}

#if YURANE_UTF8_BLOCKS
// Blocks of 32 bytes (decoding) and 16 units (encoding), on x86-64 processors with 256-bit
// registers (most made since 2013); the plain loops above take what the blocks do not: four-byte
// sequences, surrogates, invalid bytes, and the last bytes of a piece. Every character is worked
// out at once for each position of a block, then the positions that end one are packed together
// with a byte shuffle from a table, so that a text that mixes scripts costs no branch per
// character.
using Bytes = uint8_t __attribute__((vector_size(32)));
using SignedBytes = int8_t __attribute__((vector_size(32)));
using Units = uint16_t __attribute__((vector_size(32)));

#define YURANE_BLOCKS [[gnu::target("avx2,popcnt")]]
#define YURANE_BLOCKS_INLINE [[gnu::target("avx2,popcnt"), gnu::always_inline]] inline

constexpr qsizetype blockBytes = 32;
constexpr qsizetype blockUnits = 16;

using Shuffles = std::array<std::array<uint8_t, 16>, 256>;

// For each set of the eight 16-bit lanes, the shuffle that packs them to the front.
alignas(16) constexpr Shuffles packLanes = [] {
    Shuffles shuffles{};
    for (size_t lanes = 0; lanes < shuffles.size(); ++lanes) {
        shuffles[lanes].fill(0x80); // zero
        size_t at = 0;
        for (uint8_t lane = 0; lane < 8; ++lane) {
            if (lanes >> lane & 1) {
                shuffles[lanes][at++] = uint8_t(2 * lane);
                shuffles[lanes][at++] = uint8_t(2 * lane + 1);
            }
        }
    }
    return shuffles;
}();

// Four characters' bytes, each in a 32-bit lane with its last byte first: for each set of lengths
// (bits 0-3: longer than one byte, bits 4-7: three bytes), the shuffle that puts them in order.
alignas(16) constexpr Shuffles orderSequences = [] {
    Shuffles shuffles{};
    for (size_t lengths = 0; lengths < shuffles.size(); ++lengths) {
        shuffles[lengths].fill(0x80);
        size_t at = 0;
        for (uint8_t lane = 0; lane < 4; ++lane) {
            const auto first = uint8_t(4 * lane);
            if (lengths >> (lane + 4) & 1) {
                shuffles[lengths][at++] = first + 2;
            }
            if (lengths >> lane & 1) {
                shuffles[lengths][at++] = first + 1;
            }
            shuffles[lengths][at++] = first;
        }
    }
    return shuffles;
}();

const bool hasBlocks = __builtin_cpu_supports("avx2");

YURANE_BLOCKS_INLINE Bytes loadBytes(const uint8_t* at) {
    Bytes bytes;
    std::memcpy(&bytes, at, sizeof bytes);
    return bytes;
}

YURANE_BLOCKS_INLINE uint32_t topBits(Bytes bytes) {
    return uint32_t(_mm256_movemask_epi8(__m256i(bytes)));
}

YURANE_BLOCKS_INLINE __m128i shuffled(__m128i bytes, const Shuffles& table, uint32_t index) {
    return _mm_shuffle_epi8(bytes, _mm_load_si128(reinterpret_cast<const __m128i*>(&table[index])));
}

// The lanes of `ends` (8 bits) packed to `out`. The store writes all 16 bytes: what follows the
// kept lanes is overwritten next, or lies in the room beyond the text.
YURANE_BLOCKS_INLINE void storeEnds(__m128i lanes, uint32_t ends, char16_t*& out) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), shuffled(lanes, packLanes, ends));
    out += _mm_popcnt_u32(ends);
}

YURANE_BLOCKS_INLINE void storeWidened(Bytes bytes, char16_t*& out) {
    const __m256i all = __m256i(bytes);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out),
                        _mm256_cvtepu8_epi16(_mm256_castsi256_si128(all)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 16),
                        _mm256_cvtepu8_epi16(_mm256_extracti128_si256(all, 1)));
    out += blockBytes;
}

// Where a block is not valid UTF-8 of one to three bytes a character, judged with the two bytes
// before it.
YURANE_BLOCKS_INLINE Bytes irregular(Bytes bytes, Bytes before, Bytes twoBefore, Bytes tails) {
    // A continuation byte belongs after any lead, and two after the lead of three bytes.
    const Bytes expected = Bytes(before >= 0xC0) | Bytes(twoBefore >= 0xE0);
    // After E0, 80-9F would be overlong; after ED, A0-BF a surrogate.
    const Bytes above9F = Bytes(bytes > 0x9F);
    return (tails ^ expected) | Bytes(bytes >= 0xF0) | Bytes((bytes & 0xFE) == 0xC0) |
           (Bytes(before == 0xE0) & ~above9F) | (Bytes(before == 0xED) & above9F);
}

// Decodes 32 bytes at a time from `from` (a sequence start, two bytes into the piece) while a
// byte follows the block. Returns where the plain loop goes on: the start of the sequence the
// blocks stopped in, which is decoded again.
YURANE_BLOCKS qsizetype decodeBlocks(const uint8_t* in, qsizetype from, qsizetype end,
                                     char16_t*& written) {
    char16_t* out = written; // a local: vector stores through the reference could alias it
    qsizetype pos = from;
    for (; end - pos > blockBytes; pos += blockBytes) {
        const Bytes bytes = loadBytes(in + pos);
        const Bytes before = loadBytes(in + pos - 1);
        const Bytes twoBefore = loadBytes(in + pos - 2);
        const Bytes tails = Bytes(SignedBytes(bytes) < -0x40); // 80-BF
        if (topBits(irregular(bytes, before, twoBefore, tails)) != 0) {
            break;
        }
        if (topBits(bytes) == 0) {
            storeWidened(bytes, out);
            continue;
        }
        // Each position's character if it ended there: the low byte from its last two bytes,
        // the high byte from the two before.
        const Bytes tailBefore = Bytes(SignedBytes(before) < -0x40);
        const Bytes low = (bytes & 0x7F) | ((before << 6) & tails);
        const Bytes high = tails & (((before >> 2) & 0x0F) | (tailBefore & (twoBefore << 4)));
        const uint32_t ends = ~(topBits(tails) >> 1 | uint32_t(isContinuation(in[pos + 32])) << 31);
        const __m256i first = _mm256_unpacklo_epi8(__m256i(low), __m256i(high));  // 0-7, 16-23
        const __m256i second = _mm256_unpackhi_epi8(__m256i(low), __m256i(high)); // 8-15, 24-31
        storeEnds(_mm256_castsi256_si128(first), ends & 0xFF, out);
        storeEnds(_mm256_castsi256_si128(second), ends >> 8 & 0xFF, out);
        storeEnds(_mm256_extracti128_si256(first, 1), ends >> 16 & 0xFF, out);
        storeEnds(_mm256_extracti128_si256(second, 1), ends >> 24, out);
    }
    if (pos == from) {
        return from;
    }
    // The character before `pos` may still lack bytes (they would be in the block not taken):
    // taken back if it was written, and decoded again.
    qsizetype start = pos - 1;
    while (isContinuation(in[start])) {
        --start;
    }
    written = isContinuation(in[pos]) ? out : out - 1;
    return start;
}

YURANE_BLOCKS_INLINE Units loadUnits(const char16_t* at) {
    Units units;
    std::memcpy(&units, at, sizeof units);
    return units;
}

YURANE_BLOCKS_INLINE uint32_t lengthsOf(uint32_t bits, int first) {
    return (bits >> first & 0xF) | (bits >> (first + 8) & 0xF) << 4;
}

// Four characters from their lanes, in order.
YURANE_BLOCKS_INLINE void storeSequences(__m128i lanes, uint32_t lengths, uint8_t*& out) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), shuffled(lanes, orderSequences, lengths));
    out += 4 + _mm_popcnt_u32(lengths);
}

// Encodes 16 units at a time from `pos` while 32 are left (room for the stores); returns where
// the plain loop goes on: the end, or a block with a surrogate.
YURANE_BLOCKS qsizetype encodeBlocks(const char16_t* in, qsizetype pos, qsizetype end,
                                     uint8_t*& written) {
    uint8_t* out = written; // a local: vector stores through the reference could alias it
    for (; end - pos >= 2 * blockUnits; pos += blockUnits) {
        const Units units = loadUnits(in + pos);
        const Units longer = Units((units & 0xFF80) != 0);
        const __m256i all = __m256i(units);
        if (topBits(Bytes(longer)) == 0) {
            _mm_storeu_si128(
                reinterpret_cast<__m128i*>(out),
                _mm_packus_epi16(_mm256_castsi256_si128(all), _mm256_extracti128_si256(all, 1)));
            out += blockUnits;
            continue;
        }
        if (topBits(Bytes((units & 0xF800) == 0xD800)) != 0) {
            break;
        }
        const Units three = Units((units & 0xF800) != 0);
        // Each unit's bytes in a 32-bit lane, last first: its last two in one 16-bit lane (or
        // the unit itself if it is ASCII), the lead of three bytes in the next.
        const Units lastTwo = (units & 0x3F) | ((units << 2) & 0x3F00) | 0x8080 | (~three & 0x4000);
        const Units lastTwoOrAscii = (units & ~longer) | (lastTwo & longer);
        const Units lead = (units >> 12) | 0xE0;
        const __m256i first = _mm256_unpacklo_epi16(__m256i(lastTwoOrAscii), __m256i(lead));
        const __m256i second = _mm256_unpackhi_epi16(__m256i(lastTwoOrAscii), __m256i(lead));
        // Bits 0-7 and 16-23: longer than ASCII; 8-15 and 24-31: three bytes.
        const uint32_t bits =
            uint32_t(_mm256_movemask_epi8(_mm256_packs_epi16(__m256i(longer), __m256i(three))));
        storeSequences(_mm256_castsi256_si128(first), lengthsOf(bits, 0), out);
        storeSequences(_mm256_castsi256_si128(second), lengthsOf(bits, 4), out);
        storeSequences(_mm256_extracti128_si256(first, 1), lengthsOf(bits, 16), out);
        storeSequences(_mm256_extracti128_si256(second, 1), lengthsOf(bits, 20), out);
    }
    written = out;
    return pos;
}
#endif

// Encodes the units from `pos` up to `limit` (and the other half of a pair cut there); the
// text goes on up to `end`. Returns where encoding stopped.
qsizetype encodeUnits(const char16_t* in, qsizetype pos, qsizetype limit, qsizetype end,
                      uint8_t*& out) {
#if YURANE_UTF8_BLOCKS
    if (hasBlocks) {
        while (limit - pos >= 2 * blockUnits) {
            pos = encodeBlocks(in, pos, limit, out);
            pos = encodePlain(in, pos, std::min(pos + blockUnits, limit), end, out);
        }
    }
#endif
    return encodePlain(in, pos, limit, end, out);
}

// The piece from `pos` on; returns where a sequence cut off at its end starts (the end if none),
// or -1 if it is invalid.
qsizetype decodePiece(const uint8_t* in, qsizetype pos, qsizetype end, char16_t*& out) {
#if YURANE_UTF8_BLOCKS
    if (hasBlocks) {
        pos = decodePlain(in, pos, 2, end, out); // the blocks look two bytes back
        while (pos >= 2 && end - pos > blockBytes) {
            pos = decodeBlocks(in, pos, end, out);
            pos = decodePlain(in, pos, pos + blockBytes + 4, end, out);
        }
    }
#endif
    return pos < 0 ? -1 : decodePlain(in, pos, end, end, out);
}

} // namespace

void Utf8Decoder::appendTo(QString& text, QByteArrayView piece) {
    if (invalid_) {
        return;
    }
    const qsizetype size = text.size();
    text.resize(size + pendingSize_ + piece.size()); // a unit per byte at most
    auto* const begin = reinterpret_cast<char16_t*>(text.data());
    char16_t* out = begin + size;
    const auto* in = reinterpret_cast<const uint8_t*>(piece.data());
    qsizetype pos = completePending(in, piece.size(), out);
    if (pos >= 0 && pendingSize_ == 0) {
        pos = decodePiece(in, pos, piece.size(), out);
        if (pos >= 0) {
            pendingSize_ = piece.size() - pos;
            std::copy_n(in + pos, pendingSize_, pending_);
        }
    }
    invalid_ = pos < 0;
    text.resize(out - begin);
}

qsizetype Utf8Decoder::completePending(const uint8_t* in, qsizetype size, char16_t*& out) {
    if (pendingSize_ == 0) {
        return 0;
    }
    const qsizetype length = sequenceLength(pending_[0]);
    const qsizetype taken = std::min(length - pendingSize_, size);
    std::copy_n(in, taken, pending_ + pendingSize_);
    pendingSize_ += taken;
    if (pendingSize_ < length) {
        return taken;
    }
    pendingSize_ = 0;
    return decodeSequence(pending_, length, out) < 0 ? -1 : taken;
}

QByteArray encodeUtf8(const QString& text) {
    return Utf8Encoding(text).whole();
}

namespace {

qsizetype sizeInUtf8(QStringView text) {
    qsizetype size = text.size();
    qsizetype surrogates = 0;
    const char16_t* units = text.utf16();
    // In stretches short enough for 32-bit counts, which the compiler keeps in vector lanes.
    constexpr qsizetype stretch = qsizetype{1} << 20;
    for (qsizetype from = 0; from < text.size(); from += stretch) {
        uint32_t extra = 0;
        uint32_t halves = 0;
        for (const char16_t* unit = units + from;
             unit != units + std::min(text.size(), from + stretch); ++unit) {
            extra += uint32_t(*unit >= 0x80) + uint32_t(*unit >= 0x800);
            halves += uint32_t((*unit & 0xF800) == 0xD800);
        }
        size += extra;
        surrogates += halves;
    }
    // Counted as three bytes each above: a pair takes four, a lone one "?".
    for (qsizetype pos = 0; surrogates > 0 && pos < text.size(); ++pos) {
        if (!text[pos].isSurrogate()) {
            continue;
        }
        --surrogates;
        if (text[pos].isHighSurrogate() && pos + 1 < text.size() &&
            text[pos + 1].isLowSurrogate()) {
            --surrogates;
            ++pos;
        }
        size -= 2;
    }
    return size;
}

} // namespace

namespace detail {

std::vector<Utf8Part> utf8Parts(QStringView text) {
    const int count = int(std::clamp<qsizetype>(text.size() / threadPartUnits, 1, workThreads()));
    std::vector<Utf8Part> parts(count, {text.size(), 0});
    for (int i = 0; i + 1 < count; ++i) {
        qsizetype& end = parts[i].end;
        end = text.size() / count * (i + 1);
        end += text[end - 1].isHighSurrogate() && text[end].isLowSurrogate();
    }
    acrossThreads(count, [&](int i) {
        const qsizetype begin = i == 0 ? 0 : parts[i - 1].end;
        parts[i].bytes = sizeInUtf8(text.sliced(begin, parts[i].end - begin));
    });
    return parts;
}

} // namespace detail

Utf8Encoding::Utf8Encoding(QString text)
    : text_(std::move(text)), parts_(detail::utf8Parts(text_)) {
    for (const detail::Utf8Part& part : parts_) {
        size_ += part.bytes;
    }
}

Utf8Encoding::Utf8Encoding(QByteArray whole)
    : size_(whole.size()), bytes_(std::move(whole)), encodedBytes_(size_) {}

void Utf8Encoding::writeInto(QByteArray buffer) {
    if (bytes_.isNull() && buffer.isDetached() && buffer.capacity() >= size_) {
        bytes_ = std::move(buffer);
        bytes_.resize(size_);
    }
}

void Utf8Encoding::reserve() {
    if (bytes_.isNull()) {
        allocate();
    }
}

QByteArrayView Utf8Encoding::start(qsizetype wanted) {
    if (encodedBytes_ < std::min(wanted, size_)) {
        reserve();
        if (parts_.size() > 1) {
            encodeParts();
            return QByteArrayView(bytes_);
        }
        auto* const begin = reinterpret_cast<uint8_t*>(bytes_.data());
        uint8_t* out = begin + encodedBytes_;
        // Each unit gives a byte at least.
        const qsizetype to = std::min(text_.size(), encodedUnits_ + (wanted - encodedBytes_));
        encodedUnits_ =
            encodeUnits(QStringView(text_).utf16(), encodedUnits_, to, text_.size(), out);
        encodedBytes_ = out - begin;
    }
    return QByteArrayView(bytes_.constData(), encodedBytes_);
}

// Each part where the sizes before it end; the parts hold no pair across their ends, so each
// gives the bytes it would in the whole.
void Utf8Encoding::encodeParts() {
    const char16_t* units = QStringView(text_).utf16();
    auto* const bytes = reinterpret_cast<uint8_t*>(bytes_.data());
    acrossThreads(int(parts_.size()), [&](int i) {
        qsizetype begin = 0;
        uint8_t* out = bytes;
        for (int before = 0; before < i; ++before) {
            begin = parts_[before].end;
            out += parts_[before].bytes;
        }
        encodeUnits(units, begin, parts_[i].end, text_.size(), out);
    });
    encodedUnits_ = text_.size();
    encodedBytes_ = size_;
}

void Utf8Encoding::allocate() {
    bytes_ = QByteArray(size_, Qt::Uninitialized);
    adviseLargeBuffer(bytes_.data(), size_);
}

const QByteArray& Utf8Encoding::whole() {
    start(size_);
    return bytes_;
}

Utf8Pieces::Utf8Pieces(QString text, qsizetype pieceBytes)
    : text_(std::move(text)), buffer_(std::max<qsizetype>(pieceBytes, 4), Qt::Uninitialized) {}

QByteArrayView Utf8Pieces::next() {
    encodeAhead();
    ahead_ = false;
    return QByteArrayView(buffer_.constData(), pieceSize_);
}

// A unit takes three bytes at most, and the other half of a pair cut at the limit one more: a
// third of the room in units always fits. What is left is filled again the same way until it
// would hold too few units to be worth a round.
void Utf8Pieces::encodeAhead() {
    if (ahead_) {
        return;
    }
    constexpr qsizetype fewestUnits = 64;
    const char16_t* units = QStringView(text_).utf16();
    auto* const begin = reinterpret_cast<uint8_t*>(buffer_.data());
    uint8_t* out = begin;
    while (encodedUnits_ < text_.size()) {
        const qsizetype fitting = (buffer_.size() - (out - begin) - 1) / 3;
        if (fitting == 0 || (out != begin && fitting < fewestUnits)) {
            break;
        }
        const qsizetype limit = std::min(text_.size(), encodedUnits_ + fitting);
        encodedUnits_ = encodeUnits(units, encodedUnits_, limit, text_.size(), out);
    }
    pieceSize_ = out - begin;
    ahead_ = true;
}

} // namespace yurane
