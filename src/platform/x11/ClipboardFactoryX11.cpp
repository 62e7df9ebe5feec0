#include "platform/x11/ClipboardFactoryX11.h"

#include "platform/ClipboardQt.h"
#include "platform/Errors.h"
#include "platform/wayland/ClipboardSystemWayland.h"
#include "platform/x11/ClipboardSystemX11.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

extern char** environ;

namespace yurane::platform {
namespace {

constexpr const char* kHoldOption = "--hold-clipboard";
// How long the ending program waits for the holder to take more of the text, and then to own
// the clipboard.
constexpr int kHandOverMs = 5000;

// The holder, started in a session of its own so that the end of ours does not end it, with
// its standard input and output on two pipes. Its pid, or -1.
pid_t startHolder(int input, int output, int inputEnd, int outputEnd) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, inputEnd);
    posix_spawn_file_actions_addclose(&actions, outputEnd);
    // Nor does it keep the ending process's standard error: whoever reads that (a shell's pipe
    // from yurane --replace) would otherwise wait for the holder too.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    const QByteArray program = QCoreApplication::applicationFilePath().toLocal8Bit();
    std::array<char*, 3> arguments = {const_cast<char*>(program.constData()),
                                      const_cast<char*>(kHoldOption), nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, program.constData(), &actions, &attributes, arguments.data(), environ) !=
        0) {
        pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return pid;
}

// Offers the bytes on the clipboard of the program that ended, until another program copies.
template <typename System> int hold(System& clipboard, QByteArray utf8) {
    if (!clipboard.SetUtf8(std::move(utf8))) {
        return 1;
    }
    QObject::connect(&clipboard, &ClipboardSystem::Changed, &clipboard, [&clipboard] {
        RunForPeers([&clipboard] {
            if (!clipboard.Owns()) {
                QCoreApplication::quit();
            }
        });
    });
    const char owning = '\n';
    [[maybe_unused]] const ssize_t told = ::write(STDOUT_FILENO, &owning, 1);
    ::close(STDOUT_FILENO);
    return QCoreApplication::exec();
}

// Writes all the bytes to the pipe, which the holder empties as it reads: false when it has
// taken nothing for the patience, or has gone.
bool writeWhileTaken(int pipe, QByteArrayView bytes) {
    while (!bytes.isEmpty()) {
        pollfd ready{pipe, POLLOUT, 0};
        if (::poll(&ready, 1, kHandOverMs) <= 0 || (ready.revents & POLLOUT) == 0) {
            return false;
        }
        const ssize_t written = ::write(pipe, bytes.data(), static_cast<size_t>(bytes.size()));
        if (written < 0 && errno != EAGAIN && errno != EINTR) {
            return false;
        }
        bytes = bytes.sliced(std::max<ssize_t>(written, 0));
    }
    return true;
}

} // namespace

// On a Wayland desktop whose compositor offers data control, its clipboard: through Xwayland
// some compositors pass the clipboard between native and X11 programs only while an X11 window
// has the focus. On another platform (the tests' offscreen one) Qt's clipboard is the only one
// there is.
std::unique_ptr<ClipboardSystem> CreateClipboardSystem() {
    if (QGuiApplication::platformName() == QStringLiteral("xcb")) {
        if (auto system = ConnectWaylandClipboard()) {
            return system;
        }
        if (auto system = ConnectX11Clipboard()) {
            return system;
        }
    }
    return std::make_unique<QtClipboardSystem>();
}

// The text goes with its length first, so that a holder that gets less (the program killed
// while it writes) refuses it instead of offering a part. The program waits as long as the
// holder keeps taking the bytes, and then until it says it owns the clipboard.
void HandToHolder(const QByteArray& utf8) {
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
    const pid_t pid = startHolder(toHolder[0], fromHolder[1], toHolder[1], fromHolder[0]);
    ::close(toHolder[0]);
    ::close(fromHolder[1]);
    if (pid > 0) {
        ::signal(SIGPIPE, SIG_IGN);                // a holder that died is no reason to die with it
        ::fcntl(toHolder[1], F_SETFL, O_NONBLOCK); // our end only: the holder reads as it likes
        const auto length = static_cast<quint64>(utf8.size());
        if (writeWhileTaken(toHolder[1], {reinterpret_cast<const char*>(&length), sizeof length}) &&
            writeWhileTaken(toHolder[1], utf8)) {
            ::close(toHolder[1]);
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

std::optional<int> RunClipboardHolder(int& argc, char** argv) {
    if (argc != 2 || std::strcmp(argv[1], kHoldOption) != 0) {
        return std::nullopt;
    }
    // The program that started the holder may have given up waiting and gone: its answer then
    // reaches no one, and the holder serves all the same.
    ::signal(SIGPIPE, SIG_IGN);
    QFile input;
    if (!input.open(STDIN_FILENO, QIODevice::ReadOnly)) {
        return 1;
    }
    QByteArray utf8 = input.readAll();
    input.close();
    quint64 length = 0;
    if (utf8.size() < qsizetype(sizeof length)) {
        return 1;
    }
    std::memcpy(&length, utf8.constData(), sizeof length);
    utf8.remove(0, sizeof length);
    if (length != static_cast<quint64>(utf8.size())) {
        return 1; // cut short
    }
    QCoreApplication app(argc, argv);
    if (auto clipboard = ConnectWaylandClipboard()) {
        return hold(*clipboard, std::move(utf8));
    }
    if (auto clipboard = ConnectX11Clipboard()) {
        return hold(*clipboard, std::move(utf8));
    }
    return 1;
}

} // namespace yurane::platform
