/*
 * Answers the REST routes from three sources: the model behind api(), the host read on the GUI
 * thread through onGui(), and a state word the GUI thread publishes for quick reading. Commands
 * leave as queued signals, each followed by commandSent(), whose running count tells the state
 * route whether the published word already reflects them. Handlers fill the request's result
 * before they return. The test run route also blocks its thread until releaseSemaphore(), a
 * time-out or shutdown() ends the wait.
 */
#include "talListener.h"

#include "Globals.h"
#include "RESTRequest.h"
#include "RavlinAPI.h"
#include "RestListenerHost.h"

#include <QAbstractEventDispatcher>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMetaObject>
#include <QMutexLocker>
#include <QThread>
#include <QTimer>
#include <QWaitCondition>

#include <cmath>
#include <memory>

// Here "success" is a JSON boolean, whereas buildReplyObject() writes it as the string "true" or
// "false". Changing either form changes the type that clients of those routes receive.
const QByteArray talListener::fixedTrue = QByteArrayLiteral("{\n\"success\": true\n}");
const QByteArray talListener::fixedFalse = QByteArrayLiteral("{\n\"success\": false\n}");
const QString talListener::timedOutText = QStringLiteral("Test timed out");
const QString talListener::closingText = QStringLiteral("Program is closing");

namespace {

// The order is shared: readBodyFields() produces the texts in it, the TestInfo reply pairs entry i
// of the host's list with key i, and putTestInfo() treats index 6, the notes, as the longer field.
const char* const kTestInfoKeys[] = {"Customer", "Tester", "PN", "SN", "Connector", "Station", "Notes"};

// Characters, not UTF-16 units: a text of 1,024 emoji is 1,024 long.
int characters(const QString& text)
{
    return text.toUcs4().size();
}

} // namespace

// Written on the GUI thread and read on the REST thread, under the lock. It is held by shared_ptr
// because a queued store may run after the listener is gone and still needs somewhere to write.
struct talListener::PublishedState {
    QMutex lock;
    QString state;
    bool valid = false;
    // Commands up to this one had been carried out when state was read.
    quint64 commandsDone = 0;

    void store(const QString& word, quint64 done)
    {
        QMutexLocker locker(&lock);
        state = word;
        valid = true;
        // Periodic stores pass 0 and so leave the count alone. After command 5 has been recorded,
        // a timer's store(word, 0) refreshes the word and keeps commandsDone at 5.
        commandsDone = qMax(commandsDone, done);
    }
};

talListener::talListener(RestListenerHost* host, RavlinAPI* api)
    : RESTRequestListener("/"), m_host(host), m_api(api), m_published(std::make_shared<PublishedState>())
{
    connectCommands();
    startPublishing();
}

talListener::~talListener()
{
    stopPublishing();
}

void talListener::connectCommands()
{
    // The lambdas capture the host pointer itself, not the listener, so a command already queued
    // does not touch the listener when it runs. The host has to outlive the connections. Without a
    // host or a GUI object nothing is connected and the signals have no effect here.
    RestListenerHost* host = m_host;
    QObject* gui = host ? host->guiObject() : nullptr;
    if (!gui)
        return;
    // The listener lives on the REST thread, the context on the GUI thread:
    // every command arrives queued there, in the order sent.
    connect(this, &talListener::sigTestStart, gui, [host] { host->slotStartTest(); });
    connect(this, &talListener::sigProfileSelected, gui, [host](int row) { host->slotProfileChanged(row); });
    connect(this, &talListener::sigConnectorSelected, gui, [host](int row) { host->slotConnectorChanged(row); });
    connect(this, &talListener::sigTestInfo, gui, [host](const QStringList& fields) { host->slotTestInfo(fields); });
    connect(this, &talListener::sigTestClear, gui, [host] { host->slotTestClear(); });
    connect(this, &talListener::sigPanPosition, gui, [host](int steps) { host->slotPanSliderPosition(steps); });
    connect(this, &talListener::sigFocusPosition, gui, [host](int steps) { host->slotFocusSliderPosition(steps); });
    connect(this, &talListener::sigAutoFocus, gui, [host] { host->slotDoAutoFocus(); });
}

