// A test on the companion instrument as the main window runs it (see
// RemoteTestFlow.h), and the main window's slots of the flow, which forward
// here.

#include "RemoteTestFlow.h"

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

// What the REST endpoints read of the main window and the commands they
// pass on, run on the GUI thread.
class MainWindowRestHost : public RestListenerHost
{
public:
    // The window is borrowed, and testResult also goes through its remoteFlow, so both must be
    // alive whenever a request is answered.
    explicit MainWindowRestHost(MainWindow* window) : m_window(window) {}
    QObject* guiObject() override { return m_window; }
    QString testState() override { return m_window->getTestState(); }
    QStringList testInfo() override
    {
        // The fields are told apart by position alone. showResults passes the same seven in the
        // same order to setResultInfo, so a change here has to be made there too.
        return {m_window->getCustomer(),           m_window->getTesterID(), m_window->getPartNumber(),
                m_window->getSerialNumber(),       m_window->getConnectorFiberPort(),
                m_window->getStation(),            m_window->getNotes()};
    }
    RestTestResult testResult() override { return m_window->remoteFlow->restTestResult(); }

    void slotStartTest() override { m_window->slotStartTest(); }
    void slotProfileChanged(int row) override { m_window->slotProfileChanged(row); }
    void slotConnectorChanged(int row) override { m_window->slotConnectorChanged(row); }
    void slotTestInfo(QStringList fields) override { m_window->slotTestInfo(fields); }
    void slotTestClear() override { m_window->slotTestClear(); }
    void slotPanSliderPosition(int steps) override { m_window->slotPanSliderPosition(steps); }
    void slotFocusSliderPosition(int steps) override { m_window->slotFocusSliderPosition(steps); }
    void slotDoAutoFocus() override { m_window->slotDoAutoFocus(); }

private:
    MainWindow* m_window;
};

QString now(const char* format)
{
    return QDateTime::currentDateTime().toString(QLatin1String(format));
}

bool isTested(const QString& status)
{
    // True for a status that the verdict rules do not count as ignored. endFace uses it to decide
    // whether to add measurements, and generateReports to decide which fibres get a report of
    // their own.
    return !zh::verdict::instrumentFibreIgnored(status);
}

// Pixels from micrometres at the image's scale (0 without a scale).
float toPixels(double um, double nmPerPixel)
{
    // For example, 125 um at 250 nm per pixel gives 125 * 1000 / 250 = 500 pixels. The test also
    // keeps a zero scale out of the division.
    return nmPerPixel > 0 ? float(um * 1000.0 / nmPerPixel) : 0.0f;
}

InspectionZone zoneOf(const RavlinAPI::zoneDefinition& zone)
{
    InspectionZone z;
    // The defaults come first, so that whatever the instrument's zone does not carry still has a
    // value; the calls below then overwrite what it does carry.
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
    // Besides rejecting an empty grid, this keeps a zero width out of the division and remainder
    // below.
    if (width <= 0 || height <= 0)
        return outlines;
    // The product is formed in 64 bits, so large dimensions cannot overflow an int. The byte count
    // is halved because each pixel takes two bytes; a short grid therefore cuts off the last rows
    // instead of being read past its end.
    const qint64 pixels = std::min<qint64>(qint64(width) * height, grid.size() / 2);
    const auto* bytes = reinterpret_cast<const qint8*>(grid.constData());
    for (qint64 p = 0; p < pixels; ++p) {
        // The label is the sum of the two bytes, which lets it go beyond the 127 of one signed
        // byte: 127 and 5 give label 132.
        const int label = int(bytes[2 * p]) + int(bytes[2 * p + 1]);
        // Pixels are stored row by row, so the remainder is the column and the quotient the row:
        // in a grid 640 wide, p = 645 is x 5, y 1.
        if (label >= 2)
            outlines[label].append(ZH_Point{int32_t(p % width), int32_t(p / width), 0});
    }
    return outlines;
}

} // namespace

// ---- the REST side

RemoteTestFlow::RemoteTestFlow(MainWindow& window)
    : w(window), m_restHost(std::make_unique<MainWindowRestHost>(&window))
{
}

RemoteTestFlow::~RemoteTestFlow() = default;

