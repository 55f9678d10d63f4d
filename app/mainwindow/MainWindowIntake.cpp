// One analysis run of the local mode, from the request to the verdict: the
// current image and the result metadata are prepared and the analysis is
// queued to the image-engine worker; its claddings, particles and scratches
// arrive one by one (also when a result file is read back); the completion
// judges, saves and reports, then takes the next field of view of a
// multi-fibre connector or shows the banner. Also the plan of stage moves
// for multi-fibre connectors and picking claddings by clicking on the image.

#include "MainWindow.h"

#include "AgentLink.h"
#include "ConfigWin.h"
#include "EventWait.h"
#include "FileNames.h"
#include "Globals.h"
#include "IE_Thread.h"
#include "ImageLayer.h"
#include "JsonParser.h"
#include "MotorControlWin.h"
#include "ProfileWin.h"
#include "ResultMetadata.h"
#include "Theme.h"
#include "XmlParser.h"
#include "cReports.h"
#include "snapshotScene.h"
#include "snapshotView.h"
#include "talCheckBox.h"
#include "talImage.h"
#include "talListWidget.h"
#include "zhDriver.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDebug>
#include <QGraphicsRectItem>
#include <QLabel>
#include <QListWidgetItem>
#include <QPen>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>

#include <vector>

namespace {

constexpr int kButtonsOk = 1;
// Images whose scale lies below this were taken at high magnification
// (450 nm per pixel), the others at low (2250).
constexpr float kLowMagScaleFrom = 1350.0f;

bool sameCladding(const ZH_Cladding& a, const ZH_Cladding& b)
{
    return a.centerX == b.centerX && a.centerY == b.centerY && a.diameterPix == b.diameterPix;
}

} // namespace

// ---- the plan of a multi-fibre connector

void MainWindow::planMpoMoves()
{
    localSequence->planMoves(mpoRows, mpoColumns, fiberVSpacingUM, fiberHSpacingUM);
    QDebug line = qDebug().nospace();
    line << "mpo moves:";
    for (const QPointF& move : qAsConst(mpoMoves))
        line << " " << int(move.x()) << ": " << move.y();
}

void MainWindow::performMpoStep(int step, float distance)
{
    if (!motorControlWin)
        return;
    switch (step) {
    case 0:
    case 5:
        qDebug() << "Pan right" << ": " << distance;
        motorControlWin->panRight(distance);
        break;
    case 1:
        qDebug() << "Scan down" << distance;
        motorControlWin->scanDown(distance);
        break;
    case 2:
    case 3:
        qDebug() << "Pan left" << distance;
        motorControlWin->panLeft(distance);
        break;
    case 4:
        qDebug() << "Scan UP" << distance;
        motorControlWin->scanUp(distance);
        break;
    default:
        break;
    }
}

// ---- the start of a run

