// A test on the companion instrument as the main window runs it: starting
// it, one image per end face of the result with the instrument's zones,
// cladding, defects and scratches, the files of the result, the verdict, the
// errors, and the REST API's view of it (the endpoint object, the release of
// a waiting test run).

#include "MainWindow.h"

#include "ConfigWin.h"
#include "FeatureId.h"
#include "FileNames.h"
#include "Globals.h"
#include "Theme.h"
#include "WholeFile.h"
#include "ImageLayer.h"
#include "RavlinAPI.h"
#include "RavlinThread.h"
#include "ResultMetadata.h"
#include "RestListenerHost.h"
#include "cReports.h"
#include "restThread.h"
#include "snapshotView.h"
#include "talAnimateButton.h"
#include "talCheckBox.h"
#include "talImage.h"
#include "talListWidget.h"
#include "talListener.h"

#include <QApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QListWidgetItem>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QThread>

#include <algorithm>
#include <cstring>

namespace {


// What the REST endpoints read of the main window, read on the GUI thread.
class MainWindowRestHost : public RestListenerHost
{
public:
    explicit MainWindowRestHost(MainWindow* window) : m_window(window) {}
    QObject* guiObject() override { return m_window; }
    QString testState() override { return m_window->getTestState(); }
    QStringList testInfo() override
    {
        // The list carries no names, so the position alone tells the fields apart.
        // showRavlinResults() hands setResultInfo() the same seven in the same order; a change
        // here belongs there too.
        return {m_window->getCustomer(),           m_window->getTesterID(), m_window->getPartNumber(),
                m_window->getSerialNumber(),       m_window->getConnectorFiberPort(),
                m_window->getStation(),            m_window->getNotes()};
    }
    RestTestResult testResult() override { return m_window->restTestResult(); }

private:
    // Borrowed, not owned: the window must outlive every call made through this host.
    MainWindow* m_window;
};

QString now(const char* format)
{
    // Local time. The format sets how unique a file name is: "zzz" adds milliseconds, while a
    // format ending in "mm" repeats for a whole minute.
    return QDateTime::currentDateTime().toString(QLatin1String(format));
}

// Decides whether an end face gets a cladding, zones, defects and scratches in slotEndFace() and a
// report of its own in generateRavlinReports().
bool isTested(const QString& status)
{
    return !zh::verdict::instrumentFibreIgnored(status);
}

// Pixels from micrometres at the image's scale (0 without a scale).
float toPixels(double um, double nmPerPixel)
{
    // A 125 um cladding at 500 nm per pixel gives 125 * 1000 / 500 = 250 pixels. The check also
    // keeps a missing scale from dividing by zero.
    return nmPerPixel > 0 ? float(um * 1000.0 / nmPerPixel) : 0.0f;
}

InspectionZone zoneOf(const RavlinAPI::zoneDefinition& zone)
{
    // The defaults come first, so that fields the instrument does not send hold a defined value
    // and those it sends are not overwritten.
    InspectionZone z;
    z.setDefaults();
    z.setZoneName(zone.name);
    z.setPasses(zone.passesAll);
    z.setPassesDefects(zone.passesDefects);
    z.setPassesScratches(zone.passesScratches);
    z.setInnerDiameterUM(zone.innerDiameterUM);
    z.setOuterDiameterUM(zone.outerDiameterUM);
    return z;
}

// The defect outlines of a label grid of two signed bytes per pixel: the
// points of each label of 2 or more, in walking order. Only the pixels the
// grid holds are read, whatever size it is said to have.
QHash<int, QList<ZH_Point>> outlinesOf(const QByteArray& grid, int width, int height)
{
    QHash<int, QList<ZH_Point>> outlines;
    if (width <= 0 || height <= 0)
        return outlines;
    // The product is taken in 64 bits so that large sizes cannot overflow. A grid of 10 x 10
    // pixels with only 120 bytes is read for 60 pixels, not 100.
    const qint64 pixels = std::min<qint64>(qint64(width) * height, grid.size() / 2);
    const auto* bytes = reinterpret_cast<const qint8*>(grid.constData());
    for (qint64 p = 0; p < pixels; ++p) {
        // Both bytes of a pixel add up to its label. Sums below 2 belong to no defect and are
        // dropped. With a width of 4, pixel 6 becomes the point x = 2, y = 1.
        const int label = int(bytes[2 * p]) + int(bytes[2 * p + 1]);
        if (label >= 2)
            outlines[label].append(ZH_Point{int32_t(p % width), int32_t(p / width), 0});
    }
    return outlines;
}

} // namespace

