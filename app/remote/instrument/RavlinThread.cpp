/*
 * Drives an instrument over HTTP by a chain of requests in which the handler of each reply chooses
 * the next request. The state poll is the hub: handleState looks at the pending command and the
 * reported state, starts the matching step, and the other handlers lead back to getState. The
 * invoke functions store their arguments under the mutex and post a slot, which either sets the
 * pending command or sends a request through sendNow. A pending command alone sends nothing, so a
 * chain must be running for it to take effect. Decoded replies live in the model behind
 * g_ravlinAPI, and body holds the JSON of the next request.
 */
#include "RavlinThread.h"

#include "Globals.h"
#include "WholeFile.h"
#include "HttpRequestWorker.h"
#include "OAICassette.h"
#include "RavlinAPI.h"

#include <QDateTime>
#include <QDebug>
#include <QMetaEnum>
#include <QMutexLocker>
#include <QNetworkReply>
#include <QThread>

// While true, the link has still to be announced: the next full read of the positions or plain
// state reply emits sigRavlinConnected(true) and clears it. A network error or a fresh read of the
// tip sets it again.
bool g_ravlinAnnounceLink = true;
// Cleared when a state reply shows no tip, so that attaching one makes handleState read tip,
// connectors and profiles again.
bool g_ravlinTipsKnown = false;
// Tells handlePosition to report the positions it receives instead of comparing them with a move's
// target.
bool g_ravlinReadBack = false;

namespace {

const QString kMscope = QStringLiteral("/olm/mscope/v1/");
// Has no leading slash because it is only compared with the end of a URL.
const QString kStatePath = QStringLiteral("olm/mscope/v1/state");
const QString kUserFiles = QStringLiteral("/api/filemgr/v2/userfiles");
const QString kDiagnosticsFiles = QStringLiteral("api/filemgr/v2/userfiles/cust/public/diagnostics");
constexpr int kMaxFileName = 100;

bool isDiagnosticFile(const QString& uri)
{
    return uri.contains("crash_log") || uri.contains("journal_log") || uri.endsWith("olm.diag");
}

} // namespace

RavlinThread::RavlinThread(bool verbose_)
    : QObject(nullptr), worker(nullptr), body(new OpenAPI::OAICassette), verbose(verbose_)
{
    // As a child, the worker follows this object if it is moved to another thread.
    worker = new HttpRequestWorker(this);
    connect(worker, &HttpRequestWorker::on_execution_finished, this, &RavlinThread::handle_result);
}

RavlinThread::~RavlinThread()
{
    // Deleting a child by hand also takes it out of the parent's list, so QObject does not delete
    // it a second time.
    delete worker;
    delete body;
}

QString RavlinThread::baseUrlFor(const QString& address)
{
    return address.startsWith("http://") ? address : "http://" + address;
}

QString RavlinThread::safeFileName(const QString& segment)
{
    // The name "..\a:b" first becomes ".._a_b" and then "_a_b". A name of nothing but dots or
    // blanks ends as "download".
    QString name;
    for (const QChar c : segment) {
        const bool unsafe = c.category() == QChar::Other_Control || c == '/' || c == '\\' || c == ':';
        name += unsafe ? QChar('_') : c;
    }
    name = name.left(kMaxFileName);
    while (name.startsWith('.'))
        name.remove(0, 1);
    return name.trimmed().isEmpty() ? QStringLiteral("download") : name;
}

void RavlinThread::setBaseUrl(const QString& url_)
{
    QMutexLocker lock(&mutex);
    baseUrl = url_;
}

QString RavlinThread::getBaseUrl() const
{
    QMutexLocker lock(&mutex);
    return baseUrl;
}

void RavlinThread::setFirmwarePath(const QString& path)
{
    QMutexLocker lock(&mutex);
    firmwarePath = path;
}

int RavlinThread::getPendingCommand() const
{
    QMutexLocker lock(&mutex);
    return pendingCommand;
}

void RavlinThread::setPollBounds(int polls, int milliseconds)
{
    // pollWithinBound reads the bounds at each check, so a change also applies to a wait that is
    // already running.
    QMutexLocker lock(&mutex);
    m_pollLimit = polls;
    m_pollLimitMs = milliseconds;
}

void RavlinThread::setPending(int command)
{
    QMutexLocker lock(&mutex);
    pendingCommand = command;
}

QString RavlinThread::url(const QString& path) const
{
    return getBaseUrl() + path;
}

