#include "core/TextReceiver.h"
#include "core/PageAdvice.h"

#include <QLatin1StringView>

namespace yurane {

TextReceiver::TextReceiver(Encoding encoding) : encoding_(encoding) {}

void TextReceiver::Reserve(qsizetype bytes) {
    if (bytes > text_.capacity()) {
        text_.reserve(bytes); // one UTF-16 unit at most per byte in either encoding
        // Large pages fill several times faster than fresh small ones.
        adviseLargeBuffer(text_.data(), text_.capacity() * qsizetype(sizeof(QChar)));
    }
}

void TextReceiver::Append(QByteArrayView piece) {
    if (encoding_ == Encoding::Latin1) {
        text_.append(QLatin1StringView(piece));
    } else {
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
