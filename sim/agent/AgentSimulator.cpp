/*
 * Plays the local agent over HTTP and sends command datagrams over UDP. The recorder stores and
 * announces each request before it asks answer() for the reply, which depends on method and target
 * alone. Log queries are recorded like the rest, but are filtered out of the signal, of requests()
 * and so of the log served.
 */
#include "AgentSimulator.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUdpSocket>

#include <algorithm>

namespace zh::sim::agent {

namespace {
const QByteArray kLogPath = "/sim/requests";

bool isLogQuery(const RecordedRequest& request)
{
    return request.method == "GET" && request.target == kLogPath;
}
} // namespace

AgentSimulator::AgentSimulator(QObject* parent)
    : QObject(parent),
      m_identity{{"company", "Zanderhook"}, {"project", "Ferrydock"}, {"release", "3"}, {"version", "2.4.0"}}
{
    m_recorder.setHandler([this](const RecordedRequest& request) { return answer(request); });
    connect(&m_recorder, &HttpRecorder::requestReceived, this, [this](const RecordedRequest& request) {
        if (!isLogQuery(request))
            emit requestReceived(request);
    });
}

bool AgentSimulator::listen(quint16 port)
{
    return m_recorder.listen(port);
}

QByteArray AgentSimulator::identityText() const
{
    return QJsonDocument(m_identity).toJson(QJsonDocument::Indented);
}

QList<RecordedRequest> AgentSimulator::requests() const
{
    QList<RecordedRequest> all = m_recorder.requests();
    // Works on the copy; the recorder's own list keeps the log queries.
    all.erase(std::remove_if(all.begin(), all.end(), isLogQuery), all.end());
    return all;
}

RecordedReply AgentSimulator::answer(const RecordedRequest& request) const
{
    // Tested before any target, so a PUT succeeds on every path.
    if (request.method == "PUT")
        return {200, "application/json", QByteArray()};
    if (request.method == "GET" && request.target == "/system/idn")
        return {200, "application/json", identityText()};
    if (isLogQuery(request))
        return {200, "application/json", requestLogJson(requests())};
    return {404, "text/plain", "not found\n"};
}

bool AgentSimulator::sendCommand(const QByteArray& text, quint16 udpPort)
{
    QUdpSocket socket;
    // A failed send gives -1, which never equals the size. True means only that the datagram went
    // out, since UDP does not tell whether anyone received it.
    return socket.writeDatagram(text, QHostAddress::LocalHost, udpPort) == text.size();
}

QByteArray requestLogJson(const QList<RecordedRequest>& requests)
{
    QJsonArray log;
    for (const RecordedRequest& r : requests) {
        // Latin-1 turns each byte into one character, so a UTF-8 letter of two bytes shows up as
        // two characters in the log.
        log.append(QJsonObject{{"method", QString::fromLatin1(r.method)},
                               {"target", QString::fromLatin1(r.target)},
                               {"contentType", QString::fromLatin1(r.header("content-type"))},
                               {"body", QString::fromLatin1(r.body)}});
    }
    return QJsonDocument(log).toJson(QJsonDocument::Indented);
}

} // namespace zh::sim::agent
