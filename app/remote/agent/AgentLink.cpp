/*
 * Turns program state into queued HTTP requests and turns the agent's texts into changes of the
 * camera controls. Outgoing calls fill the shared body model, which is written to text before it
 * enters the outbox, so the model can be reset at once for the next message. The worker's finished
 * signal releases the next queued message. Incoming texts, from the UDP socket or from a GET
 * reply, meet in applyAgentCommand, which picks one action by the words it finds. Until
 * startFerrydockLink has found or started the agent, the state messages return without queuing
 * anything.
 */
#include "AgentLink.h"

#include "AgentEndpoint.h"
#include "AgentLinkHost.h"
#include "DetachedStart.h"
#include "EventWait.h"
#include "Globals.h"
#include "HttpRequestWorker.h"
#include "ProcessList.h"

#include <QAbstractSlider>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMetaEnum>
#include <QNetworkDatagram>
#include <QNetworkReply>
#include <QUdpSocket>

#include <cmath>
#include <limits>

namespace {

// A command value as an integer: 0 when it is no number; the fraction is
// dropped and values beyond the int range are held at its ends.
int commandInteger(const QByteArray& value)
{
    bool ok = false;
    const double v = value.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return 0;
    // Converting a double outside the int range is undefined in C++, so both ends are held before
    // the cast: "3e9" gives 2147483647, "-2.7" passes through and gives -2.
    if (v >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (v <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(v);
}

// A camera value for the agent: the fraction dropped.
qint64 wholePart(double value)
{
    if (!std::isfinite(value))
        return 0;
    // The bound lies a little below 2^63 (about 9.22e18), so the cast further down cannot
    // overflow; a value from 9.0e18 on jumps to the end of the range.
    if (std::fabs(value) >= 9.0e18)
        return value > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return qint64(value);
}

} // namespace

AgentLink::AgentLink(AgentLinkHost* host, QObject* parent)
    : QObject(parent), m_host(host), m_worker(new HttpRequestWorker(this)), m_agentBaseUrl(defaultBaseUrl())
{
    // Without this connection m_inFlight would stay set after the first request and the outbox
    // would never move on.
    connect(m_worker, &HttpRequestWorker::on_execution_finished, this, &AgentLink::handle_result);
}

AgentLink::~AgentLink() = default;

QString AgentLink::defaultBaseUrl()
{
    return QStringLiteral("http://127.0.0.1:%1").arg(zh::platform::agentPort());
}

QString AgentLink::programPath()
{
    const QString program = QString::fromStdString(zh::platform::agentProgram());
    if (QFileInfo(program).isAbsolute())
        return program;
    return QDir::currentPath() + QLatin1Char('/') + program;
}

bool AgentLink::startFerrydock()
{
    const QString path = programPath();
    const QString name = QFileInfo(path).fileName();
    const QString running = QString::fromStdString(zh::platform::processListText());
    // The running agent is recognised by its file name occurring anywhere in the process list
    // text. An empty name is excluded because every string contains the empty one, which would
    // pass for a running agent.
    if (!name.isEmpty() && running.contains(name))
        return true;
    qDebug() << "launching" << path;
    const zh::platform::DetachedStart started = zh::platform::startDetached(path.toStdString());
    if (!started.started)
        qDebug() << "startFerrydock cannot start" << path << QString::fromStdString(started.error);
    return started.started;
}

void AgentLink::startFerrydockLink()
{
    m_agentLinkUp = startFerrydock();
    if (!m_agentLinkUp)
        return;
    qDebug() << "startFerrydock is running";
    // A repeated call drops the earlier socket first, which frees its port for the new bind.
    delete m_socket;
    m_socket = new QUdpSocket(this);
    const int port = zh::platform::agentUdpPort();
    // A failed bind is only logged: the link stays up and requests still go out, but no command
    // datagrams arrive.
    if (!m_socket->bind(QHostAddress::LocalHost, quint16(port)))
        qWarning() << "startFerrydockLink cannot listen for agent commands on port" << port << m_socket->errorString();
    connect(m_socket, &QUdpSocket::readyRead, this, &AgentLink::readPendingDatagrams);
    publishAgentVersion();
}

void AgentLink::publishAgentVersion()
{
    if (!m_agentLinkUp)
        return;
    m_body.reset();
    m_body.setVersion(g_softwareVersion);
    agentPut(m_agentBaseUrl + "/system/version");
    const QString idn = m_agentBaseUrl + "/system/idn";
    qDebug() << "publishAgentVersion" << idn;
    // Queued behind the version PUT; its reply comes back through handle_result as a command text,
    // from which applyAgentCommand stores the identity.
    send(idn, QStringLiteral("GET"), QByteArray());
}

void AgentLink::agentPut(const QString& url)
{
    if (!m_agentLinkUp)
        return;
    send(url, QStringLiteral("PUT"), m_body.writeJsonText().toLatin1());
}

void AgentLink::send(const QString& url, const QString& method, const QByteArray& body)
{
    m_outbox.enqueue(Message{url, method, body});
    sendNext();
}

void AgentLink::sendNext()
{
    // Called after each enqueue and after each finished request; whichever call finds the worker
    // idle sends the oldest message, so order is kept.
    if (m_inFlight || m_outbox.isEmpty())
        return;
    const Message next = m_outbox.dequeue();
    HttpRequestParams params(next.url, next.method);
    params.requestBody = next.body;
    m_worker->url = next.url;
    // Set before the request starts, so that a message made in the meantime waits in the outbox.
    m_inFlight = true;
    m_worker->sendRequest(params);
}

void AgentLink::putCameraName(const QString& name)
{
    if (!m_agentLinkUp)
        return;
    m_body.reset();
    m_body.setName(name);
    agentPut(m_agentBaseUrl + "/devices/0/camera/name");
}

void AgentLink::putExposure(double exposure)
{
    if (!m_agentLinkUp)
        return;
    m_body.reset();
    m_body.setExposure(wholePart(exposure));
    agentPut(m_agentBaseUrl + "/devices/0/camera/exposure");
}

void AgentLink::putGain(double gain)
{
    if (!m_agentLinkUp)
        return;
    m_body.reset();
    m_body.setGain(wholePart(gain));
    agentPut(m_agentBaseUrl + "/devices/0/camera/gain");
}

void AgentLink::putBusy(bool busy)
{
    if (!m_agentLinkUp)
        return;
    m_body.reset();
    m_body.setBusy(busy ? 1 : 0);
    agentPut(m_agentBaseUrl + "/system/busy");
}

void AgentLink::handle_result(HttpRequestWorker* worker)
{
    // Cleared on success and on error alike. A failed message has already left the outbox and is
    // not sent again, so one error does not hold up those behind it.
    m_inFlight = false;
    if (worker->errorType != 0) {
        const char* name = QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(worker->errorType);
        qDebug() << "Error: " << (name ? name : "UnknownError") << worker->errorText;
    } else {
        qDebug() << "handle_result()" << worker->method << worker->url;
        m_body.reset();
        // Only a GET reply carries a command text; the reply to a PUT is just logged.
        if (worker->method == QLatin1String("GET"))
            applyAgentCommand(worker->response);
    }
    sendNext();
}

void AgentLink::readPendingDatagrams()
{
    // One readyRead can stand for several waiting datagrams, so the queue is emptied here.
    while (m_socket && m_socket->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = m_socket->receiveDatagram();
        applyAgentCommand(datagram.data());
    }
}

QByteArray AgentLink::agentDatagramValue(const QByteArray& text)
{
    // For {"exposure": 1500} this cuts the opening brace, the quote and the first letter; without
    // quotes and the closing brace, "xposure: 1500" is left.
    QByteArray rest = text.mid(3).trimmed();
    rest.replace('\n', QByteArray());
    rest.replace('"', QByteArray());
    rest.chop(1);
    QByteArray value;
    const QList<QByteArray> pieces = rest.split(',');
    for (int i = 0; i < pieces.size(); ++i) {
        const QByteArray& piece = pieces.at(i);
        const int colon = piece.indexOf(':');
        QByteArray field;
        if (colon >= 0) {
            // A field ends at a second colon, so "a: b:c" yields only " b".
            const int next = piece.indexOf(':', colon + 1);
            field = piece.mid(colon + 1, next < 0 ? -1 : next - colon - 1);
        }
        // The first field loses the blank after its colon, later ones keep theirs as separator:
        // {"company": "A", "project": "B"} gives "A B".
        value += i == 0 ? field.mid(1) : field;
    }
    return value;
}

void AgentLink::applyAgentCommand(const QByteArray& text)
{
    // A command that arrives while a capture waits for a move or a focus
    // run (its camera values, its snapshot) is applied once the capture has
    // returned.
    if (zh::EventWait::deferredWhileWaiting(this, [this, text] { applyAgentCommand(text); }))
        return;
    // The words are sought in the whole text and the first match wins: a text naming both exposure
    // and gain sets only the exposure. A text that matches no branch is ignored.
    if (text.contains("exposure")) {
        const int value = commandInteger(agentDatagramValue(text));
        qDebug() << "applyAgentCommand exposure" << value;
        showWithoutApplying(m_host->agentExposureSlider(), m_host->agentExposureField(), value, true);
    } else if (text.contains("gain")) {
        const int value = commandInteger(agentDatagramValue(text));
        qDebug() << "applyAgentCommand gain" << value;
        showWithoutApplying(m_host->agentGainSlider(), m_host->agentGainField(), value, false);
    } else if (text.contains("company") && text.contains("project") && text.contains("release")
               && text.contains("version")) {
        m_agentIdentity = QString::fromUtf8(agentDatagramValue(text));
        qDebug() << "applyAgentCommand identity" << m_agentIdentity;
    } else if (text.contains("snapshot")) {
        // A snapshot replaces the current image, which the engine worker may
        // be analysing: not while a test or an analysis runs.
        if (m_host->testOrAnalysisRunning()) {
            qDebug() << "applyAgentCommand snapshot ignored while a test or an analysis runs";
            return;
        }
        qDebug() << "applyAgentCommand snapshot";
        m_host->takeAgentSnapshot();
    } else if (text.contains("Camera") && text.contains("Reset")) {
        const double exposure = m_host->agentResetExposure();
        const double gain = m_host->agentResetGain();
        qDebug() << "applyAgentCommand camera reset" << exposure << gain;
        // Stored before the sliders move, so that whatever their change signals run already finds
        // both new values.
        m_host->setCurrentCameraValues(exposure, gain);
        showApplied(m_host->agentExposureSlider(), m_host->agentExposureField(), exposure);
        showApplied(m_host->agentGainSlider(), m_host->agentGainField(), gain);
    }
}

void AgentLink::showWithoutApplying(QAbstractSlider* slider, QLineEdit* field, int value, bool exposure)
{
    if (slider) {
        // Drops every connection made from the slider's signals, so the moves below reach no slot;
        // the host's reconnect call afterwards restores the one that applies the value.
        slider->disconnect();
        slider->setSliderPosition(value);
        slider->setValue(value);
    }
    if (field)
        field->setText(QString::number(value));
    if (slider) {
        if (exposure)
            m_host->reconnectExposureSlider();
        else
            m_host->reconnectGainSlider();
    }
}

void AgentLink::showApplied(QAbstractSlider* slider, QLineEdit* field, double value)
{
    if (slider) {
        // Going through six decimals rounds away floating-point noise before the fraction is
        // dropped: 12.9999999 becomes "13.000000" and then 13, where a plain cast would give 12.
        // The slider stays connected here, so a changed position is also applied.
        const int position = commandInteger(QByteArray::number(value, 'f', 6));
        slider->setSliderPosition(position);
        slider->setValue(position);
    }
    if (field)
        field->setText(QString::number(value, 'g', 6));
}
