// The local test sequence on the simulated microscope at its real pace: the
// board simulator and the camera stand-in in this process, the fibre at a
// known place that moves with the stage, the real motion controller, camera,
// focus and image-engine libraries, and the real engine worker (whose
// analysis is never asked for: the window records the analysis request).

#include "BoardSimulator.h"
#include "Exiv2Tool.h"
#include "Globals.h"
#include "IE_Thread.h"
#include "ImageLayer.h"
#include "MC_Thread.h"
#include "MicroscopeCoupling.h"
#include "SequenceTestSupport.h"
#include "StageCalibration.h"
#include "ZHCameraControl.h"
#include "talImage.h"
#include "zhDriver.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTabWidget>
#include <QPushButton>
#include <QLineEdit>
#include <QtTest>

#include <functional>
#include <memory>
#include <unistd.h>

namespace {

// Where the test puts the stage and the fibre (mm).
constexpr double kPanLow = 7.2, kScanLow = 1.5;
// The fibre lies 100 px right of and 40 px above the middle of the
// low-magnification view when the stage is at its low-magnification centre.
constexpr double kFibrePanOffset = 100 * 0.00225, kFibreScanOffset = -40 * 0.00225;

QStringList cachePngs()
{
    return QDir(g_cacheDir).entryList({"*.png"}, QDir::Files, QDir::Name);
}

double meanGrey(const QImage& image)
{
    double sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            sum += qGray(image.pixel(x, y));
    return sum / (double(image.width()) * image.height());
}

// The centre of the claddings the engine finds in a low-magnification
// picture, as the location takes it (the picture's middle when none).
std::vector<QPointF> g_found;
void collectCladdings(ZH_FeatureHead** records, uint32_t count)
{
    if (count > 0 && records[0]->featureType == 1) {
        const auto* c = reinterpret_cast<const ZH_Cladding*>(records[0]);
        g_found.emplace_back(c->centerX, c->centerY);
    }
}

QStringList g_messages;
QtMessageHandler g_previousHandler = nullptr;
void recordMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    g_messages << text;
    g_previousHandler(type, context, text);
}

} // namespace

class MainWindowSequenceTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<zh::sim::BoardSimulator> board;
    std::unique_ptr<zh::sim::MicroscopeCoupling> coupling;
    sequencetest::WindowOnController window;
    RecordingWindow* w = nullptr;
    IE_Thread* worker = nullptr;
    double distance = 0;

    void drain()
    {
        QMetaObject::invokeMethod(w->motorControlWin->motorWorker, [] {}, Qt::BlockingQueuedConnection);
        QCoreApplication::processEvents();
    }

    QStringList commandLog()
    {
        QStringList out;
        for (const std::string& line : board->commandLog())
            out << QString::fromStdString(line).trimmed();
        return out;
    }

    QPointF locatedCentre(QImage image, int fiberType)
    {
        image = image.convertToFormat(QImage::Format_Grayscale8);
        QByteArray pixels;
        for (int y = 0; y < image.height(); ++y)
            pixels.append(reinterpret_cast<const char*>(image.constScanLine(y)), image.width());
        ZH_Image input{2250.0f, image.width(), image.height(), 8, reinterpret_cast<uint8_t*>(pixels.data())};
        ZH_ArraySettings settings{};
        settings.settings = {0.5f, 0.5f, 0.5f, 0.5f, 9, 125, 250, 999, 0, 0, 1, 0, 0, 0};
        settings.cols = w->mpoColumns;
        settings.rows = w->mpoRows;
        settings.hSpacing = w->fiberHSpacingUM;
        settings.vSpacing = w->fiberVSpacingUM;
        settings.pinSize = float(w->pinDiameterUM);
        g_found.clear();
        g_driver->findCladdingsLM(&input, fiberType, &settings, collectCladdings);
        if (g_found.empty())
            return QPointF(image.width() / 2, image.height() / 2);
        double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
        for (const QPointF& p : g_found) {
            minX = std::min(minX, p.x());
            maxX = std::max(maxX, p.x());
            minY = std::min(minY, p.y());
            maxY = std::max(maxY, p.y());
        }
        return QPointF((minX + maxX) / 2, (minY + maxY) / 2);
    }

    // Starts a capture by start (after prepare) until it reaches the
    // analysis request: a sweep at the real pace can lose frames on a loaded
    // machine and then fails the run, which ends the capture; three tries.
    void captureUntilAnalysed(const std::function<void()>& prepare, const std::function<void()>& start)
    {
        const int requests = w->analyzeRequests;
        for (int attempt = 0; attempt < 3 && w->analyzeRequests == requests; ++attempt) {
            emptyCache();
            w->setStartTestIdle(true);
            prepare();
            start();
            if (w->analyzeRequests == requests)
                QVERIFY2(w->localSequence->abortText().startsWith("Autofocus failed"),
                         qPrintable(w->localSequence->abortText()));
        }
        QCOMPARE(w->analyzeRequests, requests + 1);
    }

    void emptyCache()
    {
        for (const QString& name : cachePngs())
            QFile::remove(g_cacheDir + name);
    }