void RavlinThread::post(const char* slot)
{
    // The slot is found by its name at run time, so a renamed slot must be renamed in the callers'
    // strings too. From another thread the call is queued; on the object's own thread it runs at
    // once, inside this call.
    QMetaObject::invokeMethod(this, slot, Qt::AutoConnection);
}

// ---- invoke wrappers (any thread) ----

void RavlinThread::invoke(const char* name, const char* slot)
{
    if (verbose)
        qDebug() << name;
    // The lock is still held while post() runs. On the object's own thread the slot then runs
    // directly and may lock again in setPending, so the mutex has to allow repeated locking by one
    // thread.
    QMutexLocker lock(&mutex);
    post(slot);
}

void RavlinThread::invokeGetState() { invoke("invokeGetState", "slotGetState"); }
void RavlinThread::invokeTestStart() { invoke("invokeTestStart", "slotTestStart"); }
void RavlinThread::invokeGoLive() { invoke("invokeGoLive", "slotGoLive"); }
void RavlinThread::invokeAssetInfo() { invoke("invokeAssetInfo", "slotAssetInfo"); }
void RavlinThread::invokeGetPanPosition() { invoke("invokeGetPanPosition", "slotGetPanPosition"); }
void RavlinThread::invokeUpgradeRavlin() { invoke("invokeUpgradeRavlin", "slotUpgradeRavlin"); }
void RavlinThread::invokeDateTime() { invoke("invokeDateTime", "slotDateTime"); }
void RavlinThread::invokePopUpError() { invoke("invokePopUpError", "slotPopUpError"); }
void RavlinThread::invokeGetDiagnostics() { invoke("invokeGetDiagnostics", "slotGetDiagnostics"); }
void RavlinThread::invokeAutoFocus() { invoke("invokeAutoFocus", "slotAutoFocus"); }
void RavlinThread::invokeCancelTestStart() { invoke("invokeCancelTestStart", "slotCancelTestStart"); }

void RavlinThread::invokeSetPanPosition(int steps)
{
    invokeMove(true, steps);
}

void RavlinThread::invokeSetFocusPosition(int steps)
{
    invokeMove(false, steps);
}

void RavlinThread::invokeMove(bool pan, int steps)
{
    QMutexLocker lock(&mutex);
    if (verbose)
        qDebug() << (pan ? "invokeSetPanPosition" : "invokeSetFocusPosition") << steps
                 << (pan ? "prevPanValue" : "prevFocusValue") << (pan ? prevPanValue : prevFocusValue);
    if (pendingCommand != Idle) {
        // Only the latest target waits for the running command to end.
        QList<int>& queue = pan ? panQueue : focusQueue;
        // If targets 20 and 30 arrive while a move to 10 is running, only 30 remains.
        // handlePosition takes it once the running move has reached its target.
        queue.clear();
        queue.append(steps);
        return;
    }
    (pan ? panTarget : focusTarget) = steps;
    post(pan ? "slotSetPanPosition" : "slotSetFocusPosition");
}

void RavlinThread::invokeSetProfile(int index)
{
    if (verbose)
        qDebug() << "invokeSetProfile" << index;
    QMutexLocker lock(&mutex);
    // handleState reads the index when it takes up the command, so of several calls before that
    // the last one wins.
    profileIndex = index;
    post("slotSetProfile");
}

void RavlinThread::invokeSetConnector(int index)
{
    if (verbose)
        qDebug() << "invokeSetConnector" << index;
    QMutexLocker lock(&mutex);
    connectorIndex = index;
    post("slotSetConnector");
}

// ---- slots (the client's thread) ----

void RavlinThread::sendNow(std::function<void()> send)
{
    // Callers fill the shared body inside the function they pass, not before. A deferred request
    // waits while handle_result resets body and the chain fills it for other requests, so it must
    // build its content just before it goes out.
    if (m_inFlight) {
        m_deferred.append(std::move(send));
        return;
    }
    send();
}

void RavlinThread::slotGetState()
{
    if (verbose)
        qDebug() << "getState ...";
    // This poll also starts the chain, or restarts it after an error has ended it.
    sendNow([this] {
        body->reset();
        getState();
    });
}

void RavlinThread::slotTestStart()
{
    if (verbose)
        qDebug() << "slotTestStart ...";
    // Sends nothing itself: handleState posts test/start at the next state reply that shows no
    // finished test and a busy code of "none".
    setPending(TestStartRequested);
}

