/*
 * Carries one request from another process to the running instance over a local socket, and one
 * answer back, each as a single line. On the serving side a connection passes through accept and
 * read into the queue waiting_, from which dispatch runs requests one at a time while no handler
 * runs; reply sends the answer and closes. The sending side blocks on its socket and asks
 * OtherInstanceRuns to tell a program that is starting or ending from none at all.
 */
#include "platform/Requests.h"

#include "platform/App.h"
#include "platform/Errors.h"
#include "platform/Handlers.h"
#include "platform/LocalPeer.h"
#include "platform/System.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <deque>
#include <utility>

namespace yurane::platform {
namespace {

// A client that connects and says nothing is not kept waiting for.
constexpr int kSilenceMs = 10'000;
// An instance that holds the lock but does not listen yet is starting.
constexpr int kStartingMs = 10'000;
// A request that waits behind a long replace run is answered when the run ends.
constexpr int kAnswerMs = 120'000;
// A quit has been answered; the program hands its clipboard on before it ends.
constexpr int kEndingMs = 15'000;

// The instance lock's folder.
QString requestFolder() {
    return PrivateRuntimeFolder();
}

// Both sides take the path from here and so meet at the same socket. It is empty without a folder:
// Listen then refuses, and connectToProgram makes no attempt.
QString socketPath() {
    const QString folder = requestFolder();
    return folder.isEmpty() ? QString() : QDir(folder).filePath(QStringLiteral("yurane.socket"));
}

Answer failure(const QString& error) {
    return {statusFailed, {}, error};
}

// A request read whole, waiting for its turn.
struct Pending {
    // Turns null when the socket is deleted, which can happen after a disconnect while the request
    // still waits.
    QPointer<QLocalSocket> client;
    Request request;
};

class RequestServer : public QObject {
public:
    RequestServer() {
        connect(&server_, &QLocalServer::newConnection, this, &RequestServer::accept);
        qApp->installEventFilter(this);
    }

    bool Listen(std::function<Answer(const Request&)> answer) {
        answer_ = std::move(answer);
        // Closed first, so that a second call can listen on the same path again.
        server_.close();
        const QString path = socketPath();
        if (path.isEmpty() || !IsPrivateFolder(requestFolder())) {
            std::fputs("yurane: the runtime folder is not private: the command line cannot "
                       "reach this instance\n",
                       stderr);
            return false;
        }
        QLocalServer::removeServer(
            path); // left by an instance that crashed: this one holds the lock
        server_.setSocketOptions(QLocalServer::UserAccessOption);
        if (!server_.listen(path)) {
            std::fputs(("yurane: the command line cannot reach this instance: " +
                        server_.errorString().toLocal8Bit() + '\n')
                           .constData(),
                       stderr);
            return false;
        }
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        return true;
    }

    void Stop() {
        server_.close();
        refuseWaiting(QStringLiteral("ゆらね is ending"));
    }

protected:
    // A modal box or form opened: the requests waiting would wait for the user.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::WindowBlocked && !waiting_.empty()) {
            refuseWaiting(busy());
        }
        // The event is only observed: false lets it go on to its window.
        return false;
    }

private:
    static QString busy() {
        return QStringLiteral("ゆらね is waiting for its user: close its message box or dialog "
                              "first; nothing was changed");
    }

    static bool waitingForUser() {
        return QApplication::activeModalWidget() != nullptr ||
               QApplication::activePopupWidget() != nullptr;
    }

    void accept() {
        while (QLocalSocket* client = server_.nextPendingConnection()) {
            client->setParent(this);
            // One byte over the limit lets read notice an overlong request: a full buffer without
            // a newline holds maxRequestBytes + 1 bytes, which is more than the limit, and the
            // client cannot make it hold more.
            client->setReadBufferSize(maxRequestBytes + 1);
            connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
            // Tested before readyRead is connected, so nothing another user sends is decoded.
            if (!PeerIsThisUser(client->socketDescriptor())) {
                reply(client, failure(QStringLiteral("refused: the request comes from another "
                                                     "user")));
                continue;
            }
            connect(client, &QLocalSocket::readyRead, this, [this, client] { read(client); });
            // With the client as its context the timer goes when the socket does. The property is
            // set once a line is taken, so a request that queues for longer than 10 s is not cut
            // off here.
            QTimer::singleShot(kSilenceMs, client, [client] {
                if (!client->property("read").toBool()) {
                    reply(client, failure(QStringLiteral("no request within 10 s")));
                }
            });
            // The request may have arrived before readyRead was connected, and no further signal
            // would then tell of it.
            read(client);
        }
    }

    // Takes what has arrived; once the line is whole, the request waits for its turn.
    void read(QLocalSocket* client) {
        // One request per connection: whatever follows the first line, or comes after a reply, is
        // left unread.
        if (client->property("read").toBool()) {
            return;
        }
        if (!client->canReadLine()) {
            if (client->bytesAvailable() > maxRequestBytes) {
                reply(client, failure(QStringLiteral("the request is too long")));
            }
            return;
        }
        client->setProperty("read", true);
        // Drops the newline that canReadLine found.
        const QByteArray line = client->readLine().chopped(1);
        const auto decoded = decodeRequest(line);
        if (const QString* error = std::get_if<QString>(&decoded)) {
            reply(client, {statusFailed, {}, QStringLiteral("malformed request: ") + *error});
            return;
        }
        if (App().Ending()) {
            reply(client, failure(QStringLiteral("ゆらね is ending")));
            return;
        }
        if (waitingForUser()) {
            reply(client, failure(busy()));
            return;
        }
        waiting_.push_back({client, std::get<Request>(decoded)});
        dispatch();
    }

