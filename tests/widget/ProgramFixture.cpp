#include "ProgramFixture.h"

#include "clipboard/FrmClBord.h"
#include "dialogs/FrmAbout.h"
#include "dialogs/FrmOpt.h"
#include "iconwin/FrmMain.h"
#include "platform/App.h"
#include "platform/Clipboard.h"
#include "platform/Controls.h"
#include "platform/MsgBox.h"
#include "replace/FrmReplace.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>

namespace yurane::testing {

using namespace platform;

void ProgramFixture::SetUp() {
    ASSERT_TRUE(dir_.isValid());
    App.SetPathForTests(dir_.path());
    App.ResetEnding();
    App.SetOnLastFormUnloaded([this] { ++endings; });
    SetMsgBoxRecorder([this](const QString& text, int style) {
        boxes.push_back({text, style});
        return vbOK;
    });
    SetPopupMenuDriver([](QMenu*) {});
    Clipboard().SetReadFails(false);
    Clipboard().SetWriteFails(false);
    ClearClipboard();
}

void ProgramFixture::TearDown() {
    Unload(FrmAbout);
    Unload(FrmOpt);
    Unload(FrmClBord);
    Unload(FrmReplace);
    Unload(FrmMain);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    SetMsgBoxRecorder({});
    SetPopupMenuDriver({});
    App.SetOnLastFormUnloaded({});
    App.SetPathForTests({});
}

QString ProgramFixture::SettingsPath() const {
    return dir_.filePath(QStringLiteral("yurane.ini"));
}

void ProgramFixture::WriteSettings(const QStringList& lines) {
    QFile file(SettingsPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write((lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
}

QString ProgramFixture::SettingsText() const {
    QFile file(SettingsPath());
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromUtf8(file.readAll());
}

void ProgramFixture::Start() {
    Main();
    ProcessEvents();
}

void ProgramFixture::ProcessEvents() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
    }
}

void ProgramFixture::SetClipboardText(const QString& text) {
    QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
}

void ProgramFixture::ClearClipboard() {
    QGuiApplication::clipboard()->clear(QClipboard::Clipboard);
}

QString ProgramFixture::ClipboardText() {
    return QGuiApplication::clipboard()->text(QClipboard::Clipboard);
}

void ProgramFixture::OnPopup(std::function<void(QMenu*)> driver) {
    SetPopupMenuDriver(std::move(driver));
}

} // namespace yurane::testing
