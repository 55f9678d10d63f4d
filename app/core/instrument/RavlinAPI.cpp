/*
 * Turns the JSON replies of an end-face instrument into one model's fields and signals, and builds
 * the result document that names saved pictures. The decode methods parse a reply first and then
 * store its values under m_lock. A test result enters through processResult, which keeps the raw
 * bytes and passes the result object to decodeTestResult, where the end faces are decoded and
 * swapped in as one set. setResultInfo and buildResultJson work from the kept bytes, not from the
 * decoded end faces. Signals carry bare end-face pointers, so a replaced set is retired first and
 * freed later on the model's thread.
 */
#include "RavlinAPI.h"

#include "InspectionVerdict.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QSvgRenderer>
#include <QThread>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// A body that is not JSON reads as an empty object.
QJsonObject parseObject(const QByteArray& reply)
{
    // Missing keys read as defaults further on, so a broken reply ends up as success false with
    // empty texts and zeros.
    return QJsonDocument::fromJson(reply).object();
}

// Truncation toward zero, held inside the range of int.
qint32 truncateToInt(double value)
{
    // NaN is caught first because its comparisons are all false: it would fall through to the
    // cast, which is undefined for it. Otherwise -3.7 gives -3 and 1e12 gives 2147483647.
    if (std::isnan(value))
        return 0;
    if (value >= double(std::numeric_limits<qint32>::max()))
        return std::numeric_limits<qint32>::max();
    if (value <= double(std::numeric_limits<qint32>::min()))
        return std::numeric_limits<qint32>::min();
    return qint32(value);
}

QByteArray base64Bytes(const QJsonValue& value)
{
    // A missing or non-text value gives an empty string and so empty bytes, which the image
    // readers turn into a null picture.
    return QByteArray::fromBase64(value.toString().toLatin1());
}

// Reads one image object: the stated size, the encoding and the picture with
// its format found from the content.
QByteArray readImage(const QJsonObject& object, RavlinAPI::EndFaceImage& image)
{
    image.width = object.value("width").toInt();
    image.height = object.value("height").toInt();
    image.encoding = object.value("encoding").toString();
    const QByteArray bytes = base64Bytes(object.value("dataBase64"));
    image.image = QImage::fromData(bytes);
    // The raw bytes go back to the caller because the overlay is loaded a second time from them,
    // as SVG.
    return bytes;
}

void readFibreImage(const QJsonObject& object, RavlinAPI::EndFaceImage& image)
{
    readImage(object, image);
    // Fibre pictures are held with one byte a pixel; overlays do not pass through here and keep
    // their own format. A picture that did not decode stays null.
    if (!image.image.isNull())
        image.image = image.image.convertToFormat(QImage::Format_Indexed8);
}

Particle* readParticle(const QJsonObject& o)
{
    // The caller takes ownership by appending the record to an end face's list, whose destructor
    // deletes it.
    auto* p = new Particle;
    p->passes = o.value("passes").toBool();
    // The label arrives as a number: 12 becomes "12". Six significant digits are kept, so 1234567
    // would become "1.23457e+06".
    p->label = QString::number(o.value("label").toDouble(), 'g', 6);
    p->kind = o.value("kind").toString();
    p->diameterUM = o.value("diameterUM").toDouble();
    p->areaUM2 = o.value("areaUM2").toDouble();
    p->minRadiusUM = o.value("minRadiusUM").toDouble();
    p->maxRadiusUM = o.value("maxRadiusUM").toDouble();
    p->xCentroidUM = o.value("xCentroidUM").toDouble();
    p->yCentroidUM = o.value("yCentroidUM").toDouble();
    return p;
}

