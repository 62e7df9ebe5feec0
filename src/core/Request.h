#pragma once

#include <QByteArray>
#include <QString>

#include <variant>

namespace yurane {

// What the command line asks of the running program, as its local socket carries it: one line
// of JSON each way.
enum class RequestCommand { Replace, Undo, Show, Quit };

struct Request {
    RequestCommand command = RequestCommand::Show;
    QString search; // the two strings of a replace
    QString replacement;
    bool operator==(const Request&) const = default;
};

// The program's answer: the status the command line exits with, and what it prints on standard
// output and standard error.
struct Answer {
    int status = 0;
    QString output;
    QString error;
    bool operator==(const Answer&) const = default;
};

// Exit statuses: a refused argument (a usage error) is 2; a command that could not be carried
// out is 1.
inline constexpr int statusDone = 0;
inline constexpr int statusFailed = 1;
inline constexpr int statusRefused = 2;

// Each string of a request, in UTF-8: far above any command line, far below what could stall
// the program.
inline constexpr qsizetype maxRequestStringBytes = qsizetype(1) << 20;
// A whole request line: two strings whose every character JSON writes as a six-byte escape.
inline constexpr qsizetype maxRequestBytes = 2 * 6 * maxRequestStringBytes + 4096;

// The line ends in a line feed; JSON writes none inside it.
QByteArray encodeRequest(const Request& request);
// The request, or what is wrong with the line (without its line feed).
std::variant<Request, QString> decodeRequest(const QByteArray& line);

QByteArray encodeAnswer(const Answer& answer);
// A line that is no answer reads as a failure that says so.
Answer decodeAnswer(const QByteArray& line);

} // namespace yurane
