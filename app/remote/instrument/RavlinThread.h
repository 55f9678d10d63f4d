#pragma once
// The program's client of the companion instrument's HTTP API. It lives on
// a thread of its own; the rest of the program calls its invoke wrappers
// (from any thread) and listens to its signals. There is no timer: every
// reply handled issues the next request, normally a GET of the
// instrument's state, so the chain of replies is the state poll. Most
// commands are recorded as pending and sent at the next state reply. A
// failed request ends the chain and reports the link down.
//
// At most one chain runs: a request that a slot sends at once while
// another request is in flight takes the place of the next request of the
// running chain (several such requests go out one after another, in the
// order they were asked for).

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QRecursiveMutex>
#include <QString>
#include <QStringList>

#include <functional>

class HttpRequestWorker;
namespace OpenAPI {
class OAICassette;
}

// Process-wide flags of the conversation, kept between replies.
extern bool g_ravlinAnnounceLink; // the next finished read-back announces the link
extern bool g_ravlinTipsKnown;    // the attached tip's data has been read
extern bool g_ravlinReadBack;     // position replies go to the sliders

class RavlinThread : public QObject
{
    Q_OBJECT

public:
    enum PendingCommand : int {
        Idle = 0,
        TestStartRequested = 1,
        Testing = 2,
        SetProfile = 3,
        SetConnector = 4,
        SetPan = 5,
        SetFocus = 6,
        PopUpError = 7,
        GetDiagnostics = 8,
        FirmwareUpgrade = 9,
        NetworkError = 10,
        MovePending = 11,
        AutoFocus = 12,
    };
    Q_ENUM(PendingCommand)

    static constexpr int RequestTimeoutMs = 3000;
    static constexpr int DiagnosticsTimeoutMs = 30000;
    // Bounds of the position poll after a relative move and of the
    // firmware-status poll.
    static constexpr int DefaultPollLimit = 5000;
    static constexpr int DefaultPollLimitMs = 600000;

    explicit RavlinThread(bool verbose);
    ~RavlinThread() override;

    // "http://" put in front of an address that lacks it.
    static QString baseUrlFor(const QString& address);
    // A name for a downloaded file, made from the last segment of its URI:
    // no separators, control characters or dot names, at most 100 characters.
    static QString safeFileName(const QString& segment);

    // Members shared with other threads; each access takes the mutex.
    void setBaseUrl(const QString& url);
    QString getBaseUrl() const;
    void setFirmwarePath(const QString& path);
    int getPendingCommand() const;
    void setPollBounds(int polls, int milliseconds);

    HttpRequestWorker* worker;
    OpenAPI::OAICassette* body;
    QString baseUrl;
    QString firmwarePath;
    mutable QRecursiveMutex mutex;
    QList<int> panQueue;
    QList<int> focusQueue;
    int pendingCommand = Idle;
    int relativeSteps = 0;
    int panTarget = 0;
    int prevPanValue = 0;
    int focusTarget = 0;
    int prevFocusValue = 0;
    int profileIndex = 0;
    int connectorIndex = 0;
    bool verbose = false;

public slots:
    void invokeGetState();
    void invokeTestStart();
    void invokeGoLive();
    void invokeAssetInfo();
    void invokeGetPanPosition();
    void invokeSetPanPosition(int steps);
    void invokeSetFocusPosition(int steps);
    void invokeUpgradeRavlin();
    void invokeDateTime();
    void invokeSetProfile(int index);
    void invokeSetConnector(int index);
    void invokePopUpError();
    void invokeGetDiagnostics();
    void invokeAutoFocus();
    // Withdraws a test start that the instrument has not taken up yet (the
    // program ended that test with an error); any other command stays.
    void invokeCancelTestStart();

    void handle_result(HttpRequestWorker* finished);

signals:
    void sigRavlinConnected(bool connected);
    void sigTestStarted();
    void sigShowRavlinResults();
    void sigPanSliderPosition(int steps);
    void sigFocusSliderPosition(int steps);
    void sigErrorDetect(QString text);
    void sigFileDownloadComplete();
    void sigRavlinReady(bool ready);

private slots:
    void slotGetState();
    void slotTestStart();
    void slotCancelTestStart();
    void slotGoLive();
    void slotAssetInfo();
    void slotGetPanPosition();
    void slotSetPanPosition();
    void slotSetFocusPosition();
    void slotUpgradeRavlin();
    void slotDateTime();
    void slotSetProfile();
    void slotSetConnector();
    void slotPopUpError();
    void slotGetDiagnostics();
    void slotAutoFocus();

    void getRESTRequest(QString url, QString query = QString());
    void postRESTRequest(QString url, QString query = QString());
    void putRESTRequest(QString url, QString query = QString());
    void deleteRESTRequest(QString url, QString query = QString());

private:
    // Sends at once, or, while a request is in flight, in place of the
    // running chain's next state poll.
    void sendNow(std::function<void()> send);
    // The common path of the four senders; false when the request (a state
    // poll) was replaced by one a slot asked for meanwhile.
    bool beginSend(const QString& url, const char* sender);
    void post(const char* slot);
    // A wrapper's common steps: log, lock, post the slot.
    void invoke(const char* name, const char* slot);
    void invokeMove(bool pan, int steps);
    void setPending(int command);
    QString url(const QString& path) const;

    void handleGet(const QString& url, const QByteArray& response);
    void handlePost(const QString& url, const QByteArray& response);
    void handlePut(const QString& url, const QByteArray& response);
    void handleDelete(const QString& url, const QByteArray& response);
    void handleState(const QByteArray& response);
    void handlePosition(bool pan);
    void continueDownloads();
    void saveDownload(const QString& url, const QByteArray& response);
    void getState();
    // Starts or advances a bounded poll; false when the bound is reached.
    bool pollWithinBound(bool first);

    bool m_inFlight = false;
    bool m_replacing = false;
    QList<std::function<void()>> m_deferred; // asked for while a request was in flight
    QStringList m_pendingDownloads;
    QStringList m_pendingDeletes;
    int m_pollLimit = DefaultPollLimit;
    int m_pollLimitMs = DefaultPollLimitMs;
    int m_polls = 0;
    QElapsedTimer m_pollClock;
};