// Keeps the published state word current without a round trip per request: an object on the GUI
// thread stores it every 100 ms and also whenever that thread's event loop is about to sleep.
void talListener::startPublishing()
{
    QObject* gui = m_host ? m_host->guiObject() : nullptr;
    if (!gui)
        return;
    QThread* guiThread = gui->thread();
    auto* publisher = new QObject;
    publisher->moveToThread(guiThread);
    auto* timer = new QTimer;
    // A QObject and its parent must live in the same thread, so the timer is moved first and
    // parented afterwards. Deleting the publisher then deletes the timer and ends both
    // connections.
    timer->moveToThread(guiThread);
    timer->setParent(publisher);
    timer->setInterval(100);

    auto publish = [published = m_published, host = m_host] { published->store(host->testState(), 0); };
    QObject::connect(timer, &QTimer::timeout, publisher, publish);
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(guiThread))
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, publisher, publish);
    // A timer can be started only from its own thread, hence the queued call instead of a plain
    // start().
    QMetaObject::invokeMethod(timer, [timer] { timer->start(); }, Qt::QueuedConnection);
    QMutexLocker locker(&m_publisherLock);
    m_publisher = publisher;
}

// May be called more than once, by shutdown() and again by the destructor. The pointer is swapped
// out under the lock, so only one caller gets it to delete and the others find null.
void talListener::stopPublishing()
{
    QObject* publisher = nullptr;
    {
        QMutexLocker locker(&m_publisherLock);
        std::swap(publisher, m_publisher);
    }
    if (!publisher)
        return;
    // On the GUI thread (the program closing) it goes at once and reads the
    // window no more.
    if (publisher->thread() == QThread::currentThread())
        delete publisher;
    else
        publisher->deleteLater();
}

void talListener::commandSent()
{
    QObject* gui = m_host ? m_host->guiObject() : nullptr;
    if (!gui)
        return;
    // fetchAndAddOrdered returns the old count, so the first command gets number 1. Call this
    // after emitting the signal: the store queued below records the command as done, which holds
    // only if the command stands ahead of it in the GUI thread's queue.
    const quint64 sent = m_commandsSent.fetchAndAddOrdered(1) + 1;
    // Queued behind the command: runs once the main window has carried it out.
    QMetaObject::invokeMethod(
        gui, [published = m_published, host = m_host, sent] { published->store(host->testState(), sent); },
        Qt::QueuedConnection);
}

// The variable is in seconds and may have a fraction: "2.5" gives 2500 ms. Unset, non-numeric,
// zero or negative text, and anything from 86400 up, gives the default of 300000 ms; the upper
// bound also keeps the product within an int.
int talListener::defaultRunTimeoutMs()
{
    bool ok = false;
    const double seconds = qEnvironmentVariable("ZH_REST_RUN_TIMEOUT").toDouble(&ok);
    if (ok && seconds > 0 && seconds < 24 * 3600)
        return int(seconds * 1000);
    return 300 * 1000;
}

RavlinAPI* talListener::api() const
{
    return m_api ? m_api : g_ravlinAPI;
}