// ---- the REST side

std::unique_ptr<RestListenerHost> MainWindow::makeRestHost()
{
    return std::make_unique<MainWindowRestHost>(this);
}

RESTRequestListener* MainWindow::createRestListener()
{
    // The listener gets a bare pointer while restHost keeps the ownership, so restHost has to be
    // filled before this call and must outlive the listener.
    return new talListener(restHost.get());
}

// Ends the wait for a remote test; an empty text means success. showRavlinResults() calls it for a
// finished test and slotErrorResult() for a failed one.
void MainWindow::releaseRemoteTestWait(const QString& errorText)
{
    // The first release settles the outcome: it drops the flag, so a second error for the same
    // test cannot replace the stored text. An error outside a remote test is not stored at all.
    if (remoteTestActive) {
        remoteTestActive = false;
        remoteTestError = errorText;
    }
    // Released even when no remote test is marked active, so that a waiting request is not left
    // hanging.
    if (restServer)
        restServer->releaseSemaphore(errorText);
}

RestTestResult MainWindow::restTestResult()
{
    RestTestResult outcome;
    // The stored error wins over any result data, and it stays until startRemoteTest() clears it.
    // Until then each request for the result gets the same failure.
    if (!remoteTestError.isEmpty()) {
        outcome.failed = true;
        outcome.error = remoteTestError;
        return outcome;
    }
    outcome.result = getTestResult();
    return outcome;
}

QByteArray MainWindow::getTestResult()
{
    if (!g_ravlinAPI)
        return QByteArray();
    // The JSON is built anew on each call from the name lists that slotEndFace() fills and the
    // report path that showRavlinResults() sets, so its content depends on how far the test has
    // come.
    return g_ravlinAPI->buildResultJson(lowMagImageNames, fibreImageNames, overlayImageNames, ravlinReportPath,
                                        configWin && configWin->isIncludeInspectionDetails());
}

void MainWindow::connectRemoteFlowSignals()
{
    // The companion instrument's signals are connected in both modes (they
    // never fire in local mode).
    if (g_ravlinAPI) {
        // These connections are matched by text at run time: renaming a signal, slot or argument
        // type still compiles, but the connection then fails with only a warning. The unique flag
        // lets this method run again without doubling the slots.
        connect(g_ravlinAPI, SIGNAL(sigEndFace(RavlinAPI::EndFace*,int)), this,
                SLOT(slotEndFace(RavlinAPI::EndFace*,int)), Qt::UniqueConnection);
        connect(g_ravlinAPI, SIGNAL(sigErrorResult(QString)), this, SLOT(slotErrorResult(QString)),
                Qt::UniqueConnection);
    }
    if (g_ravlinThread) {
        connect(g_ravlinThread, SIGNAL(sigShowRavlinResults()), this, SLOT(showRavlinResults()),
                Qt::UniqueConnection);
        connect(g_ravlinThread, SIGNAL(sigTestStarted()), this, SLOT(slotTestStarted()), Qt::UniqueConnection);
        connect(g_ravlinThread, SIGNAL(sigErrorDetect(QString)), this, SLOT(slotErrorResult(QString)),
                Qt::UniqueConnection);
    }
    // The Start button drives the instrument only in client mode, so it is left unconnected here
    // otherwise.
    if (!g_instrumentClientMode)
        return;
    if (startTestBtn)
        connect(startTestBtn, SIGNAL(clicked(bool)), this, SLOT(slotStartTest()), Qt::UniqueConnection);
}

// ---- starting a test

void MainWindow::slotTestStarted()
{
    // A start announced by the client thread takes the same path as a press of the Start button.
    slotStartTest();
}

