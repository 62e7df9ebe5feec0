#include "platform/Clipboard.h"

#include "platform/Errors.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace yurane::platform {
namespace {

QClipboard* system() {
    return QGuiApplication::clipboard();
}

const QMimeData* clipboardData() {
    return system()->mimeData(QClipboard::Clipboard);
}

QString readFailure() {
    return QStringLiteral("クリップボードからテキストを取得できませんでした。");
}

QString writeFailure() {
    return QStringLiteral("クリップボードを開けませんでした。");
}

} // namespace

ClipboardBinding::ClipboardBinding() {
    connect(system(), &QClipboard::changed, this, [this](QClipboard::Mode mode) {
        if (mode == QClipboard::Clipboard) {
            emit Changed();
        }
    });
}

ClipboardBinding& Clipboard() {
    static ClipboardBinding* instance = [] {
        auto* binding = new ClipboardBinding;
        binding->setParent(QGuiApplication::instance()); // goes with the application
        return binding;
    }();
    return *instance;
}

bool ClipboardBinding::GetFormat(int format) const {
    const QMimeData* data = clipboardData();
    return format == vbCFText && data != nullptr && data->hasText();
}

QString ClipboardBinding::GetText(int format) const {
    if (readFails_) {
        throw Error(readFailure());
    }
    const QMimeData* data = clipboardData();
    if (format != vbCFText || data == nullptr || !data->hasText()) {
        return {};
    }
    // An owner that offers text but answers nothing (or times out) leaves Qt with an empty text.
    QString text = data->text();
    if (text.isEmpty()) {
        throw Error(readFailure());
    }
    return text;
}

void ClipboardBinding::Clear() {
    throwIfWriteFails();
    system()->clear(QClipboard::Clipboard);
}

void ClipboardBinding::SetText(const QString& text) {
    throwIfWriteFails();
    system()->setText(text, QClipboard::Clipboard);
}

void ClipboardBinding::throwIfWriteFails() const {
    if (writeFails_) {
        throw Error(writeFailure());
    }
}

} // namespace yurane::platform
