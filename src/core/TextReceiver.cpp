#include "core/TextReceiver.h"
#include "core/PageAdvice.h"

#include <QLatin1StringView>

#include <algorithm>

namespace yurane {
namespace {

// The most room taken on the sender's word: an announced size is a sender's claim, and 256 MiB
// hold the largest texts the program is made for. Beyond it the text grows as it arrives.
constexpr qsizetype mostReservedUnits = qsizetype{1} << 27;

} // namespace

TextReceiver::TextReceiver(Encoding encoding) : encoding_(encoding) {}

void TextReceiver::reserve(qsizetype bytes) {
    bytes = std::min(bytes, mostReservedUnits);
    if (bytes > text_.capacity()) {
        text_.reserve(bytes); // one UTF-16 unit at most per byte in either encoding
        // Large pages fill several times faster than fresh small ones.
        adviseLargeBuffer(text_.data(), text_.capacity() * qsizetype(sizeof(QChar)));
    }
}

void TextReceiver::append(QByteArrayView piece) {
    if (encoding_ == Encoding::Latin1) {
        text_.append(QLatin1StringView(piece));
    } else {
        utf8_.appendTo(text_, piece);
    }
}

// Room the text did not fill (a sender that announced more than it sent, or growth) is given
// back: the text is kept for as long as it is on the clipboard.
std::optional<QString> TextReceiver::finish() {
    if (encoding_ == Encoding::Utf8 && !utf8_.finish()) {
        return std::nullopt;
    }
    if (text_.capacity() - text_.size() > text_.size() / 16) {
        text_.squeeze();
    }
    return std::move(text_);
}

} // namespace yurane
