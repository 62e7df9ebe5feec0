/*
 * Reads and writes text through Qt's application clipboard, and counts its change signals so that
 * a reader can tell whether earlier text still holds.
 */
#include "platform/ClipboardQt.h"

#include "platform/TextMimeData.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace yurane::platform {
namespace {

QClipboard* qtClipboard() {
    return QGuiApplication::clipboard();
}

} // namespace

bool QtClipboardOffersText() {
    const QMimeData* data = qtClipboard()->mimeData(QClipboard::Clipboard);
    // QMimeData::hasText() is also true for a URL list alone.
    return data != nullptr && (data->hasFormat(QStringLiteral("text/plain")) ||
                               data->hasFormat(QStringLiteral("text/plain;charset=utf-8")));
}

QString QtClipboardText() {
    // Without the check, text() would give a bare file list as its URLs.
    return QtClipboardOffersText() ? qtClipboard()->mimeData(QClipboard::Clipboard)->text()
                                   : QString();
}

QtClipboardSystem::QtClipboardSystem() {
    // The mouse selection signals here too, but must not move the count.
    connect(qtClipboard(), &QClipboard::changed, this, [this](QClipboard::Mode mode) {
        if (mode == QClipboard::Clipboard) {
            // Counted before the signal, so that a slot already sees the new count.
            ++changes_;
            emit Changed();
        }
    });
}

Offer QtClipboardSystem::OffersText() {
    return QtClipboardOffersText() ? Offer::Text : Offer::NoText;
}

// Never gives nullopt: a clipboard without text reads as empty.
std::optional<QString> QtClipboardSystem::ReadText() {
    return QtClipboardText();
}

// Qt reports no failure of a write.
bool QtClipboardSystem::SetText(const QString& text) {
    // The clipboard takes ownership of the new object.
    qtClipboard()->setMimeData(new TextMimeData(text), QClipboard::Clipboard);
    return true;
}

} // namespace yurane::platform
