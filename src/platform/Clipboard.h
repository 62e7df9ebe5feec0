#pragma once

#include <QObject>
#include <QString>

namespace yurane::platform {

inline constexpr int vbCFText = 1;

// The system clipboard (never the X11 primary selection), plain text only.
class ClipboardBinding : public QObject {
    Q_OBJECT
public:
    bool GetFormat(int format) const;
    // The text; empty when none is present. Throws Error when the owner does not deliver it.
    QString GetText(int format = vbCFText) const;
    void Clear();
    void SetText(const QString& text);

    // Tests make reads or writes fail.
    void SetReadFails(bool fails) { readFails_ = fails; }
    void SetWriteFails(bool fails) { writeFails_ = fails; }

signals:
    // Every change of the clipboard by any program, this one's own writes included.
    void Changed();

private:
    friend ClipboardBinding& Clipboard();
    ClipboardBinding();
    void throwIfWriteFails() const;

    bool readFails_ = false;
    bool writeFails_ = false;
};

ClipboardBinding& Clipboard();

} // namespace yurane::platform