// Waits for the live view, clears the previous result and then starts the capture. If the
// instrument does not go live in time, the test ends through slotErrorResult() and the old result
// stays as it is.
void MainWindow::startRemoteTest()
{
    auto state = [] { return g_ravlinAPI ? g_ravlinAPI->read(&RavlinAPI::state) : QString(); };
    qDebug().noquote() << "slotStartTest" << state();
    // Set before the wait, because releaseRemoteTestWait() stores an error only while this flag is
    // up. Set later, a "not in live mode" failure would not reach the REST side.
    remoteTestActive = true;
    remoteTestError.clear();

    // Up to 20 checks 100 ms apart for the live view; the client keeps
    // polling on its own thread, so a new state shows at the next check.
    QApplication::setOverrideCursor(Qt::BusyCursor);
    int checks = 0;
    while (state() != QLatin1String("live")) {
        // The state is looked at before each pause, so the error comes after 20 pauses of 100 ms,
        // about two seconds. An instrument that is already live costs no pause.
        if (checks == 20) {
            // This path returns early, so it has to take back the busy cursor itself.
            QApplication::restoreOverrideCursor();
            slotErrorResult(tr("Cannot start test\nnot in live mode"));
            // Asks for the live view, so that a later attempt can find the instrument ready.
            if (g_ravlinThread)
                g_ravlinThread->invokeGoLive();
            return;
        }
        // This blocks the GUI thread and no events are handled meanwhile; a state update that
        // needed this thread's event loop would not arrive during the wait.
        QThread::msleep(100);
        ++checks;
        qDebug().noquote() << "state" << state() << checks;
    }
    QApplication::restoreOverrideCursor();

    if (cameraTabs)
        cameraTabs->setCurrentIndex(2);
    // The button stays out of its idle state until showRavlinResults() or slotErrorResult() sets
    // it back.
    setStartTestIdle(false);
    // Has to come before the capture: slotEndFace() only appends to the name lists, so old names
    // would otherwise be mixed into the new result.
    clearRemoteResult();

    slotCaptureAnalyzeImage();
    if (printReportBtn)
        printReportBtn->hide();
}

void MainWindow::clearRemoteResult()
{
    if (resultBanner) {
        resultBanner->setText(QString());
        resultBanner->setStyleSheet(Theme::idleBanner());
    }
    lowMagImageNames.clear();
    fibreImageNames.clear();
    overlayImageNames.clear();
}

void MainWindow::captureAnalyzeRemote()
{
    qDebug().noquote() << "slotCaptureAnalyzeImage(1) _analysisState" << _analysisState;
    QApplication::setOverrideCursor(Qt::BusyCursor);
    if (_analysisState == 6) {
        // The old images go before the test is requested, so that the end faces of the new result
        // arrive in an empty list.
        closeAllImages();
        if (g_ravlinThread)
            g_ravlinThread->invokeTestStart();
    }
    qDebug().noquote() << "slotCaptureAnalyzeImage(2)";
}

// ---- one end face