// Runs read on the GUI thread and returns its value, or fallback when there is no GUI object or
// the program is closing. A caller already on that thread gets a direct call, since waiting there
// for a queued one would block the very loop that has to run it.
template <class T>
T talListener::onGui(std::function<T()> read, T fallback)
{
    QObject* gui = m_host ? m_host->guiObject() : nullptr;
    if (!gui || m_stopping.loadAcquire())
        return fallback;
    if (gui->thread() == QThread::currentThread())
        return read();

    // A queued call whose answer is awaited here; unlike a blocking queued
    // connection the wait ends when the program closes (the GUI thread then
    // waits for this thread and would never run the call).
    struct Call {
        QMutex lock;
        QWaitCondition done;
        bool finished = false;
        T value;
    };
    // Shared with the queued lambda, because this function may stop waiting and return before the
    // lambda runs; the lambda then still locks and writes a live object. For the same reason read
    // is copied into it, and what read captures must not refer to the caller's stack.
    auto call = std::make_shared<Call>();
    call->value = fallback;
    QMetaObject::invokeMethod(
        gui,
        [call, read] {
            T value = read();
            QMutexLocker locker(&call->lock);
            call->value = value;
            call->finished = true;
            call->done.wakeAll();
        },
        Qt::QueuedConnection);
    QMutexLocker locker(&call->lock);
    // Setting m_stopping does not wake this condition, so the wait is cut into slices of 50 ms and
    // the flag is looked at between them. The finished flag also covers a call that completed
    // before the wait began.
    while (!call->finished && !m_stopping.loadAcquire())
        call->done.wait(&call->lock, 50);
    return call->finished ? call->value : fallback;
}

// ---- the reply builder and the body reader

QString talListener::jsonValueText(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double:
        // Six significant digits: 12.5 becomes "12.5" and 1234567 becomes "1.23457e+06", which
        // selectListed() cannot parse as an integer. A value sent as a JSON string passes through
        // unchanged.
        return QString::number(value.toDouble(), 'g', 6);
    default:
        return QString();
    }
}

// Gives seven texts for TestInfo and a single one for the other kinds, whatever the body holds: a
// missing key, a null, an array or an object becomes an empty text. Callers that want "index" may
// pass any kind not named here, as selectListed() does with NoReply.
QStringList talListener::readBodyFields(const QByteArray& body, ReplyKind kind)
{
    const QJsonObject fields = QJsonDocument::fromJson(body).object();
    QStringList texts;
    if (kind == TestInfo) {
        for (const char* key : kTestInfoKeys)
            texts << jsonValueText(fields.value(QLatin1String(key)));
    } else if (kind == PanPosition || kind == FocusPosition) {
        texts << jsonValueText(fields.value("steps"));
    } else {
        texts << jsonValueText(fields.value("index"));
    }
    return texts;
}

// An empty or blank body passes, and so does a top-level array; both later read as an object
// without members. For the test info route this means seven empty fields, while the select and
// move routes fail to parse the empty text and answer fixedFalse.
bool talListener::bodyIsJson(const QByteArray& body)
{
    if (body.trimmed().isEmpty())
        return true;
    QJsonParseError error;
    QJsonDocument::fromJson(body, &error);
    return error.error == QJsonParseError::NoError;
}

// On false the 400 reply is already filled in, so the caller only has to return. Calling reply()
// afterwards would turn the status back to 200.
bool talListener::acceptBody(RESTRequest* request)
{
    if (bodyIsJson(request->getBody()))
        return true;
    request->result().status = 400;
    request->result().body = fixedFalse;
    return false;
}

QString talListener::percentText(double position, int minimum, int maximum)
{
    // The span only: the minimum is not taken off the position (the PUT
    // direction multiplies by the same span).
    const double span = double(maximum) - double(minimum);
    // With limits -500 and 500 the span is 1000, so position 250 gives "25.000" and position -250
    // gives "-25.000". Equal limits would divide by zero and give "0.000" instead.
    const double percent = span != 0 ? position / span * 100.0 : 0.0;
    return QString::number(std::isfinite(percent) ? percent : 0.0, 'f', 3);
}

bool talListener::percentToSteps(const QString& text, int minimum, int maximum, int* steps)
{
    bool ok = false;
    const double percent = text.toDouble(&ok);
    // Written as a negated range test so that NaN, for which every comparison is false, is refused
    // as well. On refusal *steps keeps its value.
    if (!ok || !(percent >= 0.0 && percent <= 100.0))
        return false;
    // The fraction is cut off, not rounded: 50 percent of a span of 1001 is 500.5 and gives 500
    // steps. A span of 0, which moveTo() passes when there is no model, gives 0 steps for every
    // accepted percentage.
    const double span = double(maximum) - double(minimum);
    *steps = int(std::trunc(span * (percent / 100.0)));
    return true;
}

