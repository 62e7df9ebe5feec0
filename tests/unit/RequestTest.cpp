/*
 * Checks that requests and answers survive being encoded as one line and decoded again, and that
 * malformed input is turned away. Decoding a request yields either the request or an error text,
 * so callers must look at which one they hold. Decoding an answer yields an answer in both cases,
 * with failure expressed in its status and error.
 */
#include "core/Request.h"

#include <gtest/gtest.h>

namespace yurane {
namespace {

Request decoded(const QByteArray& line) {
    const auto result = decodeRequest(line);
    // The message is built only when the assertion fails, so std::get for the error text cannot
    // throw on success. The empty request returned after a failure lets the caller go on.
    EXPECT_TRUE(std::holds_alternative<Request>(result))
        << std::get<QString>(result).toStdString() << " for " << line.toStdString();
    return std::holds_alternative<Request>(result) ? std::get<Request>(result) : Request{};
}

TEST(RequestLine, EveryCommandComesBackAsSentOnOneLine) {
    const Request requests[] = {
        {RequestCommand::Replace, QStringLiteral("a\nb\"\\"), QStringLiteral("ｸﾘｯﾌﾟ\u0001")},
        {RequestCommand::Replace, QStringLiteral("x"), {}},
        {RequestCommand::Undo, {}, {}},
        {RequestCommand::Show, {}, {}},
        {RequestCommand::Quit, {}, {}},
    };
    for (const Request& request : requests) {
        const QByteArray line = encodeRequest(request);
        ASSERT_TRUE(line.endsWith('\n'));
        EXPECT_EQ(line.count('\n'), 1) << "the strings' line feeds are escaped";
        EXPECT_EQ(decoded(line.chopped(1)), request);
    }
}

// Whatever arrives on the socket, a request comes out only of a whole, well-formed one.
TEST(RequestLine, MalformedLinesAreNoRequests) {
    // The "yurane" member must be the number 1: leaving it out, 2 and the string "1" are all
    // refused. A replace needs both strings, and the last line lacks its closing brace.
    const QByteArray lines[] = {
        "",
        "not json",
        "[1,2]",
        R"({"command":"undo"})",
        R"({"yurane":2,"command":"undo"})",
        R"({"yurane":"1","command":"undo"})",
        R"({"yurane":1,"command":"format"})",
        R"({"yurane":1,"command":3})",
        R"({"yurane":1,"command":"replace","search":"a"})",
        R"({"yurane":1,"command":"replace","search":"a","replacement":7})",
        R"({"yurane":1,"command":"replace","search":"a","replacement":"b")",
    };
    for (const QByteArray& line : lines) {
        SCOPED_TRACE(line.toStdString());
        EXPECT_TRUE(std::holds_alternative<QString>(decodeRequest(line)));
    }
}

TEST(RequestLine, StringsAreCappedAtOneMebibyteOfUtf8) {
    // The division leaves at most 2 bytes of the cap unused, so four more one-byte letters surely
    // exceed it: 349525 * 3 = 1048575 bytes fit into 1048576, 1048579 do not. Both strings may be
    // this long at once, so the limit for the whole line has to leave room for that.
    const QString most(maxRequestStringBytes / 3, QChar(u'あ')); // three bytes each
    EXPECT_EQ(decoded(encodeRequest({RequestCommand::Replace, most, most}).chopped(1)).search,
              most);
    const QString over = most + u'x' + u'x' + u'x' + u'x';
    EXPECT_TRUE(std::holds_alternative<QString>(
        decodeRequest(encodeRequest({RequestCommand::Replace, QStringLiteral("a"), over}))));
    EXPECT_TRUE(
        std::holds_alternative<QString>(decodeRequest(QByteArray(maxRequestBytes + 1, ' '))));
}

TEST(AnswerLine, ComesBackAsSentAndAnythingElseIsAFailure) {
    const Answer answers[] = {{statusDone, QStringLiteral("3"), {}},
                              {statusRefused, {}, QStringLiteral("文字列を指定して下さい。")}};
    for (const Answer& answer : answers) {
        EXPECT_EQ(decodeAnswer(encodeAnswer(answer)), answer);
    }
    // An answer that cannot be read must not pass for a success, and it needs an error text to
    // show.
    for (const QByteArray& line : {QByteArray(), QByteArray("{}"), QByteArray("3")}) {
        EXPECT_EQ(decodeAnswer(line).status, statusFailed);
        EXPECT_FALSE(decodeAnswer(line).error.isEmpty());
    }
}

} // namespace
} // namespace yurane