// The listener is created with new and not kept here, so the caller takes it over. It gets a plain
// pointer to the host, which this object goes on owning.
RESTRequestListener* RemoteTestFlow::createRestListener()
{
    return new talListener(m_restHost.get());
}

// Ends the wait for a remote test; an empty text means success. The text is kept only while a test
// is active, so an error reported outside a test does not become the answer to a later result
// request. The semaphore is released in either case, and after the error is stored, so that a
// woken request already finds it.
void RemoteTestFlow::releaseRemoteTestWait(const QString& errorText)
{
    if (m_active) {
        m_active = false;
        m_error = errorText;
    }
    if (w.restServer)
        w.restServer->releaseSemaphore(errorText);
}

// A stored error takes precedence over the result and stays in force until startRemoteTest clears
// it, so repeated requests get the same failure.
RestTestResult RemoteTestFlow::restTestResult()
{
    RestTestResult outcome;
    if (!m_error.isEmpty()) {
        outcome.failed = true;
        outcome.error = m_error;
        return outcome;
    }
    outcome.result = getTestResult();
    return outcome;
}

// Builds the answer from the file names collected by endFace and the report path set by
// showResults, so it is complete only after both have run. Without the API object it is empty;
// without a configuration window the inspection details are left out.
QByteArray RemoteTestFlow::getTestResult()
{
    if (!g_ravlinAPI)
        return QByteArray();
    return g_ravlinAPI->buildResultJson(m_lowMagImageNames, m_fibreImageNames, m_overlayImageNames, m_reportPath,
                                        w.configWin && w.configWin->isIncludeInspectionDetails());
}

void RemoteTestFlow::connectSignals()
{
    // The companion instrument's signals are connected in both modes (they
    // never fire in local mode). The Start Test button is the sequence's.
    if (g_ravlinAPI) {
        // The connections are automatic: a signal emitted on another thread is queued to the GUI
        // thread, while one emitted on the GUI thread runs its slot at once, which loadResultFile
        // relies on. Calling this twice would connect everything twice and handle each end face
        // two times.
        QObject::connect(g_ravlinAPI, &RavlinAPI::sigEndFace, &w, &MainWindow::slotEndFace);
        QObject::connect(g_ravlinAPI, &RavlinAPI::sigErrorResult, &w, &MainWindow::slotErrorResult);
    }
    if (g_ravlinThread) {
        QObject::connect(g_ravlinThread, &RavlinThread::sigShowRavlinResults, &w, &MainWindow::showRavlinResults);
        QObject::connect(g_ravlinThread, &RavlinThread::sigTestStarted, &w, &MainWindow::slotTestStarted);
        // Errors of the API and of its thread end in the same slot, so errorResult is the one
        // place that maps their codes.
        QObject::connect(g_ravlinThread, &RavlinThread::sigErrorDetect, &w, &MainWindow::slotErrorResult);
    }
}

// ---- starting a test

void RemoteTestFlow::startRemoteTest()
{
    // Reads the state afresh at each call. Without the API object it is empty, which counts as not
    // live and leads to the error below.
    auto state = [] { return g_ravlinAPI ? g_ravlinAPI->read(&RavlinAPI::state) : QString(); };
    qDebug().noquote() << "slotStartTest" << state();
    m_active = true;
    m_error.clear();

    // Up to 20 checks 100 ms apart for the live view; the client keeps
    // polling on its own thread, so a new state shows at the next check.
    QApplication::setOverrideCursor(Qt::BusyCursor);
    // The wait blocks the GUI thread for at most 20 * 100 ms = 2 s. The state is tested once more
    // after the last sleep, before the limit is looked at.
    int checks = 0;
    while (state() != QLatin1String("live")) {
        if (checks == 20) {
            QApplication::restoreOverrideCursor();
            // The text matches none of the codes in errorResult, so it is shown as it is and also
            // becomes the answer to a waiting request. That works because m_active was set before
            // the wait. The cursor is restored first, since this path returns early.
            errorResult(MainWindow::tr("Cannot start test\nnot in live mode"));
            if (g_ravlinThread)
                g_ravlinThread->invokeGoLive();
            return;
        }
        QThread::msleep(100);
        ++checks;
        qDebug().noquote() << "state" << state() << checks;
    }
    QApplication::restoreOverrideCursor();

    if (w.instrumentControls.widgets().cameraTabs)
        w.instrumentControls.widgets().cameraTabs->setCurrentIndex(2);
    w.setStartTestIdle(false);
    // The names of the previous test must be gone before the first new end face arrives, because
    // endFace appends to the lists.
    clearRemoteResult();

    w.slotCaptureAnalyzeImage();
    if (w.printReportBtn)
        w.printReportBtn->hide();
}

