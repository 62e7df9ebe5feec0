#pragma once

#include "platform/InUse.h"

#include <QString>

namespace yurane::platform {

enum MsgBoxStyle { vbCritical = 16, vbExclamation = 48, vbInformation = 64 };
inline constexpr int vbOK = 1;

// A modal box with one OK button and the application title as its caption.
int MsgBox(const QString& text, int style);

// How the boxes are shown: main shows Qt's (QtMessageBoxes); a test records them.
class MessageBoxes : public InUse<MessageBoxes> {
public:
    virtual ~MessageBoxes() = default;
    // Returns the button the user pressed.
    virtual int Show(const QString& text, int style) = 0;

protected:
    MessageBoxes() = default;
};

class QtMessageBoxes final : public MessageBoxes {
public:
    QtMessageBoxes();
    int Show(const QString& text, int style) override;
};

} // namespace yurane::platform
