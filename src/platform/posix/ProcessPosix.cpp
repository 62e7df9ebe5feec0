#include "platform/posix/ProcessPosix.h"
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
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>

namespace yurane::platform {
namespace {

// Without a private runtime directory (a root shell, su) Qt warns and picks a folder itself; the
// process gets the private folder of the instance lock instead.
void provideRuntimeDir() {
    const QString folder = PrivateRuntimeFolder();
    if (!folder.isEmpty() && qEnvironmentVariable("XDG_RUNTIME_DIR") != folder) {
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder));
    }
}

// The self-pipe: a signal handler may only write a byte, the event loop reads it. Set once the
// program is ending, so that a further signal kills the process; tested and set in one step, as
// two signals may reach two threads at once (both sent while the process was stopped).
std::atomic<bool> ending = false;
static_assert(std::atomic<bool>::is_always_lock_free, "used by a signal handler");
int wakeFd = -1;
int requestFd = -1;
bool endStarted = false; // on the event loop's thread: the requests may come nested

void onSignal(int signal) {
    if (ending.exchange(true)) {
        std::signal(signal, SIG_DFL);
        std::raise(signal);
        return;
    }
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
        ending = true;
        if (!endStarted && !App().Ending()) {
            endStarted = true;
            end();
        }
    };
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
        wakeFd = fds[1];
        requestFd = fds[0];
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

int EndRequestDescriptor() {
    return requestFd;
}

qint64 UsableMemory() {
    const qint64 page = ::sysconf(_SC_PAGESIZE);
    qint64 usable = qint64{::sysconf(_SC_PHYS_PAGES)} * page;
    rlimit limit = {};
    if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        QFile statm(QStringLiteral("/proc/self/statm")); // the address space in use, in pages
        const qint64 used = statm.open(QIODevice::ReadOnly)
                                ? statm.readLine().split(' ').value(0).toLongLong() * page
                                : 0;
        usable = std::min(usable, std::max<qint64>(0, qint64(limit.rlim_cur) - used));
    }
    return usable;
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
