#include "core/TextReceiver.h"

#include "core/PageAdvice.h"

#include <QLatin1StringView>

#include <algorithm>

namespace yurane {

TextReceiver::TextReceiver(Encoding encoding) : encoding_(encoding) {}

void TextReceiver::Reserve(qsizetype bytes) {
    reserve(bytes); // one UTF-16 unit at most per byte in either encoding
}

// Grows by doubling, as appending would, and tells the page advice of each new buffer before
// the text is written into it.
void TextReceiver::reserve(qsizetype units) {
    if (units > text_.capacity()) {
        text_.reserve(std::max(units, 2 * text_.capacity()));
        AdviseLargeBuffer(text_.data(), text_.capacity() * qsizetype(sizeof(QChar)));
    }
}

void TextReceiver::Append(QByteArrayView piece) {
    if (encoding_ == Encoding::Latin1) {
        reserve(text_.size() + piece.size());
        text_.append(QLatin1StringView(piece));
    } else {
        reserve(text_.size() + utf8_.MostUnits(piece));
        utf8_.AppendTo(text_, piece);
    }
}

std::optional<QString> TextReceiver::Finish() {
    if (encoding_ == Encoding::Utf8 && !utf8_.Finish()) {
        return std::nullopt;
    }
    return std::move(text_);
}

} // namespace yurane