void RavlinThread::slotCancelTestStart()
{
    QMutexLocker lock(&mutex);
    // Only a request still marked as such is withdrawn. Once a state reply has turned it into
    // Testing this does nothing, and the instrument is told nothing in either case.
    if (pendingCommand == TestStartRequested)
        pendingCommand = Idle;
}

void RavlinThread::slotGoLive()
{
    sendNow([this] {
        body->reset();
        postRESTRequest(url(kMscope + "goLive"));
    });
}

void RavlinThread::slotAssetInfo()
{
    sendNow([this] {
        body->reset();
        getRESTRequest(url("/olm/assetInfo"));
    });
}

void RavlinThread::slotGetPanPosition()
{
    sendNow([this] {
        body->reset();
        getRESTRequest(url(kMscope + "pan/absolute"));
    });
}

void RavlinThread::slotSetPanPosition()
{
    setPending(SetPan);
}

void RavlinThread::slotSetFocusPosition()
{
    setPending(SetFocus);
}

void RavlinThread::slotUpgradeRavlin()
{
    body->reset();
    setPending(FirmwareUpgrade);
}

void RavlinThread::slotDateTime()
{
    // The reply to this PUT starts a longer sequence: asset info, the two settings, then goLive.
    sendNow([this] {
        body->reset();
        QDateTime now = QDateTime::currentDateTime();
        // A fixed offset makes the text carry it ("Z" when it is zero).
        now.setOffsetFromUtc(now.offsetFromUtc());
        // The ISO text has a single "T", between date and time; the replacement turns it into a
        // space, so the time part reads like 14:05:00+02:00.
        body->setTimeValue(now.toString(Qt::ISODate).replace('T', ' '));
        putRESTRequest(url("/api/v1/datetime"));
    });
}

void RavlinThread::slotSetProfile()
{
    setPending(SetProfile);
}

void RavlinThread::slotSetConnector()
{
    setPending(SetConnector);
}

void RavlinThread::slotPopUpError()
{
    setPending(PopUpError);
}

void RavlinThread::slotGetDiagnostics()
{
    setPending(GetDiagnostics);
}

void RavlinThread::slotAutoFocus()
{
    setPending(AutoFocus);
}

// ---- senders ----

bool RavlinThread::beginSend(const QString& requestUrl, const char* sender)
{
    if (!m_deferred.isEmpty() && !m_replacing && requestUrl.endsWith(kStatePath)) {
        // A slot asked for a request while this chain's was in flight: that
        // one goes out instead of the chain's next state poll, so that one
        // chain runs. Any other request of the chain (a pending command's,
        // or a step of one) goes out first: it is never replaced, and the
        // asked-for request waits for the chain's next state poll.
        const std::function<void()> replacement = m_deferred.takeFirst();
        // The replacement may be a state poll itself, from slotGetState. Without this flag and
        // with more requests waiting, beginSend would replace it in turn.
        m_replacing = true;
        replacement();
        m_replacing = false;
        // Tells the sender to drop its own poll; the replacement's reply carries the chain on.
        return false;
    }
    if (verbose || !requestUrl.endsWith(kStatePath))
        qDebug() << sender << requestUrl;
    return true;
}

void RavlinThread::getRESTRequest(QString requestUrl, QString query)
{
    Q_UNUSED(query);
    if (!beginSend(requestUrl, "getRESTRequest"))
        return;
    HttpRequestParams params(requestUrl, "GET");
    m_inFlight = true;
    worker->sendRequest(params);
}

void RavlinThread::postRESTRequest(QString requestUrl, QString query)
{
    Q_UNUSED(query);
    if (!beginSend(requestUrl, "postRESTRequest"))
        return;
    // The worker keeps a time-out for later requests, so each POST first undoes the one an earlier
    // genDiags request may have left.
    worker->setTimeout(RequestTimeoutMs);
    HttpRequestParams params(requestUrl, "POST");
    if (requestUrl.contains("api/firmware/v1/upgrade")) {
        QString path;
        {
            QMutexLocker lock(&mutex);
            path = firmwarePath;
        }
        // The form field is the file name without its last four characters, which presumes an
        // ending such as ".bin": "fw/image.bin" gives "image".
        QString field = path.split('/').last();
        field.chop(4);
        params.addFile(field, path);
    } else {
        if (requestUrl.contains("olm/mscope/v1/focus/relative") || requestUrl.contains("olm/mscope/v1/pan/relative"))
            params.layout = HttpRequestLayout::Address;
        // These commands are complete in their URL and go out without a body.
        if (!requestUrl.contains("olm/mscope/v1/test/start") && !requestUrl.contains("olm/mscope/v1/goLive")
            && !requestUrl.contains("olm/mscope/v1/popAppErrorCode"))
            params.requestBody = body->writeJsonText().toUtf8();
        // Set after the usual time-out above, so it holds for this request and lasts until the
        // next POST.
        if (requestUrl.contains("olm/genDiags"))
            worker->setTimeout(DiagnosticsTimeoutMs);
    }
    m_inFlight = true;
    worker->sendRequest(params);
}