void MainWindow::slotEndFace(RavlinAPI::EndFace* endFace, int index)
{
    if (!endFace || !g_ravlinAPI)
        return;
    const QString status = endFace->status;
    qDebug().noquote() << "slotEndFace()" << status;
    const QString baseName = makeTestBaseName();
    // The first end face opens a new result: its base name and folder are kept for all that
    // follow. Clearing the connector name makes the next use of the connector picture write a new
    // file.
    if (index == 1) {
        testBaseName = baseName;
        endFaceFolder = QString("%1%2/").arg(g_cacheDir, testBaseName);
        QDir().mkpath(endFaceFolder);
        connectorImageName.clear();
    }
    const QImage fibre = endFace->highMag[0].image;
    // The size is that of the instrument's picture, even when a placeholder is shown in its place
    // below.
    captureImageWidth = fibre.width();
    captureImageHeight = fibre.height();

    const QString fibreName = QString("%1fiber%2_%3.jpeg").arg(endFaceFolder).arg(index).arg(now("yyyyMMddhhmmsszzz"));
    fibreImageNames.append(fibreName);
    // An ignored end face and one without a status get a placeholder picture, which is also what
    // is saved under the fibre's name.
    QImage shown = status == QLatin1String("ignored") ? QImage(":/IgnoreImage")
                   : status.isEmpty()                 ? QImage(":/UnknownImage")
                                                      : fibre;
    // Written under its name, so that the result and the reports name a
    // real file.
    if (saveImageFile(shown, fibreName))
        writeImageEXIF(fibreName);
    loadThisImage(shown, fibreName);
    // Without the "Images" list nothing picks the new image: it is the last.
    if (!imageListWidget && !imageList.isEmpty())
        currentImage = imageList.last();
    if (!currentImage)
        return;

    currentImage->overlayVisible = true;
    currentImage->nmPerPixel = float(endFace->nmPerPixel);
    g_resultMetadata.setNmPerPixel(endFace->nmPerPixel);
    currentImage->failed = !zh::verdict::instrumentFibrePasses(status);

    // The order matters: "ignored" and the empty status are picked out first, so that neither is
    // coloured by the pass or fail test. Only what remains turns red or green.
    QColor colour = status == QLatin1String("ignored") ? QColor(Qt::gray)
                    : status.isEmpty()                 ? highlightColor
                    : currentImage->failed             ? QColor("red")
                                                       : QColor("green");
    currentImage->verdictColor = colour;
    if (imageListWidget && imageListWidget->currentItem()) {
        imageListWidget->currentItem()->setBackground(QBrush(colour, Qt::SolidPattern));
        imageListWidget->currentItem()->setText(QString::number(index));
    }
    for (snapshotView* view : {mainView, secondView})
        if (view)
            view->setOverlayFlag(currentImage->overlayVisible);

    // When the instrument has one picture of the whole connector, it serves as the
    // low-magnification view for the end faces; otherwise a tested one uses its own.
    const bool connector = g_ravlinAPI->read(&RavlinAPI::connectorImageLoaded);
    auto lowMagFromConnector = [&] {
        // One file for the whole result, made at the first end face.
        if (connectorImageName.isEmpty()) {
            connectorImageName = QString("%1fiber_lowMag_%2.jpeg").arg(endFaceFolder, now("yyyyMMddhhmm"));
            saveImageFile(g_ravlinAPI->read(&RavlinAPI::connectorImage), connectorImageName);
        }
        currentImage->remoteImagePath = connectorImageName;
        currentImage->remoteImage = g_ravlinAPI->read(&RavlinAPI::connectorImage);
        lowMagImageNames.append(connectorImageName);
    };

    if (isTested(status)) {
        // The cladding has to be complete before the defects and scratches are added: both copy
        // its feature id as their parent, and scratches also take their pixel positions from its
        // centre.
        auto* cladding = new ZH_Cladding(freshCladding());
        cladding->centerX = float(endFace->fiberCenterXPix);
        cladding->centerY = float(endFace->fiberCenterYPix);
        cladding->diameterUm = float(endFace->claddingDiamUM);
        cladding->diameterPix = toPixels(endFace->claddingDiamUM, endFace->nmPerPixel);
        currentImage->addCladding(cladding);
        // The image takes the renderer over (the record never deletes it).
        currentImage->setSvgRenderer(endFace->highMag[1].svg);

        for (const RavlinAPI::zoneDefinition& zone : endFace->zones)
            currentImage->addZone(zoneOf(zone));

        const QHash<int, QList<ZH_Point>> outlines =
            outlinesOf(endFace->featureMap, endFace->featureMapWidth, endFace->featureMapHeight);
        // Labels start at 2, so defect 0 owns label 2 and defect 3 owns label 5. The order of the
        // defects must therefore stay as the instrument sent it. A defect without pixels gets an
        // empty outline.
        for (int i = 0; i < endFace->defects.size(); ++i) {
            QList<ZH_Point> points = outlines.value(i + 2);
            // The points were collected row by row from the top; reversed, the list starts with
            // the lowest row.
            std::reverse(points.begin(), points.end());
            slotAddRavlinParticle(endFace->defects.at(i), cladding, points);
        }
        for (Scratch* scratch : endFace->scratches)
            slotAddRavlinScratch(scratch, cladding, currentImage->nmPerPixel);

        if (connector) {
            lowMagFromConnector();
        } else {
            // The time stamp alone would give two end faces of one second
            // the same file: the index keeps them apart.
            const QString lowMagName = QString("%1fiber_lowMag_%2_%3.jpeg")
                                           .arg(endFaceFolder, now("yyyyMMddhhmmss"))
                                           .arg(index);
            currentImage->remoteImagePath = lowMagName;
            currentImage->remoteImage = endFace->lowMag[0].image;
            lowMagImageNames.append(lowMagName);
            saveImageFile(currentImage->remoteImage, lowMagName);
        }
        // The overlay takes the size of the label grid, because the outline points are counted in
        // that grid.
        currentImage->overlayWidth = endFace->featureMapWidth;
        currentImage->overlayHeight = endFace->featureMapHeight;

        // The drawing also gives the defects and scratches their zones.
        createOverlay(false);

        // The counts of the end face's zones, for its report.
        const zh::verdict::InspectionVerdict counted =
            zh::verdict::judge(zh::verdict::Source::Instrument, {cladding}, currentImage->allParticles(),
                               currentImage->allScratches(), currentImage->zones);
        // Only one cladding is judged, so the first fibre is this end face. Without a fibre the
        // list is empty and no counts are set.
        const QVector<zh::verdict::ZoneVerdict> zones =
            counted.fibres.isEmpty() ? QVector<zh::verdict::ZoneVerdict>() : counted.fibres.first().zones;
        // The end faces count from 1 here but from 0 in this call: the third end face is stored
        // under 2.
        for (int z = 0; z < zones.size(); ++z)
            g_ravlinAPI->setZoneCounts(index - 1, z, zones.at(z).defects, zones.at(z).scratches);
    } else if (connector) {
        // An end face that was not tested still shows the connector picture, though it gets no
        // cladding, zones or defects.
        lowMagFromConnector();
    }

    // The overlay snapshot: the image's part of the main view as drawn.
    const QString overlayName =
        QString("%1overlay%2_%3.jpeg").arg(endFaceFolder).arg(index).arg(now("yyyyMMddhhmmsszzz"));
    // The grab must follow createOverlay(), since it copies what the view shows. The picture's
    // corners are mapped from the scene to the view, so the cut-out follows the current zoom and
    // position.
    if (mainView) {
        const QImage* picture = currentImage->layers[currentImage->currentLayer]->image;
        const QRect area = mainView->mapFromScene(QRectF(0, 0, picture->width(), picture->height())).boundingRect();
        saveImageFile(mainView->grab(area).toImage(), overlayName);
    }
    // The name is added even when there is no main view to grab from, so the list grows by one for
    // each end face that gets this far.
    overlayImageNames.append(overlayName);
}

