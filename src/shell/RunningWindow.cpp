#include "shell/RunningWindow.h"

#include <sys/stat.h>

#include <deque>
#include <memory>
#include <optional>
#include <string>

#include <QCoreApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "foundation/Logger.h"

namespace orvella {

namespace {

constexpr QByteArrayView kRequest = "raise\n";
constexpr QByteArrayView kAnswer = "raised\n";
constexpr int kWaitMs = 1000;
// A client has this long to send its request, and at most this many are served at once (a new one pushes
// out the oldest): clients that connect and say nothing cannot use up the window's descriptors and keep
// the next start from being heard.
constexpr int kClientTimeoutMs = 2000;
constexpr std::size_t kMaxClients = 8;
// Room for a socket's path (sockaddr_un's sun_path, with its closing zero).
constexpr std::size_t kLongestSocketPath = 107;

QPointer<QLocalServer>& server() {
    static QPointer<QLocalServer> instance;
    return instance;
}

std::optional<QString> socketPath(const std::filesystem::path& folder) {
    const std::string path = (folder / kRunningWindowSocketName).string();
    if (path.size() > kLongestSocketPath) return std::nullopt;
    return QString::fromStdString(path);
}

void bringForward(QWidget* window) {
    if (!window) return;
    window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace

void listenForRaiseRequests(const std::filesystem::path& folder, std::function<QWidget*()> window) {
    stopListeningForRaiseRequests();
    const auto path = socketPath(folder);
    if (!path) {
        ORV_LOG_INFO("The documents folder's path is too long for a socket: a second start cannot bring "
                     "this window forward");
        return;
    }
    // Only a socket is ours to replace (one left by a run that crashed): this run holds the folder's lock.
    struct stat seen {};
    if (lstat(path->toLocal8Bit().constData(), &seen) == 0) {
        if (!S_ISSOCK(seen.st_mode)) {
            ORV_LOG_WARNING(path->toStdString() + " is not a socket; left alone, so a second start cannot "
                                                  "bring this window forward");
            return;
        }
        QLocalServer::removeServer(*path);
    }
    auto* listening = new QLocalServer(QCoreApplication::instance());
    listening->setSocketOptions(QLocalServer::UserAccessOption);
    if (!listening->listen(*path)) {
        ORV_LOG_WARNING("Cannot listen on " + path->toStdString() + ": " +
                        listening->errorString().toStdString());
        delete listening;
        return;
    }
    // The clients being served, oldest first.
    auto clients = std::make_shared<std::deque<QPointer<QLocalSocket>>>();
    QObject::connect(listening, &QLocalServer::newConnection, listening, [listening, window, clients] {
        while (QLocalSocket* client = listening->nextPendingConnection()) {
            std::erase_if(*clients, [](const QPointer<QLocalSocket>& c) { return c.isNull(); });
            while (clients->size() >= kMaxClients) {
                if (QLocalSocket* oldest = clients->front()) {
                    oldest->abort();
                    oldest->deleteLater();
                }
                clients->pop_front();
            }
            clients->push_back(client);
            QObject::connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
            QTimer::singleShot(kClientTimeoutMs, client, [client] {
                client->abort();
                client->deleteLater();
            });
            QObject::connect(client, &QLocalSocket::readyRead, client, [client, window] {
                // One short request; anything else (or more) is dropped with the connection.
                if (client->bytesAvailable() < kRequest.size()) return;
                const QByteArray request = client->read(kRequest.size());
                if (request == kRequest) {
                    ORV_LOG_INFO("A second start on this folder: bringing the window forward");
                    bringForward(window ? window() : nullptr);
                    client->write(kAnswer.data(), kAnswer.size());
                    client->flush();
                }
                client->disconnectFromServer();
            });
        }
    });
    server() = listening;
}

void stopListeningForRaiseRequests() {
    if (server()) delete server().data(); // closing removes the socket
}

bool askRunningWindowToRaise(const std::filesystem::path& folder) {
    const auto path = socketPath(folder);
    if (!path) return false;
    QLocalSocket socket;
    socket.connectToServer(*path);
    if (!socket.waitForConnected(kWaitMs)) return false;
    socket.write(kRequest.data(), kRequest.size());
    if (!socket.waitForBytesWritten(kWaitMs)) return false;
    QByteArray answer;
    while (answer.size() < kAnswer.size() && socket.waitForReadyRead(kWaitMs))
        answer += socket.readAll();
    return answer.startsWith(kAnswer.toByteArray());
}

} // namespace orvella
