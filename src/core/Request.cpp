/*
 * Turns requests and answers into single lines of compact JSON and back. Both directions of a
 * request share one table of command words and one protocol number. decodeRequest tests size,
 * syntax, version, command and strings in that order and returns a message at the first failure,
 * whereas decodeAnswer turns a bad line into a failed Answer.
 */
#include "core/Request.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <array>
#include <utility>

namespace yurane {
namespace {

// Another version of the program would send another number, and be told so.
constexpr int protocolVersion = 1;

// A new command needs an entry here: without one commandName gives an empty string, which
// decodeRequest refuses as unknown.
constexpr std::array<std::pair<RequestCommand, const char*>, 4> commandNames = {{
    {RequestCommand::Replace, "replace"},
    {RequestCommand::Undo, "undo"},
    {RequestCommand::Show, "show"},
    {RequestCommand::Quit, "quit"},
}};

QString commandName(RequestCommand command) {
    for (const auto& [known, name] : commandNames) {
        if (known == command) {
            return QString::fromLatin1(name);
        }
    }
    return {};
}

QByteArray line(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

// Up to 349525 units pass on the first test alone, as three times that is 1048575; 600000 ASCII
// letters are converted and pass at 600000 bytes.
bool tooLong(const QString& text) {
    // Each UTF-16 unit takes at most three bytes of UTF-8: only a long string is converted.
    return text.size() * 3 > maxRequestStringBytes && text.toUtf8().size() > maxRequestStringBytes;
}

} // namespace

QByteArray encodeRequest(const Request& request) {
    QJsonObject object{{QStringLiteral("yurane"), protocolVersion},
                       {QStringLiteral("command"), commandName(request.command)}};
    if (request.command == RequestCommand::Replace) {
        object.insert(QStringLiteral("search"), request.search);
        object.insert(QStringLiteral("replacement"), request.replacement);
    }
    return line(object);
}

std::variant<Request, QString> decodeRequest(const QByteArray& line) {
    if (line.size() > maxRequestBytes) {
        return QStringLiteral("the request is too long");
    }
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(line, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return QStringLiteral("the request is not a JSON object");
    }
    const QJsonObject object = document.object();
    // A missing key or the string "1" is unequal too. Testing this before the command reports a
    // version mismatch as such.
    if (object.value(QStringLiteral("yurane")) != QJsonValue(protocolVersion)) {
        return QStringLiteral("the request is for another version of the program");
    }
    const QJsonValue command = object.value(QStringLiteral("command"));
    Request request;
    // Needed because request.command starts as Show, which would otherwise stand for a missing or
    // misspelt command.
    bool known = false;
    for (const auto& [value, name] : commandNames) {
        if (command == QJsonValue(QString::fromLatin1(name))) {
            request.command = value;
            known = true;
        }
    }
    if (!known) {
        return QStringLiteral("the request names no known command");
    }
    if (request.command != RequestCommand::Replace) {
        return request;
    }
    const QJsonValue search = object.value(QStringLiteral("search"));
    const QJsonValue replacement = object.value(QStringLiteral("replacement"));
    // toString would silently turn a number or a missing value into an empty string; a string that
    // is really empty passes.
    if (!search.isString() || !replacement.isString()) {
        return QStringLiteral("a replace needs a search string and a replacement string");
    }
    request.search = search.toString();
    request.replacement = replacement.toString();
    if (tooLong(request.search) || tooLong(request.replacement)) {
        return QStringLiteral("a string is longer than 1 MiB");
    }
    return request;
}

QByteArray encodeAnswer(const Answer& answer) {
    return line({{QStringLiteral("status"), answer.status},
                 {QStringLiteral("output"), answer.output},
                 {QStringLiteral("error"), answer.error}});
}

Answer decodeAnswer(const QByteArray& line) {
    // A line that does not parse gives an empty object, so it fails the status test below.
    const QJsonObject object = QJsonDocument::fromJson(line).object();
    const QJsonValue status = object.value(QStringLiteral("status"));
    if (!status.isDouble()) {
        return {statusFailed, {}, QStringLiteral("the running program gave no answer")};
    }
    // A status that is not a whole number, such as 1.5, becomes statusFailed; a missing output or
    // error reads as empty.
    return {status.toInt(statusFailed), object.value(QStringLiteral("output")).toString(),
            object.value(QStringLiteral("error")).toString()};
}

} // namespace yurane