QJsonObject talListener::buildReplyObject(ReplyKind kind, const ReplyValues& values) const
{
    QJsonObject reply;
    QJsonObject result;
    result.insert("schema", 1);
    const RavlinAPI* model = api();

    auto list = [](const QStringList& names, const QStringList& indices) {
        QJsonArray entries;
        // value(i) yields an empty text where the index list is shorter than the name list, so the
        // number of names alone sets the number of entries.
        for (int i = 0; i < names.size(); ++i)
            entries.append(QJsonObject{{"name", names.at(i)}, {"index", indices.value(i)}});
        return entries;
    };

    reply.insert("success", QStringLiteral("true"));
    switch (kind) {
    case Version:
        result.insert("version", model ? model->read(&RavlinAPI::swVersion) : QString());
        break;
    case State:
        result.insert("state", values.state);
        result.insert("busycode", values.busyCode);
        break;
    case ResultError:
        reply.insert("success", QStringLiteral("false"));
        result.insert("error", values.error);
        break;
    case Started:
        // Leaves before the result object is attached: this reply holds "success" and nothing
        // else.
        return reply;
    case Tip:
        result.insert("partNumber", model ? model->read(&RavlinAPI::partNumber) : QString());
        break;
    case SelectedProfile:
    case SelectedConnector:
        // Name and index are read inside one lock, so the reply cannot pair the name of one
        // selection with the index of another. The lambda returns 0 only to give withLock a value.
        if (model)
            model->withLock([&](const RavlinAPI& m) {
                const bool profile = kind == SelectedProfile;
                result.insert("name", profile ? m.selectedProfileName : m.selectedConnectorName);
                result.insert("index", profile ? m.selectedProfileIndex : m.selectedConnectorIndex);
                return 0;
            });
        break;
    case ProfileList:
    case ConnectorList:
        if (model) {
            // The two lists are copied together, so entry i takes name i and
            // index text i of one reply.
            const auto lists = model->withLock([&](const RavlinAPI& m) {
                return kind == ProfileList ? std::make_pair(m.profileNames, m.profileIndices)
                                           : std::make_pair(m.connectorNames, m.connectorIndices);
            });
            result.insert(kind == ProfileList ? "profiles" : "connectorLayouts",
                          list(lists.first, lists.second));
        }
        break;
    case TestInfo:
        // A short or empty list, such as the fallback of onGui(), still yields all seven keys,
        // with empty texts for what is absent.
        for (int i = 0; i < 7; ++i)
            result.insert(QLatin1String(kTestInfoKeys[i]), values.testInfo.value(i));
        break;
    case Identity:
        if (model)
            model->withLock([&](const RavlinAPI& m) {
                result.insert("model", m.model);
                result.insert("serialNo", m.serialNo);
                result.insert("swVersion", m.swVersion);
                return 0;
            });
        break;
    case PanPosition:
    case FocusPosition: {
        // Starts the object afresh to drop the "schema" member set above; these two replies carry
        // "steps" alone, and it holds a percentage text rather than a step count.
        result = QJsonObject();
        if (model)
            model->withLock([&](const RavlinAPI& m) {
                const bool pan = kind == PanPosition;
                result.insert("steps", percentText(pan ? m.panPosition : m.focusPosition,
                                                   pan ? m.panMinimum : m.focusMinimum,
                                                   pan ? m.panMaximum : m.focusMaximum));
                return 0;
            });
        break;
    }
    case NoReply:
        return QJsonObject();
    }
    reply.insert("result", result);
    return reply;
}

QByteArray talListener::buildReply(ReplyKind kind, const ReplyValues& values) const
{
    // Indented by four spaces, members in key order, a newline at the end.
    return QJsonDocument(buildReplyObject(kind, values)).toJson(QJsonDocument::Indented);
}