    // Runs the queue in order of arrival. A handler that lets events through can lead back here by
    // way of read; HandlerRunning is then true, and the request stays queued until that handler
    // has returned.
    void dispatch() {
        while (!waiting_.empty()) {
            if (HandlerRunning()) {
                // One callback is enough for the whole queue; without the flag each request
                // arriving during a long handler would add another. The callback tests
                // HandlerRunning again, since a new handler may have begun.
                if (!retryPending_) {
                    retryPending_ = true;
                    WhenNoHandlerRuns([this] {
                        retryPending_ = false;
                        dispatch();
                    });
                }
                return;
            }
            // Taken off the queue before it runs: if the command opens a modal box, refuseWaiting
            // answers only the others, and this client still gets its own result.
            Pending next = std::move(waiting_.front());
            waiting_.pop_front();
            if (!next.client || next.client->state() != QLocalSocket::ConnectedState) {
                continue; // its client gave up
            }
            reply(next.client, run(next.request));
        }
    }

    Answer run(const Request& request) {
        // Stays the answer when neither function below gets to set one.
        Answer answer = failure(QStringLiteral("the command failed"));
        RunHandler([&] {
            OnErrorGoTo([&] { answer = answer_(request); },
                        [&](const QString& description) { answer = failure(description); });
        });
        return answer;
    }

    void refuseWaiting(const QString& error) {
        // The queue is emptied before the first reply, so nothing that happens during the replies
        // finds these requests again.
        for (Pending& pending : std::exchange(waiting_, {})) {
            if (pending.client) {
                reply(pending.client, failure(error));
            }
        }
    }

    static void reply(QLocalSocket* client, const Answer& answer) {
        // Marks refused clients too, so that neither the silence timer nor later data brings a
        // second reply.
        client->setProperty("read", true);
        client->write(encodeAnswer(answer));
        client->flush();
        // Closes only after the bytes still to be written have gone out.
        client->disconnectFromServer();
    }

    std::function<Answer(const Request&)> answer_;
    QLocalServer server_;
    std::deque<Pending> waiting_;
    bool retryPending_ = false;
};

// Null until the first ListenForRequests, which makes StopListening do nothing before that.
RequestServer* server = nullptr;

// Connects to the running instance; waits while one is starting. nullptr: none runs.
std::unique_ptr<QLocalSocket> connectToProgram() {
    const QString path = socketPath();
    const QDeadlineTimer starting(kStartingMs);
    auto socket = std::make_unique<QLocalSocket>();
    while (!path.isEmpty()) {
        socket->connectToServer(path);
        if (socket->waitForConnected(1000)) {
            return socket;
        }
        // One attempt is made in any case. After a failed one, only another instance that runs is
        // worth waiting for, and for 10 s at most.
        if (!Application::OtherInstanceRuns() || starting.hasExpired()) {
            break;
        }
        QThread::msleep(20);
    }
    return nullptr;
}

Answer awaitAnswer(QLocalSocket& socket) {
    const QDeadlineTimer due(kAnswerMs);
    while (!socket.canReadLine()) {
        // A closed connection alone is no failure: the server closes right after writing, so the
        // answer may already lie in the buffer.
        if (socket.state() != QLocalSocket::ConnectedState && socket.bytesAvailable() == 0) {
            return failure(QStringLiteral("the running ゆらね closed the connection"));
        }
        if (due.hasExpired()) {
            return failure(QStringLiteral("no answer from the running ゆらね within 120 s"));
        }
        // Short waits, so that the state and the deadline are looked at about ten times a second.
        socket.waitForReadyRead(100);
    }
    return decodeAnswer(socket.readLine().chopped(1));
}

} // namespace

void ListenForRequests(std::function<Answer(const Request&)> answer) {
    if (server == nullptr) {
        server = new RequestServer; // lives as long as the process
    }
    server->Listen(std::move(answer));
}

void StopListening() {
    if (server != nullptr) {
        server->Stop();
    }
}

std::optional<Answer> SendToRunningProgram(const Request& request) {
    const std::unique_ptr<QLocalSocket> socket = connectToProgram();
    if (!socket) {
        // Tells the two failures apart: an instance that runs but cannot be reached is an error,
        // while nullopt tells the caller that there is none.
        if (Application::OtherInstanceRuns()) {
            return failure(QStringLiteral("cannot reach the running ゆらね"));
        }
        return std::nullopt;
    }
    socket->write(encodeRequest(request));
    socket->waitForBytesWritten(kAnswerMs);
    const Answer answer = awaitAnswer(*socket);
    // The answer to a quit comes before the program has ended. Waiting here lets the caller return
    // once the instance is gone; after 15 s it returns the same answer anyway.
    if (request.command == RequestCommand::Quit && answer.status == statusDone) {
        const QDeadlineTimer ending(kEndingMs);
        while (Application::OtherInstanceRuns() && !ending.hasExpired()) {
            QThread::msleep(20);
        }
    }
    return answer;
}

} // namespace yurane::platform