void MainWindow::slotAnalyzeImage()
{
    if (!currentImage)
        return;
    qDebug() << "slotAnalyzeImage(1)";
    showTestPhase(tr("Analyzing"));
    if (instrumentControls.widgets().analyzeBtn && sender() == instrumentControls.widgets().analyzeBtn)
        localSequence->analyseLoadedImage();

    const ImageLayer* layer = currentImage->layers[currentImage->currentLayer];
    if (layer->image->depth() > 8) {
        slotShowMessageBox(tr("Analyze"), tr("Cannot analyze image with depth greater than 8 bit."), kButtonsOk);
        if (instrumentControls.widgets().analyzeBtn)
            instrumentControls.widgets().analyzeBtn->setChecked(false);
        return;
    }

    QApplication::setOverrideCursor(Qt::BusyCursor);
    if (instrumentControls.widgets().analyzeBtn)
        instrumentControls.widgets().analyzeBtn->setChecked(true);
    setOverlayCheckQuietly(true);
    setAnalysisControlsEnabled(false);
    localSequence->setAnalysisRunning(true);
    if (agentLink)
        agentLink->putBusy(true);

    g_resultMetadata.setFiberType(fiberType);
    g_resultMetadata.setFiberName(fiberType == 1 ? "ZH_Simplex" : "ZH_Ribbon");
    g_resultMetadata.setNmPerPixel(currentImage->nmPerPixel);
    g_resultMetadata.setCoreDiameterUM(getCoreDiameter());
    g_resultMetadata.setCladdingDiameterUM(getCladdingDiameter());
    g_resultMetadata.setMaxZoneDiameterUM(getMaxZoneDiameter());

    for (snapshotView* view : {mainView, secondView})
        if (view) {
            view->clearOverlays(false);
            view->setOverlayFlag(true);
        }

    currentImage->clearAnalysis(false);
    openImages.forgetStoredResult(currentImage);
    currentImage->overlayVisible = true;
    clearResultTables();
    deleteCladdingList();

    currentImage->zones.clear();
    if (profileWin)
        for (const InspectionZone& zone : qAsConst(profileWin->zones))
            currentImage->addZone(zone);

    qDebug() << "Camera Handle" << cameraOpen;
    qDebug() << "Motor Handle" << (g_driver ? static_cast<void*>(g_driver->motorHandle) : nullptr);
    qDebug() << "IE Handle" << (g_ieThread ? g_ieThread->getIEHandle() : nullptr);

    // The scale recorded with the image tells its magnification (the
    // metadata window may still show another image's values).
    localSequence->setAnalysisMagnification(currentImage->nmPerPixel < kLowMagScaleFrom ? 0 : 1);
    if (g_ieThread) {
        g_ieThread->invokeAnalyzeImage(ZH_FiberType(fiberType),
                                       ZH_MotorMagnification(localSequence->analysisMagnification()));
    } else {
        // Nothing would ever complete the run: it ends as a failed one.
        qWarning() << "slotAnalyzeImage: no image-engine worker";
        QMetaObject::invokeMethod(this, [this] { slotAnalysisComplete(false); }, Qt::QueuedConnection);
    }
    qDebug() << "slotAnalyzeImage(2)";
}

void MainWindow::setAnalysisControlsEnabled(bool on)
{
    for (QWidget* widget : {static_cast<QWidget*>(imageListWidget), static_cast<QWidget*>(instrumentControls.widgets().analyzeBtn),
                            static_cast<QWidget*>(instrumentControls.widgets().profilesBtn), static_cast<QWidget*>(instrumentControls.widgets().metaDataBtn),
                            static_cast<QWidget*>(instrumentControls.widgets().cameraTabs)})
        if (widget)
            widget->setEnabled(on);
    setFileControlsEnabled(on);
    if (exitAct)
        exitAct->setEnabled(on);
    if (exitToolBtn && !g_instrumentClientMode)
        exitToolBtn->setEnabled(on);
}

// ---- records of the run (or of a result file read back)

void MainWindow::slotCladding(ZH_Cladding* cladding)
{
    if (!cladding)
        return;
    claddingList.append(new ZH_Cladding(*cladding));
    if (!currentImage) {
        delete cladding;
        return;
    }
    const QList<ZH_Cladding*>& picked = currentImage->selectedCladdings;
    const bool wanted = picked.isEmpty() || std::any_of(picked.cbegin(), picked.cend(), [&](const ZH_Cladding* p) {
                            return sameCladding(*p, *cladding);
                        });
    if (wanted)
        addCladdingToImage(cladding);
    else
        delete cladding;
}

void MainWindow::addCladdingToImage(ZH_Cladding* cladding)
{
    if (!currentImage || !cladding)
        return;
    currentImage->addCladding(cladding);
    for (snapshotView* view : analysisViews())
        view->addCladding(*cladding);
}

QList<snapshotView*> MainWindow::analysisViews() const
{
    QList<snapshotView*> views;
    if (mainView)
        views << mainView;
    if (isSecondViewSameImage())
        views << secondView;
    return views;
}

namespace {

// A particle or scratch of the run: coloured, kept by the image and drawn
// on the views that show it; freed when there is no image to keep it.
template <typename Record, typename Keep, typename Draw>
void takeDefect(Record* record, bool complete, talImage* image, const QColor& colour,
                const QList<snapshotView*>& views, Keep keep, Draw draw)
{
    if (!record)
        return;
    if (!image || !complete) {
        delete record;
        return;
    }
    record->color = colour;
    keep(image, record);
    for (snapshotView* view : views)
        draw(view, *record);
}

} // namespace

