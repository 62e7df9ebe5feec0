/*
 * Runs the program's forms inside the test process, with message boxes, pop-up menus, the
 * clipboard and the program's end routed into the fixture. SetUp points the configuration folder
 * into the scratch directory, builds the application object and wraps the clipboard in one that
 * can be told to fail; TearDown unloads the forms. In between, a test calls Start and drives the
 * forms by events sent straight to them. Callbacks for menus and modal forms must be set before
 * the command that opens them.
 */
#include "ProgramFixture.h"

#include "app/clipboard/FrmClBord.h"
#include "app/dialogs/FrmAbout.h"
#include "app/dialogs/FrmOpt.h"
#include "app/iconwin/FrmMain.h"
#include "app/replace/FrmReplace.h"
#include "platform/MsgBox.h"
#include "platform/Screen.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QExposeEvent>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <QWindow>

namespace yurane::testing {

using namespace platform;

RecordedBox CountBox(qsizetype n) {
    return {QString::number(n) + QStringLiteral("個置換しました。"), vbInformation};
}

// The width goes through the conversion by itself and is not the difference of two converted
// edges, so another left never changes the width in pixels.
QRect TwipsRect(float left, float top, float width, float height) {
    return {Screen.ToPixelsX(left), Screen.ToPixelsY(top), Screen.ToPixelsX(width),
            Screen.ToPixelsY(height)};
}

ProgramFixture::ProgramFixture()
    : msgBoxes_([this](const QString& text, int style) {
          boxes.push_back({text, style});
          return vbOK;
      }) {}

void ProgramFixture::SetUp() {
    ASSERT_TRUE(dir_.isValid());
    // No settings file beside the program: the user's own folder, a scratch one here (named as
    // each system names it).
    const QByteArray config = dir_.filePath(QStringLiteral("config")).toLocal8Bit();
    qputenv("XDG_CONFIG_HOME", config);
    qputenv("APPDATA", config);
    // Comes after the two variables, so that the application object is built with the scratch
    // folder already in the environment.
    StartOver();
    auto system = std::make_unique<test::FailingClipboard>(MakeClipboardSystem());
    // Taken before the move: clipboard_ owns the object from the next line on, and this plain
    // pointer is how a test reaches its switches later.
    clipboardSystem_ = system.get();
    clipboard_.emplace(std::move(system));
    ClearClipboard();
}

void ProgramFixture::TearDown() {
    Unload(FrmAbout);
    Unload(FrmOpt);
    Unload(FrmClBord);
    Unload(FrmReplace);
    Unload(FrmMain);
    // processEvents leaves out objects given to deleteLater, so an explicit call deletes them
    // here, while the fixture's members still exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

std::unique_ptr<ClipboardSystem> ProgramFixture::MakeClipboardSystem() {
    return CreateClipboardSystem();
}

void ProgramFixture::StartOver() {
    application_.reset();
    application_.emplace(dir_.path(), [this] { ++endings; });
}

void ProgramFixture::OnMsgBox(std::function<int(const QString& text, int style)> show) {
    msgBoxes_.show = std::move(show);
}

QString ProgramFixture::SettingsPath() const {
    return dir_.filePath(QStringLiteral("config/yurane/yurane.ini"));
}

QString ProgramFixture::ProgramDir() const {
    return dir_.path();
}

void ProgramFixture::WriteSettings(const QStringList& lines) {
    WriteSettingsTo(SettingsPath(), lines);
}

void ProgramFixture::WriteSettingsTo(const QString& path, const QStringList& lines) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The lines {a, b} become a CR LF b CR LF. The file is opened without the Text flag, so that
    // no platform changes the line ends.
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

void ProgramFixture::Uncover(QWidget* window) {
    QExposeEvent expose(QRegion(window->rect()));
    QCoreApplication::sendEvent(window->windowHandle(), &expose);
    ProcessEvents();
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
    popupMenus_.drive = std::move(driver);
}

void ProgramFixture::ChooseFromMenu(const QString& caption) {
    OnPopup([caption](QMenu* menu) {
        if (caption.isEmpty()) {
            return;
        }
        for (QAction* item : menu->actions()) {
            if (item->text() == caption) {
                ASSERT_TRUE(item->isVisible() && item->isEnabled()) << caption.toStdString();
                item->trigger();
                return;
            }
        }
        ADD_FAILURE() << "no menu item " << caption.toStdString();
    });
    RightClickIcon();
    // The driver stays set after it has run, so it is replaced by one that does nothing; a later
    // menu would otherwise choose this caption again.
    OnPopup([](QMenu*) {});
}

void ProgramFixture::RightClickIcon() {
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(8, 8), QPointF(8, 8), Qt::RightButton,
                      Qt::RightButton, Qt::NoModifier);
    QCoreApplication::sendEvent(FrmMain->ImgForm, &press);
}

void ProgramFixture::WhenModalShown(std::function<void(QWidget*)> action) {
    waitForModal(std::move(action), 100);
}

// Looks once per turn of the event loop and posts itself again while no modal form is up. Starting
// with 100 turns left it looks up to 101 times, the last at 0, and then fails the test instead of
// waiting for ever.
void ProgramFixture::waitForModal(std::function<void(QWidget*)> action, int turnsLeft) {
    QTimer::singleShot(0, [action = std::move(action), turnsLeft]() mutable {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            action(modal);
        } else if (turnsLeft > 0) {
            waitForModal(std::move(action), turnsLeft - 1);
        } else {
            ADD_FAILURE() << "no modal form was shown";
        }
    });
}

} // namespace yurane::testing