// Used before a new test and before a saved result is loaded. It leaves the report path alone,
// which showResults resets itself.
void RemoteTestFlow::clearRemoteResult()
{
    w.verdictBanner.clearVerdict();
    m_lowMagImageNames.clear();
    m_fibreImageNames.clear();
    m_overlayImageNames.clear();
}

void RemoteTestFlow::captureAnalyzeRemote()
{
    qDebug().noquote() << "slotCaptureAnalyzeImage(1) _analysisState" << w._analysisState;
    // The busy cursor stays on after this method returns, while the instrument works; showResults
    // takes it off again.
    QApplication::setOverrideCursor(Qt::BusyCursor);
    if (w._analysisState == 6) {
        // The old images are closed before the start is requested, so that those delivered by
        // endFace are the only ones left for this test.
        w.closeAllImages();
        if (g_ravlinThread)
            g_ravlinThread->invokeTestStart();
    }
    qDebug().noquote() << "slotCaptureAnalyzeImage(2)";
}

// ---- one end face

void RemoteTestFlow::endFace(RavlinAPI::EndFace* endFace, int index)
{
    if (!endFace || !g_ravlinAPI)
        return;
    const QString status = endFace->status;
    qDebug().noquote() << "slotEndFace()" << status;
    const QString baseName = w.makeTestBaseName();
    // The first end face opens a new test: its base name and folder are kept for the following
    // ones, so all files of one test share a folder. Clearing the connector image name makes the
    // first use write a new file. Index 1 must therefore come before the others.
    if (index == 1) {
        m_testBaseName = baseName;
        m_endFaceFolder = QString("%1%2/").arg(g_cacheDir, m_testBaseName);
        QDir().mkpath(m_endFaceFolder);
        m_connectorImageName.clear();
    }
    // The size is taken from the instrument's own picture, before a placeholder can replace it for
    // an ignored or unknown fibre.
    const QImage fibre = endFace->highMag[0].image;
    m_captureWidth = fibre.width();
    m_captureHeight = fibre.height();

    const QString fibreName = QString("%1fiber%2_%3.jpeg").arg(m_endFaceFolder).arg(index).arg(now("yyyyMMddhhmmsszzz"));
    m_fibreImageNames.append(fibreName);
    QImage shown = status == QLatin1String("ignored") ? QImage(":/IgnoreImage")
                   : status.isEmpty()                 ? QImage(":/UnknownImage")
                                                      : fibre;
    // Written under its name, so that the result and the reports name a
    // real file.
    if (w.saveImageFile(shown, fibreName))
        w.writeImageEXIF(fibreName);
    w.loadThisImage(shown, fibreName);
    // Without the "Images" list nothing picks the new image: it is the last.
    if (!w.imageListWidget && !w.imageList.isEmpty())
        w.currentImage = w.imageList.last();
    if (!w.currentImage)
        return;

    // From here on the result is written into the current image, which has to be the one just
    // loaded. The scale is stored before the scratches are added, because addScratch is given it
    // from the image.
    w.currentImage->overlayVisible = true;
    w.currentImage->nmPerPixel = float(endFace->nmPerPixel);
    g_resultMetadata.setNmPerPixel(endFace->nmPerPixel);
    w.currentImage->failed = !zh::verdict::instrumentFibrePasses(status);

    // The order of the tests matters: ignored and empty statuses get their own colours before pass
    // or fail is considered. showResults later uses the same colour for the frame of the views.
    QColor colour = status == QLatin1String("ignored") ? QColor(Qt::gray)
                    : status.isEmpty()                 ? Theme::highlightColour()
                    : w.currentImage->failed             ? QColor("red")
                                                       : QColor("green");
    w.currentImage->verdictColor = colour;
    if (w.imageListWidget && w.imageListWidget->currentItem()) {
        w.imageListWidget->currentItem()->setBackground(QBrush(colour, Qt::SolidPattern));
        w.imageListWidget->currentItem()->setText(QString::number(index));
    }
    for (snapshotView* view : {w.mainView, w.secondView})
        if (view)
            view->setOverlayFlag(w.currentImage->overlayVisible);

    const bool connector = g_ravlinAPI->read(&RavlinAPI::connectorImageLoaded);
    auto lowMagFromConnector = [&] {
        // One file for the whole result, made at the first end face.
        if (m_connectorImageName.isEmpty()) {
            m_connectorImageName = QString("%1fiber_lowMag_%2.jpeg").arg(m_endFaceFolder, now("yyyyMMddhhmm"));
            w.saveImageFile(g_ravlinAPI->read(&RavlinAPI::connectorImage), m_connectorImageName);
        }
        w.currentImage->remoteImagePath = m_connectorImageName;
        w.currentImage->remoteImage = g_ravlinAPI->read(&RavlinAPI::connectorImage);
        // The shared path is appended for each end face that comes here, although the file is
        // written just once.
        m_lowMagImageNames.append(m_connectorImageName);
    };

    if (isTested(status)) {
        // The cladding comes first because the defects and scratches below copy its feature id as
        // their parent, and scratches are also placed relative to its centre.
        auto* cladding = new ZH_Cladding(freshCladding());
        cladding->centerX = float(endFace->fiberCenterXPix);
        cladding->centerY = float(endFace->fiberCenterYPix);
        cladding->diameterUm = float(endFace->claddingDiamUM);
        cladding->diameterPix = toPixels(endFace->claddingDiamUM, endFace->nmPerPixel);
        w.currentImage->addCladding(cladding);
        // The image takes the renderer over (the record never deletes it).
        w.currentImage->setSvgRenderer(endFace->highMag[1].svg);

        for (const RavlinAPI::zoneDefinition& zone : endFace->zones)
            w.currentImage->addZone(zoneOf(zone));

        const QHash<int, QList<ZH_Point>> outlines =
            outlinesOf(endFace->featureMap, endFace->featureMapWidth, endFace->featureMapHeight);
        for (int i = 0; i < endFace->defects.size(); ++i) {
            // Labels start at 2, so defect 0 takes the outline of label 2 and defect 3 that of
            // label 5. A label missing from the grid gives an empty list, and the defect is then
            // added without an outline.
            QList<ZH_Point> points = outlines.value(i + 2);
            std::reverse(points.begin(), points.end());
            addParticle(endFace->defects.at(i), cladding, points);
        }
        for (Scratch* scratch : endFace->scratches)
            addScratch(scratch, cladding, w.currentImage->nmPerPixel);

        if (connector) {
            lowMagFromConnector();
        } else {
            // The time stamp alone would give two end faces of one second
            // the same file: the index keeps them apart.
            const QString lowMagName = QString("%1fiber_lowMag_%2_%3.jpeg")
                                           .arg(m_endFaceFolder, now("yyyyMMddhhmmss"))
                                           .arg(index);
            w.currentImage->remoteImagePath = lowMagName;
            w.currentImage->remoteImage = endFace->lowMag[0].image;
            m_lowMagImageNames.append(lowMagName);
            w.saveImageFile(w.currentImage->remoteImage, lowMagName);
        }
        w.currentImage->overlayWidth = endFace->featureMapWidth;
        w.currentImage->overlayHeight = endFace->featureMapHeight;

        // The drawing also gives the defects and scratches their zones.
        w.createOverlay(false);

        // The counts of the end face's zones, for its report.
        const zh::verdict::InspectionVerdict counted =
            zh::verdict::judge(zh::verdict::Source::Instrument, {cladding}, w.currentImage->allParticles(),
                               w.currentImage->allScratches(), w.currentImage->zones);
        // Just one cladding is judged, so the first fibre is this one. The list can still be
        // empty, and then no counts are set.
        const QVector<zh::verdict::ZoneVerdict> zones =
            counted.fibres.isEmpty() ? QVector<zh::verdict::ZoneVerdict>() : counted.fibres.first().zones;
        // End faces are numbered from 1 in this flow, but the counts are stored from 0. They are
        // set here so that they are in place when showResults asks for the reports.
        for (int z = 0; z < zones.size(); ++z)
            g_ravlinAPI->setZoneCounts(index - 1, z, zones.at(z).defects, zones.at(z).scratches);
    } else if (connector) {
        lowMagFromConnector();
    }

    // The overlay snapshot: the image's part of the main view as drawn.
    const QString overlayName =
        QString("%1overlay%2_%3.jpeg").arg(m_endFaceFolder).arg(index).arg(now("yyyyMMddhhmmsszzz"));
    if (w.mainView) {
        // The picture's rectangle is mapped from scene to view coordinates, so the snapshot
        // follows the current zoom and scroll position and leaves out the area around the picture.
        const QImage* picture = w.currentImage->layers[w.currentImage->currentLayer]->image;
        const QRect area = w.mainView->mapFromScene(QRectF(0, 0, picture->width(), picture->height())).boundingRect();
        w.saveImageFile(w.mainView->grab(area).toImage(), overlayName);
    }
    m_overlayImageNames.append(overlayName);
}