Scratch* readScratch(const QJsonObject& o)
{
    auto* s = new Scratch;
    // The instrument writes this verdict as text.
    s->passes = o.value("passes").toString() == QLatin1String("true");
    s->polarity = o.value("polarity").toString();
    s->minRadiusUM = o.value("minRadiusUM").toDouble();
    s->maxRadiusUM = o.value("maxRadiusUM").toDouble();
    s->x1UM = o.value("x1UM").toDouble();
    s->y1UM = o.value("y1UM").toDouble();
    s->x2UM = o.value("x2UM").toDouble();
    s->y2UM = o.value("y2UM").toDouble();
    s->widthUM = o.value("widthUM").toDouble();
    s->lengthUM = o.value("lengthUM").toDouble();
    s->quality = o.value("quality").toInt();
    s->intersectsCore = o.value("intersectsCore").toBool() ? 1 : 0;
    const QString zones = o.value("zones").toString();
    // An "A" anywhere in the zone list gives class 1, else 2; the name is the first entry. "A,B"
    // gives 1 and "A", "B,C" gives 2 and "B". Without a comma indexOf returns -1, and left(-1)
    // keeps the whole text.
    s->zoneClass = zones.contains(QLatin1Char('A')) ? 1 : 2;
    s->zoneName = zones.left(zones.indexOf(QLatin1Char(',')));
    return s;
}

RavlinAPI::zoneDefinition readZone(const QJsonObject& o)
{
    // The defect and scratch counts are not part of this object; setZoneCounts fills them in
    // afterwards.
    RavlinAPI::zoneDefinition zone;
    // Diameters come as whole numbers; anything else reads as 0.
    zone.innerDiameterUM = float(o.value("innerDiameterUM").toInt());
    zone.outerDiameterUM = float(o.value("outerDiameterUM").toInt());
    zone.name = o.value("name").toString();
    zone.passesAll = o.value("passesAll").toBool();
    zone.passesDefects = o.value("passesDefects").toBool();
    zone.passesScratches = o.value("passesScratches").toBool();
    return zone;
}

bool isUntested(const QString& status)
{
    // Decoding and buildResultJson both ask here, so the count of tested end faces and the names
    // given to shown ones leave out the same end faces.
    return zh::verdict::instrumentFibreIgnored(status);
}

// Decodes one end face; false for an ignored or status-less one, which keeps
// its empty fields. The overlay renderer is handed to the model's thread,
// where the image that shows it lives.
bool readEndFace(const QJsonObject& o, RavlinAPI::EndFace& face, QThread* rendererThread)
{
    // Stored before the test, so that an ignored end face still tells its status.
    face.status = o.value("status").toString();
    if (isUntested(face.status))
        return false;

    const QJsonObject images = o.value("images").toObject();
    const QJsonObject high = images.value("highMag").toObject();
    const QJsonObject low = images.value("lowMag").toObject();
    // Place 0 holds the fibre picture and place 1 the overlay, for both magnifications. These
    // places are the kind argument of getEndFaceImage.
    readFibreImage(high.value("fiberImage").toObject(), face.highMag[0]);
    const QByteArray overlay = readImage(high.value("overlaysImage").toObject(), face.highMag[1]);
    // Made without a parent, since moveToThread refuses an object that has one. The move must come
    // from the thread the object belongs to, which is the decoding thread, so it is done here
    // right after loading.
    auto* renderer = new QSvgRenderer;
    renderer->load(overlay);
    if (rendererThread && rendererThread != QThread::currentThread())
        renderer->moveToThread(rendererThread);
    face.highMag[1].svg = renderer;
    readFibreImage(low.value("fiberImage").toObject(), face.lowMag[0]);
    readImage(low.value("overlaysImage").toObject(), face.lowMag[1]);

    const QJsonObject evaluation = o.value("overallEvaluationResult").toObject();
    face.passesAll = evaluation.value("passesAll").toBool();
    face.passesCoreSaturation = evaluation.value("passesCoreSaturation").toBool();
    face.passesEpoxyRingGap = evaluation.value("passesEpoxyRingGap").toBool();
    for (const QJsonValue zone : evaluation.value("zones").toArray())
        face.zones.append(readZone(zone.toObject()));

    const QJsonObject details = o.value("inspectionDetails").toObject();
    for (const QJsonValue defect : details.value("defects").toArray())
        face.defects.append(readParticle(defect.toObject()));
    for (const QJsonValue scratch : details.value("scratches").toArray())
        face.scratches.append(readScratch(scratch.toObject()));
    const QJsonObject map = details.value("featureMap").toObject();
    face.featureMap = RavlinAPI::expandFeatureMap(base64Bytes(map.value("dataBase64")));
    face.featureMapWidth = map.value("width").toInt();
    face.featureMapHeight = map.value("height").toInt();
    // The reply gives micrometres per pixel: 0.5 becomes 500 nm.
    face.nmPerPixel = map.value("umPerPixel").toDouble() * 1000.0;
    face.fiberCenterXPix = map.value("fiberCenterXPix").toDouble();
    face.fiberCenterYPix = map.value("fiberCenterYPix").toDouble();
    face.claddingDiamUM = details.value("claddingDiamUM").toDouble();

    face.columnPos = o.value("columnPos").toInt();
    face.rowPos = o.value("rowPos").toInt();
    face.focusQuality = o.value("focusQuality").toInt();
    return true;
}

