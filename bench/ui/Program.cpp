/*
 * Runs the program inside the benchmark's process and lets xclip play the other program at the
 * clipboard. The constructor starts the program and the destructor ends it; in between, its
 * message boxes land in one slot that TakeBox() empties. Clipboard traffic is handled only while
 * events are processed, so both reading through xclip and waiting for a copy to arrive go through
 * ProcessEventsUntil().
 */
#include "Program.h"

#include "app/ModMain.h"
#include "app/iconwin/FrmMain.h"
#include "platform/MsgBox.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>

#include <utility>

namespace yurane::bench {

using namespace platform;

Program::Program()
    : application_(dir_.path(), [] {}), clipboard_(CreateClipboardSystem()),
      boxes_([this](const QString& text, int) {
          // One slot: a second box before TakeBox() replaces the first.
          box_ = RecordedBox{text, Clock::now()};
          return vbOK;
      }) {
    // An empty settings file there makes it a portable copy: the user's own are left alone.
    QFile(dir_.filePath(QStringLiteral("yurane.ini"))).open(QIODevice::WriteOnly);
    Main();
    FrmMain->mnuReplace_Click();
}

Program::~Program() {
    FrmMain->mnuEnd_Click();
    // Runs pending deleteLater() deletions now, before the members are destroyed after this body.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

std::optional<RecordedBox> Program::TakeBox() {
    return std::exchange(box_, std::nullopt);
}

bool ProcessEventsUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const QDeadlineTimer deadline(timeout);
    // done() is tested before the deadline, so a condition met during the last pass still counts.
    while (!done()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents();
    }
    return true;
}

bool CopyFromAnotherProgram(const QString& text) {
    QProcess xclip;
    // The child left in the background inherits these outputs and would hold pipes open after
    // xclip exits.
    xclip.setStandardOutputFile(QProcess::nullDevice());
    xclip.setStandardErrorFile(QProcess::nullDevice());
    xclip.start(QStringLiteral("xclip"),
                {QStringLiteral("-i"), QStringLiteral("-selection"), QStringLiteral("clipboard")});
    xclip.write(text.toUtf8());
    xclip.closeWriteChannel();
    // xclip reads all of its input, then leaves a child in the background to serve it.
    return xclip.waitForFinished(30'000) && xclip.exitStatus() == QProcess::NormalExit &&
           xclip.exitCode() == 0;
}

std::optional<QByteArray> ReadByAnotherProgram(bool keep) {
    QProcess xclip;
    xclip.setStandardErrorFile(QProcess::nullDevice());
    if (!keep) {
        xclip.setStandardOutputFile(QProcess::nullDevice());
    }
    xclip.start(QStringLiteral("xclip"),
                {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard")});
    QByteArray text;
    // Blocking in waitForFinished() would deadlock: xclip waits for data that this process serves
    // from its event loop.
    const bool done = ProcessEventsUntil([&] {
        text += xclip.readAllStandardOutput();
        return xclip.state() == QProcess::NotRunning;
    });
    text += xclip.readAllStandardOutput();
    const bool read = done && xclip.exitStatus() == QProcess::NormalExit && xclip.exitCode() == 0;
    // With keep false, success is an empty array, not nullopt.
    return read ? std::optional(text) : std::nullopt;
}

bool CopyAndWaitUntilRead(const QString& text) {
    if (!CopyFromAnotherProgram(text) || !ProcessEventsUntil([&] { return gClipText == text; })) {
        return false;
    }
    // A taken-over selection brings more than one notice; the late ones must not fall into a
    // measurement.
    const QDeadlineTimer settled(std::chrono::milliseconds(200));
    ProcessEventsUntil([&] { return settled.hasExpired(); });
    return true;
}

} // namespace yurane::bench