// Copies the instrument's defect into a new record, so the image does not depend on the defect
// afterwards. The cladding may be null, in which case the record gets no parent id. The new record
// is handed to the current image and not freed here.
void RemoteTestFlow::addParticle(Particle* defect, ZH_Cladding* cladding, QList<ZH_Point> points)
{
    if (!defect || !w.currentImage)
        return;
    auto* record = new ZH_FullParticle;
    ZH_Particle* p = record->particle;
    if (cladding)
        std::memcpy(p->head.parentId, cladding->head.featureId, ZH_FEATURE_ID_LEN);
    p->Type = defect->kind == QLatin1String("dirt") ? 0 : 1;
    p->AreaUM2 = float(defect->areaUM2);
    p->DiameterUM = float(defect->diameterUM);
    p->MinRadiusUM = float(defect->minRadiusUM);
    p->MaxRadiusUM = float(defect->maxRadiusUM);
    p->XCentroidUM = float(defect->xCentroidUM);
    p->YCentroidUM = float(defect->yCentroidUM);
    p->Passes = defect->passes ? 0 : 1;
    record->points = points;
    record->color = p->Passes == 1 ? Theme::particleColour() : Theme::instrumentParticleColour();
    record->label = defect->label;
    w.currentImage->addParticle(record);
}