void MainWindow::slotAddRavlinParticle(Particle* defect, ZH_Cladding* cladding, QList<ZH_Point> points)
{
    if (!defect || !currentImage)
        return;
    auto* record = new ZH_FullParticle;
    ZH_Particle* p = record->particle;
    // The parent id ties the defect to its fibre. A missing cladding is tolerated here, and the id
    // is then left as the new record has it.
    if (cladding)
        std::memcpy(p->head.parentId, cladding->head.featureId, ZH_FEATURE_ID_LEN);
    // Only the exact text "dirt" gives code 0; any other kind, an empty one included, gives 1.
    p->Type = defect->kind == QLatin1String("dirt") ? 0 : 1;
    p->AreaUM2 = float(defect->areaUM2);
    p->DiameterUM = float(defect->diameterUM);
    p->MinRadiusUM = float(defect->minRadiusUM);
    p->MaxRadiusUM = float(defect->maxRadiusUM);
    p->XCentroidUM = float(defect->xCentroidUM);
    p->YCentroidUM = float(defect->yCentroidUM);
    p->Passes = defect->passes ? 0 : 1;
    record->points = points;
    record->color = p->Passes == 1 ? particleColor : instrumentParticleColor;
    record->label = defect->label;
    currentImage->addParticle(record);
}

void MainWindow::slotAddRavlinScratch(Scratch* scratch, ZH_Cladding* cladding, float nmPerPixel)
{
    // Unlike a defect, a scratch cannot do without the cladding, because its ends are placed
    // relative to the cladding's centre.
    if (!scratch || !cladding || !currentImage)
        return;
    auto* record = new ZH_FullScratch;
    ZH_Scratch* s = record->scratch;
    std::memcpy(s->head.parentId, cladding->head.featureId, ZH_FEATURE_ID_LEN);
    // The program's polarity names: code 0 "Light", 1 "Dark".
    s->Polarity = scratch->polarity.startsWith(QLatin1String("light")) ? 0 : 1;
    s->IntersectsCore = scratch->intersectsCore;
    s->MinRadiusUM = float(scratch->minRadiusUM);
    s->MaxRadiusUM = float(scratch->maxRadiusUM);
    s->LengthUM = float(scratch->lengthUM);
    s->WidthUM = float(scratch->widthUM);
    s->X1UM = float(scratch->x1UM);
    s->Y1UM = float(scratch->y1UM);
    s->X2UM = float(scratch->x2UM);
    s->Y2UM = float(scratch->y2UM);
    s->Quality = float(scratch->quality);
    s->Passes = scratch->passes ? 1 : 0;
    s->widthPix = toPixels(scratch->widthUM, nmPerPixel);
    // The instrument measures from the fibre centre, the image from its corner. An x of -10 um at
    // 500 nm per pixel is -20 pixels; with the centre at 640 the scratch begins at 620. Without a
    // scale both ends fall on the centre.
    s->beginX = toPixels(scratch->x1UM, nmPerPixel) + cladding->centerX;
    s->beginY = toPixels(scratch->y1UM, nmPerPixel) + cladding->centerY;
    s->endX = toPixels(scratch->x2UM, nmPerPixel) + cladding->centerX;
    s->endY = toPixels(scratch->y2UM, nmPerPixel) + cladding->centerY;
    // Starts without zones; createOverlay() assigns them when slotEndFace() draws the image.
    s->Zones = 0;
    record->color = scratchColor;
    record->zoneName = scratch->zoneName;
    currentImage->addScratch(record);
}