void talListener::reply(RESTRequest* request, const QByteArray& body)
{
    // Every route answers 200, also when the reply reports a failure.
    request->result().status = 200;
    request->result().body = body;
}

void talListener::replyKind(RESTRequest* request, ReplyKind kind, const ReplyValues& values)
{
    reply(request, buildReply(kind, values));
}

// ---- the test run and its release

void talListener::releaseSemaphore(const QString& errorText)
{
    qDebug().noquote() << "semaphore release available" << m_semaphore.available();
    QMutexLocker locker(&m_outcomeLock);
    // Only the change from 1 to 0 releases a unit, so a run gets at most one however often this is
    // called. With nobody waiting no unit is left behind, which would end the next run at once.
    // The error text is stored before the release so that the woken handler finds it.
    if (m_waiting.testAndSetOrdered(1, 0)) {
        m_outcomeError = errorText;
        m_semaphore.release();
    }
    // The window that released the run changes its state word right after.
    if (!m_stopping.loadAcquire())
        commandSent();
}

void talListener::shutdown()
{
    // The flag goes first: it ends the waits in onGui(), makes later test runs answer with
    // closingText at once, and keeps the releaseSemaphore() call below from queueing another read
    // of the host.
    m_stopping.storeRelease(1);
    stopPublishing();
    releaseSemaphore(closingText);
}

// Starts a test and holds the handler until the run is released, then answers with the model's
// stored result or with the error. The REST thread serves no other request meanwhile, so the
// release has to come from another thread.
void talListener::http_get_apex_mscope_v1_test_run(RESTRequest* request)
{
    if (m_stopping.loadAcquire()) {
        replyKind(request, ResultError, {QString(), closingText, {}, {}});
        return;
    }
    // The waiting flag is set before the start goes out: the main window may
    // end the test (an error) before this thread comes to wait.
    {
        QMutexLocker locker(&m_outcomeLock);
        m_outcomeError.clear();
        m_waiting.storeRelease(1);
    }
    emit sigTestStart();
    commandSent();
    qDebug().noquote() << "semaphore aquire available" << m_semaphore.available();

    QString error;
    if (m_semaphore.tryAcquire(1, runTimeoutMs)) {
        QMutexLocker locker(&m_outcomeLock);
        error = m_outcomeError;
    } else {
        QMutexLocker locker(&m_outcomeLock);
        // Taking the flag back from 1 to 0 settles who ended the run. If it succeeds, this is a
        // true time-out and a later release adds no unit; if it fails, releaseSemaphore() got in
        // first and its unit is already there, so the acquire below does not block.
        if (m_waiting.testAndSetOrdered(1, 0)) {
            error = timedOutText;
        } else {
            // Released between the time-out and the lock: take that unit,
            // so that the count stays 0 for the next test run.
            m_semaphore.acquire();
            error = m_outcomeError;
        }
    }
    qDebug().noquote() << "test run released" << (error.isEmpty() ? QStringLiteral("with its result") : error);

    if (!error.isEmpty()) {
        replyKind(request, ResultError, {QString(), error, {}, {}});
        return;
    }
    const RavlinAPI* model = api();
    // Decoding and encoding again replaces malformed UTF-8 sequences with the replacement
    // character, so the body is valid UTF-8. Without a model the body is empty.
    reply(request, QString::fromUtf8(model ? model->read(&RavlinAPI::resultJson) : QByteArray()).toUtf8());
}

// ---- the routes

void talListener::http_get_(RESTRequest* request)
{
    replyKind(request, Version);
}

