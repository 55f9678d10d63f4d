#pragma once
// The companion instrument as the program last heard of it: its identity,
// state, configuration, pan and focus ranges, and the last test result with
// its end-face records. Each JSON reply of the instrument goes to one decoder,
// which stores what it reads and announces some of it with a signal.
//
// One lock guards every member below. Decoders run on the instrument
// client's thread (a saved result on the GUI thread) and write under it; the
// GUI, REST and report threads read copies taken under it with read() or
// withLock(), and write the few members they own with write() or
// setZoneCounts(). No signal is emitted while the lock is held.
//
// End-face records announced by sigEndFace stay valid until the receivers on
// the model's own thread have run: a decode that replaces the array hands the
// old one to that thread's event queue, behind every sigEndFace already queued.

#include "Particle.h"
#include "Scratch.h"

#include <QByteArray>
#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>

#include <deque>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

class QSvgRenderer;

class RavlinAPI : public QObject {
    Q_OBJECT
public:
    // One image of an end face's image set. The sizes are those the reply
    // states, not taken from the decoded picture.
    struct EndFaceImage {
        QImage image;
        // The high-magnification overlay only; not deleted by the record: the
        // image that shows the overlay takes it over.
        QSvgRenderer* svg = nullptr;
        QString encoding;
        qint32 height = 0;
        qint32 width = 0;
    };

    struct zoneDefinition {
        float innerDiameterUM = 0;
        float outerDiameterUM = 0;
        QString name;
        bool passesAll = false;
        bool passesDefects = false;
        bool passesScratches = true;
        // Filled by the main window when it shows the end face.
        qint32 defectCount = 0;
        qint32 scratchCount = 0;
    };

    // One end face of a test result; owns its defects and scratches.
    struct EndFace {
        EndFace() = default;
        ~EndFace();
        EndFace(const EndFace&) = delete;
        EndFace& operator=(const EndFace&) = delete;

        QString status;
        EndFaceImage highMag[3];  // 0 fibre image, 1 overlay, 2 never filled
        EndFaceImage lowMag[3];
        bool passesAll = false;
        bool passesCoreSaturation = false;
        bool passesEpoxyRingGap = false;
        QList<zoneDefinition> zones;
        QList<Particle*> defects;
        QList<Scratch*> scratches;
        QByteArray featureMap;  // two bytes per pixel, rows of featureMapWidth
        qint32 featureMapWidth = 0;
        qint32 featureMapHeight = 0;
        double nmPerPixel = 0;
        double fiberCenterXPix = 0;
        double fiberCenterYPix = 0;
        double claddingDiamUM = 0;
        qint32 columnPos = 0;
        qint32 rowPos = 0;
        qint32 focusQuality = 0;
    };

    // The expanded feature map never grows beyond a 2560 x 1920 map of two
    // bytes per pixel.
    static constexpr int featureMapCap = 0x960000;

    explicit RavlinAPI(QObject* parent = nullptr);
    ~RavlinAPI() override;

    // Decoders, one per reply kind.
    void decodeAssetInfo(QByteArray reply);
    void decodeSelectedConnector(QByteArray reply);
    void decodeConnectors(QByteArray reply);
    void decodeProfiles(QByteArray reply);
    void decodeSelectedProfile(QByteArray reply);
    void decodeTip(QByteArray reply);
    void decodePanRange(QByteArray reply);
    void decodePanPosition(QByteArray reply);
    void decodeFocusPosition(QByteArray reply);
    void decodeState(QByteArray reply);
    void decodeStatus(QByteArray reply);
    void decodeAppError(QByteArray reply);
    void decodeFirmwareStatus(QByteArray reply);
    void decodeFirmwareUpgrade(QByteArray reply);
    void decodeFileList(QByteArray reply);
    void decodeDiagnostics(QByteArray reply);
    void decodeSuccess(QByteArray reply);

    // Stores the reply as both result texts and decodes its "result" when
    // "success" is true; returns the outcome, also kept in success.
    bool processResult(QByteArray reply);
    // False when the result holds no end face (the previous ones stay).
    bool decodeTestResult(QJsonObject result);

    // Puts the state members back to their defaults (before each state reply).
    void resetState();
    void logState();

    // Readers of the last result; an index outside it gives false or a null
    // image.
    bool isFiberFail(int endFace) const;
    bool zonePassesDefects(int endFace, int zone) const;
    bool zonePassesScratches(int endFace, int zone) const;
    // Magnification 1 the high-, 0 the low-magnification set (kind 0 the
    // fibre image, 1 the overlay); any other the connector image.
    QImage getEndFaceImage(int endFace, int magnification, int kind) const;

