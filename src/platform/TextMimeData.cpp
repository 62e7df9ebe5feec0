#include "platform/TextMimeData.h"

#include "core/Utf8.h"

#include <QVariant>

namespace yurane::platform {

TextMimeData::TextMimeData(QString text) : text_(std::move(text)) {}

QStringList TextMimeData::formats() const {
    return {QStringLiteral("text/plain"), QStringLiteral("text/plain;charset=utf-8")};
}

bool TextMimeData::hasFormat(const QString& mimeType) const {
    return formats().contains(mimeType);
}

QVariant TextMimeData::retrieveData(const QString& mimeType, QMetaType type) const {
    if (!hasFormat(mimeType)) {
        return {};
    }
    // Both share the buffers: no request copies the text.
    return type.id() == QMetaType::QString ? QVariant(text_) : QVariant(utf8());
}

// Encoded on the first request, not at the write: a text nobody pastes is never encoded.
const QByteArray& TextMimeData::utf8() const {
    if (!encoded_) {
        utf8_ = encodeUtf8(text_);
        encoded_ = true;
    }
    return utf8_;
}

} // namespace yurane::platform