void talListener::http_get_apex_mscope_v1_state(RESTRequest* request)
{
    ReplyValues values;
    // The published word counts only if it was read after every command sent so far. If 3 commands
    // are sent and commandsDone is 2, the word may predate the third, so the GUI thread is asked;
    // that read queues behind the three commands and may therefore be stored with 3.
    const quint64 sent = m_commandsSent.loadAcquire();
    bool fresh = false;
    {
        QMutexLocker locker(&m_published->lock);
        if (m_published->valid && m_published->commandsDone >= sent) {
            values.state = m_published->state;
            fresh = true;
        }
    }
    if (!fresh)
        values.state = onGui<QString>(
            [host = m_host, published = m_published, sent] {
                const QString state = host->testState();
                published->store(state, sent);
                return state;
            },
            QString());
    const RavlinAPI* model = api();
    values.busyCode = model ? model->read(&RavlinAPI::busyCode) : QString();
    // The answer is the same document as long as its two values are: made
    // once per change, not once per request.
    if (!m_stateReply.valid || m_stateReply.state != values.state || m_stateReply.busyCode != values.busyCode) {
        m_stateReply.state = values.state;
        m_stateReply.busyCode = values.busyCode;
        m_stateReply.bytes = buildReply(State, values);
        m_stateReply.valid = true;
    }
    reply(request, m_stateReply.bytes);
}

void talListener::http_post_apex_mscope_v1_test_start(RESTRequest* request)
{
    // Unlike the test run route this does not set m_waiting, so the handler answers at once and
    // the end of the test releases no unit.
    emit sigTestStart();
    commandSent();
    replyKind(request, Started);
}

void talListener::http_get_apex_mscope_v1_test_result(RESTRequest* request)
{
    RestTestResult outcome;
    outcome.failed = true;
    outcome.error = closingText;
    // The prepared closing error stands as the answer when onGui() cannot ask or stops waiting, so
    // the client gets a failure rather than an empty result.
    outcome = onGui<RestTestResult>([host = m_host] { return host->testResult(); }, outcome);
    if (outcome.failed) {
        replyKind(request, ResultError, {QString(), outcome.error, {}, {}});
        return;
    }
    // A plain byte search, not a parse: stored text that contains "result" anywhere is served as
    // it is. Otherwise the model's raw result text goes out as the error message.
    if (outcome.result.contains("result")) {
        reply(request, QString::fromUtf8(outcome.result).toUtf8());
        return;
    }
    const RavlinAPI* model = api();
    ReplyValues values;
    values.error = QString::fromUtf8(model ? model->read(&RavlinAPI::resultJson) : QByteArray());
    replyKind(request, ResultError, values);
}

void talListener::http_get_apex_mscope_v1_config_tips_attached(RESTRequest* request)
{
    replyKind(request, Tip);
}

void talListener::http_get_apex_mscope_v1_config_profiles_selected(RESTRequest* request)
{
    replyKind(request, SelectedProfile);
}

void talListener::http_put_apex_mscope_v1_config_profiles_selected(RESTRequest* request)
{
    selectListed(request, true);
}

void talListener::http_get_apex_mscope_v1_config_profiles_filtered(RESTRequest* request)
{
    replyKind(request, ProfileList);
}

void talListener::http_get_apex_mscope_v1_config_connectorlayouts_selected(RESTRequest* request)
{
    replyKind(request, SelectedConnector);
}

void talListener::http_put_apex_mscope_v1_config_connectorlayouts_selected(RESTRequest* request)
{
    selectListed(request, false);
}

void talListener::http_get_apex_mscope_v1_config_connectorlayouts_filtered(RESTRequest* request)
{
    replyKind(request, ConnectorList);
}

void talListener::http_get_apex_mscope_v1_test_info(RESTRequest* request)
{
    ReplyValues values;
    values.testInfo = onGui<QStringList>([host = m_host] { return host->testInfo(); }, QStringList());
    replyKind(request, TestInfo, values);
}

void talListener::http_put_apex_mscope_v1_test_info(RESTRequest* request)
{
    putTestInfo(request);
}

void talListener::http_post_apex_mscope_v1_test_info(RESTRequest* request)
{
    putTestInfo(request);
}

void talListener::http_post_apex_mscope_v1_test_clear(RESTRequest* request)
{
    emit sigTestClear();
    commandSent();
    reply(request, fixedTrue);
}