// The format of a saved image file as the result names it.
QString encodingOfFile(const QString& name)
{
    // "f1.PNG" gives "png", and so does a name without a suffix or an empty name.
    const QString suffix = QFileInfo(name).suffix().toLower();
    return suffix.isEmpty() ? QStringLiteral("png") : suffix;
}

// An image entry that names a saved file in place of carrying the picture.
QJsonObject namedImage(QJsonObject image, const QString& name)
{
    // The other entries, such as the stated width and height, stay in the object.
    image.remove("dataBase64");
    image.insert("image", name);
    image.insert("encoding", encodingOfFile(name));
    return image;
}

} // namespace

RavlinAPI::EndFace::~EndFace()
{
    // The lists hold bare pointers owned by the end face, so a defect or scratch taken from them
    // must not be used after it is gone.
    qDeleteAll(defects);
    qDeleteAll(scratches);
}

RavlinAPI::RavlinAPI(QObject* parent)
    : QObject(parent)
{
    // A queued signal needs its argument types registered by name. Without this, sigEndFace would
    // not reach a receiver on another thread.
    qRegisterMetaType<RavlinAPI::EndFace*>("RavlinAPI::EndFace*");
}

RavlinAPI::~RavlinAPI() = default;

void RavlinAPI::decodeAssetInfo(QByteArray reply)
{
    const QJsonObject doc = parseObject(reply);
    const QJsonObject result = doc.value("result").toObject();
    const QString m = result.value("model").toString();
    const QString s = result.value("serialNo").toString();
    const QString v = result.value("swVersion").toString();
    {
        // The inner block ends the lock before the signal. A directly connected slot runs inside
        // the emit, and m_lock is not recursive, so a slot calling a locking getter would block
        // for good if the lock were still held.
        std::lock_guard<std::mutex> guard(m_lock);
        success = doc.value("success").toBool();
        model = m;
        serialNo = s;
        swVersion = v;
    }
    emit sigAssetInfo(m, s, v);
}

QString RavlinAPI::decodeSelected(const QByteArray& reply, QString RavlinAPI::*name,
                                  qint32 RavlinAPI::*index)
{
    // The member pointers choose which pair of fields is filled, so connector and profile share
    // this code. The lock ends on return, before the caller emits.
    const QJsonObject doc = parseObject(reply);
    const QJsonObject result = doc.value("result").toObject();
    const QString text = result.value("name").toString();
    std::lock_guard<std::mutex> guard(m_lock);
    success = doc.value("success").toBool();
    this->*name = text;
    this->*index = result.value("index").toInt();
    return text;
}

void RavlinAPI::decodeSelectedConnector(QByteArray reply)
{
    emit sigSelectedConnector(
        decodeSelected(reply, &RavlinAPI::selectedConnectorName, &RavlinAPI::selectedConnectorIndex));
}