void RavlinThread::putRESTRequest(QString requestUrl, QString query)
{
    Q_UNUSED(query);
    if (!beginSend(requestUrl, "putRESTRequest"))
        return;
    HttpRequestParams params(requestUrl, "PUT");
    // There are no variables, so Address leaves the URL as it is and only selects the JSON content
    // type.
    params.layout = HttpRequestLayout::Address;
    // Both settings carry their value at the end of the path, so they need no body.
    if (!requestUrl.contains("olm/mscope/v1/settings/includeInspectionDetails")
        && !requestUrl.contains("olm/mscope/v1/settings/testOnAutoFocus"))
        params.requestBody = body->writeJsonText().toUtf8();
    m_inFlight = true;
    worker->sendRequest(params);
}

void RavlinThread::deleteRESTRequest(QString requestUrl, QString query)
{
    Q_UNUSED(query);
    if (!beginSend(requestUrl, "deleteRESTRequest"))
        return;
    HttpRequestParams params(requestUrl, "DELETE");
    m_inFlight = true;
    worker->sendRequest(params);
}

void RavlinThread::getState()
{
    getRESTRequest(url(kMscope + "state"));
}

// ---- replies ----

void RavlinThread::handle_result(HttpRequestWorker* finished)
{
    // Cleared before the handlers run, as their senders set it again. If it is still false after
    // them, the chain has ended.
    m_inFlight = false;
    // Copied first, because a handler that sends the next request makes the worker overwrite these
    // members.
    const QString method = finished->method;
    const QString requestUrl = finished->url;
    const QByteArray response = finished->response;
    if (finished->errorType != QNetworkReply::NoError) {
        // valueToKey gives null for a number the enum does not hold, hence the fallback name
        // below.
        const char* name = QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(finished->errorType);
        qDebug() << "Error: " + QString::fromLatin1(name ? name : "UnknownError") << finished->errorText;
        // No request follows here, so polling stops until a slot asks for something.
        setPending(NetworkError);
        g_ravlinAnnounceLink = true;
        emit sigRavlinConnected(false);
    } else if (!g_ravlinAPI) {
        qWarning() << "handle_result() without an instrument model";
    } else {
        if (verbose || !requestUrl.endsWith(kStatePath))
            qDebug() << "handle_result()" << method << requestUrl;
        body->reset();
        if (method == "GET")
            handleGet(requestUrl, response);
        else if (method == "POST")
            handlePost(requestUrl, response);
        else if (method == "PUT")
            handlePut(requestUrl, response);
        else if (method == "DELETE")
            handleDelete(requestUrl, response);
    }
    if (!m_inFlight && !m_deferred.isEmpty()) {
        // The chain ended (an error, a result waiting for goLive): what a
        // slot asked for meanwhile goes out now.
        const std::function<void()> asked = m_deferred.takeFirst();
        asked();
    }
}