    // The result texts: device-under-test information added, images replaced
    // by the names of the saved files, a saved result file read back.
    void setResultInfo(QStringList dutTexts);
    QByteArray buildResultJson(QStringList lowMagNames, QStringList fiberNames,
                               QStringList overlayNames, QString reportPath,
                               bool includeInspectionDetails);
    bool loadResultFile(QString path);

    // Expands a run-length feature map (records of value byte 0, value byte 1,
    // count low byte, count high byte), capped at featureMapCap bytes.
    static QByteArray expandFeatureMap(const QByteArray& runLength);

    // Guarded access: a copy of one member, a write of one member, or any
    // reading done under the lock (f gets the model as const).
    template <class T>
    T read(T RavlinAPI::*member) const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return this->*member;
    }
    template <class T, class V>
    void write(T RavlinAPI::*member, V&& value)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        this->*member = std::forward<V>(value);
    }
    template <class F>
    auto withLock(F&& f) const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return f(*this);
    }
    // The defect and scratch counts of one zone of the last result.
    void setZoneCounts(int endFace, int zone, int defects, int scratches);

    QString errorCode;
    QString state = "live";
    QString busyCode = "none";
    QString model;
    QString serialNo;
    QString swVersion;
    QString partNumber;
    QString selectedProfileName;
    QString selectedConnectorName;
    QString availableVersion;
    QString appErrorText;
    QStringList fileUris;
    QStringList profileNames;
    QStringList connectorNames;
    QStringList profileIndices;
    QStringList connectorIndices;
    bool success = true;
    bool hasAppError = false;
    bool hasCrashLog = false;
    bool isTipAttached = false;
    bool loadingSavedResult = false;
    bool connectorImageLoaded = false;
    qint32 endFaceCount = 0;
    qint32 testedEndFaceCount = 0;
    qint32 firmwareProgress = 0;
    qint32 selectedProfileIndex = 0;
    qint32 selectedConnectorIndex = 0;
    qint32 panMinimum = 0;
    qint32 panMaximum = 300000;
    qint32 focusMinimum = 10;
    qint32 focusMaximum = 270000;
    double panPosition = 0;
    double focusPosition = 0;
    QByteArray resultJson;
    QByteArray resultJsonOriginal;
    QString resultStatus;
    QString resultTime;
    QString resultComment;
    QString dateTimeFormat;
    double latitude = 0;
    double longitude = 0;
    std::vector<std::unique_ptr<EndFace>> endFaces;
    QImage connectorImage;
    QString connectorImageEncoding;
    qint32 connectorImageHeight = 0;
    qint32 connectorImageWidth = 0;

signals:
    void sigEndFace(RavlinAPI::EndFace* endFace, int number);
    void sigTipChanged(QString partNumber);
    void sigProfiles(QStringList names, QStringList indices);
    void sigSelectedProfile(QString name);
    void sigConnectors(QStringList names, QStringList indices);
    void sigSelectedConnector(QString name);
    void sigSetPanRange(int minimum, int maximum);
    void sigAssetInfo(QString model, QString serialNo, QString swVersion);
    void sigErrorResult(QString text);
    void sigFirmWareProgress(int percent);
    void sigDUTInfo(QStringList texts);

private:
    const EndFace* endFaceAt(int endFace) const;
    const zoneDefinition* zoneAt(int endFace, int zone) const;
    // The selected profile or connector layout: its name (returned) and index.
    QString decodeSelected(const QByteArray& reply, QString RavlinAPI::*name,
                           qint32 RavlinAPI::*index);
    // Both lists emptied, then one name and one index text per element.
    std::pair<QStringList, QStringList> decodeList(const QByteArray& reply,
                                                   QStringList RavlinAPI::*names,
                                                   QStringList RavlinAPI::*indices);
    // Reached through the model's event queue only.
    Q_INVOKABLE void dropRetiredEndFaces();

    mutable std::mutex m_lock;
    // One result decode at a time, from its first read to its last signal.
    std::mutex m_decodeLock;
    // Replaced end-face arrays waiting for the model's thread to drop them.
    std::deque<std::vector<std::unique_ptr<EndFace>>> m_retired;
};

Q_DECLARE_METATYPE(RavlinAPI::EndFace*)
