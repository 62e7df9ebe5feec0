#include "platform/Process.h"

#include "core/AppInfo.h"
#include "core/Escapes.h"
#include "core/PageAdvice.h"
#include "platform/App.h"
#include "platform/RuntimeFolder.h"
#include "platform/WindowSystem.h"

#include <QCommandLineParser>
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
#include <csignal>
#include <cstdio>
#include <variant>

namespace yurane::platform {
namespace {

void print(std::FILE* stream, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
}

int usageError(const QString& error, const QString& usage) {
    print(stderr, QStringLiteral("yurane: ") + error + u'\n' + usage);
    return kStatusRefused;
}

// The two strings of --replace, escapes read when asked for.
std::variant<Request, QString> replaceRequest(const QStringList& strings, bool escapes) {
    if (strings.size() != 2) {
        return QStringLiteral("--replace takes two strings: SEARCH and REPLACEMENT");
    }
    Request request{RequestCommand::Replace, strings[0], strings[1]};
    if (escapes) {
        const std::optional<QString> search = readEscapes(request.search);
        const std::optional<QString> replacement = readEscapes(request.replacement);
        if (!search || !replacement) {
            return QStringLiteral("--escapes reads \\n, \\r, \\t and \\\\ only; a backslash "
                                  "before anything else, or at the end, is refused");
        }
        request.search = *search;
        request.replacement = *replacement;
    }
    return request;
}

CommandLine answerCommandLine(int argc, char* argv[]) {
    QStringList arguments;
    bool allUtf8 = true;
    for (int i = 0; i < argc; ++i) {
        QStringDecoder utf8(QStringDecoder::Utf8);
        arguments << utf8.decode(QByteArrayView(argv[i]));
        allUtf8 = allUtf8 && !utf8.hasError();
    }
    QCommandLineParser parser;
    parser.setApplicationDescription(
        appTitle() + QStringLiteral(": replaces text on the clipboard. Without options it starts "
                                    "the program. The commands below go to the running program; "
                                    "when none runs, --replace does its work alone and --show "
                                    "starts the program."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Shows this help and exits."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Shows the version and exits."));
    const QCommandLineOption replace(
        QStringLiteral("replace"),
        QStringLiteral("Replaces every SEARCH in the clipboard's text by REPLACEMENT, as the "
                       "replace dialog's button does, and prints the number of replacements. An "
                       "empty REPLACEMENT deletes them. Put -- before strings that begin with -."));
    const QCommandLineOption escapes(
        {QStringLiteral("e"), QStringLiteral("escapes")},
        QStringLiteral("With --replace: reads \\n, \\r, \\t and \\\\ in both strings."));
    const QCommandLineOption undo(QStringLiteral("undo"),
                                  QStringLiteral("Puts the text from before the last replace "
                                                 "back on the clipboard."));
    const QCommandLineOption show(QStringLiteral("show"),
                                  QStringLiteral("Brings up the replace dialog, its search box "
                                                 "focused."));
    const QCommandLineOption quit(QStringLiteral("quit"),
                                  QStringLiteral("Ends the running program."));
    parser.addOptions({help, version, replace, escapes, undo, show, quit});
    // The two as one clause of the usage line.
    parser.addPositionalArgument(QStringLiteral("SEARCH"),
                                 QStringLiteral("With --replace: the string to find."),
                                 QStringLiteral("[--replace [-e] SEARCH"));
    parser.addPositionalArgument(QStringLiteral("REPLACEMENT"),
                                 QStringLiteral("With --replace: what each occurrence becomes."),
                                 QStringLiteral("REPLACEMENT]"));
    const bool parsed = parser.parse(arguments);
    // Without an application object Qt cannot name the program in the usage line.
    const QString usage =
        parser.helpText().replace(QStringLiteral("<executable_name>"), QStringLiteral("yurane"));
    if (!parsed) {
        return {usageError(parser.errorText(), usage), {}};
    }
    if (parser.isSet(help)) {
        print(stdout, usage);
        return {0, {}};
    }
    if (parser.isSet(version)) {
        print(stdout, QStringLiteral("yurane ") + appVersion() + u'\n');
        return {0, {}};
    }
    const QStringList strings = parser.positionalArguments();
    const int commands = int(parser.isSet(replace)) + int(parser.isSet(undo)) +
                         int(parser.isSet(show)) + int(parser.isSet(quit));
    if (commands > 1) {
        return {
            usageError(QStringLiteral("only one of --replace, --undo, --show and --quit"), usage),
            {}};
    }
    if (!parser.isSet(replace)) {
        if (!strings.isEmpty()) {
            return {
                usageError(QStringLiteral("Unexpected argument '%1'.").arg(strings.first()), usage),
                {}};
        }
        if (parser.isSet(escapes)) {
            return {usageError(QStringLiteral("--escapes goes with --replace"), usage), {}};
        }
    }
    if (parser.isSet(replace)) {
        if (!allUtf8) {
            return {usageError(QStringLiteral("an argument is not valid UTF-8"), usage), {}};
        }
        const auto request = replaceRequest(strings, parser.isSet(escapes));
        if (const QString* error = std::get_if<QString>(&request)) {
            return {usageError(*error, usage), {}};
        }
        return {{}, std::get<Request>(request)};
    }
    if (parser.isSet(undo)) {
        return {{}, Request{RequestCommand::Undo, {}, {}}};
    }
    if (parser.isSet(show)) {
        return {{}, Request{RequestCommand::Show, {}, {}}};
    }
    if (parser.isSet(quit)) {
        return {{}, Request{RequestCommand::Quit, {}, {}}};
    }
    return {};
}

// Without a private runtime directory (a root shell, su) Qt warns and picks a folder itself; the
// process gets the private folder of the instance lock instead.
void provideRuntimeDir() {
    const QString folder = PrivateRuntimeFolder();
    if (!folder.isEmpty() && qEnvironmentVariable("XDG_RUNTIME_DIR") != folder) {
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder));
    }
}

// The self-pipe: a signal handler may only write a byte, the event loop reads it. Set once the
// program is ending, so that a further signal kills the process.
volatile std::sig_atomic_t ending = 0;
int wakeFd = -1;
int requestFd = -1;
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

CommandLine ReadCommandLine(int argc, char* argv[]) {
    const CommandLine commandLine = answerCommandLine(argc, argv);
    if (!commandLine.exitStatus) {
        provideRuntimeDir();
    }
    return commandLine;
}

std::optional<int> PrepareStart() {
    if (PrivateRuntimeFolder().isEmpty()) {
        print(stderr, appTitle() + QStringLiteral(": no private folder for the instance lock\n"));
        return 1;
    }
    UseLargePagesForLargeTexts();
    if (const QString problem = PrepareWindowSystem(); !problem.isEmpty()) {
        print(stderr, appTitle() + QStringLiteral(": ") + problem + u'\n');
        return 1;
    }
    return std::nullopt;
}

int PrintAnswer(const Answer& answer) {
    if (!answer.output.isEmpty()) {
        print(stdout, answer.output + u'\n');
    }
    if (!answer.error.isEmpty()) {
        print(stderr, QStringLiteral("yurane: ") + answer.error + u'\n');
    }
    return answer.status;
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
