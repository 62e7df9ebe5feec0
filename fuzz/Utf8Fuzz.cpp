// The UTF-8 conversions beside Qt's on arbitrary input: the bytes, in two pieces cut where the
// input says, are judged and decoded as Qt's decoder does; read as UTF-16 units, they are encoded
// as QString::toUtf8 does, whole and in pieces of a size the input says.
#include "FuzzInput.h"
#include "core/Utf8.h"

#include <QString>
#include <QStringDecoder>

#include <cstring>
#include <optional>

using namespace yurane;
using namespace yurane::fuzz;

namespace {

std::optional<QString> decodeQt(QByteArrayView bytes) {
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    // A sequence cut off at the end is an error only once something follows it.
    QString text = decoder.decode(bytes) + decoder.decode(QByteArrayView("\n"));
    if (decoder.hasError()) {
        return std::nullopt;
    }
    text.chop(1);
    return text;
}

void requireDecodedAsQt(QByteArrayView bytes, qsizetype cut) {
    Utf8Decoder decoder;
    QString text;
    decoder.appendTo(text, bytes.first(cut));
    decoder.appendTo(text, bytes.sliced(cut));
    const std::optional<QString> expected = decodeQt(bytes);
    require(decoder.finish() == expected.has_value(), "the bytes are judged as Qt judges them");
    require(!expected || text == *expected, "valid bytes are decoded as Qt decodes them");
}

void requireEncodedAsQt(QByteArrayView bytes, qsizetype pieceBytes) {
    QString units(bytes.size() / 2, Qt::Uninitialized);
    std::memcpy(units.data(), bytes.data(), size_t(units.size()) * sizeof(QChar));
    const QByteArray expected = units.toUtf8();
    require(encodeUtf8(units) == expected, "units are encoded as QString::toUtf8 does");
    Utf8Pieces pieces(units, pieceBytes);
    QByteArray joined;
    for (QByteArrayView piece = pieces.next(); !piece.isEmpty(); piece = pieces.next()) {
        require(piece.size() <= pieceBytes, "a piece holds no more than its size");
        joined += piece;
    }
    require(joined == expected, "the pieces together are QString::toUtf8's bytes");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input(data, size);
    const uint8_t cutLow = input.byte();
    const uint8_t cutHigh = input.byte();
    const QByteArrayView bytes = input.remaining();
    requireDecodedAsQt(bytes, (cutHigh << 8 | cutLow) % (bytes.size() + 1));
    requireEncodedAsQt(bytes, 4 + cutLow);
    return 0;
}