void MainWindow::slotAddRavlinZone(RavlinAPI::zoneDefinition zone)
{
    if (currentImage)
        currentImage->addZone(zoneOf(zone));
}

// ---- the whole result

void MainWindow::showRavlinResults()
{
    if (!g_ravlinAPI)
        return;
    const bool loading = g_ravlinAPI->read(&RavlinAPI::loadingSavedResult);
    if (currentImage)
        setOverlayCheckQuietly(currentImage->overlayVisible);
    setResultTables();
    if (lowMagView && currentImage) {
        // A deep copy, so that the view does not share pixel data with the image record.
        lowMagView->setImage(currentImage->remoteImage.copy(), false);
        lowMagView->imageFile = currentImage->remoteImagePath;
    }
    g_ravlinAPI->setResultInfo({getCustomer(), getTesterID(), getPartNumber(), getSerialNumber(),
                                getConnectorFiberPort(), getStation(), getNotes()});

    // Emptied first, so that a loaded result or a test without reports does not carry the path of
    // an earlier report.
    ravlinReportPath.clear();
    if (!loading) {
        QDir().mkpath(g_resultsDir);
        // Stored under the base name that the first end face set, so the file matches the folder
        // of its images.
        zh::files::writeFileWhole(QString("%1%2.json").arg(g_resultsDir, testBaseName),
                                  g_ravlinAPI->read(&RavlinAPI::resultJson));
        if (configWin && configWin->isGenerateReports())
            ravlinReportPath = generateRavlinReports();
    }
    getTestResult();

    if (!loading) {
        setStartTestIdle(true);
        if (g_ravlinThread)
            g_ravlinThread->invokeGoLive();
        // Comes after the report path is set, because the waiting request may read the result at
        // once and buildResultJson() takes that path.
        releaseRemoteTestWait(QString());
    }

    const QString status = g_ravlinAPI->read(&RavlinAPI::resultStatus);
    if (resultBanner) {
        resultBanner->setText(QString("TEST %1").arg(status.toUpper()));
        // Only a status that counts as failing gets the fail look; any other gets the pass look.
        // The text shows the status itself, "pass" becoming "TEST PASS".
        const bool fail = zh::verdict::instrumentFibreFails(status);
        resultBanner->setStyleSheet(Theme::banner(fail ? Theme::BannerLook::Fail : Theme::BannerLook::Pass));
    }
    if (currentImage)
        for (snapshotView* view : {mainView, secondView})
            if (view)
                view->setStyleSheet(Theme::imageViewVerdictFrame(currentImage->verdictColor.name()));
    if (printReportBtn)
        printReportBtn->show();
    QApplication::restoreOverrideCursor();
}