void RavlinThread::handleGet(const QString& u, const QByteArray& response)
{
    RavlinAPI* api = g_ravlinAPI;
    if (u.endsWith("olm/mscope/v1/test/result")) {
        // A decoded result sends no further request; the chain rests until goLive or another
        // request is asked for. The command goes Idle before the signal, so that one set in
        // response to it is not wiped out.
        const bool decoded = api->processResult(response);
        setPending(Idle);
        if (decoded) {
            emit sigShowRavlinResults();
        } else {
            emit sigErrorDetect("Invalid results");
            // Back to live rather than fetching the same result at every state reply.
            postRESTRequest(url(kMscope + "goLive"));
        }
    } else if (u.endsWith("olm/status")) {
        api->decodeStatus(response);
        // A crash log leads to genDiags, whose reply starts the file list, the downloads and the
        // deletions before polling resumes.
        if (api->read(&RavlinAPI::hasCrashLog)) {
            emit sigErrorDetect("Unit has stopped working\nReboot device");
            postRESTRequest(url("/olm/genDiags"));
            setPending(Idle);
        } else {
            getState();
        }
    } else if (u.endsWith(kStatePath)) {
        handleState(response);
    } else if (u.endsWith("api/filemgr/v2/userfiles")) {
        api->decodeFileList(response);
        // The list is worked off one file per reply by continueDownloads.
        m_pendingDownloads = api->read(&RavlinAPI::fileUris);
        continueDownloads();
    } else if (u.contains(kDiagnosticsFiles)) {
        // Downloads and deletions are recognised by this folder in their URL, so a file's URI has
        // to lie in it for the sequence to go on.
        saveDownload(u, response);
        continueDownloads();
    } else if (u.contains("api/firmware/v1/status")) {
        api->decodeFirmwareStatus(response);
        // At 100 percent the wait is over and its clock is stopped; below that the status is asked
        // again until the bound set by pollWithinBound is used up.
        if (api->read(&RavlinAPI::firmwareProgress) == 100) {
            m_pollClock.invalidate();
            getState();
        } else if (pollWithinBound(false)) {
            getRESTRequest(url("/api/firmware/v1/status"));
        } else {
            emit sigErrorDetect("Firmware status timed out");
            getState();
        }
    } else if (u.endsWith("olm/assetInfo")) {
        setPending(Idle);
        api->decodeAssetInfo(response);
        putRESTRequest(url(kMscope + "settings/testOnAutoFocus/false"));
    } else if (u.endsWith("olm/mscope/v1/config/tips/attached")) {
        // Start of the configuration read: tip, connector list, selected connector, profile list,
        // selected profile, pan range, then both positions. Each reply asks for the next item.
        // Setting the announce flag makes handlePosition report the positions and the link at the
        // end.
        g_ravlinTipsKnown = true;
        g_ravlinAnnounceLink = true;
        api->decodeTip(response);
        getRESTRequest(url(kMscope + "config/connectorLayouts/filtered"));
    } else if (u.endsWith("olm/mscope/v1/config/connectorLayouts/filtered")) {
        api->decodeConnectors(response);
        getRESTRequest(url(kMscope + "config/connectorLayouts/selected"));
    } else if (u.endsWith("olm/mscope/v1/config/connectorLayouts/selected")) {
        api->decodeSelectedConnector(response);
        // A connector change enters the sequence here through handlePut. The flag makes the
        // sequence end with both positions being reported even when the link is already known.
        g_ravlinReadBack = true;
        getRESTRequest(url(kMscope + "config/profiles/filtered"));
    } else if (u.endsWith("olm/mscope/v1/config/profiles/filtered")) {
        api->decodeProfiles(response);
        getRESTRequest(url(kMscope + "config/profiles/selected"));
    } else if (u.endsWith("olm/mscope/v1/config/profiles/selected")) {
        api->decodeSelectedProfile(response);
        g_ravlinReadBack = true;
        getRESTRequest(url(kMscope + "pan/range"));
    } else if (u.endsWith("olm/mscope/v1/pan/range")) {
        api->decodePanRange(response);
        getRESTRequest(url(kMscope + "pan/absolute"));
    } else if (u.endsWith("olm/mscope/v1/pan/absolute")) {
        api->decodePanPosition(response);
        handlePosition(true);
    } else if (u.endsWith("olm/mscope/v1/focus/absolute")) {
        api->decodeFocusPosition(response);
        handlePosition(false);
    }
}

