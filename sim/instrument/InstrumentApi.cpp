/*
 * Plays the HTTP interface of an inspection microscope for a client under test. Each request
 * arrives in answer(), which sends /sim/ paths to control() and logs, counts, delays or fails the
 * others before matching them to a route. Nothing moves on a timer: reading the state advances a
 * test or an autofocus, reading a position advances a move, and reading the firmware status
 * advances an upgrade. A test goes from live to tested, and the result has to be fetched before
 * goLive leads back. In these functions m_lock covers just the request log and its counter.
 */
#include "InstrumentApi.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QThread>

namespace zh::sim::instrument {

using zh::sim::agent::RecordedReply;
using zh::sim::agent::RecordedRequest;

namespace {

// Has no trailing slash: the bare path is the listing, and what follows it is a file's URI with
// its leading slash.
const QByteArray kFilesPrefix = "/api/filemgr/v2/userfiles";
const QByteArray kUpgradePrefix = "/api/firmware/v1/upgrade/";

// A name's position in these lists is the index the client reads and sends back, so reordering
// them changes the replies.
const QStringList kProfileNames = {"SM UPC", "SM APC", "MM PC"};
const QStringList kConnectorNames = {"Single fibre", "MT 12", "MT 24"};

QByteArray json(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// A null or undefined result is left out, so the reply is then only the success flag. An empty
// string is neither and is still sent.
QByteArray ok(const QJsonValue& result = QJsonValue())
{
    QJsonObject reply{{"success", true}};
    if (!result.isUndefined() && !result.isNull())
        reply.insert("result", result);
    return json(reply);
}

// Sets only the body; a caller that also wants an HTTP error has to set the status itself.
QByteArray failure(const QString& errorCode)
{
    return json({{"success", false}, {"errorCode", errorCode}});
}

QJsonArray namedList(const QStringList& names)
{
    QJsonArray list;
    for (int i = 0; i < names.size(); ++i)
        list.append(QJsonObject{{"name", names.at(i)}, {"index", i}});
    return list;
}

QJsonObject steps(double value)
{
    return {{"steps", value}};
}

// The same file whether or not the client resolved dot segments.
bool sameUri(const QString& a, const QString& b)
{
    return QDir::cleanPath(a) == QDir::cleanPath(b);
}

} // namespace

InstrumentApi::InstrumentApi(QObject* parent)
    : QObject(parent), m_server(new zh::sim::agent::HttpRecorder(this))
{
    // The content served for each URI. Whether a file shows up in the listing is kept apart, in
    // m_listed, which genDiags fills from here.
    m_diagFiles = {{"/cust/public/diagnostics/olm.diag", "diagnostics summary\n"},
                   {"/cust/public/diagnostics/crash_log/core_0001.txt", "crash at 0x0040\n"},
                   {"/cust/public/diagnostics/journal_log/journal.txt", "boot\nready\n"}};
    m_server->setHandler([this](const RecordedRequest& request) { return answer(request); });
}

InstrumentApi::~InstrumentApi() = default;

bool InstrumentApi::listen(quint16 port)
{
    return m_server->listen(port);
}

quint16 InstrumentApi::port() const
{
    return m_server->port();
}

QList<ApiRequest> InstrumentApi::requests() const
{
    QMutexLocker lock(&m_lock);
    return m_log;
}

// Works on the copy that requests() returns, so the lock is not held while the lines are built.
QStringList InstrumentApi::requestLines() const
{
    QStringList lines;
    for (const ApiRequest& request : requests())
        lines << QString::fromLatin1(request.method + ' ' + request.path);
    return lines;
}

// Empties the log but leaves m_count alone, so the request numbers compared with m_failAt and
// m_closeAt carry on from before.
void InstrumentApi::clearRequests()
{
    QMutexLocker lock(&m_lock);
    m_log.clear();
}

// Each call uses up one poll of the running job. With m_pollsLeft at 2, two calls still report
// live and testing, and the third reports tested. An aborted test instead falls back to live with
// busy code none. While the SCPI error is set, no poll is used up.
QByteArray InstrumentApi::stateReply()
{
    if (m_scpiError)
        return failure("SCPI_CONNECT_ERROR");
    if (m_busy == "testing" && m_state == "live") {
        if (m_pollsLeft > 0) {
            --m_pollsLeft;
        } else if (m_abortTests) {
            m_busy = "none";
        } else {
            // The busy code stays "testing" here, so a new test is refused until goLive has reset
            // it.
            m_state = "tested";
        }
    } else if (m_busy == "autoFocusing") {
        if (m_pollsLeft > 0) {
            --m_pollsLeft;
        } else {
            m_busy = "none";
            // Position and target are set together, otherwise the next position read would start
            // moving away from the focus just found.
            m_focus = m_focusTarget = 123456;
        }
    }
    return ok(QJsonObject{{"state", m_state}, {"busyCode", m_busy},
                          {"hasAppError", !m_appError.isEmpty()}, {"isTipAttached", m_tip}});
}

RecordedReply InstrumentApi::answer(const RecordedRequest& request)
{
    // Cuts the query off, so "/olm/status?x=1" is logged and matched as "/olm/status".
    const QByteArray path = request.target.left(request.target.indexOf('?') < 0 ? request.target.size()
                                                                                : request.target.indexOf('?'));
    // Leaves before the log, the delay and the faults, so a client can still switch off status500
    // while all other requests fail.
    if (path.startsWith("/sim/"))
        return control(request.method, path, request.body);
    int number = 0;
    const ApiRequest logged{request.method, path, request.header("content-type"), request.body};
    {
        // Logging and numbering share one lock, so the numbers follow the order of the log.
        QMutexLocker lock(&m_lock);
        m_log.append(logged);
        number = ++m_count;
    }
    // Called after the lock is released, so the observer can call requests() itself.
    if (m_observer)
        m_observer(logged);
    if (m_delayMs > 0)
        QThread::msleep(static_cast<unsigned long>(m_delayMs));
    RecordedReply reply;
    // Applies from the given request onwards, while m_failAt hits one request only: with 3, this
    // drops 3, 4 and so on, whereas m_failAt fails just the third. If both match, the connection
    // is closed.
    if (m_closeAt > 0 && number >= m_closeAt) {
        reply.closeConnection = true;
        return reply;
    }
    if (number == m_failAt || m_failAll) {
        reply.status = 500;
        reply.body = failure("INTERNAL_ERROR");
        return reply;
    }
    const QByteArray& method = request.method;
    // A body that is not a JSON object becomes an empty one; its fields then read as undefined,
    // and the routes that need a field answer with their own error.
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    const QString p = QString::fromUtf8(path);
    auto is = [&](const char* m, const char* route) { return method == m && path == route; };

    if (is("GET", "/olm/mscope/v1/state")) {
        reply.body = stateReply();
    } else if (is("PUT", "/api/v1/datetime")) {
        reply.body = body.value("timeValue").isString() ? ok() : failure("BAD_TIME");
    } else if (is("GET", "/olm/assetInfo")) {
        reply.body = ok(QJsonObject{{"model", "Ravlin RV-2"}, {"serialNo", "SIM-0001"}, {"swVersion", "2.4.1"}});
    } else if (method == "PUT" && path.startsWith("/olm/mscope/v1/settings/")) {
        reply.body = ok();
    } else if (is("POST", "/olm/mscope/v1/goLive")) {
        // Leaves the tested state only once the result has been fetched, and cancels a test that
        // is still running. In other cases nothing changes, yet the reply is still a success.
        if (m_state == "tested" && m_resultFetched) {
            m_state = "live";
            m_busy = "none";
        } else if (m_state != "tested" && m_busy == "testing") {
            m_busy = "none";
        }
        reply.body = ok();
    } else if (is("GET", "/olm/mscope/v1/config/tips/attached")) {
        reply.body = ok(QJsonObject{{"partNumber", m_tip ? "TIP-LC-UPC" : ""}});
    } else if (method != "POST" && (path.startsWith("/olm/mscope/v1/config/connectorLayouts/")
                                    || path.startsWith("/olm/mscope/v1/config/profiles/"))) {
        // The two selectable lists: GET filtered, GET and PUT selected.
        const bool connectors = path.contains("/connectorLayouts/");
        const QStringList& names = connectors ? kConnectorNames : kProfileNames;
        int& selected = connectors ? m_connector : m_profile;
        if (method == "GET" && path.endsWith("/filtered")) {
            reply.body = ok(namedList(names));
        } else if (method == "GET" && path.endsWith("/selected")) {
            reply.body = ok(QJsonObject{{"name", names.value(selected)}, {"index", selected}});
        } else if (method == "PUT" && path.endsWith("/selected")) {
            // A missing or non-integer index turns into -1 and is refused, leaving the selection
            // as it was.
            const int index = body.value("index").toInt(-1);
            const bool valid = index >= 0 && index < names.size();
            if (valid)
                selected = index;
            reply.body = valid ? ok() : failure("BAD_INDEX");
        } else {
            reply.status = 404;
            reply.body = failure("NOT_FOUND");
        }
    } else if (is("GET", "/olm/mscope/v1/pan/range")) {
        // The full travel; the client keeps one step inside each end, so
        // it works with 0 to 300000.
        reply.body = ok(QJsonObject{{"min", steps(-1)}, {"max", steps(300001)}});
    } else if (is("GET", "/olm/mscope/v1/pan/absolute") || is("GET", "/olm/mscope/v1/focus/absolute")) {
        // Each read halves the remaining distance until at most one step is left, then lands on
        // the target. From 0 to 8 the reads give 4, 6, 7 and 8.
        const bool pan = path.contains("/pan/");
        double& position = pan ? m_pan : m_focus;
        const double target = pan ? m_panTarget : m_focusTarget;
        // Half the way at one read, the rest at the next; an endless move
        // stops one step short.
        if (m_movesNeverArrive && position != target)
            position = target - 1;
        else if (qAbs(target - position) > 1)
            position += (target - position) / 2;
        else
            position = target;
        reply.body = ok(steps(position));
    } else if (is("POST", "/olm/mscope/v1/pan/relative") || is("POST", "/olm/mscope/v1/focus/relative")) {
        // Counts from the position reached so far, not from the earlier target: 10 steps sent at
        // 50 on the way to 100 make the new target 60.
        const QJsonValue count = body.value("steps");
        if (m_refuseMoves || !count.isDouble()) {
            reply.body = failure("MOVE_REFUSED");
        } else {
            const bool pan = path.contains("/pan/");
            (pan ? m_panTarget : m_focusTarget) = (pan ? m_pan : m_focus) + count.toInt();
            reply.body = ok();
        }
    } else if (is("POST", "/olm/mscope/v1/focus/auto")) {
        m_busy = "autoFocusing";
        m_pollsLeft = m_autoFocusPolls;
        reply.body = ok();
    } else if (is("POST", "/olm/mscope/v1/test/start")) {
        // Needs a tip, the live state and no other job. Clearing m_resultFetched makes goLive wait
        // for this test's own result.
        if (!m_tip) {
            reply.body = failure("NO_TIP");
        } else if (m_state == "live" && m_busy == "none") {
            m_busy = "testing";
            m_pollsLeft = m_testPolls;
            m_resultFetched = false;
            reply.body = ok();
        } else {
            reply.body = failure("BUSY");
        }
    } else if (is("GET", "/olm/mscope/v1/test/result")) {
        // A read before the test is done does not count as fetched. An invalid result does count,
        // as the mark is set first.
        if (m_state == "tested")
            m_resultFetched = true;
        if (m_invalidResult)
            reply.body = ok(QJsonObject{{"status", ""}, {"data", QJsonObject{{"endfaces", QJsonArray()}}}});
        else
            reply.body = m_resultDocument.isEmpty() ? builtInResult() : m_resultDocument;
    } else if (is("POST", "/olm/mscope/v1/popAppErrorCode")) {
        // The reply has to be built before the code is cleared; a second call returns an empty
        // string.
        reply.body = ok(m_appError);
        m_appError.clear();
    } else if (is("GET", "/olm/status")) {
        reply.body = ok(QJsonObject{{"hasCrashLog", m_crashLog}});
    } else if (is("POST", "/olm/genDiags")) {
        // Creating diagnostics also ends the SCPI error and the crash flag, and lists all files
        // again, including those deleted earlier.
        m_scpiError = false;
        m_crashLog = false;
        m_listed.clear();
        for (const auto& file : m_diagFiles)
            m_listed << file.first;
        reply.body = ok();
    } else if (is("GET", kFilesPrefix.constData())) {
        QJsonArray files;
        for (const QString& uri : m_listed)
            files.append(QJsonObject{{"fileUri", uri}});
        reply.body = json({{"success", true}, {"subDirs", QJsonArray{QJsonObject{{"files", files}}}}});
    } else if ((method == "GET" || method == "DELETE") && path.startsWith(kFilesPrefix + '/')) {
        const QString uri = p.mid(kFilesPrefix.size());
        // Searches the stored files rather than the listing, so a file can be read by its URI
        // without being listed.
        int found = -1;
        for (int i = 0; i < m_diagFiles.size() && found < 0; ++i) {
            if (sameUri(m_diagFiles.at(i).first, uri))
                found = i;
        }
        if (found < 0) {
            reply.status = 404;
            reply.body = failure("NO_SUCH_FILE");
        } else if (method == "GET") {
            reply.contentType = "application/octet-stream";
            reply.body = m_diagFiles.at(found).second;
        } else {
            // Only the listing loses the file; its content stays, so the next genDiags can list it
            // again.
            m_deleted << m_diagFiles.at(found).first;
            m_listed.removeAll(m_diagFiles.at(found).first);
            reply.body = ok();
        }
    } else if (method == "POST" && path.startsWith(kUpgradePrefix)) {
        m_uploadName = p.mid(kUpgradePrefix.size());
        m_firmwareProgress = 0;
        reply.body = json({{"success", true}, {"availableVersion", "2.5.0"}});
    } else if (is("GET", "/api/firmware/v1/status")) {
        // Progress starts with an upload and grows by 25 per read: 25, 50, 75, 100, or 25, 45, 45
        // when stuck. Before that the value is negative and reported as 0.
        if (m_firmwareProgress >= 0)
            m_firmwareProgress = qMin(m_firmwareProgress + 25, m_firmwareStuck ? 45 : 100);
        reply.body = json({{"success", true}, {"progress", qMax(m_firmwareProgress, 0)}});
    } else {
        reply.status = 404;
        reply.body = failure("NOT_FOUND");
    }
    return reply;
}

RecordedReply InstrumentApi::control(const QByteArray& method, const QByteArray& path, const QByteArray& body)
{
    RecordedReply reply;
    if (method == "GET" && path == "/sim/requests") {
        QJsonArray lines;
        for (const ApiRequest& request : requests())
            lines.append(QJsonObject{{"method", QString::fromLatin1(request.method)},
                                     {"path", QString::fromLatin1(request.path)},
                                     {"body", QString::fromUtf8(request.body)}});
        reply.body = QJsonDocument(lines).toJson(QJsonDocument::Compact);
    } else if (method == "PUT" && path == "/sim/faults") {
        // Only fields of the expected type take effect; the others keep their current setting, so
        // a client can change one fault at a time.
        const QJsonObject faults = QJsonDocument::fromJson(body).object();
        if (faults.value("tipAttached").isBool())
            m_tip = faults.value("tipAttached").toBool();
        if (faults.value("status500").isBool())
            m_failAll = faults.value("status500").toBool();
        // Read when a test starts, so a running test keeps its count. A value of -5 becomes 0,
        // which finishes a test at the first state read.
        if (faults.value("testPolls").isDouble())
            m_testPolls = qBound(0, faults.value("testPolls").toInt(), 1000000);
        reply.body = ok();
    } else {
        reply.status = 404;
        reply.body = failure("NOT_FOUND");
    }
    return reply;
}

} // namespace zh::sim::instrument