QString MainWindow::generateRavlinReports()
{
    if (!reportWorker || !g_ravlinAPI)
        return QString();
    const QString suffix = reportWorker->outputMode() == 1 ? ".pdf" : ".html";
    // The overlay pictures contain the drawn defects, the fibre pictures do not; the setting picks
    // which of the two go into the report.
    const QStringList images = configWin && configWin->isDefectOverlay() ? overlayImageNames : fibreImageNames;
    const QString templateName = configWin ? configWin->getTemplateName() : QString();
    const QString logo = configWin ? configWin->logoFileName : QString();
    QString firstReport;

    if (configWin && configWin->isPerFiberReport()) {
        const int count = g_ravlinAPI->read(&RavlinAPI::endFaceCount);
        for (int i = 1; i <= count; ++i) {
            // The count was read in a separate step, so the index is checked again under the lock.
            // If the list has become shorter, an empty status comes back instead of a read past
            // its end.
            const QString status = g_ravlinAPI->withLock([i](const RavlinAPI& m) {
                return size_t(i) <= m.endFaces.size() ? m.endFaces[size_t(i - 1)]->status : QString();
            });
            if (!isTested(status))
                continue;
            const QString name = QString("fiber%1_%2").arg(i).arg(testBaseName);
            const QString outputBase = g_reportsDir + name.section('/', -1);
            reportWorker->invokeGenerateRavlinReport(g_ravlinAPI, lowMagImageNames, images, outputBase, templateName,
                                                     logo, true, i);
            // Several files are written but only one path can be returned: that of the first
            // tested end face.
            if (firstReport.isEmpty())
                firstReport = outputBase + suffix;
        }
        // Without a template the per-fibre reports are not written.
        return reportWorker->hasTemplate() ? firstReport : QString();
    }
    const QString outputBase = g_reportsDir + testBaseName;
    reportWorker->invokeGenerateRavlinReport(g_ravlinAPI, lowMagImageNames, images, outputBase, templateName, logo,
                                             false, 0);
    return outputBase + suffix;
}

void MainWindow::loadRavlinResultFile(const QString& path)
{
    if (!g_ravlinAPI)
        return;
    QApplication::setOverrideCursor(Qt::BusyCursor);
    // The name lists and images are emptied before the file is decoded, since decoding already
    // fills them through slotEndFace().
    clearRemoteResult();
    closeAllImages();
    // The decoder announces the end faces on this thread: the slots run
    // before loadResultFile returns.
    g_ravlinAPI->write(&RavlinAPI::loadingSavedResult, true);
    if (g_ravlinAPI->loadResultFile(path))
        showRavlinResults();
    // Reset whether or not the file could be read; left set, the next real test would be neither
    // saved nor released.
    g_ravlinAPI->write(&RavlinAPI::loadingSavedResult, false);
    for (QPushButton* button : {newTestBtn, printReportBtn})
        if (button)
            button->setEnabled(true);
    QApplication::restoreOverrideCursor();
}

// ---- errors

void MainWindow::slotErrorResult(QString code)
{
    // Whatever the code, a new test can be started again; the "No Tip Attached" case below then
    // changes the button once more, so this call has to stay first.
    setStartTestIdle(true);
    QString bannerText = code;
    // Two wordings are kept: the banner may break its line, the stored one is a single line for
    // the REST side. Codes without a stored text are passed on as they came.
    QString storedText;
    if (code == QLatin1String("TEST_ERROR_CONFIG")) {
        bannerText = "Inspection Error\nCheck Configuration";
        storedText = "Inspection Error. Check Configuration";
    } else if (code == QLatin1String("TEST_ERROR_REINSERT")) {
        bannerText = "Inspection Error\nReinsert tip";
        storedText = "Inspection Error. Reinsert tip";
    } else if (code == QLatin1String("SCPI_CONNECT_ERROR")) {
        storedText = "SCPI Connection Error";
        bannerText = storedText;
    } else if (code == QLatin1String("NONE")) {
        // "NONE" only empties the banner text; it does not end a running remote test.
        bannerText.clear();
    } else if (code == QLatin1String("No Tip Attached")) {
        set_startBtn(tr("Start Test"), QColor(66, 255, 66, 30), false);
    }
    // The text replaces the result JSON, so that an earlier result is not kept after one of these
    // three errors.
    if (!storedText.isEmpty() && g_ravlinAPI)
        g_ravlinAPI->write(&RavlinAPI::resultJson, storedText.toUtf8());

    if (code != QLatin1String("NONE")) {
        // Every outcome but "NONE" ends the remote test: a waiting test run
        // is answered with the error, and so is a later GET test/result; a
        // start the instrument has not taken up yet is withdrawn, so that
        // no test runs after its failure was reported.
        releaseRemoteTestWait(storedText.isEmpty() ? code : storedText);
        if (g_ravlinThread)
            g_ravlinThread->invokeCancelTestStart();
    }
    if (resultBanner) {
        resultBanner->setText(bannerText);
        resultBanner->setStyleSheet(Theme::banner(Theme::BannerLook::Warning));
    }
}
