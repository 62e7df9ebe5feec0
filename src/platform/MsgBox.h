#pragma once

#include <QString>

#include <functional>

namespace yurane::platform {

enum MsgBoxStyle { vbCritical = 16, vbExclamation = 48, vbInformation = 64 };
inline constexpr int vbOK = 1;

// A modal box with one OK button and the application title as its caption.
int MsgBox(const QString& text, int style);

// Tests record the boxes instead of showing them; an empty function restores the real box.
using MsgBoxRecorder = std::function<int(const QString& text, int style)>;
void SetMsgBoxRecorder(MsgBoxRecorder recorder);

} // namespace yurane::platform