std::pair<QStringList, QStringList> RavlinAPI::decodeList(const QByteArray& reply,
                                                          QStringList RavlinAPI::*names,
                                                          QStringList RavlinAPI::*indices)
{
    const QJsonObject doc = parseObject(reply);
    QStringList n, i;
    for (const QJsonValue element : doc.value("result").toArray()) {
        // An element that is no object still adds "" and "0", so both lists keep the same length
        // and entry k of one belongs to entry k of the other.
        const QJsonObject o = element.toObject();
        n.append(o.value("name").toString());
        i.append(QString::number(o.value("index").toInt()));
    }
    std::lock_guard<std::mutex> guard(m_lock);
    success = doc.value("success").toBool();
    this->*names = n;
    this->*indices = i;
    return {n, i};
}

void RavlinAPI::decodeConnectors(QByteArray reply)
{
    const auto lists = decodeList(reply, &RavlinAPI::connectorNames, &RavlinAPI::connectorIndices);
    emit sigConnectors(lists.first, lists.second);
}

void RavlinAPI::decodeProfiles(QByteArray reply)
{
    const auto lists = decodeList(reply, &RavlinAPI::profileNames, &RavlinAPI::profileIndices);
    emit sigProfiles(lists.first, lists.second);
}

void RavlinAPI::decodeSelectedProfile(QByteArray reply)
{
    emit sigSelectedProfile(
        decodeSelected(reply, &RavlinAPI::selectedProfileName, &RavlinAPI::selectedProfileIndex));
}

void RavlinAPI::decodeTip(QByteArray reply)
{
    const QJsonObject doc = parseObject(reply);
    const QString part = doc.value("result").toObject().value("partNumber").toString();
    {
        std::lock_guard<std::mutex> guard(m_lock);
        success = doc.value("success").toBool();
        partNumber = part;
    }
    emit sigTipChanged(part);
}

void RavlinAPI::decodePanRange(QByteArray reply)
{
    const QJsonObject doc = parseObject(reply);
    const QJsonObject result = doc.value("result").toObject();
    // One step inside each end of the reported travel.
    const qint32 minimum =
        truncateToInt(result.value("min").toObject().value("steps").toDouble() + 1.0);
    // A travel of -100.5 to 2000.7 becomes -99.5 and 1999.7, then -99 and 1999 after truncation.
    const qint32 maximum =
        truncateToInt(result.value("max").toObject().value("steps").toDouble() - 1.0);
    {
        std::lock_guard<std::mutex> guard(m_lock);
        success = doc.value("success").toBool();
        panMinimum = minimum;
        panMaximum = maximum;
    }
    emit sigSetPanRange(minimum, maximum);
}

void RavlinAPI::decodePanPosition(QByteArray reply)
{
    const QJsonObject doc = parseObject(reply);
    std::lock_guard<std::mutex> guard(m_lock);
    success = doc.value("success").toBool();
    // A reply without steps stores 0; success tells it from a real position 0. The same holds for
    // the focus position.
    panPosition = doc.value("result").toObject().value("steps").toDouble();
}

void RavlinAPI::decodeFocusPosition(QByteArray reply)
{
    const QJsonObject doc = parseObject(reply);
    std::lock_guard<std::mutex> guard(m_lock);
    success = doc.value("success").toBool();
    focusPosition = doc.value("result").toObject().value("steps").toDouble();
}

void RavlinAPI::decodeState(QByteArray reply)
{
    const QJsonObject doc = parseObject(reply);
    std::lock_guard<std::mutex> guard(m_lock);
    success = doc.value("success").toBool();
    // A failed reply leaves the last known state in place and sets only the error code. A
    // successful one does not clear an older error code, so errorCode has a meaning only while
    // success is false.
    if (success) {
        const QJsonObject result = doc.value("result").toObject();
        state = result.value("state").toString();
        busyCode = result.value("busyCode").toString();
        hasAppError = result.value("hasAppError").toBool();
        isTipAttached = result.value("isTipAttached").toBool();
    } else {
        errorCode = doc.value("errorCode").toString();
    }
}