void MainWindow::slotParticle(ZH_FullParticle* particle)
{
    takeDefect(particle, particle && particle->particle, currentImage, Theme::particleColour(), analysisViews(),
               [](talImage* image, ZH_FullParticle* p) { image->addParticle(p); },
               [](snapshotView* view, const ZH_FullParticle& p) { view->addParticle(p); });
}

void MainWindow::slotScratch(ZH_FullScratch* scratch)
{
    takeDefect(scratch, scratch && scratch->scratch, currentImage, Theme::scratchColour(), analysisViews(),
               [](talImage* image, ZH_FullScratch* s) { image->addScratch(s); },
               [](snapshotView* view, const ZH_FullScratch& s) { view->addScratch(s); });
}

void MainWindow::slotInspectionZone(InspectionZone zone)
{
    qDebug() << "zone" << zone.ZoneName;
    if (currentImage)
        currentImage->addZone(zone);
}

void MainWindow::keepInspectionResult(InspectionResult result)
{
    inspectionResults.append(new InspectionResult(result));
}

void MainWindow::slotInspectionResult(InspectionResult result)
{
    keepInspectionResult(result);
    if (currentImage) {
        const QImage* picture = currentImage->layers[currentImage->currentLayer]->image;
        auto* cladding = new ZH_Cladding(freshCladding());
        cladding->centerX = float(picture->width() / 2);
        cladding->centerY = float(picture->height() / 2);
        cladding->diameterUm = float(result.CladdingDiameterUM);
        currentImage->addCladding(cladding);
    }
    qDebug() << "particle count" << inspectionResults.size();
}

void MainWindow::slotAnalysisTimer(int ms)
{
    for (snapshotView* view : analysisViews())
        if (!view->isMiniView()) {
            view->imageScene()->analysisTime = ms;
            view->imageScene()->update();
        }
}

