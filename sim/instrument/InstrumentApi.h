#pragma once
// The simulated instrument's HTTP API on 127.0.0.1. One state object is
// advanced by the requests it receives, never by time: a test stays
// "testing" for a set number of state polls and then "tested" until its
// result is fetched and goLive is posted; autofocus runs for a few polls;
// relative moves reach exactly position + steps after a few position
// reads; a firmware installation rises to exactly 100 percent. Every
// request is logged (method, path, content type, body); any content type
// is accepted. Fault switches stand in for a missing tip, an application
// error, a lost SCPI link with or without a crash log, a refused or
// endless move, a stuck installation, an aborted test, an invalid result,
// status 500 at request N (or at every request while switched on) and
// connections dropped from request N on.
//
// Requests under "/sim/" control the simulation itself and are neither
// logged nor counted: GET /sim/requests gives the log as a JSON array of
// {"method", "path", "body"}; PUT /sim/faults with any of "tipAttached"
// (bool), "status500" (bool) and "testPolls" (number) changes those
// settings while the simulator runs.

#include "HttpRecorder.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>

namespace zh::sim::instrument {

struct ApiRequest {
    QByteArray method;
    QByteArray path;
    QByteArray contentType;
    QByteArray body;
};

class InstrumentApi : public QObject
{
    Q_OBJECT
public:
    explicit InstrumentApi(QObject* parent = nullptr);
    ~InstrumentApi() override;

    // Listens on 127.0.0.1 (0 takes a free port); false when it cannot.
    bool listen(quint16 port);
    quint16 port() const;

    QList<ApiRequest> requests() const;
    // "METHOD path" of every request, in order.
    QStringList requestLines() const;
    void clearRequests();

    // Settings of the simulation; set them between requests.
    void setReplyDelayMs(int ms) { m_delayMs = ms; }
    void setTestPolls(int polls) { m_testPolls = polls; }
    void setAutoFocusPolls(int polls) { m_autoFocusPolls = polls; }
    void setTipAttached(bool attached) { m_tip = attached; }
    void setAppError(const QString& text) { m_appError = text; }
    void setScpiError(bool on) { m_scpiError = on; }
    void setCrashLog(bool on) { m_crashLog = on; }
    void setRefuseMoves(bool on) { m_refuseMoves = on; }
    void setMovesNeverArrive(bool on) { m_movesNeverArrive = on; }
    void setFirmwareStuck(bool on) { m_firmwareStuck = on; }
    void setAbortTests(bool on) { m_abortTests = on; }
    void setInvalidResult(bool on) { m_invalidResult = on; }
    // The whole reply to GET test/result; empty restores the built-in one.
    void setResultDocument(const QByteArray& document) { m_resultDocument = document; }
    // Request number n (counted from 1) gets status 500; 0 switches the
    // fault off.
    void setFailAtRequest(int n) { m_failAt = n; }
    // Every request gets status 500 while on.
    void setFailAll(bool on) { m_failAll = on; }
    // Connections of request n and later are dropped without an answer.
    void setCloseAtRequest(int n) { m_closeAt = n; }
    // Called with every request as it arrives, before it is answered.
    void setObserver(std::function<void(const ApiRequest&)> observer) { m_observer = std::move(observer); }
    // Files offered by the diagnostics listing: URI and content.
    void setDiagnosticFiles(const QList<QPair<QString, QByteArray>>& files) { m_diagFiles = files; }

    double panPosition() const { return m_pan; }
    double focusPosition() const { return m_focus; }
    int selectedProfile() const { return m_profile; }
    int selectedConnector() const { return m_connector; }
    QStringList deletedFiles() const { return m_deleted; }
    QString lastUploadName() const { return m_uploadName; }

    // The built-in result: two end faces with small images, zones, a
    // defect, a scratch and a feature map.
    static QByteArray builtInResult();
    // A result of one end face per status ("pass", "fail", "ignored", ""),
    // with or without a connector image; its verdict is "fail" when one end
    // face fails, else "pass".
    static QByteArray resultWith(const QStringList& statuses, bool connectorImage);

private:
    zh::sim::agent::RecordedReply answer(const zh::sim::agent::RecordedRequest& request);
    QByteArray stateReply();
    zh::sim::agent::RecordedReply control(const QByteArray& method, const QByteArray& path,
                                          const QByteArray& body);

    zh::sim::agent::HttpRecorder* m_server;
    mutable QMutex m_lock;
    QList<ApiRequest> m_log;
    int m_count = 0;

    int m_delayMs = 2;
    int m_testPolls = 3;
    int m_autoFocusPolls = 3;
    bool m_tip = true;
    QString m_appError;
    bool m_scpiError = false;
    bool m_crashLog = false;
    bool m_refuseMoves = false;
    bool m_movesNeverArrive = false;
    bool m_firmwareStuck = false;
    bool m_abortTests = false;
    bool m_invalidResult = false;
    QByteArray m_resultDocument;
    int m_failAt = 0;
    bool m_failAll = false;
    int m_closeAt = 0;
    QList<QPair<QString, QByteArray>> m_diagFiles;
    std::function<void(const ApiRequest&)> m_observer;

    QString m_state = QStringLiteral("live");
    QString m_busy = QStringLiteral("none");
    int m_pollsLeft = 0;      // state polls until the test or autofocus moves on
    bool m_resultFetched = false;
    double m_pan = 150000;
    double m_focus = 120000;
    double m_panTarget = 150000;
    double m_focusTarget = 120000;
    int m_profile = 0;
    int m_connector = 0;
    int m_firmwareProgress = -1; // no installation
    QString m_uploadName;
    QStringList m_listed;
    QStringList m_deleted;
};

} // namespace zh::sim::instrument