void RavlinAPI::decodeStatus(QByteArray reply)
{
    const QJsonObject doc = parseObject(reply);
    std::lock_guard<std::mutex> guard(m_lock);
    success = doc.value("success").toBool();
    hasCrashLog = doc.value("result").toObject().value("hasCrashLog").toBool();
}

void RavlinAPI::decodeAppError(QByteArray reply)
{
    const QJsonObject doc = parseObject(reply);
    // Here the result is the text itself, not an object with fields.
    const QString text = doc.value("result").toString();
    {
        std::lock_guard<std::mutex> guard(m_lock);
        success = doc.value("success").toBool();
        appErrorText = text;
    }
    emit sigErrorResult(text);
}

void RavlinAPI::decodeFirmwareStatus(QByteArray reply)
{
    const qint32 progress = parseObject(reply).value("progress").toInt();
    write(&RavlinAPI::firmwareProgress, progress);
    emit sigFirmWareProgress(progress);
}

void RavlinAPI::decodeFirmwareUpgrade(QByteArray reply)
{
    write(&RavlinAPI::availableVersion, parseObject(reply).value("availableVersion").toString());
}

void RavlinAPI::decodeFileList(QByteArray reply)
{
    QStringList uris;
    // The files of all subfolders go into one flat list in the order of the reply; which folder a
    // file came from is not kept.
    for (const QJsonValue dir : parseObject(reply).value("subDirs").toArray())
        for (const QJsonValue file : dir.toObject().value("files").toArray())
            uris.append(file.toObject().value("fileUri").toString());
    write(&RavlinAPI::fileUris, uris);
}

void RavlinAPI::decodeDiagnostics(QByteArray reply)
{
    write(&RavlinAPI::success, parseObject(reply).value("success").toBool());
}

void RavlinAPI::decodeSuccess(QByteArray reply)
{
    const QJsonObject doc = parseObject(reply);
    std::lock_guard<std::mutex> guard(m_lock);
    success = doc.value("success").toBool();
    if (!success)
        errorCode = doc.value("errorCode").toString();
}

bool RavlinAPI::processResult(QByteArray reply)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Both copies start equal. buildResultJson reads resultJsonOriginal and writes only
        // resultJson, so it can run again with other names and still start from the full document.
        // They are kept even when the reply reports a failure.
        resultJson = reply;
        resultJsonOriginal = reply;
    }
    const QJsonObject doc = parseObject(reply);
    bool ok = doc.value("success").toBool();
    write(&RavlinAPI::success, ok);
    qDebug() << "processResult success" << ok;
    if (ok) {
        // A reply marked successful but without end faces yields false here, and success is then
        // overwritten with that.
        ok = decodeTestResult(doc.value("result").toObject());
        write(&RavlinAPI::success, ok);
    }
    return ok;
}

