#include "platform/Process.h"

#include "core/PageAdvice.h"
#include "platform/App.h"
#include "platform/System.h"
#include "platform/WindowSystem.h"

#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>
#include <QStringDecoder>

#include <fcntl.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>

namespace yurane::platform {
namespace {

// Without a runtime directory (a root shell, su) Qt warns and picks a folder itself; the process
// gets a folder of the user's own instead, unless it is not private. It holds the instance lock.
void provideRuntimeDir() {
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        return;
    }
    const QByteArray temp = qEnvironmentVariableIsEmpty("TMPDIR") ? "/tmp" : qgetenv("TMPDIR");
    const QByteArray folder =
        temp + "/yurane-" + QByteArray::number(static_cast<qulonglong>(::getuid()));
    ::mkdir(folder.constData(), 0700);
    struct stat status = {};
    if (::lstat(folder.constData(), &status) == 0 && S_ISDIR(status.st_mode) &&
        status.st_uid == ::getuid() && (status.st_mode & 077) == 0) {
        qputenv("XDG_RUNTIME_DIR", folder);
    }
}

// The self-pipe: a signal handler may only write a byte, the event loop reads it. Set once the
// program is ending, so that a further signal kills the process.
volatile std::sig_atomic_t ending = 0;
int wakeFd = -1;
bool endStarted = false; // on the event loop's thread: the requests may come nested

void onSignal(int signal) {
    if (ending != 0) {
        std::signal(signal, SIG_DFL);
        std::raise(signal);
        return;
    }
    ending = 1;
    const char byte = 0;
    [[maybe_unused]] const auto written = ::write(wakeFd, &byte, 1);
}

// The session manager's end of the session reaches the application as a quit event; Qt would
// close the windows one by one, not unload the forms in the program's order.
class QuitFilter : public QObject {
public:
    explicit QuitFilter(std::function<void()> end) : QObject(qApp), end_(std::move(end)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != qApp || event->type() != QEvent::Quit || App().Ending()) {
            return false;
        }
        end_();
        return true;
    }

private:
    std::function<void()> end_;
};

// The size of the kernel's transparent large pages, or 0 where it offers none.
uintptr_t largePageBytes() {
    QFile size(QStringLiteral("/sys/kernel/mm/transparent_hugepage/hpage_pmd_size"));
    return size.open(QIODevice::ReadOnly) ? size.readAll().trimmed().toULongLong() : 0;
}

uintptr_t largePage = 0;

// Only the whole large pages inside the buffer: its ends may share pages with other data.
void adviseLargePages(void* start, qsizetype bytes) {
    const auto first = reinterpret_cast<uintptr_t>(start);
    const uintptr_t begin = (first + largePage - 1) & ~(largePage - 1);
    const uintptr_t end = (first + uintptr_t(bytes)) & ~(largePage - 1);
    if (end >= begin + 2 * largePage) {
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
    }
}

} // namespace

// The arguments are UTF-8, as the terminal gives them.
Arguments CommandLineArguments(int argc, char* argv[]) {
    Arguments arguments;
    for (int i = 0; i < argc; ++i) {
        QStringDecoder utf8(QStringDecoder::Utf8);
        arguments.words << utf8.decode(QByteArrayView(argv[i]));
        arguments.exact = arguments.exact && !utf8.hasError();
    }
    return arguments;
}

void PrintToConsole(Output output, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), output == Output::Error ? stderr : stdout);
}

void PrepareProcess() {
    provideRuntimeDir();
}

void EndOnSystemRequest(std::function<void()> end) {
    auto endOnce = [end = std::move(end)] {
        ending = 1;
        if (!endStarted && !App().Ending()) {
            endStarted = true;
            end();
        }
    };
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
        wakeFd = fds[1];
        auto* notifier = new QSocketNotifier(fds[0], QSocketNotifier::Read, qApp);
        QObject::connect(notifier, &QSocketNotifier::activated, notifier, [fds, endOnce] {
            char bytes[16];
            while (::read(fds[0], bytes, sizeof bytes) > 0) {
            }
            endOnce();
        });
        struct sigaction action = {};
        action.sa_handler = onSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
            sigaction(signal, &action, nullptr);
        }
    }
    qApp->installEventFilter(new QuitFilter(endOnce));
    EndWhenDisplayCloses(endOnce);
}

void UseLargePagesForLargeTexts() {
#ifdef __GLIBC__
    mallopt(M_MMAP_THRESHOLD, 1024 * 1024);
#endif
    largePage = largePageBytes();
    if (largePage != 0 && (largePage & (largePage - 1)) == 0) {
        setPageAdvice(adviseLargePages);
    }
}

} // namespace yurane::platform