private slots:
    void initTestCase()
    {
        // The engine finds its models in the program folder's "libs/".
        QVERIFY(symlink((qgetenv("ZH_BIN_DIR") + "/libs").constData(), "libs") == 0);
        QDir().mkpath(g_cacheDir);

        board = std::make_unique<zh::sim::BoardSimulator>();
        QVERIFY(board->start(0));
        distance = StageCalibration().distance2xTo10x();
        zh::sim::MicroscopeOptions scene;
        scene.followStage = true;
        scene.lowMagPanMm = kPanLow - kFibrePanOffset;
        scene.lowMagScanMm = kScanLow - kFibreScanOffset;
        scene.highMagPanMm = scene.lowMagPanMm + distance;
        scene.highMagScanMm = scene.lowMagScanMm;
        coupling = std::make_unique<zh::sim::MicroscopeCoupling>(*board, scene);

        bool connected = false;
        QVERIFY(window.open(board->port(), &connected));
        w = window.w;
        QVERIFY(connected);
        QCOMPARE(w->distance2xTo10x, distance);
        QCOMPARE(sequencetest::missingControl(w), QString());
        worker = new IE_Thread;
        QVERIFY(worker->analyserOpen);
        g_ieThread = worker;
        QTRY_VERIFY_WITH_TIMEOUT(w->cameraOpen, 60000);
        QVERIFY(w->focusOpen);
        QVERIFY(w->liveTimer && w->liveTimer->isActive());
        QVERIFY(w->cameraInfo.contains("Vendor:SimVision"));

        // The device-under-test values that show the simulated end face.
        w->fiberType = 1;
        w->exposureLowMag = 5000;
        w->gainLowMag = 10;
        w->claddingExposureHighMag = 800;
        w->claddingGainHighMag = 2;
        w->ferruleExposureHighMag = 1600;
        w->ferruleGainHighMag = 0;
        for (int channel : {1, 3, 5, 7}) {
            w->motorControlWin->setRingLightLevel(channel - 1, 80);
            w->ringLightLevels[size_t(channel - 1)] = 80;
        }
        w->motorControlWin->panCenterLowMag = float(kPanLow);
        w->motorControlWin->scanCenterLowMag = float(kScanLow);
    }

    // Each test starts from a single fibre at rest.
    void init()
    {
        w->fiberType = 1;
        w->_analysisState = 5;
        w->mpoSequenceActive = false;
        w->mpoMoves.clear();
        w->narrowFocus = false;
        w->setStartTestIdle(true);
        w->stationEdit->clear();
    }

    void cleanupTestCase()
    {
        g_ieThread = nullptr;
        delete worker;
        window.close();
        w = nullptr;
        coupling.reset();
        board->stop();
    }

    void singleFibreLocalTestLocatesCentresFocusesAndTakesThePair()
    {
        emptyCache();
        w->stationEdit->clear();
        captureUntilAnalysed(
            [this] {
                // From high magnification away from the centres with every
                // light on, so that each move, light and mirror command of the
                // sequence changes something (the library sends only changes).
                w->motorControlWin->flipMagnificationMirror(true);
                w->motorControlWin->setPanPosition(20.0f, 1);
                w->motorControlWin->setScanPosition(2.5f, 1);
                w->motorControlWin->setAxialPower(80);
                for (int group = 1; group <= 8; ++group)
                    w->motorControlWin->setRingLight(group, 5);
                drain();
                board->clearCommandLog();
            },
            [this] { w->startTestBtn->click(); });

        // The board saw: the low-magnification set-up and the moves to its
        // centre, a sweep, the high-magnification set-up, the pan to the
        // high-magnification view (and the scan when the fibre was off in y,
        // checked by position below), a second sweep.
        const QStringList log = commandLog();
        auto re = [](const QString& pattern) { return QRegularExpression("^" + pattern + "$"); };
        const QRegularExpression sweep = re("CAMERA:TRIGGER:SET\\? [1-9][0-9]*");
        const int inOrder = sequencetest::findInOrder(
            log, {re("MOTOR:TABLE:SET\\? 0 1000 2"), re("MIRROR:FLIP:IN\\?"), re("SET:AXIAL:PWM\\? 1 0"),
                  re("SET:RING:LIGHT\\? 1 80"), re("SET:RING:LIGHT\\? 3 80"), re("SET:RING:LIGHT\\? 5 80"),
                  re("SET:RING:LIGHT\\? 7 80"), re("MOVE\\? \\S+ 2"), re("MOVE\\? \\S+ 1"), sweep,
                  re("MIRROR:FLIP:OUT\\?"), re("SET:AXIAL:PWM\\? 1 80"), re("SET:RING:LIGHT\\? 1 0"),
                  re("SET:RING:LIGHT\\? 2 0"), re("SET:RING:LIGHT\\? 3 0"), re("SET:RING:LIGHT\\? 4 0"),
                  re("SET:RING:LIGHT\\? 5 0"), re("SET:RING:LIGHT\\? 6 0"), re("SET:RING:LIGHT\\? 7 0"),
                  re("SET:RING:LIGHT\\? 8 0"), re("MOVE\\? \\S+ 2"), sweep});
        if (inOrder < 0)
            for (const QString& line : log)
                if (!line.startsWith("MOVE:COMPLETE") && !line.startsWith("GET:TRIGGER:POSITION"))
                    qInfo().noquote() << "board:" << line;
        QVERIFY(inOrder > 0);

        // Centred by what the engine located in the overview: the
        // centre's offset at 0.00225 mm per pixel and the view distance.
        const QStringList files = cachePngs();
        QCOMPARE(files.size(), 2);
        const QString overview = files.filter(QRegularExpression("^\\d{14}__2x\\.png$")).value(0);
        const QString snapshot = files.filter(QRegularExpression("^\\d{14}_Station_10x\\.png$")).value(0);
        QVERIFY2(!overview.isEmpty() && !snapshot.isEmpty(), qPrintable(files.join(", ")));
        const QImage low = QImage(g_cacheDir + overview).convertToFormat(QImage::Format_Grayscale8);
        const QPointF located = locatedCentre(low, w->fiberType);
        const zh::sim::BoardState state = board->state();
        const double panHigh = kPanLow - (located.x() - low.width() / 2) * 0.00225 + distance;
        const double scanHigh = kScanLow - (located.y() - low.height() / 2) * 0.00225;
        QVERIFY2(std::abs(state.axes[2].positionMm - panHigh) < 0.001,
                 qPrintable(QString("pan %1, expected %2").arg(state.axes[2].positionMm, 0, 'f', 5).arg(panHigh)));
        QVERIFY2(std::abs(state.axes[1].positionMm - scanHigh) < 0.001,
                 qPrintable(QString("scan %1, expected %2").arg(state.axes[1].positionMm, 0, 'f', 5).arg(scanHigh)));
        QCOMPARE(w->motorControlWin->panCenterHighMag, float(state.axes[2].positionMm));

        // The overview (empty station: two underscores) saw the fibre where
        // the stage at the low-magnification centre puts it; the snapshot
        // carries "Station".
        // The overview shows the fibre where the stage at the
        // low-magnification centre puts it: the cladding (darker than the
        // ferrule around it) 100 px right of and 40 px above the middle.
        const int fx = low.width() / 2 + 100, fy = low.height() / 2 - 40;
        const int cladding = qGray(low.pixel(fx + 15, fy));
        const int ferrule = qGray(low.pixel(fx + 200, fy));
        QVERIFY2(cladding < ferrule - 30, qPrintable(QString("%1 %2").arg(cladding).arg(ferrule)));
        QVERIFY(qGray(low.pixel(low.width() / 2 - 15, low.height() / 2 - 40)) > ferrule - 20);
        QCOMPARE(w->lowMagView->imageFile, g_cacheDir + overview);

        // Only the first snapshot joined the list, at its scale, saved with
        // its metadata before it did.
        QCOMPARE(w->imageList.size(), 1);
        QVERIFY(w->currentImage);
        QCOMPARE(w->currentImage->nmPerPixel, 450.0f);
        QCOMPARE(w->currentImage->layers[0]->name, g_cacheDir + snapshot);
        const QStringList xmp = exiv2Xmp(g_cacheDir + snapshot);
        QVERIFY2(xmp.contains("Xmp.jyr.Magnification HIGH"), qPrintable(xmp.join(" | ")));
        QVERIFY2(xmp.contains("Xmp.jyr.nmPerPixel 450"), qPrintable(xmp.join(" | ")));
        QVERIFY2(xmp.contains("Xmp.jyr.ExposureTime 800"), qPrintable(xmp.join(" | ")));
        const QImage saved = QImage(g_cacheDir + snapshot).convertToFormat(QImage::Format_Grayscale8);
        QCOMPARE(saved, w->currentImage->layers[0]->image->convertToFormat(QImage::Format_Grayscale8));

        // The second exposure (twice the exposure, no gain) reached the
        // engine worker only; the first is the analysed image.
        QCOMPARE(worker->firstImage.convertToFormat(QImage::Format_Grayscale8), saved);
        QVERIFY(!worker->secondImage.isNull());
        QVERIFY(meanGrey(worker->secondImage) > meanGrey(worker->firstImage) * 1.2);

        // The cladding exposure and gain are active afterwards; the ferrule
        // values kept theirs.
        QCOMPARE(g_microscope->getExposureTime(), 800.0f);
        QVERIFY(std::abs(g_driver->getGainDb() - 2.0f) < 0.01f);
        QCOMPARE(w->claddingExposureHighMag, 800);
        QCOMPARE(w->claddingGainHighMag, 2);
        QCOMPARE(w->ferruleExposureHighMag, 1600);
        QCOMPARE(w->ferruleGainHighMag, 0);
        QCOMPARE(w->snapshotRole, 2);
    }

    void multiFibreTestTakesTheFirstPlannedPositionThenPansToTheNext()
    {
        emptyCache();
        w->fiberType = 2;
        // Step numbers 2 (pan) and 1 (scan), distances in mm.
        w->mpoMoves = {QPointF(2, 0.25), QPointF(1, 0.1), QPointF(2, 0.3)};
        const int images = w->imageList.size();
        captureUntilAnalysed([this] { w->mpoSequenceActive = false; }, [this] { w->startTestBtn->click(); });
        QVERIFY(w->mpoSequenceActive);
        // One image (no second exposure for an array), taken at the first
        // planned position: the centre of what the overview showed, the
        // view distance and the first step in pan, the second in scan; then
        // the stage pans left by the third step.
        QCOMPARE(w->imageList.size(), images + 1);
        const QStringList files = cachePngs();
        QCOMPARE(files.size(), 2);
        QCOMPARE(w->mpoStep, 2);
        const QImage low(g_cacheDir + files.filter(QRegularExpression("_2x\\.png$")).value(0));
        QVERIFY(!low.isNull());
        const QPointF located = locatedCentre(low, 2);
        const double panHigh = kPanLow - (located.x() - low.width() / 2) * 0.00225 + distance;
        const double scanHigh = kScanLow - (located.y() - low.height() / 2) * 0.00225;
        // The pan to the next position is queued to the motor worker.
        QTRY_VERIFY_WITH_TIMEOUT(std::abs(board->state().axes[2].positionMm - (panHigh + 0.25 - 0.3)) < 0.001, 10000);
        QVERIFY(std::abs(board->state().axes[1].positionMm - (scanHigh - 0.1)) < 0.001);
        // The next focus of the sequence sweeps 0.1 mm either side.
        QVERIFY(w->narrowFocus);
        g_messages.clear();
        g_previousHandler = qInstallMessageHandler(recordMessage);
        w->slotAutoFocus();
        qInstallMessageHandler(g_previousHandler);
        const QStringList request = g_messages.filter(QRegularExpression("^focusStart "));
        QCOMPARE(request.size(), 1);
        const QStringList words = request.first().split(' ');
        QVERIFY2(std::abs(words.value(3).toDouble() - words.value(1).toDouble() - 0.2) < 1e-4,
                 qPrintable(request.first()));
    }

    void noCladdingMovesByTheViewDistanceInPanOnly()
    {
        // Dark at low magnification: no cladding; no sweep.
        for (int channel : {1, 3, 5, 7})
            w->motorControlWin->setRingLightLevel(channel - 1, 0);
        w->focusOpen = false;
        w->localSequence->captureAbortedFlag() = false;
        w->find_CladdingsLM();
        w->focusOpen = true;
        for (int channel : {1, 3, 5, 7})
            w->motorControlWin->setRingLightLevel(channel - 1, 80);
        QVERIFY(!w->localSequence->captureAborted());
        const zh::sim::BoardState state = board->state();
        QVERIFY(std::abs(state.axes[2].positionMm - (kPanLow + distance)) < 0.001);
        QVERIFY(std::abs(state.axes[1].positionMm - kScanLow) < 0.001);
        QVERIFY(w->lowMagImageTaken);
    }

    void autoFocusAnalyzeLeavesTheLiveViewStopped()
    {
        emptyCache();
        w->fiberType = 1;
        w->startStreaming();
        QVERIFY(w->liveTimer->isActive());
        w->stationEdit->setText("bench/7");
        const int images = w->imageList.size();
        captureUntilAnalysed([this] { w->startStreaming(); }, [this] { w->instrumentControls.widgets().focusAnalyzeBtn->click(); });
        QCOMPARE(w->_analysisState, 3);
        QVERIFY(!w->liveTimer->isActive());
        QCOMPARE(w->imageList.size(), images + 1);
        // No location at high magnification: one snapshot file, its station
        // made safe as a name part.
        const QStringList files = cachePngs();
        QCOMPARE(files.size(), 1);
        QVERIFY2(QRegularExpression("^\\d{14}_bench_7_10x\\.png$").match(files.first()).hasMatch(),
                 qPrintable(files.first()));
    }

    void theCameraPagesRunTheLiveView()
    {
        w->stopStreaming();
        w->instrumentControls.widgets().cameraTabs->setCurrentIndex(0);
        QVERIFY(w->liveTimer->isActive());
        // The frame rate over a second of live frames.
        QTRY_VERIFY_WITH_TIMEOUT(w->fpsLabel->text().startsWith("FPS: ") && w->fpsLabel->text() != "FPS: 0", 10000);
        w->instrumentControls.widgets().cameraTabs->setCurrentIndex(2);
        QVERIFY(!w->liveTimer->isActive());
        QCOMPARE(w->fpsLabel->text(), QString("FPS: 0"));
        QVERIFY(w->cameraView->fitPending);
        w->instrumentControls.widgets().cameraTabs->setCurrentIndex(1);
        QVERIFY(w->liveTimer->isActive());

        // A camera whose frame size changed under the live view (as a focus
        // run that did not restore it would leave it): frames of the new
        // size in a buffer of that size.
        const int width = w->frameWidth;
        w->stopStreaming();
        QCOMPARE(setImageWidth(g_driver->cameraHandle, 1600), 0);
        w->startStreaming();
        QTRY_COMPARE_WITH_TIMEOUT(w->cameraView->image().width(), 1600, 10000);
        QCOMPARE(w->frameWidth, 1600);
        w->stopStreaming();
        QCOMPARE(setImageWidth(g_driver->cameraHandle, width), 0);
        w->startStreaming();
        QTRY_COMPARE_WITH_TIMEOUT(w->frameWidth, width, 10000);
    }

    // Snapshots carry the lights in force when they were taken and the
    // instrument's identity from the calibration file, as the exiv2 tool
    // reads them back.
    void snapshotsCarryTheLightsInForceAndTheCalibrationIdentity()
    {
        emptyCache();
        while (!w->imageList.isEmpty())
            w->slotCloseCurrentImage();
        QDir().mkpath(g_configDir);
        const QString calibration = g_configDir + "talcal.json";
        QFile file(calibration);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QString("{\"cal\": {\"chassis\": {\"sn\": \"ZH-0042\", \"pn\": \"PN-7\"}}}").toUtf8());
        file.close();
        w->readCalibration();
        QFile::remove(calibration);

        // High magnification, the axial power typed on the panel.
        w->motorControlWin->flipMagnificationMirror(true);
        w->instrumentControls.widgets().axialPowerEdit->setText("77");
        w->slotTenTimesPower();
        QVERIFY(w->slotSnapShot());
        QStringList xmp = exiv2Xmp(w->currentImage->layers[0]->name);
        for (const char* line : {"Xmp.jyr.axial 77", "Xmp.jyr.serialNumber ZH-0042", "Xmp.jyr.partNumber PN-7",
                                 "Xmp.jyr.Magnification HIGH"})
            QVERIFY2(xmp.contains(line), qPrintable(line + QString(" in ") + xmp.join(" | ")));

        // Low magnification under the ring light, north typed on the panel;
        // the axial channels under the axial light.
        w->motorControlWin->flipMagnificationMirror(false);
        w->instrumentControls.widgets().axialLightBtn->click();
        w->instrumentControls.widgets().northLedEdit->setText("33");
        w->slotUpdateNorthLight();
        w->instrumentControls.widgets().westLedEdit->setText("12");
        w->slotUpdateWestLight();
        QVERIFY(w->slotSnapShot());
        xmp = exiv2Xmp(w->currentImage->layers[0]->name);
        for (const char* line : {"Xmp.jyr.ringNorth 33", "Xmp.jyr.ringWest 12", "Xmp.jyr.Magnification LOW",
                                 "Xmp.jyr.serialNumber ZH-0042"})
            QVERIFY2(xmp.contains(line), qPrintable(line + QString(" in ") + xmp.join(" | ")));
        QVERIFY(xmp.filter("Xmp.jyr.axial").isEmpty());
        w->instrumentControls.widgets().ringLightBtn->click();
        w->instrumentControls.widgets().centerLedEdit->setText("21");
        w->slotUpdateCenterLight();
        QVERIFY(w->slotSnapShot());
        xmp = exiv2Xmp(w->currentImage->layers[0]->name);
        QVERIFY2(xmp.contains("Xmp.jyr.axialCenter 21"), qPrintable(xmp.join(" | ")));
        QVERIFY(xmp.filter("Xmp.jyr.ring").isEmpty());

        // Back to high magnification at the usual power.
        w->motorControlWin->flipMagnificationMirror(true);
        w->instrumentControls.widgets().axialPowerEdit->setText("80");
        w->slotTenTimesPower();
    }

    // Two snapshots within one second: two files, each record naming its own.
    void twoSnapshotsInOneSecondAreBothKept()
    {
        emptyCache();
        while (!w->imageList.isEmpty())
            w->slotCloseCurrentImage();
        w->motorControlWin->flipMagnificationMirror(true);
        w->stationEdit->setText("Pair");
        // Tries again while the pair straddles a second, which a loaded
        // machine makes likely; the names' own seconds tell.
        QStringList files;
        for (int attempt = 0; attempt < 10; ++attempt) {
            while (!w->imageList.isEmpty())
                w->slotCloseCurrentImage();
            emptyCache();
            QVERIFY(w->slotSnapShot());
            QVERIFY(w->slotSnapShot());
            QCOMPARE(w->imageList.size(), 2);
            files.clear();
            for (const talImage* image : qAsConst(w->imageList))
                files << QFileInfo(image->layers[0]->name).fileName();
            if (files.at(0).left(14) == files.at(1).left(14))
                break;
        }
        const QString stamp = files.first().left(14);
        QCOMPARE(files, QStringList({stamp + "_Pair_10x.png", stamp + "_Pair_10x_2.png"}));
        for (const QString& name : qAsConst(files))
            QVERIFY2(QFileInfo(g_cacheDir + name).size() > 0, qPrintable(name));
        QVERIFY(!exiv2Xmp(g_cacheDir + files.at(1)).isEmpty());
    }

    // An image opened while the live view runs shows on the image page of
    // the main tab widget, and the live view stops behind it.
    void openingAnImageStopsTheLiveView()
    {
        w->instrumentControls.widgets().cameraTabs->setCurrentIndex(0);
        QVERIFY(w->liveTimer->isActive());
        const QString path = QDir::current().absoluteFilePath("opened.png");
        QImage image(64, 48, QImage::Format_Grayscale8);
        image.fill(100);
        QVERIFY(image.save(path));
        w->openThisImage(QImage(), path);
        QCOMPARE(w->instrumentControls.widgets().cameraTabs->currentIndex(), 2);
        QCOMPARE(w->mainStack->currentIndex(), 1);
        QVERIFY(!w->liveTimer->isActive());
        QVERIFY(w->instrumentControls.widgets().analyzeBtn->isEnabled());
    }

    void autoExposureWithoutAnImageMetersAroundTheFoundCentre()
    {
        while (!w->imageList.isEmpty())
            w->slotCloseCurrentImage();
        QVERIFY(!w->currentImage);
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
        w->setExposureFields(200.0f, true);
        w->startStreaming();
        g_messages.clear();
        g_previousHandler = qInstallMessageHandler(recordMessage);
        w->slotSetAutoExposure(true);
        // The busy cursor stays until the camera reports the end.
        QVERIFY(QApplication::overrideCursor());
        QTRY_VERIFY_WITH_TIMEOUT(!QApplication::overrideCursor(), 60000);
        qInstallMessageHandler(g_previousHandler);
        QVERIFY2(g_messages.contains("radius 62 minRadius 0 maxRadius 62 nmpp 450"),
                 qPrintable(g_messages.filter("radius").join(" | ")));
        QVERIFY(g_messages.filter(QRegularExpression("^setAutoExposure")).isEmpty());
        QVERIFY2(w->instrumentControls.widgets().exposureEdit->text().toInt() > 200, qPrintable(w->instrumentControls.widgets().exposureEdit->text()));
        QCOMPARE(w->instrumentControls.widgets().exposureSlider->value(), w->instrumentControls.widgets().exposureEdit->text().toInt());
    }
};

QTEST_MAIN(MainWindowSequenceTest)
#include "MainWindowSequenceTest.moc"