bool RavlinAPI::decodeTestResult(QJsonObject result)
{
    // Keeps two results from mixing their swaps and signals. It is taken before m_lock, never
    // while m_lock is held, and stays held during the emits, so a directly connected slot must not
    // decode another test result.
    std::lock_guard<std::mutex> serial(m_decodeLock);
    QString format;
    bool loading = false;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        format = dateTimeFormat;
        loading = loadingSavedResult;
    }

    // Everything is decoded outside the lock; the model takes it in one step.
    const QJsonObject geo = result.value("geoLocation").toObject();
    const QJsonObject data = result.value("data").toObject();
    const QJsonObject connector = data.value("connectorImage").toObject();
    const QImage connectorPicture = QImage::fromData(base64Bytes(connector.value("dataBase64")));
    const QJsonArray faces = data.value("endfaces").toArray();

    std::vector<std::unique_ptr<EndFace>> fresh;
    // Counts down from all end faces: 12 with 2 ignored gives 12 and 10. Ignored ones keep their
    // place in the list, so an index means the same end face in the reply, the model and the
    // signals.
    int tested = faces.size();
    fresh.reserve(faces.size());
    for (const QJsonValue value : faces) {
        auto face = std::make_unique<EndFace>();
        // The argument is the model's own thread, which may differ from the one decoding now.
        if (!readEndFace(value.toObject(), *face, thread()))
            --tested;
        fresh.push_back(std::move(face));
    }

    // Plain pointers are copied under the lock so that the signals can be sent after it is
    // released.
    std::vector<EndFace*> announced;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        resultStatus = result.value("status").toString();
        // The time of decoding by this computer's clock, not a time from the reply; empty while no
        // format is set.
        resultTime = format.isEmpty() ? QString() : QDateTime::currentDateTime().toString(format);
        resultComment = result.value("comment").toString();
        latitude = geo.value("latitude").toDouble();
        longitude = geo.value("longitude").toDouble();
        connectorImageWidth = connector.value("width").toInt();
        connectorImageHeight = connector.value("height").toInt();
        connectorImageEncoding = connector.value("encoding").toString();
        connectorImageLoaded = !connectorPicture.isNull();
        // An undecodable picture leaves the previous one in place; connectorImageLoaded tells
        // whether the kept picture belongs to this result.
        if (connectorImageLoaded)
            connectorImage = connectorPicture;
        endFaceCount = faces.size();
        testedEndFaceCount = tested;
        // With no end faces in the result the old set stays in endFaces, but endFaceCount is 0 by
        // now and endFaceAt tests it, so the getters no longer reach that set.
        if (!fresh.empty()) {
            // Moving the vector leaves the end faces at their addresses, so pointers announced
            // earlier stay valid until the set is dropped.
            m_retired.push_back(std::move(endFaces));
            endFaces = std::move(fresh);
            for (const auto& face : endFaces)
                announced.push_back(face.get());
        }
    }
    if (announced.empty())
        return false;

    // The old records go once every receiver queued before now has run.
    QMetaObject::invokeMethod(this, [this] { dropRetiredEndFaces(); }, Qt::QueuedConnection);

    // The signal numbers end faces from 1, while the getters take an index from 0.
    for (size_t i = 0; i < announced.size(); ++i)
        emit sigEndFace(announced[i], int(i) + 1);

    if (loading) {
        const QJsonObject info = result.value("info").toObject();
        QStringList texts;
        // The same keys in the same order as in setResultInfo, so the texts return in the places
        // they were given. A missing key adds an empty text rather than shifting the rest.
        for (const char* key : {"Customer", "TestID", "PartNumber", "SerialNumber", "FiberName",
                                "Station", "Notes"})
            texts.append(info.value(QLatin1String(key)).toString());
        emit sigDUTInfo(texts);
    }
    return true;
}

void RavlinAPI::dropRetiredEndFaces()
{
    // Declared outside the locked block, so the end faces are destroyed after m_lock is released.
    std::vector<std::unique_ptr<EndFace>> oldest;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_retired.empty())
            return;
        // One set a call, oldest first: each swap queues one call, so a set retired later waits
        // for its own.
        oldest = std::move(m_retired.front());
        m_retired.pop_front();
    }
}

QByteArray RavlinAPI::expandFeatureMap(const QByteArray& runLength)
{
    QByteArray out;
    const auto* bytes = reinterpret_cast<const unsigned char*>(runLength.constData());
    const int records = runLength.size() / 4;  // a trailing partial record is ignored
    for (int r = 0; r < records && out.size() < featureMapCap; ++r) {
        const unsigned char* record = bytes + 4 * r;
        // A record is two value bytes and a repeat count, low byte first. The bytes 7, 0, 3, 0
        // give a count of 3 and write the pair 7, 0 three times, six bytes in all. Reading through
        // unsigned char keeps bytes from 128 up from turning negative.
        const int count = record[2] | (record[3] << 8);
        // Only whole pairs are written: with 5 bytes left below the cap at most 2 fit, and with 1
        // left none does.
        const int pairs = qMin(count, (featureMapCap - out.size()) / 2);
        if (pairs <= 0)
            continue;
        const int start = out.size();
        out.resize(start + 2 * pairs);
        // Taken after the resize, which may move the buffer.
        char* p = out.data() + start;
        for (int k = 0; k < pairs; ++k) {
            p[2 * k] = char(record[0]);
            p[2 * k + 1] = char(record[1]);
        }
    }
    return out;
}

