#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <vector>

namespace yurane {

// UTF-8 that arrives in pieces, decoded onto the end of a UTF-16 text as it comes; a sequence may
// be cut between two pieces. Only valid UTF-8 is a text: an overlong form, an encoded surrogate, a
// code point beyond U+10FFFF, a stray continuation byte or a sequence cut off at the end makes the
// whole of it invalid. A leading byte-order mark is a character like any other (U+FEFF).
class Utf8Decoder {
public:
    // Appends the piece's characters to `text`. Once the bytes are invalid, the text holds what
    // came before and nothing more is decoded.
    void appendTo(QString& text, QByteArrayView piece);
    // Whether all the pieces together were valid, with no sequence left unfinished.
    bool finish() const { return !invalid_ && pendingSize_ == 0; }

private:
    // Completes the sequence the last piece cut off; returns the bytes of `in` it took, -1 if the
    // sequence is invalid.
    qsizetype completePending(const uint8_t* in, qsizetype size, char16_t*& out);

    uint8_t pending_[4] = {};
    qsizetype pendingSize_ = 0;
    bool invalid_ = false;
};

// The text as UTF-8, byte for byte what QString::toUtf8() gives: a surrogate without its other
// half, which has no UTF-8 form, becomes "?" as there, so that other programs see the same bytes.
QByteArray encodeUtf8(const QString& text);

namespace detail {
// A part of a text, none ending between the halves of a pair, and the size of its encodeUtf8
// bytes, found without encoding it.
struct Utf8Part {
    qsizetype end;
    qsizetype bytes;
};
// A long text in parts for the work threads, counted on them; a shorter one in one part.
std::vector<Utf8Part> utf8Parts(QStringView text);
} // namespace detail

// A text's UTF-8 encoded a part at a time into one buffer, as far as it is wanted: another
// program can be sent the first part of a large text while the rest is still to encode. A text
// long enough for the work threads is encoded whole at the first want, on all of them: faster
// than any program takes it, so its pieces cost the sender nothing more. The bytes are those of
// encodeUtf8.
class Utf8Encoding {
public:
    explicit Utf8Encoding(QString text);
    // Bytes that came as UTF-8: nothing to encode.
    explicit Utf8Encoding(QByteArray whole);
    // Before any byte is encoded: the bytes go into that buffer instead of fresh memory, when
    // nothing else shares it and it holds them.
    void writeInto(QByteArray buffer);
    // The buffer, for a later encoding to write into; this one has none after.
    QByteArray takeBuffer() { return std::move(bytes_); }

    qsizetype size() const { return size_; }
    // The bytes encoded so far, at least the first `wanted` of them (all when fewer).
    QByteArrayView start(qsizetype wanted);
    const QByteArray& whole();
    bool isWhole() const { return encodedBytes_ == size_; }

private:
    void reserve();
    void allocate();
    void encodeParts();

    QString text_;
    std::vector<detail::Utf8Part> parts_;
    qsizetype size_ = 0;
    QByteArray bytes_;
    qsizetype encodedUnits_ = 0;
    qsizetype encodedBytes_ = 0;
};

// A text's UTF-8 a piece at a time, for a reader that takes it so (another program's INCR
// transfer): each piece is encoded into one buffer over the piece before it, so the sender holds
// a piece and never the whole encoding. The pieces, one after another, are the bytes of
// encodeUtf8; each holds at most `pieceBytes` (at least 4) and, but for the last, nearly as many.
class Utf8Pieces {
public:
    // Takes the buffer's memory now: a failure to get it comes before any piece is promised.
    Utf8Pieces(QString text, qsizetype pieceBytes);

    // The next piece, encoded ahead or now; empty once the text is out. It stays until the
    // next call of either.
    QByteArrayView next();
    // Encodes the piece after the one `next` gave, while its reader takes that one; the buffer
    // is written over.
    void encodeAhead();

private:
    QString text_;
    QByteArray buffer_;
    qsizetype encodedUnits_ = 0;
    qsizetype pieceSize_ = 0;
    bool ahead_ = false;
};

} // namespace yurane
