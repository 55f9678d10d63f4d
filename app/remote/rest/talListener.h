#pragma once
// The endpoints of the program's REST API (prefix "/"), which mirrors the
// companion instrument's own API. Reads answer from the instrument model and
// from the main window (through RestListenerHost, on the GUI thread);
// commands become signals to the main window. GET test/run starts a test and
// waits until the main window releases it with the outcome, until a time-out
// or until the program closes.
//
// The listener lives on the REST thread; every route slot runs there.

#include "RESTRequestListener.h"

#include <QAtomicInt>
#include <QJsonObject>
#include <QJsonValue>
#include <QMutex>
#include <QSemaphore>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class RESTRequest;
class RavlinAPI;
class RestListenerHost;

class talListener : public RESTRequestListener
{
    Q_OBJECT
public:
    // The reply kinds of the builder, in the order it tests them.
    enum ReplyKind {
        NoReply,
        Version,
        State,
        ResultError,
        Started,
        Tip,
        SelectedProfile,
        ProfileList,
        SelectedConnector,
        ConnectorList,
        TestInfo,
        Identity,
        PanPosition,
        FocusPosition,
    };

    // What a composed reply takes from the main window (the instrument's
    // values are read from the model by the builder).
    struct ReplyValues {
        QString state;
        QString error;
        QStringList testInfo;
        QString busyCode;  // the instrument's, for the state reply
    };

    // The fixed replies: "success" as a JSON boolean, 19 and 20 bytes.
    static const QByteArray fixedTrue;
    static const QByteArray fixedFalse;
    // The texts a waiting test run is answered with when no test outcome
    // released it.
    static const QString timedOutText;
    static const QString closingText;

    // Connects the command signals to the host's commands, run on the
    // thread of host->guiObject(). api null: the program's model
    // (g_ravlinAPI).
    explicit talListener(RestListenerHost* host, RavlinAPI* api = nullptr);
    ~talListener() override;

    // The longest texts test/info takes, in characters: each of the six
    // single-line fields, and the notes. Longer is answered 413.
    static constexpr int maxFieldLength = 1024;
    static constexpr int maxNotesLength = 16384;

    // GET test/run's bound: $ZH_REST_RUN_TIMEOUT seconds, else 300 s.
    static int defaultRunTimeoutMs();
    int runTimeoutMs = defaultRunTimeoutMs();

    void releaseSemaphore(const QString& errorText = QString()) override;
    void shutdown() override;
    int semaphoreAvailable() const { return m_semaphore.available(); }
    bool isTestRunWaiting() const { return m_waiting.loadAcquire() != 0; }

    // The reply of one kind as an indented document with sorted keys.
    QByteArray buildReply(ReplyKind kind, const ReplyValues& values = {}) const;
    QJsonObject buildReplyObject(ReplyKind kind, const ReplyValues& values) const;
    // The body's fields as text: the seven test-info fields for TestInfo,
    // "steps" for PanPosition and FocusPosition, "index" otherwise.
    static QStringList readBodyFields(const QByteArray& body, ReplyKind kind);
    // An empty (or blank) body, or a JSON document; anything else is
    // answered 400 and changes nothing.
    static bool bodyIsJson(const QByteArray& body);
    // A string unchanged, a boolean "true"/"false", a number with 6
    // significant digits; anything else "".
    static QString jsonValueText(const QJsonValue& value);
    // A position in steps as percent of the range's span, three decimals.
    static QString percentText(double position, int minimum, int maximum);
    // Percent text to steps of the range's span; false when the text is no
    // number from 0 to 100.
    static bool percentToSteps(const QString& text, int minimum, int maximum, int* steps);

signals:
    void sigTestStart();
    void sigProfileSelected(int row);
    void sigConnectorSelected(int row);
    void sigTestInfo(QStringList fields);
    void sigTestClear();
    void sigPanPosition(int position);
    void sigFocusPosition(int position);
    void sigAutoFocus();

public slots:
    void http_get_(RESTRequest* request);
    void http_get_apex_mscope_v1_state(RESTRequest* request);
    void http_post_apex_mscope_v1_test_start(RESTRequest* request);
    void http_get_apex_mscope_v1_test_run(RESTRequest* request);
    void http_get_apex_mscope_v1_test_result(RESTRequest* request);
    void http_get_apex_mscope_v1_config_tips_attached(RESTRequest* request);
    void http_get_apex_mscope_v1_config_profiles_selected(RESTRequest* request);
    void http_put_apex_mscope_v1_config_profiles_selected(RESTRequest* request);
    void http_get_apex_mscope_v1_config_profiles_filtered(RESTRequest* request);
    void http_get_apex_mscope_v1_config_connectorlayouts_selected(RESTRequest* request);
    void http_put_apex_mscope_v1_config_connectorlayouts_selected(RESTRequest* request);
    void http_get_apex_mscope_v1_config_connectorlayouts_filtered(RESTRequest* request);
    void http_get_apex_mscope_v1_test_info(RESTRequest* request);
    void http_put_apex_mscope_v1_test_info(RESTRequest* request);
    void http_post_apex_mscope_v1_test_info(RESTRequest* request);
    void http_post_apex_mscope_v1_test_clear(RESTRequest* request);
    void http_put_apex_mscope_v1_pan_absolute(RESTRequest* request);
    void http_get_apex_mscope_v1_pan_absolute(RESTRequest* request);
    void http_put_apex_mscope_v1_focus_absolute(RESTRequest* request);
    void http_get_apex_mscope_v1_focus_absolute(RESTRequest* request);
    void http_post_apex_mscope_v1_focus_auto(RESTRequest* request);
    void http_get_idn(RESTRequest* request);

private:
    // The state word as the GUI thread last published it (see below).
    struct PublishedState;
    RavlinAPI* api() const;
    void connectCommands();
    // GET state answers from a copy of the state word that the GUI thread
    // publishes whenever its event loop goes idle (and every 100 ms while it
    // is busy). A command passed on to the main window makes the copy stale
    // until the GUI thread has carried it out, so that a state read after a
    // command still sees its effect.
    void startPublishing();
    void stopPublishing();
    void commandSent();
    // A body's check before a command: false when it was answered already.
    bool acceptBody(RESTRequest* request);
    // Runs read on the host's thread and returns its value; fallback when
    // the program closes meanwhile.
    template <class T>
    T onGui(std::function<T()> read, T fallback);
    void reply(RESTRequest* request, const QByteArray& body);
    void replyKind(RESTRequest* request, ReplyKind kind, const ReplyValues& values = {});
    // PUT profiles/connectorLayouts selected: the row of the listed index.
    void selectListed(RESTRequest* request, bool profile);
    // PUT pan/focus absolute.
    void moveTo(RESTRequest* request, bool pan);
    void putTestInfo(RESTRequest* request);
    void getPosition(RESTRequest* request, bool pan);

    RestListenerHost* m_host;
    RavlinAPI* m_api;
    QSemaphore m_semaphore{0};
    QAtomicInt m_waiting{0};
    QAtomicInt m_stopping{0};
    std::shared_ptr<PublishedState> m_published;
    QAtomicInteger<quint64> m_commandsSent{0};
    QObject* m_publisher = nullptr;  // lives on the GUI thread
    QMutex m_publisherLock;
    // The last state reply with the two values it was made of (REST thread).
    struct {
        bool valid = false;
        QString state;
        QString busyCode;
        QByteArray bytes;
    } m_stateReply;
    QMutex m_outcomeLock;
    QString m_outcomeError;  // the error a waiting test run was released with
};