void RavlinThread::handlePost(const QString& u, const QByteArray& response)
{
    RavlinAPI* api = g_ravlinAPI;
    if (u.endsWith("olm/mscope/v1/popAppErrorCode")) {
        api->decodeAppError(response);
        if (verbose)
            qDebug() << "popUpError" << api->read(&RavlinAPI::appErrorText);
        postRESTRequest(url(kMscope + "goLive"));
    } else if (u.endsWith("olm/mscope/v1/test/start")) {
        getState();
    } else if (u.endsWith("olm/mscope/v1/goLive")) {
        // After goLive, an unannounced link comes first and reads the whole configuration.
        // Otherwise an error text left by popAppErrorCode is cleared and polling resumes; without
        // one, the positions are read back.
        if (g_ravlinAnnounceLink) {
            getRESTRequest(url(kMscope + "config/tips/attached"));
        } else if (!api->read(&RavlinAPI::appErrorText).isEmpty()) {
            api->write(&RavlinAPI::appErrorText, QString());
            getState();
        } else {
            g_ravlinReadBack = true;
            getRESTRequest(url(kMscope + "pan/absolute"));
        }
    } else if (u.endsWith("olm/genDiags")) {
        api->decodeDiagnostics(response);
        getRESTRequest(url(kUserFiles));
    } else if (u.contains("api/firmware/v1/upgrade")) {
        api->decodeFirmwareUpgrade(response);
        // Starts the count and the clock for the status polls that follow.
        pollWithinBound(true);
        getRESTRequest(url("/api/firmware/v1/status"));
    } else if (u.contains("olm/mscope/v1/pan/relative") || u.contains("olm/mscope/v1/focus/relative")) {
        api->decodeSuccess(response);
        // Replaces SetPan or SetFocus. If it stayed set, handlePosition would take the next
        // position reply for the start of another move.
        setPending(MovePending);
        if (api->read(&RavlinAPI::success)) {
            pollWithinBound(true);
            // An accepted move is followed by reading its axis until the target is reached. A
            // refused one goes back to the state poll, where MovePending leads to a read of the
            // actual positions.
            getRESTRequest(url(kMscope + (u.contains("olm/mscope/v1/pan/") ? "pan" : "focus") + "/absolute"));
        } else {
            getState();
        }
    } else if (u.endsWith("/olm/mscope/v1/focus/auto")) {
        api->decodeSuccess(response);
        // While the state reports "autoFocusing", handleState keeps polling; after that it emits
        // sigRavlinReady and reads the focus back.
        setPending(MovePending);
        // Blocks this thread for 100 ms, so no slot or reply is handled meanwhile.
        QThread::msleep(100);
        getState();
    }
}

void RavlinThread::handlePut(const QString& u, const QByteArray& response)
{
    if (u.endsWith("api/v1/datetime")) {
        // Each reply here requests the next step of the date and time sequence, or reads back the
        // selection that was just written.
        getRESTRequest(url("/olm/assetInfo"));
    } else if (u.contains("olm/mscope/v1/settings/includeInspectionDetails")) {
        postRESTRequest(url(kMscope + "goLive"));
    } else if (u.endsWith("olm/mscope/v1/config/profiles/selected")) {
        getRESTRequest(url(kMscope + "config/profiles/selected"));
    } else if (u.endsWith("olm/mscope/v1/config/connectorLayouts/selected")) {
        getRESTRequest(url(kMscope + "config/connectorLayouts/selected"));
    } else if (u.contains("olm/mscope/v1/settings/testOnAutoFocus")) {
        g_ravlinAPI->decodeSuccess(response);
        putRESTRequest(url(kMscope + "settings/includeInspectionDetails/true"));
    }
}

void RavlinThread::handleDelete(const QString& u, const QByteArray& response)
{
    if (!u.contains(kDiagnosticsFiles))
        return;
    g_ravlinAPI->decodeSuccess(response);
    // Files are deleted one per reply; the reply to the last one resumes polling.
    if (!m_pendingDeletes.isEmpty())
        deleteRESTRequest(url(kUserFiles + m_pendingDeletes.takeFirst()));
    else
        getState();
}