void talListener::http_put_apex_mscope_v1_pan_absolute(RESTRequest* request)
{
    moveTo(request, true);
}

void talListener::http_get_apex_mscope_v1_pan_absolute(RESTRequest* request)
{
    replyKind(request, PanPosition);
}

void talListener::http_put_apex_mscope_v1_focus_absolute(RESTRequest* request)
{
    moveTo(request, false);
}

void talListener::http_get_apex_mscope_v1_focus_absolute(RESTRequest* request)
{
    replyKind(request, FocusPosition);
}

void talListener::http_post_apex_mscope_v1_focus_auto(RESTRequest* request)
{
    emit sigAutoFocus();
    commandSent();
    reply(request, fixedTrue);
}

void talListener::http_get_idn(RESTRequest* request)
{
    replyKind(request, Identity);
}

// ---- commands with a body

void talListener::putTestInfo(RESTRequest* request)
{
    if (!acceptBody(request))
        return;
    // Seven entries whatever the values hold (a TAB inside one included).
    const QStringList fields = readBodyFields(request->getBody(), TestInfo);
    // All lengths are tested before anything is sent, so one field that is too long rejects the
    // whole request with 413 and leaves the other fields unapplied too.
    for (int i = 0; i < fields.size(); ++i)
        if (characters(fields.at(i)) > (i == 6 ? maxNotesLength : maxFieldLength)) {
            request->result().status = 413;
            request->result().body = fixedFalse;
            return;
        }
    emit sigTestInfo(fields);
    commandSent();
    reply(request, fixedTrue);
}

// The body names an entry by its index text, while the signal carries its row in the list. With
// listed indices "3", "7" and "12", the body {"index": 7} sends row 1. An index that is not listed
// sends nothing and answers fixedFalse with status 200.
void talListener::selectListed(RESTRequest* request, bool profile)
{
    if (!acceptBody(request))
        return;
    bool ok = false;
    const int index = readBodyFields(request->getBody(), NoReply).value(0).toInt(&ok, 10);
    int row = -1;
    if (ok) {
        const RavlinAPI* model = api();
        const QStringList indices = model ? model->read(profile ? &RavlinAPI::profileIndices
                                                                : &RavlinAPI::connectorIndices)
                                          : QStringList();
        for (int i = 0; i < indices.size() && row < 0; ++i) {
            bool listed = false;
            // toInt() returns 0 for text it cannot parse, so without the listed check an empty or
            // malformed entry would match a request for index 0. The loop ends at the first match,
            // so of duplicates the earliest row is taken.
            if (indices.at(i).trimmed().toInt(&listed, 10) == index && listed)
                row = i;
        }
    }
    if (row < 0) {
        reply(request, fixedFalse);
        return;
    }
    if (profile)
        emit sigProfileSelected(row);
    else
        emit sigConnectorSelected(row);
    commandSent();
    reply(request, fixedTrue);
}

// "steps" in the body is a percentage of the span: 25 with limits 0 and 2000 sends position 500.
// Both limits are copied under one lock so that they belong together, and text that is no number
// from 0 to 100 sends no move.
void talListener::moveTo(RESTRequest* request, bool pan)
{
    if (!acceptBody(request))
        return;
    const QString text = readBodyFields(request->getBody(), pan ? PanPosition : FocusPosition).value(0);
    const RavlinAPI* model = api();
    const auto range = model ? model->withLock([pan](const RavlinAPI& m) {
        return pan ? std::make_pair(m.panMinimum, m.panMaximum) : std::make_pair(m.focusMinimum, m.focusMaximum);
    })
                             : std::make_pair(0, 0);
    int position = 0;
    if (!percentToSteps(text, range.first, range.second, &position)) {
        reply(request, fixedFalse);
        return;
    }
    if (pan)
        emit sigPanPosition(position);
    else
        emit sigFocusPosition(position);
    commandSent();
    reply(request, fixedTrue);
}
