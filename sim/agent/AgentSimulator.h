#pragma once
// The simulated local agent program on 127.0.0.1: its REST side answers
// every PUT with 200 and GET "/system/idn" with its identity (a JSON object
// with the keys company, project, release and version, a blank after each
// colon), whatever content type a request carries; it logs every request,
// served back as JSON by GET "/sim/requests". sendCommand() sends one
// command datagram to the program's command port, as the agent does.

#include "HttpRecorder.h"

#include <QJsonObject>
#include <QObject>

namespace zh::sim::agent {

class AgentSimulator : public QObject
{
    Q_OBJECT
public:
    explicit AgentSimulator(QObject* parent = nullptr);

    // Listens on 127.0.0.1 (0 takes a free port); false when it cannot.
    bool listen(quint16 port);
    quint16 port() const { return m_recorder.port(); }

    void setIdentity(const QJsonObject& identity) { m_identity = identity; }
    QJsonObject identity() const { return m_identity; }
    // The identity as the agent sends it.
    QByteArray identityText() const;

    // Requests received, oldest first (the log queries left out).
    QList<RecordedRequest> requests() const;
    HttpRecorder& recorder() { return m_recorder; }

    // One datagram with text to udpPort of 127.0.0.1; false when it could
    // not be sent.
    static bool sendCommand(const QByteArray& text, quint16 udpPort);

signals:
    void requestReceived(const zh::sim::agent::RecordedRequest& request);

private:
    RecordedReply answer(const RecordedRequest& request) const;

    HttpRecorder m_recorder;
    QJsonObject m_identity;
};

// The log as served: an array of {"method", "target", "contentType", "body"}.
QByteArray requestLogJson(const QList<RecordedRequest>& requests);

} // namespace zh::sim::agent
