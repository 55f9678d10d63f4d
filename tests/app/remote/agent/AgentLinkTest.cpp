// The local agent link: the command texts and what they do to the camera
// controls, and the messages against the simulated agent, in process and
// as the program zh-agent-sim.

#include "AgentLink.h"
#include "AgentLinkHost.h"
#include "AgentSimulator.h"
#include "HttpRequestWorker.h"
#include "ProcessList.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QSlider>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <QtTest>

#include <csignal>

using zh::sim::agent::AgentSimulator;
using zh::sim::agent::RecordedRequest;

namespace {

// The camera panel as the main window has it, counting what reaches the camera.
class PanelHost : public AgentLinkHost
{
public:
    QSlider exposure{Qt::Horizontal};
    QSlider gain{Qt::Horizontal};
    QLineEdit exposureEdit;
    QLineEdit gainEdit;
    int exposureApplied = 0;
    int gainApplied = 0;
    // The sliders start at 0, so -1 can only mean that nothing has reached the camera yet.
    int lastApplied = -1;
    int snapshots = 0;
    bool running = false;
    double currentExposure = 0;
    double currentGain = 0;

    PanelHost()
    {
        // A slider's default range ends at 99 and would clamp an exposure of 1500. The ranges come
        // before the connections, so setting them up cannot count as an applied value.
        exposure.setRange(0, 100000);
        gain.setRange(0, 100);
        reconnectExposureSlider();
        reconnectGainSlider();
    }
    QAbstractSlider* agentExposureSlider() override { return &exposure; }
    QLineEdit* agentExposureField() override { return &exposureEdit; }
    QAbstractSlider* agentGainSlider() override { return &gain; }
    QLineEdit* agentGainField() override { return &gainEdit; }
    void reconnectExposureSlider() override
    {
        // Adds a connection without dropping an earlier one. If the link reconnects without having
        // disconnected first, one move of the slider counts twice, which the tests would see in
        // exposureApplied.
        QObject::connect(&exposure, &QSlider::valueChanged, [this](int v) { ++exposureApplied; lastApplied = v; });
    }
    void reconnectGainSlider() override
    {
        QObject::connect(&gain, &QSlider::valueChanged, [this](int v) { ++gainApplied; lastApplied = v; });
    }
    // The half is there on purpose for the reset test: the integer slider has to drop it while the
    // text field keeps it.
    double agentResetExposure() const override { return 1234.5; }
    double agentResetGain() const override { return 17; }
    void setCurrentCameraValues(double e, double g) override { currentExposure = e; currentGain = g; }
    void takeAgentSnapshot() override { ++snapshots; }
    bool testOrAnalysisRunning() const override { return running; }
};

quint16 freeTcpPort()
{
    // Port 0 lets the system choose a free port. The probe gives it up when it goes out of scope,
    // so that the caller's own program can bind it.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

quint16 freeUdpPort()
{
    QUdpSocket probe;
    probe.bind(QHostAddress(QHostAddress::LocalHost), 0);
    return probe.localPort();
}

QString putBody(const char* member)
{
    // The body exactly as the link sends it, with four blanks of indent and a closing newline.
    // Reading the member as Latin-1 turns the byte \xb5 into the one character µ.
    return QStringLiteral("{\n    %1\n}\n").arg(QString::fromLatin1(member));
}

QStringList summary(const QList<RecordedRequest>& requests)
{
    QStringList lines;
    for (const RecordedRequest& r : requests)
        lines << QString::fromLatin1(r.method + ' ' + r.target + ' ' + r.body);
    // One line per request. A request without a body keeps the blank after its target, hence the
    // expected "GET /system/idn " with a blank at its end.
    return lines;
}

} // namespace

// Most tests run an AgentSimulator in this process, name its port in the environment and then
// build the link. Messages and commands travel through the event loop, so their effects are
// awaited with QTRY macros, while the direct calls of applyAgentCommand are checked at once.
class AgentLinkTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Runs before each test. The environment belongs to the whole process, so a port or
        // program name set by one test would otherwise still hold in the next.
        qunsetenv("ZH_AGENT_PROGRAM");
        qunsetenv("ZH_AGENT_PORT");
        qunsetenv("ZH_AGENT_UDP_PORT");
    }

    void datagramValue_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("value");
        QTest::newRow("exposure") << QByteArray("{\"exposure\": 1500}") << QByteArray("1500");
        // With several members, the values are joined by single blanks and the names are dropped.
        QTest::newRow("identity") << QByteArray("{\"company\": \"Acme\", \"project\": \"P\", \"release\": \"R\", \"version\": \"1.0\"}")
                                  << QByteArray("Acme P R 1.0");
        QTest::newRow("pretty-printed") << QByteArray("{\n    \"exposure\": 1500\n}\n") << QByteArray("1500");
        QTest::newRow("second colon ends the field") << QByteArray("{\"time\": 10:20}") << QByteArray("10");
        QTest::newRow("no colon") << QByteArray("{\"snapshot\"}") << QByteArray();
        QTest::newRow("empty") << QByteArray() << QByteArray();
        QTest::newRow("short") << QByteArray("ab") << QByteArray();
    }

    void datagramValue()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, value);
        QCOMPARE(AgentLink::agentDatagramValue(text), value);
    }

    void exposureAndGainMoveTheControlsWithoutApplying()
    {
        PanelHost host;
        AgentLink link(&host);
        link.applyAgentCommand("{\"exposure\": 1500}");
        QCOMPARE(host.exposure.value(), 1500);
        QCOMPARE(host.exposureEdit.text(), QString("1500"));
        // The slider moved from 0 to 1500 and yet nothing was counted, so the link has to cut the
        // connection before it sets the value and restore it afterwards.
        QCOMPARE(host.exposureApplied, 0);
        link.applyAgentCommand("{\"exposure\": 1600}"); // connected once again, not twice
        // Moves the slider as an operator would. A count of 1 shows that the connection is back
        // after two commands, and that it exists once.
        host.exposure.setValue(10);
        QCOMPARE(host.exposureApplied, 1);

        link.applyAgentCommand("{\"gain\": 12}");
        QCOMPARE(host.gain.value(), 12);
        QCOMPARE(host.gainEdit.text(), QString("12"));
        QCOMPARE(host.gainApplied, 0);

        // Both words: an exposure command.
        link.applyAgentCommand("{\"gain exposure\": 700}");
        QCOMPARE(host.gain.value(), 12);
        QCOMPARE(host.exposure.value(), 700);
        // Two values make no number.
        link.applyAgentCommand("{\"gain\": 1, \"exposure\": 700}");
        // Joined as in the identity row, the values read "1 700", which is no number and so
        // becomes 0. The text holds both words, so it is the exposure that gets the 0.
        QCOMPARE(host.exposureEdit.text(), QString("0"));
        // No number: 0.
        link.applyAgentCommand("{\"exposure\": \"bright\"}");
        QCOMPARE(host.exposure.value(), 0);
        QCOMPARE(host.exposureEdit.text(), QString("0"));
        // Still the one move made by hand above: none of the commands has been counted.
        QCOMPARE(host.exposureApplied, 1);
        QCOMPARE(host.currentExposure, 0.0);
    }

    void identityCameraResetAndOtherCommands()
    {
        PanelHost host;
        AgentLink link(&host);
        link.applyAgentCommand("{\"company\": \"Acme\", \"project\": \"P\", \"release\": \"R\", \"version\": \"1.0\"}");
        QCOMPARE(link.agentIdentity(), QString("Acme P R 1.0"));

        // None of these is a command: Camera without Reset, two unknown members and an empty text.
        // They have to pass without any effect.
        for (const QByteArray& nothing : {QByteArray("Camera"), QByteArray("{\"busy\": 1}"), QByteArray("{\"name\": \"x\"}"), QByteArray()})
            link.applyAgentCommand(nothing);
        // The counters only go up, so a sum of 0 means that each of them is 0.
        QCOMPARE(host.exposureApplied + host.gainApplied + host.snapshots, 0);
        QCOMPARE(host.currentExposure, 0.0);

        link.applyAgentCommand("Camera Reset");
        QCOMPARE(host.currentExposure, 1234.5);
        QCOMPARE(host.currentGain, 17.0);
        // The slider holds whole numbers, so 1234.5 becomes 1234 here, while the field and the
        // current camera value keep the fraction.
        QCOMPARE(host.exposure.value(), 1234);
        QCOMPARE(host.exposureEdit.text(), QString("1234.5"));
        QCOMPARE(host.gain.value(), 17);
        QCOMPARE(host.gainEdit.text(), QString("17"));
        QCOMPARE(host.exposureApplied, 1); // the sliders stay connected: the camera follows
        QCOMPARE(host.gainApplied, 1);
        // Both sliders write lastApplied, so 17 tells that the gain was applied after the
        // exposure.
        QCOMPARE(host.lastApplied, 17);
    }

    void snapshotIsIgnoredWhileATestOrAnalysisRuns()
    {
        PanelHost host;
        AgentLink link(&host);
        host.running = true;
        link.applyAgentCommand("{\"snapshot\": 1}");
        QCOMPARE(host.snapshots, 0);
        host.running = false;
        link.applyAgentCommand("{\"snapshot\": 1}");
        // One and not two: the command that came during the run was dropped, not kept for later.
        QCOMPARE(host.snapshots, 1);
    }

    void openingTheLinkPublishesVersionAndReadsIdentity()
    {
        AgentSimulator agent;
        // Port 0 again, so that the chosen port has to be read back from the agent and handed to
        // the link through the environment.
        QVERIFY(agent.listen(0));
        const quint16 udpPort = freeUdpPort();
        qputenv("ZH_AGENT_PORT", QByteArray::number(agent.port()));
        qputenv("ZH_AGENT_UDP_PORT", QByteArray::number(udpPort));
        // The agent counts as running: this very program is named.
        qputenv("ZH_AGENT_PROGRAM", QCoreApplication::applicationFilePath().toLocal8Bit());
        PanelHost host;
        AgentLink link(&host);
        QCOMPARE(link.agentBaseUrl(), QStringLiteral("http://127.0.0.1:%1").arg(agent.port()));
        QVERIFY(!link.agentLinkUp());
        link.startFerrydockLink();
        // The link counts as up as soon as the start returns. The identity comes later, with the
        // reply to the GET, and so has to be awaited.
        QVERIFY(link.agentLinkUp());
        QTRY_COMPARE_WITH_TIMEOUT(link.agentIdentity(), QString("Zanderhook Ferrydock 3 2.4.0"), 10000);
        QList<RecordedRequest> got = agent.requests();
        QCOMPARE(summary(got), QStringList({"PUT /system/version " + putBody("\"version\": \"1.3.3\""), "GET /system/idn "}));
        QCOMPARE(got[0].header("content-type"), QByteArray("application/x-www-form-urlencoded"));

        // The state messages in the order sent, fractions dropped.
        link.putCameraName(QString::fromUtf8("SVS-Vistek µ"));
        // 1500.9 goes out as 1500 and 12.7 as 12: fractions are cut off, not rounded.
        link.putExposure(1500.9);
        link.putGain(12.7);
        link.putBusy(true);
        link.putBusy(false);
        // Two requests from opening the link and the five just sent make 7.
        QTRY_COMPARE_WITH_TIMEOUT(agent.requests().size(), 7, 10000);
        got = agent.requests();
        QCOMPARE(summary(got.mid(2)), QStringList({
            "PUT /devices/0/camera/name " + putBody("\"name\": \"SVS-Vistek \xb5\""),
            "PUT /devices/0/camera/exposure " + putBody("\"exposure\": 1500"),
            "PUT /devices/0/camera/gain " + putBody("\"gain\": 12"),
            "PUT /system/busy " + putBody("\"busy\": 1"),
            "PUT /system/busy " + putBody("\"busy\": 0"),
        }));
        QCOMPARE(got[2].body.right(3), QByteArray("\xb5\"\n}\n").right(3)); // Latin-1 on the wire
        QVERIFY(got[2].body.contains('\xb5'));

        // The agent's commands arrive on the command port.
        QVERIFY(AgentSimulator::sendCommand("{\"exposure\": 900}", udpPort));
        QTRY_COMPARE_WITH_TIMEOUT(host.exposure.value(), 900, 10000);
        QVERIFY(AgentSimulator::sendCommand("{\n    \"gain\": 33\n}\n", udpPort));
        QTRY_COMPARE_WITH_TIMEOUT(host.gainEdit.text(), QString("33"), 10000);
        // Commands that arrive over the network, like those applied directly, move the controls
        // without reaching the camera.
        QCOMPARE(host.exposureApplied + host.gainApplied, 0);
    }

    void anHttpErrorIsOnlyLoggedAndTheNextMessageGoesOut()
    {
        AgentSimulator agent;
        QVERIFY(agent.listen(0));
        qputenv("ZH_AGENT_PORT", QByteArray::number(agent.port()));
        qputenv("ZH_AGENT_UDP_PORT", QByteArray::number(freeUdpPort()));
        qputenv("ZH_AGENT_PROGRAM", QCoreApplication::applicationFilePath().toLocal8Bit());
        // The GET gets a 404 whose body is a complete identity. If the identity stays empty, that
        // is due to the status and not to a text that could not be read.
        agent.recorder().setHandler([](const RecordedRequest& r) {
            return zh::sim::agent::RecordedReply{r.method == "GET" ? 404 : 200, "text/plain", "{\"company\": \"x\", \"project\": \"y\", \"release\": \"z\", \"version\": \"w\"}"};
        });
        PanelHost host;
        AgentLink link(&host);
        link.startFerrydockLink();
        QSignalSpy finished(link.worker(), &HttpRequestWorker::on_execution_finished);
        QVERIFY(finished.wait(10000));
        // Opening the link sends two requests, and wait() returns after one signal. The second
        // wait is needed only if both replies did not come in together.
        if (finished.count() < 2)
            QVERIFY(finished.wait(10000));
        QVERIFY(link.agentIdentity().isEmpty()); // an error reply is not read
        link.putBusy(true);
        // The version, the identity query and this busy message make 3: the error has not blocked
        // the sending.
        QTRY_COMPARE_WITH_TIMEOUT(agent.requests().size(), 3, 10000);
    }

    void aFailedBindKeepsTheLinkAndItsMessages()
    {
        AgentSimulator agent;
        QVERIFY(agent.listen(0));
        // Holds the command port for the whole test, so that the link's own bind to it has to
        // fail.
        QUdpSocket holder;
        QVERIFY(holder.bind(QHostAddress(QHostAddress::LocalHost), 0));
        qputenv("ZH_AGENT_PORT", QByteArray::number(agent.port()));
        qputenv("ZH_AGENT_UDP_PORT", QByteArray::number(holder.localPort()));
        qputenv("ZH_AGENT_PROGRAM", QCoreApplication::applicationFilePath().toLocal8Bit());
        PanelHost host;
        AgentLink link(&host);
        link.startFerrydockLink();
        QVERIFY(link.agentLinkUp());
        link.putGain(4);
        QTRY_COMPARE_WITH_TIMEOUT(agent.requests().size(), 3, 10000);
    }

    void withTheAgentNeitherRunningNorStartableNothingGoesOut()
    {
        AgentSimulator agent;
        QVERIFY(agent.listen(0));
        const quint16 udpPort = freeUdpPort();
        qputenv("ZH_AGENT_PORT", QByteArray::number(agent.port()));
        qputenv("ZH_AGENT_UDP_PORT", QByteArray::number(udpPort));
        // The process id makes the name unique, so no running process can match it and no program
        // of that name is there to start.
        const QByteArray missing = "NoSuchAgent-" + QByteArray::number(QCoreApplication::applicationPid()) + ".exe";
        qputenv("ZH_AGENT_PROGRAM", missing);
        PanelHost host;
        AgentLink link(&host);
        QVERIFY(!link.startFerrydock());
        link.startFerrydockLink();
        QVERIFY(!link.agentLinkUp());
        // From here each way of sending is tried once, the body model and the bare agentPut
        // included, as all of them have to stay silent while the link is down.
        link.publishAgentVersion();
        link.putCameraName("cam");
        link.putExposure(100);
        link.putGain(2);
        link.putBusy(true);
        link.bodyModel().reset();
        link.bodyModel().setBusy(0);
        link.agentPut(link.agentBaseUrl() + "/system/busy");
        AgentSimulator::sendCommand("{\"exposure\": 900}", udpPort);
        // There is no event to wait for when nothing should happen, so the test leaves half a
        // second in which a stray request or command could still arrive.
        QTest::qWait(500);
        QVERIFY(agent.requests().isEmpty());
        QCOMPARE(host.exposure.value(), 0);
    }

    void againstTheAgentProgram()
    {
        // The simulator runs under a name of its own, which the link finds in
        // the process list.
        QTemporaryDir dir;
        const QString name = QStringLiteral("ZhAgent-%1.exe").arg(QCoreApplication::applicationPid());
        const QString program = dir.filePath(name);
        // A symbolic link gives the simulator its second name without copying it. ZH_BIN_DIR has
        // to name the folder that holds zh-agent-sim, or the test stops here.
        QVERIFY(QFile::link(qEnvironmentVariable("ZH_BIN_DIR") + "/zh-agent-sim", program));
        const quint16 port = freeTcpPort();
        const quint16 udpPort = freeUdpPort();
        QProcess sim;
        sim.start(program, {"--port", QString::number(port)});
        QVERIFY(sim.waitForStarted(10000));
        QVERIFY(sim.waitForReadyRead(10000));
        // The simulator's first line names its port. Waiting for it keeps the link from starting
        // before the simulator has come up.
        QCOMPARE(sim.readLine().trimmed(), QByteArray("http port ") + QByteArray::number(port));

        qputenv("ZH_AGENT_PORT", QByteArray::number(port));
        qputenv("ZH_AGENT_UDP_PORT", QByteArray::number(udpPort));
        qputenv("ZH_AGENT_PROGRAM", program.toLocal8Bit());
        PanelHost host;
        AgentLink link(&host);
        link.startFerrydockLink();
        QVERIFY(link.agentLinkUp());
        QTRY_COMPARE_WITH_TIMEOUT(link.agentIdentity(), QString("Zanderhook Ferrydock 3 2.4.0"), 10000);
        link.putExposure(2500);

        // Its log, as it serves it.
        HttpRequestWorker reader;
        QJsonArray log;
        // The exposure message may still be on its way, so the log is fetched anew until it holds
        // three entries: version, identity query and exposure. Each round waits up to 5 seconds
        // for its reply.
        QTRY_VERIFY_WITH_TIMEOUT(([&] {
            HttpRequestParams query(QStringLiteral("http://127.0.0.1:%1/sim/requests").arg(port));
            QSignalSpy done(&reader, &HttpRequestWorker::on_execution_finished);
            reader.sendRequest(query);
            done.wait(5000);
            log = QJsonDocument::fromJson(reader.response).array();
            return log.size() == 3;
        }()), 10000);
        QCOMPARE(log[0].toObject().value("method").toString(), QString("PUT"));
        QCOMPARE(log[0].toObject().value("target").toString(), QString("/system/version"));
        QCOMPARE(log[0].toObject().value("body").toString(), putBody("\"version\": \"1.3.3\""));
        QCOMPARE(log[1].toObject().value("target").toString(), QString("/system/idn"));
        QCOMPARE(log[2].toObject().value("body").toString(), putBody("\"exposure\": 2500"));

        // Its command sender reaches the link.
        QProcess send;
        // The same program, called with --send, sends one command to the UDP port and ends, so its
        // exit code can be checked.
        send.start(program, {"--send", "{\"gain\": 44}", "--udp-port", QString::number(udpPort)});
        QVERIFY(send.waitForFinished(10000));
        QCOMPARE(send.exitCode(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(host.gain.value(), 44, 10000);

        sim.terminate();
        QVERIFY(sim.waitForFinished(10000));
        // terminate() sends SIGTERM here. A normal exit means that the simulator handled the
        // signal and returned by itself; a process killed by it would be reported as crashed.
        QCOMPARE(sim.exitStatus(), QProcess::NormalExit);
    }

    void aMissingAgentIsStartedDetached()
    {
        QTemporaryDir dir;
        const QString name = QStringLiteral("ZhAgentStart-%1.exe").arg(QCoreApplication::applicationPid());
        QVERIFY(QFile::link(qEnvironmentVariable("ZH_BIN_DIR") + "/zh-agent-sim", dir.filePath(name)));
        const quint16 port = freeTcpPort();
        qputenv("ZH_AGENT_PORT", QByteArray::number(port)); // the started agent reads it too
        qputenv("ZH_AGENT_PROGRAM", name.toLocal8Bit());    // in the program folder
        const QString before = QDir::currentPath();
        // A bare program name is looked up in the current folder, so the test moves to where the
        // symbolic link lies.
        QVERIFY(QDir::setCurrent(dir.path()));
        PanelHost host;
        AgentLink link(&host);
        // Compared with currentPath() and not dir.path(), as the two can differ when the temporary
        // folder is itself reached through a symbolic link.
        QCOMPARE(AgentLink::programPath(), QDir::currentPath() + "/" + name);
        // The result is kept and the folder restored before it is checked. A failing QVERIFY
        // returns at once and would leave the later tests in a folder that is about to be deleted.
        const bool started = link.startFerrydock();
        QDir::setCurrent(before);
        QVERIFY(started);
        std::vector<int> pids;
        // The agent starts detached, so it may take a moment to show up in the process list. The
        // assignment inside the condition keeps the ids of the last look, which are needed to end
        // the process, as no QProcess here owns it.
        QTRY_VERIFY_WITH_TIMEOUT(!(pids = zh::platform::findProcesses(name.toStdString())).empty(), 10000);
        QCOMPARE(pids.size(), size_t(1));
        // It serves on the port it was given.
        QTcpSocket probe;
        // The process exists before it listens, so each try connects afresh and waits up to 200
        // ms. The comma makes the result of waitForConnected the value that is tested.
        QTRY_VERIFY_WITH_TIMEOUT((probe.connectToHost(QHostAddress::LocalHost, port), probe.waitForConnected(200)), 10000);
        ::kill(pids[0], SIGTERM);
    }
};

QTEST_MAIN(AgentLinkTest)
#include "AgentLinkTest.moc"