void MainWindow::slotCheckWithinCladding(QPointF point)
{
    if (!currentImage)
        return;
    for (const ZH_Cladding* c : qAsConst(claddingList)) {
        const double d = c->diameterPix;
        const double dx = point.x() - c->centerX;
        const double dy = point.y() - c->centerY;
        if (dx * dx + dy * dy > d * d / 4)
            continue;
        auto* copy = new ZH_Cladding(freshCladding());
        *copy = *c;
        currentImage->addSelectedCladding(copy);
        if (!mainView)
            continue;
        auto* marker = new QGraphicsRectItem(c->centerX - d / 2 - 10, c->centerY - d / 2 - 10, d + 10, d + 10);
        marker->setPen(QPen(QBrush(Qt::yellow), 5, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        mainView->drawMode = shapeCladdingMarker;
        mainView->addDrawItem(shapeCladdingMarker, marker);
    }
}

// ---- the end of a run

bool MainWindow::fetchTwoExposureResult()
{
    if (!g_driver || frameWidth <= 0 || frameHeight <= 0)
        return false;
    std::vector<uint8_t> pixels(size_t(frameWidth) * size_t(frameHeight));
    ZH_Image result{};
    result.nmPerPixel = currentImage->nmPerPixel;
    result.width = frameWidth;
    result.height = frameHeight;
    result.bitsPerPixel = 8;
    result.data = pixels.data();
    const int code = g_driver->getInputImage(&result);
    qDebug() << "get_InputImage" << code;
    // Without a result the captured picture and its file stay as they are.
    if (code != 0)
        return false;
    QImage grey = QImage(pixels.data(), frameWidth, frameHeight, frameWidth, QImage::Format_Grayscale8).copy();
    currentImage->setImage(new QImage(grey));
    const QString path = currentImage->layers[currentImage->currentLayer]->name;
    showImage(grey, path, currentImage->nmPerPixel);
    if (saveImageFile(grey, path))
        writeImageEXIF(path);
    return true;
}

void MainWindow::generateAutomaticReport(const QString& baseName)
{
    if (!mainView || !configWin || !configWin->isGenerateReports())
        return;
    // Without a template the report would be an empty document: nothing is
    // written, not even the view's picture for it.
    if (reportWorker && !reportWorker->hasTemplate()) {
        slotReportNotWritten(baseName + (reportWorker->outputMode() == 1 ? ".pdf" : ".html"));
        return;
    }
    mainView->slotFitInView();
    const QRectF imageRect(currentImage->layers[currentImage->currentLayer]->image->rect());
    const QImage shot = mainView->grab(mainView->mapFromScene(imageRect).boundingRect()).toImage();
    if (!saveImageFile(shot, baseName + ".png") || !reportWorker)
        return;
    // "One report per fibre": each fibre of the image has a report of its own.
    if (configWin->isPerFiberReport() && currentImage->claddings.size() > 1) {
        for (int i = 0; i < currentImage->claddings.size(); ++i)
            reportWorker->invokeGenerateFibreReport(currentImage, baseName + ".png",
                                                    QString("%1_fiber%2").arg(baseName).arg(currentImage->firstFibre + i),
                                                    i, currentImage->firstFibre + i);
        return;
    }
    reportWorker->invokeGenerateReport(currentImage, baseName + ".png", baseName, currentImage->firstFibre);
}

void MainWindow::slotAnalysisComplete(bool ok)
{
    // The next field of view or the end of the test (the stage's way back
    // to low magnification) waits for the stage while painting; what would
    // start work meanwhile waits until this has returned.
    const zh::EventWait::Hold busy;
    qDebug() << "slotAnalysisComplete (1)";
    if (currentImage) {
        if (ok) {
            const QRectF seen =
                mainView ? mainView->mapToScene(mainView->viewport()->rect()).boundingRect() : QRectF();
            if (_analysisState != AnalysisState::LoadedImage && fiberType == 1
                && localSequence->analysisMagnification() == 0)
                fetchTwoExposureResult();

            // A field of view of a multi-fibre test numbers its fibres on
            // from those of the fields before it.
            const bool multiFibre = fiberType == 2 && currentImage->claddings.size() > 1;
            if (mpoSequenceActive)
                currentImage->firstFibre = localSequence->countFibres(currentImage->claddings.size());
            setDefectZones(true);
            bool failed = setResultTables();
            // An image without zones or claddings was not judged: it cannot
            // pass.
            if (!g_instrumentClientMode && openImages.currentVerdict().unjudged) {
                failed = true;
                localSequence->markInspectionError();
            }
            testFailed = testFailed || failed;
            currentImage->failed = failed;

            for (snapshotView* view : analysisViews())
                view->showDrawings();

            g_resultMetadata.setIec61300(failed ? "FAIL" : "PASS");
            const QString station = zh::files::safeFileNameComponent(fieldText(stationEdit));
            // A second analysis within the same second takes "_2", "_3" ...
            // after the name: it never overwrites the files of the first.
            const QString baseName = zh::files::freeStem(
                g_cacheDir + QString("%1_%2").arg(QDateTime::currentDateTime().toString("yyyyMMddhhmmss"),
                                                  station.isEmpty() ? QString("Station") : station),
                zh::files::resultFilesExist);
            // A multi-fibre image: the files of the field of view, and those
            // of each fibre with its own verdict.
            generateResultFiles(baseName);
            if (multiFibre)
                generateFibreResultFiles(baseName);
            generateAutomaticReport(baseName);

            if (mainView) {
                if (mainView->sceneRect().contains(seen))
                    mainView->zoomToRect(seen, false);
                else
                    mainView->zoomedToRect = false;
            }
        } else {
            // A refused or failed analysis judged nothing: the image fails.
            currentImage->failed = true;
            testFailed = true;
            g_resultMetadata.setIec61300("FAIL");
        }
        currentImage->clearSelectedCladdings();

        const QColor colour(currentImage->failed ? Qt::red : Qt::green);
        currentImage->verdictColor = colour;
        for (snapshotView* view : {mainView, secondView})
            if (view)
                view->setStyleSheet(Theme::imageViewVerdictFrame(currentImage->failed ? "red" : "green"));
        if (imageListWidget && imageListWidget->currentItem())
            imageListWidget->currentItem()->setBackground(colour);
        qDebug() << "slotAnalysisComplete (2)";
    }

    setAnalysisControlsEnabled(true);
    localSequence->setAnalysisRunning(false);
    if (instrumentControls.widgets().analyzeBtn)
        instrumentControls.widgets().analyzeBtn->setChecked(false);
    QApplication::restoreOverrideCursor();
    if (agentLink)
        agentLink->putBusy(false);

    bool chained = false;
    bool notTaken = false;
    if (localSequence->fieldsRemain()) {
        // The next field of view (by name: the capture's slots). An exit
        // confirmed while the files above were written ends the test here.
        localSequence->resumeForNextField();
        bool taken = false;
        QMetaObject::invokeMethod(this, "slotAutoFocus", Qt::DirectConnection);
        if (!localSequence->captureAborted())
            QMetaObject::invokeMethod(this, "slotSnapShot", Qt::DirectConnection, Q_RETURN_ARG(bool, taken));
        QPointF step;
        if (taken && !localSequence->captureAborted()) {
            if (localSequence->nextStep(&step))
                performMpoStep(int(step.x()), float(step.y()));
            slotAnalyzeImage();
            chained = true;
        } else {
            // Analysing the previous image again would judge it twice: the
            // test ends, failed, with the capture's reason.
            qWarning().noquote() << "slotAnalysisComplete: the next field of view was not taken"
                                 << localSequence->abortText();
            testFailed = true;
            notTaken = true;
        }
    }
    if (!chained) {
        setStartTestIdle(true);
        showTestVerdict(testFailed, localSequence->inspectionError());
        if (motorControlWin && motorControlWin->connected && _analysisState == AnalysisState::LocalTest)
            motorControlWin->slotMagTabChanged(1);
        localSequence->endTest();
        localSequence->clearTestVerdict();
        slotCloseMessageBox();
        if (notTaken && !localSequence->abortText().isEmpty() && !localSequence->exitRequested())
            slotShowMessageBox(tr("Camera"), localSequence->abortText(), kButtonsOk);
    }
    qDebug() << "slotAnalysisComplete (3)";
}

void MainWindow::showTestVerdict(bool failed, bool error)
{
    // The whole test's verdict: an image not judged makes it an inspection
    // error, any failing field of view a fail.
    zh::verdict::InspectionVerdict test;
    test.failed = failed;
    test.unjudged = error;
    verdictBanner.setVerdict(test);
}

// ---- connections

void MainWindow::connectAnalysisSignals()
{
    if (xmlParser) {
        connect(xmlParser, &XmlParser::sigInspectionZone, this, &MainWindow::slotInspectionZone);
        connect(xmlParser, &XmlParser::sigInspectionResult, this, &MainWindow::slotInspectionResult);
        connect(xmlParser, &XmlParser::sigParticle, this, &MainWindow::slotParticle);
        connect(xmlParser, &XmlParser::sigScratch, this, &MainWindow::slotScratch);
        connect(xmlParser, &XmlParser::sigCladding, this, &MainWindow::slotCladding);
    }
    if (jsonParser) {
        connect(jsonParser, &JsonParser::sigZone, this, &MainWindow::slotInspectionZone);
        connect(jsonParser, &JsonParser::sigParticle, this, &MainWindow::slotParticle);
        connect(jsonParser, &JsonParser::sigScratch, this, &MainWindow::slotScratch);
        connect(jsonParser, &JsonParser::sigCladding, this, &MainWindow::slotCladding);
    }
    if (fiberTable && g_instrumentClientMode)
        connect(fiberTable, &QTableWidget::cellClicked, this, &MainWindow::slotSelectFiberImage);
    if (zoneTable)
        connect(zoneTable, &QTableWidget::itemClicked, this, &MainWindow::slotReportItemSelected);
    if (defectTable)
        connect(defectTable, &QTableWidget::itemClicked, this, &MainWindow::slotDefectItemSelected);
    if (mainView)
        connect(mainView, &snapshotView::sigClickedOnImage, this, &MainWindow::slotCheckWithinCladding);
}