void RavlinAPI::resetState()
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Only the connection-like state goes back to its start values; the last result, the lists and
    // the positions stay.
    success = true;
    hasAppError = false;
    errorCode.clear();
    state = QStringLiteral("live");
    busyCode = QStringLiteral("none");
    isTipAttached = false;
}

void RavlinAPI::logState()
{
    std::unique_lock<std::mutex> guard(m_lock);
    const bool s = success;
    const QString e = errorCode;
    const QString st = state;
    const QString b = busyCode;
    const bool app = hasAppError;
    const bool tip = isTipAttached;
    // The values are copied first so that writing the log does not hold up other users of the
    // model.
    guard.unlock();
    qDebug() << "success" << s << "errorCode" << e << "state" << st << "busyCode" << b
             << "hasAppError" << app << "isTipAttached" << tip;
}

const RavlinAPI::EndFace* RavlinAPI::endFaceAt(int endFace) const
{
    // The caller must hold m_lock, and the pointer should not outlive that lock, since a new
    // result may retire the end face.
    if (endFace < 0 || endFace >= endFaceCount || size_t(endFace) >= endFaces.size())
        return nullptr;
    return endFaces[size_t(endFace)].get();
}

const RavlinAPI::zoneDefinition* RavlinAPI::zoneAt(int endFace, int zone) const
{
    const EndFace* face = endFaceAt(endFace);
    if (!face || zone < 0 || zone >= face->zones.size())
        return nullptr;
    return &face->zones[zone];
}

bool RavlinAPI::isFiberFail(int endFace) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    const EndFace* face = endFaceAt(endFace);
    // An index out of range counts as not failed, whereas the zone getters below answer false, not
    // passed, for an unknown zone.
    return face && zh::verdict::instrumentFibreFails(face->status);
}

bool RavlinAPI::zonePassesDefects(int endFace, int zone) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    const zoneDefinition* z = zoneAt(endFace, zone);
    return z && z->passesDefects;
}

bool RavlinAPI::zonePassesScratches(int endFace, int zone) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    const zoneDefinition* z = zoneAt(endFace, zone);
    return z && z->passesScratches;
}

QImage RavlinAPI::getEndFaceImage(int endFace, int magnification, int kind) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    // 1 is high and 0 is low magnification; any other value gives the connector picture whatever
    // the end face and kind. The returned QImage shares its pixels by reference count, so it stays
    // usable after the end face is freed.
    if (magnification != 0 && magnification != 1)
        return connectorImage;
    const EndFace* face = endFaceAt(endFace);
    if (!face || kind < 0 || kind > 2)
        return QImage();
    return magnification == 1 ? face->highMag[kind].image : face->lowMag[kind].image;
}

void RavlinAPI::setZoneCounts(int endFace, int zone, int defects, int scratches)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // zoneAt is const for the getters' sake. The zone itself belongs to this non-const model, so
    // casting the const away and writing is allowed.
    auto* z = const_cast<zoneDefinition*>(zoneAt(endFace, zone));
    if (!z)
        return;
    z->defectCount = defects;
    z->scratchCount = scratches;
}

void RavlinAPI::setResultInfo(QStringList dutTexts)
{
    QByteArray text;
    QJsonObject info;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        text = resultJson;
        info.insert("Tipname", partNumber);
        info.insert("Connector", selectedConnectorName);
        info.insert("Profile", selectedProfileName);
    }
    const char* keys[] = {"Customer", "TestID", "PartNumber", "SerialNumber", "FiberName",
                          "Station", "Notes"};
    // value(i) gives an empty text past the end of a short list, so all the keys are written.
    for (int i = 0; i < 7; ++i)
        info.insert(QLatin1String(keys[i]), dutTexts.value(i));

    QJsonObject doc = parseObject(text);
    QJsonObject result = doc.value("result").toObject();
    result.insert("info", info);
    doc.insert("result", result);
    const QByteArray indented = QJsonDocument(doc).toJson(QJsonDocument::Indented);

    std::lock_guard<std::mutex> guard(m_lock);
    // Both copies take the edited text, which began from resultJson. After buildResultJson that is
    // the version without embedded pictures, so the info has to go in first where they are still
    // needed.
    resultJson = indented;
    resultJsonOriginal = indented;
}

