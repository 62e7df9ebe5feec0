/*
 * Turns the command line into one of three results: an exit status already answered, a request for
 * the running program, or neither, which means a plain start. ReadCommandLine parses and prints
 * without an application object, and PrepareStart then readies what a start needs, stopping at the
 * first thing that is missing. PrintAnswer is the way back, from an answer to console output and
 * an exit status. Errors go to standard error with the name in front, results to standard output.
 */
#include "platform/Process.h"

#include "core/AppInfo.h"
#include "core/Escapes.h"
#include "platform/System.h"
#include "platform/WindowSystem.h"

#include <QCommandLineParser>

#include <variant>

namespace yurane::platform {
namespace {

// Returns the status as well as printing, so that a caller can refuse and fill exitStatus in one
// expression.
int usageError(const QString& error, const QString& usage) {
    PrintToConsole(Output::Error, QStringLiteral("yurane: ") + error + u'\n' + usage);
    return statusRefused;
}

// The two strings of --replace, escapes read when asked for.
std::variant<Request, QString> replaceRequest(const QStringList& strings, bool escapes) {
    // An empty string counts too: --replace a "" gives two strings and deletes each a, while
    // --replace a gives one and is refused.
    if (strings.size() != 2) {
        return QStringLiteral("--replace takes two strings: SEARCH and REPLACEMENT");
    }
    Request request{RequestCommand::Replace, strings[0], strings[1]};
    if (escapes) {
        // Both strings are read before either is stored, so the request never goes out with one of
        // them converted and the other raw.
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

// Checks run from the general to the particular: parse errors, help, version, the number of
// commands, then what belongs to --replace. The first that applies decides, so --help wins over
// two commands given together, but not over an unknown option.
CommandLine answerCommandLine(int argc, char* argv[]) {
    const auto [arguments, allUtf8] = CommandLineArguments(argc, argv);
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
    // The option takes no value of its own: SEARCH and REPLACEMENT arrive as positional arguments,
    // which is why replaceRequest counts them.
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
    // parse only reports a failure, where process would print and exit by itself and needs an
    // application object.
    const bool parsed = parser.parse(arguments);
    // Without an application object Qt cannot name the program in the usage line.
    const QString usage =
        parser.helpText().replace(QStringLiteral("<executable_name>"), QStringLiteral("yurane"));
    if (!parsed) {
        return {usageError(parser.errorText(), usage), {}};
    }
    if (parser.isSet(help)) {
        PrintToConsole(Output::Standard, usage);
        return {0, {}};
    }
    if (parser.isSet(version)) {
        PrintToConsole(Output::Standard, QStringLiteral("yurane ") + appVersion() + u'\n');
        return {0, {}};
    }
    const QStringList strings = parser.positionalArguments();
    // Each command set adds one: --undo --show gives 2 and is refused, --replace a b gives 1, no
    // command gives 0 and falls through to the plain start.
    const int commands = int(parser.isSet(replace)) + int(parser.isSet(undo)) +
                         int(parser.isSet(show)) + int(parser.isSet(quit));
    if (commands > 1) {
        return {
            usageError(QStringLiteral("only one of --replace, --undo, --show and --quit"), usage),
            {}};
    }
    // Without --replace nothing takes strings or escapes, so --undo x and a lone -e are refused
    // instead of being silently ignored.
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
        // Only here do the arguments carry text that would end up on the clipboard, so this is
        // where a badly encoded one is refused.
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
    // Both members empty: no command was given, and the program is to start.
    return {};
}

} // namespace

CommandLine ReadCommandLine(int argc, char* argv[]) {
    const CommandLine commandLine = answerCommandLine(argc, argv);
    // A status means the process is about to exit with its answer printed, so the preparation is
    // left out. A request still needs it, since the process goes on to reach the running program.
    if (!commandLine.exitStatus) {
        PrepareProcess();
    }
    return commandLine;
}

std::optional<int> PrepareStart() {
    // Tested before the window system is prepared: without the folder the instance lock has no
    // place, and the start ends with status 1.
    if (PrivateRuntimeFolder().isEmpty()) {
        PrintToConsole(Output::Error,
                       appTitle() + QStringLiteral(": no private folder for the instance lock\n"));
        return 1;
    }
    UseLargePagesForLargeTexts();
    // An empty string means success; otherwise it is the text to show the user.
    if (const QString problem = PrepareWindowSystem(); !problem.isEmpty()) {
        PrintToConsole(Output::Error, appTitle() + QStringLiteral(": ") + problem + u'\n');
        return 1;
    }
    return std::nullopt;
}

int PrintAnswer(const Answer& answer) {
    // Output and error are independent: an answer may have both, one or neither, and its status is
    // returned in each case.
    if (!answer.output.isEmpty()) {
        PrintToConsole(Output::Standard, answer.output + u'\n');
    }
    if (!answer.error.isEmpty()) {
        PrintToConsole(Output::Error, QStringLiteral("yurane: ") + answer.error + u'\n');
    }
    return answer.status;
}

} // namespace yurane::platform