// Unlike a defect, a scratch needs its cladding, because its end points are given relative to the
// fibre centre; without one nothing is added.
void RemoteTestFlow::addScratch(Scratch* scratch, ZH_Cladding* cladding, float nmPerPixel)
{
    if (!scratch || !cladding || !w.currentImage)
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
    // The offset is converted to pixels and then moved to the centre: x1UM = -10 at 500 nm per
    // pixel is -20, and with the centre at 640 the line begins at 620. Without a scale the offsets
    // are 0 and both ends fall on the centre.
    s->beginX = toPixels(scratch->x1UM, nmPerPixel) + cladding->centerX;
    s->beginY = toPixels(scratch->y1UM, nmPerPixel) + cladding->centerY;
    s->endX = toPixels(scratch->x2UM, nmPerPixel) + cladding->centerX;
    s->endY = toPixels(scratch->y2UM, nmPerPixel) + cladding->centerY;
    s->Zones = 0;
    record->color = Theme::scratchColour();
    record->zoneName = scratch->zoneName;
    w.currentImage->addScratch(record);
}

// Adds a zone to whatever image is current, by the same conversion that endFace uses.
void RemoteTestFlow::addZone(const RavlinAPI::zoneDefinition& zone)
{
    if (w.currentImage)
        w.currentImage->addZone(zoneOf(zone));
}

// ---- the whole result

