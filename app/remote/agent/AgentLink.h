#pragma once
// The link to the local agent program in local mode: makes sure the agent
// runs (starting it detached when it does not), listens for its command
// datagrams on the local host and reports the program's state to its REST
// side by PUT requests with one field of the request body each: version,
// camera name, exposure, gain and busy. It also asks the agent once for its
// identification. Nothing is sent while the link is down. The messages go
// out one at a time in the order they were made (each after the reply, the
// error or the time-out of the one before), so that the agent sees them in
// that order. Everything runs on the GUI thread.

#include "OAICassette.h"

#include <QByteArray>
#include <QObject>
#include <QQueue>
#include <QString>

class AgentLinkHost;
class HttpRequestWorker;
class QAbstractSlider;
class QLineEdit;
class QUdpSocket;

class AgentLink : public QObject
{
    Q_OBJECT

public:
    explicit AgentLink(AgentLinkHost* host, QObject* parent = nullptr);
    ~AgentLink() override;

    // "http://127.0.0.1:<port>", the port from ZH_AGENT_PORT or 8081.
    static QString defaultBaseUrl();
    // The agent program: ZH_AGENT_PROGRAM or "Ferrydock.exe", a relative
    // name taken in the program folder (the working directory).
    static QString programPath();

    QString agentBaseUrl() const { return m_agentBaseUrl; }
    void setAgentBaseUrl(const QString& url) { m_agentBaseUrl = url; }
    bool agentLinkUp() const { return m_agentLinkUp; }
    QString agentIdentity() const { return m_agentIdentity; }

    // True when the agent was running or has been started.
    bool startFerrydock();
    // Opens the link once at start-up: the agent, the command socket on
    // 127.0.0.1 (ZH_AGENT_UDP_PORT or 45454) and the version message.
    void startFerrydockLink();
    // The version PUT, then the identification GET.
    void publishAgentVersion();
    // Sends the body model as the body of a PUT to url (the caller resets
    // the model and sets its field); nothing while the link is down.
    void agentPut(const QString& url);

    // The state messages of the camera start-up, the camera controls and
    // the analysis; each only while the link is up.
    void putCameraName(const QString& name);
    void putExposure(double exposure);
    void putGain(double gain);
    void putBusy(bool busy);

    // Acts on one command text: a datagram, or the body of a GET reply.
    void applyAgentCommand(const QByteArray& text);
    // The value part of a command text ({"exposure": 1500} gives 1500).
    static QByteArray agentDatagramValue(const QByteArray& text);

    OpenAPI::OAICassette& bodyModel() { return m_body; }
    HttpRequestWorker* worker() const { return m_worker; }

public slots:
    void readPendingDatagrams();
    void handle_result(HttpRequestWorker* worker);

private:
    struct Message {
        QString url;
        QString method;
        QByteArray body;
    };
    void send(const QString& url, const QString& method, const QByteArray& body);
    void sendNext();
    void showWithoutApplying(QAbstractSlider* slider, QLineEdit* field, int value, bool exposure);
    void showApplied(QAbstractSlider* slider, QLineEdit* field, double value);

    AgentLinkHost* m_host;
    HttpRequestWorker* m_worker;
    OpenAPI::OAICassette m_body;
    QUdpSocket* m_socket = nullptr;
    QQueue<Message> m_outbox;
    bool m_inFlight = false;
    QString m_agentBaseUrl;
    bool m_agentLinkUp = false;
    QString m_agentIdentity;
};