QByteArray RavlinAPI::buildResultJson(QStringList lowMagNames, QStringList fiberNames,
                                      QStringList overlayNames, QString reportPath,
                                      bool includeInspectionDetails)
{
    // Every end face was shown with the one connector image.
    const bool sharedConnector = lowMagNames.size() >= 2 && lowMagNames[0] == lowMagNames[1];

    QJsonObject doc = parseObject(read(&RavlinAPI::resultJsonOriginal));
    QJsonObject result = doc.value("result").toObject();
    QJsonObject data = result.value("data").toObject();
    QJsonArray faces = data.value("endfaces").toArray();

    // The main window files one fibre and one overlay name for every end face
    // (so they follow the end face's place), and one low-magnification name
    // per shown end face (so that list follows the count of shown ones).
    int shown = 0;
    for (int i = 0; i < faces.size(); ++i) {
        QJsonObject face = faces[i].toObject();
        if (isUntested(face.value("status").toString()))
            continue;
        // toObject() returns a copy, so each changed object must be put back into its parent,
        // innermost first; without that insert the edit would be lost.
        QJsonObject images = face.value("images").toObject();
        QJsonObject high = images.value("highMag").toObject();
        // With the second of three end faces ignored, the third takes fiberNames[2] and
        // overlayNames[2] but lowMagNames[1].
        high.insert("fiberImage", namedImage(high.value("fiberImage").toObject(), fiberNames.value(i)));
        QJsonObject overlay = namedImage(high.value("overlaysImage").toObject(), overlayNames.value(i));
        overlay.insert("height", QStringLiteral("513"));
        overlay.insert("width", QStringLiteral("513"));
        high.insert("overlaysImage", overlay);
        images.insert("highMag", high);

        QJsonObject details = face.value("inspectionDetails").toObject();
        // The feature map is left out even when the details are asked for.
        details.remove("featureMap");

        // With a shared connector image the low-magnification entry stays as it came, and the name
        // goes to connectorImage after the loop. A list with a single name does not count as
        // shared.
        if (!sharedConnector) {
            QJsonObject low = images.value("lowMag").toObject();
            low.insert("fiberImage",
                       namedImage(low.value("fiberImage").toObject(), lowMagNames.value(shown)));
            low.remove("overlaysImage");
            images.insert("lowMag", low);
        }
        face.insert("images", images);
        face.remove("inspectionDetails");
        // An end face that came without details gets an empty object here.
        if (includeInspectionDetails)
            face.insert("inspectionDetails", details);
        faces[i] = face;
        ++shown;
    }
    data.insert("endfaces", faces);
    if (sharedConnector)
        data.insert("connectorImage",
                    namedImage(data.value("connectorImage").toObject(), lowMagNames.value(0)));
    result.insert("data", data);
    result.insert("report", reportPath);
    doc.insert("result", result);

    const QByteArray text = QJsonDocument(doc).toJson(QJsonDocument::Indented);
    write(&RavlinAPI::resultJson, text);
    return text;
}

bool RavlinAPI::loadResultFile(QString path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    file.close();
    // A saved file takes the same path as a live reply. loadingSavedResult must be set before this
    // call for sigDUTInfo to go out. A document from buildResultJson names its fibre and overlay
    // pictures instead of carrying them, so those load as null images.
    return processResult(bytes);
}

// The generated meta-object code belongs to this object file, so that it is
// linked only together with the class.
#include "moc_RavlinAPI.cpp"
