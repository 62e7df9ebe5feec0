/*
 * Keeps a copied text on the X11 clipboard after the program that copied it ends, by passing it to
 * a second process of the same executable. KeepClipboardAfterExit decides whether that is needed,
 * then spawns the holder and writes the text to its standard input. RunClipboardHolder is the
 * other end: it reads to end of file, takes the clipboard and answers with one byte. The two sides
 * share the option string and two pipes, so closing the text pipe is what marks the end of the
 * text.
 */
#include "platform/ClipboardKeeper.h"

#include "core/FileSystem.h"
#include "platform/x11/Xcb.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>

#include <xcb/xcb.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>

extern char** environ;

namespace yurane::platform {
namespace {

constexpr const char* kHoldOption = "--hold-clipboard";
// How long the ending program waits for the holder to own the clipboard.
constexpr int kHandOverMs = 5000;

// A clipboard manager is known by its ownership of the CLIPBOARD_MANAGER selection. No connection,
// no atom and no reply all count as no manager, so in doubt the text is handed over.
bool clipboardManagerRuns() {
    xcb_connection_t* connection = x11Connection();
    if (connection == nullptr) {
        return false;
    }
    const xcb_atom_t manager = internAtom(connection, "CLIPBOARD_MANAGER", true);
    if (manager == XCB_ATOM_NONE) {
        return false;
    }
    const auto owner = owned(xcb_get_selection_owner_reply(
        connection, xcb_get_selection_owner(connection, manager), nullptr));
    return owner && owner->owner != XCB_WINDOW_NONE;
}

// The holder, started in a session of its own so that the end of ours does not end it, with
// its standard input and output on two pipes. Its pid, or -1.
pid_t startHolder(int input, int output, int inputEnd, int outputEnd) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The pipes are close-on-exec, but descriptors made by dup2 are not, so the holder keeps these
    // two as its standard streams.
    posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
    // A holder with the write end of its own input still open would never read to end of file.
    posix_spawn_file_actions_addclose(&actions, inputEnd);
    posix_spawn_file_actions_addclose(&actions, outputEnd);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    const QByteArray program = QCoreApplication::applicationFilePath().toLocal8Bit();
    // Program and option make argc 2 in the holder, which RunClipboardHolder insists on.
    std::array<char*, 3> arguments = {const_cast<char*>(program.constData()),
                                      const_cast<char*>(kHoldOption), nullptr};
    pid_t pid = -1;
    // posix_spawn returns its error, and after a failure the pid it stored is unspecified, hence
    // the reset to -1.
    if (posix_spawn(&pid, program.constData(), &actions, &attributes, arguments.data(), environ) !=
        0) {
        pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return pid;
}

// Hands the text over and waits until the holder says it owns the clipboard.
void handOver(const QByteArray& utf8) {
    std::array<int, 2> toHolder{};
    std::array<int, 2> fromHolder{};
    if (::pipe2(toHolder.data(), O_CLOEXEC) != 0) {
        return;
    }
    if (::pipe2(fromHolder.data(), O_CLOEXEC) != 0) {
        ::close(toHolder[0]);
        ::close(toHolder[1]);
        return;
    }
    // Our copies of the holder's ends are closed right after the start: with fromHolder's write
    // end open here, a holder that exits without answering would cause no hang-up, and the poll
    // would last its full 5000 ms.
    const pid_t pid = startHolder(toHolder[0], fromHolder[1], toHolder[1], fromHolder[0]);
    ::close(toHolder[0]);
    ::close(fromHolder[1]);
    if (pid > 0) {
        ::signal(SIGPIPE, SIG_IGN); // a holder that died is no reason to die with it
        if (writeAll(systemFileSystem(), toHolder[1], utf8)) {
            ::close(toHolder[1]);
            // Marks the end as closed, so that the cleanup below does not close the same number
            // twice.
            toHolder[1] = -1;
            pollfd ready{fromHolder[0], POLLIN, 0};
            ::poll(&ready, 1, kHandOverMs);
        }
    }
    if (toHolder[1] >= 0) {
        ::close(toHolder[1]);
    }
    ::close(fromHolder[0]);
}

} // namespace

void KeepClipboardAfterExit() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard->mimeData(QClipboard::Clipboard);
    if (QGuiApplication::platformName() != QStringLiteral("xcb") || !clipboard->ownsClipboard() ||
        data == nullptr || !data->hasFormat(QStringLiteral("text/plain")) ||
        clipboardManagerRuns()) {
        return;
    }
    handOver(data->data(QStringLiteral("text/plain")));
}

// Gives nothing when the command line is not the holder's, and otherwise the exit code. It makes
// its own QGuiApplication, so it has to run before the caller makes one.
std::optional<int> RunClipboardHolder(int& argc, char** argv) {
    if (argc != 2 || std::strcmp(argv[1], kHoldOption) != 0) {
        return std::nullopt;
    }
    QFile input;
    if (!input.open(STDIN_FILENO, QIODevice::ReadOnly)) {
        return 1;
    }
    const QByteArray utf8 = input.readAll();
    // Qt picks its platform as the application object is constructed, so this must come first.
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    // The bytes are served as they came, without a conversion on the way.
    auto* data = new QMimeData;
    data->setData(QStringLiteral("text/plain"), utf8);
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setMimeData(data, QClipboard::Clipboard);
    if (!clipboard->ownsClipboard()) {
        return 1;
    }
    // The signal also comes for the other clipboard modes and for our own changes; only a lost
    // CLIPBOARD ends the holder.
    QObject::connect(clipboard, &QClipboard::changed, &app, [clipboard](QClipboard::Mode mode) {
        if (mode == QClipboard::Clipboard && !clipboard->ownsClipboard()) {
            QCoreApplication::quit();
        }
    });
    const char owning = '\n';
    [[maybe_unused]] const ssize_t told = ::write(STDOUT_FILENO, &owning, 1);
    ::close(STDOUT_FILENO);
    return QGuiApplication::exec();
}

} // namespace yurane::platform
