#include "core/TextReceiver.h"

#include <QLatin1StringView>

namespace yurane {

// A leading byte-order mark is part of the text, not a mark to drop: the text is kept exactly.
TextReceiver::TextReceiver(Encoding encoding)
    : encoding_(encoding),
      utf8_(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom) {}

void TextReceiver::Reserve(qsizetype bytes) {
    if (bytes > text_.capacity()) {
        text_.reserve(bytes); // one UTF-16 unit at most per byte in either encoding
    }
}

void TextReceiver::Append(QByteArrayView piece) {
    if (encoding_ == Encoding::Latin1) {
        text_.append(QLatin1StringView(piece));
    } else {
        decodeUtf8(piece);
    }
}

void TextReceiver::decodeUtf8(QByteArrayView piece) {
    const qsizetype size = text_.size();
    text_.resize(size + utf8_.requiredSpace(piece.size()));
    const QChar* end = utf8_.appendToBuffer(text_.data() + size, piece);
    text_.resize(end - text_.constData());
}

std::optional<QString> TextReceiver::Finish() {
    if (encoding_ == Encoding::Utf8) {
        // A sequence cut off at the end counts as invalid only once something follows it.
        decodeUtf8("\n");
        if (utf8_.hasError()) {
            return std::nullopt;
        }
        text_.chop(1);
    }
    return std::move(text_);
}

} // namespace yurane