void RavlinThread::handleState(const QByteArray& response)
{
    RavlinAPI* api = g_ravlinAPI;
    api->resetState();
    api->decodeState(response);
    // Read once, so that all decisions below rest on the same command.
    const int command = getPendingCommand();
    if (verbose) {
        api->logState();
        qDebug() << "guiState" << command;
    }
    struct Seen {
        QString errorCode, state, busy;
        bool appError, tip;
    };
    // Copied together under one lock, so the fields compared below belong to the same state of the
    // model.
    const Seen seen = api->withLock([](const RavlinAPI& m) {
        return Seen{m.errorCode, m.state, m.busyCode, m.hasAppError, m.isTipAttached};
    });
    // Leaves before the switch, so a pending command is kept for a later state reply.
    if (seen.errorCode == "SCPI_CONNECT_ERROR") {
        getRESTRequest(url("/olm/status"));
        return;
    }
    const bool tested = seen.state == "tested";
    const QString& busy = seen.busy;
    switch (command) {
    // The command stays set until the reply to focus/auto turns it into MovePending.
    case AutoFocus:
        postRESTRequest(url(kMscope + "focus/auto"));
        break;
    case FirmwareUpgrade: {
        QString path;
        {
            QMutexLocker lock(&mutex);
            path = firmwarePath;
        }
        postRESTRequest(url("/api/firmware/v1/upgrade/" + path.split('/').last()));
        // The command has been taken up; if it stayed set, the next state reply would post it
        // again. The same holds for the other cases that go Idle here.
        setPending(Idle);
        break;
    }
    case GetDiagnostics:
        postRESTRequest(url("/olm/genDiags"));
        setPending(Idle);
        break;
    case PopUpError:
        postRESTRequest(url(kMscope + "popAppErrorCode"));
        setPending(Idle);
        break;
    // The instrument is moved by relative steps, so the current position is fetched first. SetPan
    // stays set to tell handlePosition what the reply is for; SetFocus works the same way.
    case SetPan:
        getRESTRequest(url(kMscope + "pan/absolute"));
        break;
    case SetFocus:
        getRESTRequest(url(kMscope + "focus/absolute"));
        break;
    case SetProfile: {
        int index = 0;
        {
            QMutexLocker lock(&mutex);
            index = profileIndex;
        }
        // Filled before the PUT, which turns body into text at once.
        body->setIndex(index);
        putRESTRequest(url(kMscope + "config/profiles/selected"));
        setPending(Idle);
        break;
    }
    case SetConnector: {
        int index = 0;
        {
            QMutexLocker lock(&mutex);
            index = connectorIndex;
        }
        body->setLayoutIndex(index);
        putRESTRequest(url(kMscope + "config/connectorLayouts/selected"));
        setPending(Idle);
        break;
    }
    default:
        // The first state reply with a tip starts the configuration read. The early return leaves
        // the command pending until polling resumes.
        if (seen.tip && !g_ravlinTipsKnown) {
            getRESTRequest(url(kMscope + "config/tips/attached"));
            return;
        }
        // Checked before a test start, so a waiting application error is fetched first; this also
        // drops a requested test.
        if (!tested && busy == "none" && seen.appError) {
            postRESTRequest(url(kMscope + "popAppErrorCode"));
            setPending(Idle);
        } else if (tested && busy == "testing") {
            getRESTRequest(url(kMscope + "test/result"));
        } else if (!tested && busy == "none" && command == TestStartRequested) {
            // An old text would make the later goLive reply take the error branch.
            api->write(&RavlinAPI::appErrorText, QString());
            postRESTRequest(url(kMscope + "test/start"));
        } else if (!tested && busy == "none" && command == Testing) {
            emit sigErrorDetect("Test aborted");
            getState();
            setPending(Idle);
        } else if (!tested && busy == "testing" && (command == Idle || command == TestStartRequested)) {
            // A test that was not requested here is announced by sigTestStarted; a requested one
            // only moves on to Testing.
            if (command == Idle)
                emit sigTestStarted();
            getState();
            setPending(Testing);
        } else {
            // Reached when no other step is due, so the link is announced once and not with every
            // poll.
            if (g_ravlinAnnounceLink) {
                emit sigRavlinConnected(true);
                g_ravlinAnnounceLink = false;
            }
            // The move or auto focus is over. The read-back flag makes handlePosition report the
            // focus and set the command to Idle.
            if (command == MovePending && busy != "autoFocusing") {
                emit sigRavlinReady(true);
                g_ravlinReadBack = true;
                getRESTRequest(url(kMscope + "focus/absolute"));
            } else {
                getState();
            }
        }
        break;
    }
    if (!seen.tip) {
        // Runs after the switch, when the next request has already been sent. The signal is
        // repeated with each state reply that gets here without a tip.
        g_ravlinTipsKnown = false;
        emit sigErrorDetect("No Tip Attached");
    }
}