void RemoteTestFlow::showResults()
{
    if (!g_ravlinAPI)
        return;
    // Tells a result read from a file from a fresh one. A loaded result is only shown: it is not
    // saved again, gets no new reports, and neither releases a waiting request nor sends the
    // instrument back to live.
    const bool loading = g_ravlinAPI->read(&RavlinAPI::loadingSavedResult);
    if (w.currentImage)
        w.setOverlayCheckQuietly(w.currentImage->overlayVisible);
    w.setResultTables();
    if (w.lowMagView && w.currentImage) {
        // The view gets a deep copy, so it shares no pixel data with the image record.
        w.lowMagView->setImage(w.currentImage->remoteImage.copy(), false);
        w.lowMagView->imageFile = w.currentImage->remoteImagePath;
    }
    g_ravlinAPI->setResultInfo({w.getCustomer(), w.getTesterID(), w.getPartNumber(), w.getSerialNumber(),
                                w.getConnectorFiberPort(), w.getStation(), w.getNotes()});

    // Cleared first, so that a run without reports does not hand out the path of an earlier one.
    m_reportPath.clear();
    if (!loading) {
        QDir().mkpath(g_resultsDir);
        zh::files::writeFileWhole(QString("%1%2.json").arg(g_resultsDir, m_testBaseName),
                                  g_ravlinAPI->read(&RavlinAPI::resultJson));
        if (w.configWin && w.configWin->isGenerateReports())
            m_reportPath = generateReports();
    }
    getTestResult();

    if (!loading) {
        // The waiting request is released last, after the result file has been written and the
        // report path set. Released sooner, it could be answered without the report's path.
        w.setStartTestIdle(true);
        if (g_ravlinThread)
            g_ravlinThread->invokeGoLive();
        releaseRemoteTestWait(QString());
    }

    const QString status = g_ravlinAPI->read(&RavlinAPI::resultStatus);
    w.verdictBanner.setVerdict(VerdictBanner::RemoteState::result(status));
    if (w.currentImage)
        for (snapshotView* view : {w.mainView, w.secondView})
            if (view)
                view->setStyleSheet(Theme::imageViewVerdictFrame(w.currentImage->verdictColor.name()));
    if (w.printReportBtn)
        w.printReportBtn->show();
    QApplication::restoreOverrideCursor();
}

// Asks the report worker for one report per tested fibre or a single one for the whole test, and
// returns the path of the first. The path is put together here from the base name and the suffix,
// so it has to agree with the name the worker writes.
QString RemoteTestFlow::generateReports()
{
    if (!w.reportWorker || !g_ravlinAPI)
        return QString();
    const QString suffix = w.reportWorker->outputMode() == 1 ? ".pdf" : ".html";
    const QStringList images = w.configWin && w.configWin->isDefectOverlay() ? m_overlayImageNames : m_fibreImageNames;
    const QString templateName = w.configWin ? w.configWin->getTemplateName() : QString();
    const QString logo = w.configWin ? w.configWin->logoFileName : QString();
    QString firstReport;

    if (w.configWin && w.configWin->isPerFiberReport()) {
        const int count = g_ravlinAPI->read(&RavlinAPI::endFaceCount);
        for (int i = 1; i <= count; ++i) {
            // The count was read under a separate lock, so the index is checked again while the
            // list is held. The status is returned as a copy and can be used after the lock is
            // released.
            const QString status = g_ravlinAPI->withLock([i](const RavlinAPI& m) {
                return size_t(i) <= m.endFaces.size() ? m.endFaces[size_t(i - 1)]->status : QString();
            });
            if (!isTested(status))
                continue;
            const QString name = QString("fiber%1_%2").arg(i).arg(m_testBaseName);
            // Keeps just the part after the last slash, so a base name with folders in it still
            // gives a file directly in the reports folder.
            const QString outputBase = g_reportsDir + name.section('/', -1);
            w.reportWorker->invokeGenerateRavlinReport(g_ravlinAPI, m_lowMagImageNames, images, outputBase, templateName,
                                                     logo, true, i);
            if (firstReport.isEmpty())
                firstReport = outputBase + suffix;
        }
        // Without a template the per-fibre reports are not written.
        return w.reportWorker->hasTemplate() ? firstReport : QString();
    }
    const QString outputBase = g_reportsDir + m_testBaseName;
    w.reportWorker->invokeGenerateRavlinReport(g_ravlinAPI, m_lowMagImageNames, images, outputBase, templateName, logo,
                                             false, 0);
    return outputBase + suffix;
}

