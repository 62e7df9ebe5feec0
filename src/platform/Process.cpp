#include "platform/Process.h"

#include "core/AppInfo.h"
#include "core/PageAdvice.h"
#include "platform/App.h"
#include "platform/WindowSystem.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>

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

void print(std::FILE* stream, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
}

std::optional<int> answerCommandLine(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    QCommandLineParser parser;
    parser.setApplicationDescription(
        AppTitle() + QStringLiteral(": replaces text on the clipboard. Takes no arguments."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Shows this help and exits."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Shows the version and exits."));
    parser.addOptions({help, version});
    const bool parsed = parser.parse(arguments);
    // Without an application object Qt cannot name the program in the usage line.
    const QString usage =
        parser.helpText().replace(QStringLiteral("<executable_name>"), QStringLiteral("yurane"));
    if (!parsed || !parser.positionalArguments().isEmpty()) {
        const QString error = parsed ? QStringLiteral("Unexpected argument '%1'.")
                                           .arg(parser.positionalArguments().constFirst())
                                     : parser.errorText();
        print(stderr, QStringLiteral("yurane: ") + error + u'\n' + usage);
        return 2;
    }
    if (parser.isSet(help)) {
        print(stdout, usage);
        return 0;
    }
    if (parser.isSet(version)) {
        print(stdout, QStringLiteral("yurane ") + AppVersion() + u'\n');
        return 0;
    }
    return std::nullopt;
}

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
        if (watched != qApp || event->type() != QEvent::Quit || App.Ending()) {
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

std::optional<int> PrepareStart(int argc, char* argv[]) {
    if (const std::optional<int> answered = answerCommandLine(argc, argv)) {
        return answered;
    }
    provideRuntimeDir();
    UseLargePagesForLargeTexts();
    if (const QString problem = PrepareWindowSystem(); !problem.isEmpty()) {
        print(stderr, AppTitle() + QStringLiteral(": ") + problem + u'\n');
        return 1;
    }
    return std::nullopt;
}

void EndOnSystemRequest(std::function<void()> end) {
    auto endOnce = [end = std::move(end)] {
        ending = 1;
        if (!endStarted && !App.Ending()) {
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
    largePage = largePageBytes();
    if (largePage != 0 && (largePage & (largePage - 1)) == 0) {
        SetPageAdvice(adviseLargePages);
    }
}

void ReturnFreedMemory() noexcept {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

} // namespace yurane::platform