void RavlinThread::handlePosition(bool pan)
{
    // A position reply has three uses, tested in this order: the starting point of a requested
    // move, a value to report, or the progress of a running move.
    const double p = g_ravlinAPI->read(pan ? &RavlinAPI::panPosition : &RavlinAPI::focusPosition);
    const int command = getPendingCommand();
    const QString axis = pan ? QStringLiteral("pan") : QStringLiteral("focus");
    int& target = pan ? panTarget : focusTarget;
    int& previous = pan ? prevPanValue : prevFocusValue;
    QList<int>& queue = pan ? panQueue : focusQueue;

    if (command == (pan ? SetPan : SetFocus)) {
        {
            QMutexLocker lock(&mutex);
            // With target 120 and position 100.7, previous becomes 100 and 20 steps are sent. The
            // lock covers target as well, which invokeMove may change from another thread.
            previous = static_cast<int>(p);
            relativeSteps = target - previous;
            body->setSteps(relativeSteps);
        }
        postRESTRequest(url(kMscope + axis + "/relative"));
        return;
    }
    if (g_ravlinAnnounceLink || g_ravlinReadBack) {
        int value = 0;
        {
            QMutexLocker lock(&mutex);
            previous = value = static_cast<int>(p);
        }
        // Pan is reported first and asks for the focus; the flags stay set, so the focus reply
        // comes back to this branch and finishes the read.
        if (pan) {
            emit sigPanSliderPosition(value);
            getRESTRequest(url(kMscope + "focus/absolute"));
            return;
        }
        emit sigFocusSliderPosition(value);
        if (g_ravlinAnnounceLink) {
            emit sigRavlinConnected(true);
            g_ravlinAnnounceLink = false;
        }
        // Cleared only after the focus, the second of the two positions.
        g_ravlinReadBack = false;
        setPending(Idle);
        getState();
        return;
    }
    bool moving = false;
    bool queued = false;
    {
        QMutexLocker lock(&mutex);
        // The move is over only when the position equals the target exactly.
        moving = double(target) != p;
        // A waiting target starts from the position just reached: at 120 with 90 queued, -30 steps
        // are sent. It is taken only when the running move has arrived.
        if (!moving && queue.size() == 1) {
            queued = true;
            target = queue.takeFirst();
            relativeSteps = static_cast<int>(target - p);
            body->setSteps(relativeSteps);
        }
    }
    if (moving) {
        // The position is asked again as soon as a reply shows the move unfinished, so this bound
        // is what ends a move that never arrives.
        if (pollWithinBound(false)) {
            getRESTRequest(url(kMscope + axis + "/absolute"));
        } else {
            emit sigErrorDetect("Move timed out");
            setPending(Idle);
            getState();
        }
    } else if (queued) {
        // Ends the finished move's wait; the reply to the next relative move starts a new one.
        m_pollClock.invalidate();
        postRESTRequest(url(kMscope + axis + "/relative"));
    } else {
        m_pollClock.invalidate();
        getState();
        setPending(Idle);
    }
}

void RavlinThread::continueDownloads()
{
    // Each call requests one diagnostic file and passes over the others; the reply to it calls
    // this method again.
    while (!m_pendingDownloads.isEmpty()) {
        const QString uri = m_pendingDownloads.takeFirst();
        if (isDiagnosticFile(uri)) {
            // Noted now, but deleted only when no downloads are left.
            m_pendingDeletes.append(uri);
            getRESTRequest(url(kUserFiles + uri));
            return;
        }
    }
    if (!m_pendingDeletes.isEmpty())
        deleteRESTRequest(url(kUserFiles + m_pendingDeletes.takeFirst()));
    else
        getState();
    // Emitted when the first deletion has been requested, not after the last, and also when the
    // list held no diagnostic file.
    emit sigFileDownloadComplete();
}

void RavlinThread::saveDownload(const QString& u, const QByteArray& response)
{
    // Only a plain name inside the logs folder, whatever the URI holds.
    const QString path = g_logsDir + safeFileName(u.split('/').last());
    // The name is appended directly to g_logsDir, which therefore has to end with a separator. A
    // failed write is only logged and the sequence goes on.
    if (!zh::files::writeFileWhole(path, response))
        qDebug() << "handle_result() cannot write" << path;
}

bool RavlinThread::pollWithinBound(bool first)
{
    int limit = 0;
    int limitMs = 0;
    {
        QMutexLocker lock(&mutex);
        limit = m_pollLimit;
        limitMs = m_pollLimitMs;
    }
    // A call with first set starts a wait and always succeeds. A later call without a running
    // clock starts one too, but already counts as a poll.
    if (first || !m_pollClock.isValid()) {
        m_polls = 0;
        m_pollClock.start();
        if (first)
            return true;
    }
    ++m_polls;
    // Both bounds must hold. With a limit of 3 polls and time to spare, three checks after the
    // start succeed and the fourth fails.
    const bool within = m_polls <= limit && m_pollClock.elapsed() <= limitMs;
    // Stopping the clock makes the next wait begin with a fresh count.
    if (!within)
        m_pollClock.invalidate();
    return within;
}