// Replays a saved result through the same slots as a live test: the old names and images go first,
// then the decoder's end faces fill the window, and showResults finishes the display. If loading
// fails, showResults is skipped and the window stays cleared.
void RemoteTestFlow::loadResultFile(const QString& path)
{
    if (!g_ravlinAPI)
        return;
    QApplication::setOverrideCursor(Qt::BusyCursor);
    clearRemoteResult();
    w.closeAllImages();
    // The decoder announces the end faces on this thread: the slots run
    // before loadResultFile returns.
    g_ravlinAPI->write(&RavlinAPI::loadingSavedResult, true);
    if (g_ravlinAPI->loadResultFile(path))
        showResults();
    // Reset only after showResults has read it. Left set, the next real test would be taken for a
    // loaded one and neither saved nor answered.
    g_ravlinAPI->write(&RavlinAPI::loadingSavedResult, false);
    for (QPushButton* button : {w.newTestBtn, w.printReportBtn})
        if (button)
            button->setEnabled(true);
    QApplication::restoreOverrideCursor();
}

// ---- errors

void RemoteTestFlow::errorResult(const QString& code)
{
    // Done for any code, "NONE" included, so the start button is usable again whatever the
    // outcome.
    w.setStartTestIdle(true);
    // Two texts are kept: the banner's may have line breaks, the stored one is a single line for
    // the result. An unlisted code goes to the banner unchanged and leaves the stored text empty.
    QString bannerText = code;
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
        // "NONE" means there is no error to show: the banner text is emptied, and the test below
        // leaves a running remote test alone.
        bannerText.clear();
    } else if (code == QLatin1String("No Tip Attached")) {
        w.set_startBtn(MainWindow::tr("Start Test"), QColor(66, 255, 66, 30), false);
    }
    // The error takes the place of the result text, so a reader of resultJson does not get the
    // previous test's result.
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
    w.verdictBanner.setVerdict(VerdictBanner::RemoteState::error(bannerText));
}

// ---- the main window's slots and calls of the flow

RESTRequestListener* MainWindow::createRestListener()
{
    // Here and in the methods below remoteFlow is used without a check, so the flow must exist
    // before the first signal or request arrives.
    return remoteFlow->createRestListener();
}

void MainWindow::releaseRemoteTestWait(const QString& errorText)
{
    remoteFlow->releaseRemoteTestWait(errorText);
}

void MainWindow::startRemoteTest()
{
    remoteFlow->startRemoteTest();
}

void MainWindow::captureAnalyzeRemote()
{
    remoteFlow->captureAnalyzeRemote();
}

QString MainWindow::generateRavlinReports()
{
    // Only returns the path. It does not set the one that getTestResult reports, which showResults
    // alone stores.
    return remoteFlow->generateReports();
}

QByteArray MainWindow::getTestResult()
{
    return remoteFlow->getTestResult();
}

void MainWindow::loadRavlinResultFile(const QString& path)
{
    remoteFlow->loadResultFile(path);
}

void MainWindow::slotTestStarted()
{
    // A test started at the instrument takes the same way as one started from the window or by a
    // REST request.
    slotStartTest();
}

void MainWindow::slotEndFace(RavlinAPI::EndFace* endFace, int index)
{
    // Runs once per end face, before showRavlinResults closes the test. The end face is passed on
    // as a pointer and must stay valid until this returns.
    remoteFlow->endFace(endFace, index);
}

void MainWindow::slotAddRavlinParticle(Particle* defect, ZH_Cladding* cladding, QList<ZH_Point> points)
{
    remoteFlow->addParticle(defect, cladding, points);
}

void MainWindow::slotAddRavlinScratch(Scratch* scratch, ZH_Cladding* cladding, float nmPerPixel)
{
    remoteFlow->addScratch(scratch, cladding, nmPerPixel);
}

void MainWindow::slotAddRavlinZone(RavlinAPI::zoneDefinition zone)
{
    remoteFlow->addZone(zone);
}

void MainWindow::showRavlinResults()
{
    remoteFlow->showResults();
}

void MainWindow::slotErrorResult(QString code)
{
    // Gets plain messages as well as codes; errorResult handles both.
    remoteFlow->errorResult(code);
}
