// The whole wiring of the main window as one table: for each row, in each
// mode, the sender's signal is connected to the named receiver's slot (or,
// where the row does not belong to the mode, it is not), checked against
// the live window's connections (by signature, or by member-function
// pointers for the rows connected that way). Behaviour on top: the order of the 3D
// "Reset", the launcher coming back when windows close, the launcher's motor
// tile reaching nothing, queued delivery from the instrument's thread, and
// the controls of each mode.

#include "ConfigWin.h"
#include "DatabaseWin.h"
#include "DockWidget.h"
#include "DutSetupWin.h"
#include "FrameFixture.h"
#include "Globals.h"
#include "JsonParser.h"
#include "MainWindow.h"
#include "MetaDataWin.h"
#include "MicroscopeWin.h"
#include "ComPort_Thread.h"
#include "MotorControlWin.h"
#include "MyGLWidget.h"
#include "ProfileWin.h"
#include "RavlinAPI.h"
#include "RavlinThread.h"
#include "ReportsWin.h"
#include "StartupWin.h"
#include "StreamJpeg.h"
#include "XmlParser.h"
#include "cDatabase.h"
#include "cReports.h"
#include "snapshotView.h"
#include "cTraces.h"
#include "talAnimateButton.h"
#include "talButton.h"
#include "talLabel.h"
#include "talCheckBox.h"
#include "talFlatButton.h"
#include "talListWidget.h"
#include "talMessageBox.h"
#include "talSlider.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGraphicsItem>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QTableWidget>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <tuple>
#include <memory>

namespace {

using Locator = std::function<QObject*(MainWindow*)>;
// The mode a row of the table belongs to. Both means the connection is expected in the local and
// the client window; Local and Client mean it is expected in that one and must be absent in the
// other. inMode turns this, with the current flag, into a yes or no.
enum Mode { Both, Local, Client };

// One expected connection. The sender and receiver are held as functions of the window and not as
// pointers, so a single table can be checked against a fresh MainWindow in each mode. When typed
// is set its answer is used and the signature check is passed over; the signal and slot texts then
// serve for the report of a wrong row.
struct Row {
    // Must be unique in the table. It is the key by which byPointerWhereTyped finds a row's
    // predicate, and the name under which a failing row is reported, so a second row with the same
    // id fails the test.
    const char* id;
    Locator sender;
    // Signature text without the "2" that SIGNAL() puts in front; probe adds that prefix itself.
    // Writing SIGNAL(...) here would make the lookup by name fail.
    const char* signal;
    Locator receiver;
    // Signature text without the "1" of SLOT(). It may take fewer arguments than the signal, as in
    // clicked(bool) to slotZoomIn(), because Qt drops the trailing ones.
    const char* slot;
    // A row that gives no mode is expected in both windows. To name a predicate the row has to
    // spell out the mode as well, since the fields are filled in order.
    Mode mode = Both;
    // For a connection made with member-function pointers: true when made.
    std::function<bool(MainWindow*)> typed = nullptr;
};

// Wraps an expression in a function of the window, so it is evaluated when the row is checked and
// not when the table is built. That matters for g_database, g_ravlinAPI and g_ravlinThread, which
// initTestCase sets first. Such expressions do not use w, hence the Q_UNUSED. The conversion to
// QObject* needs the complete class, so the header of a sender's or receiver's class has to be
// included.
#define AT(expr) [](MainWindow * w) -> QObject* { Q_UNUSED(w); return (expr); }

// A pair connected with member-function pointers: a unique connection of it
// is refused exactly when it is connected already; one that is made here is
// taken away again at once.
template <typename Sender, typename Signal, typename Receiver, typename Slot>
bool connectedTyped(Sender* sender, Signal signal, Receiver* receiver, Slot slot)
{
    // A control the current mode lacks is a null pointer. connect with a null end gives back an
    // invalid connection too, which the test below would read as "already connected", so this case
    // has to be answered first.
    if (!sender || !receiver)
        return false;
    // Qt compares the sender, signal, receiver and slot with the connections already there and
    // refuses a duplicate. This works for member functions but not for lambdas, which is why the
    // motor message row has a check of its own.
    const QMetaObject::Connection made = QObject::connect(sender, signal, receiver, slot, Qt::UniqueConnection);
    // An invalid handle here means the pair was refused as a duplicate, so the window had
    // connected it. The question must be asked before the disconnect below, because disconnecting
    // clears the handle.
    if (!made)
        return true;
    // Takes back the connection made by the question itself. Left in place, it would wire up the
    // window under test and a later check of the same pair would find it connected.
    QObject::disconnect(made);
    return false;
}
// Builds the typed predicate of a row. The pointers are read from the window when the predicate
// runs, and a signal or slot that does not exist, or whose arguments do not fit, stops the
// compilation instead of failing at run time. The arguments are split at commas, so an overload
// has to be written as one expression, as INDEX_TEXT does.
#define TYPED(sender, signal, receiver, slot) \
    [](MainWindow * w) { Q_UNUSED(w); return connectedTyped((sender), signal, (receiver), slot); }
// QComboBox::currentIndexChanged is overloaded for the index and for the text, so its plain
// address is ambiguous. This picks the text one, matching the slots of the combo box rows that
// take a QString.
#define INDEX_TEXT QOverload<const QString&>::of(&QComboBox::currentIndexChanged)

// The motor window's message reaches the window through a lambda (the slot
// has one argument more): connected when one message of it makes exactly one
// box, the motor window's child (a second connection would make a second).
bool showsMotorMessage(MainWindow* w)
{
    // Without a motor window there is nothing to send the message, and the row counts as not
    // connected.
    if (!w->motorControlWin)
        return false;
    // Starts from a window without a message box, so that a box left by something earlier is not
    // counted as the answer to the probe.
    w->slotCloseMessageBox();
    // Objects given up with deleteLater stay children of their parent until the deferred deletion
    // is handled. No event loop runs here, so it is forced; otherwise an old box could still be
    // found below and raise the count.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Sends a real message through the connection, since a lambda cannot be recognised by a unique
    // connection. The result is read straight after, so the check relies on the slot having run
    // within this call.
    emit w->motorControlWin->sigShowMessageBox("Motor", "probe", talMessageBox::buttonsOk);
    // Counts the boxes below the motor window. No connection gives 0, one gives 1, and a lambda
    // connected twice gives 2 if each run makes a box, so the count tells a doubled connection
    // from a single one.
    const int boxes = w->motorControlWin->findChildren<talMessageBox*>().size();
    // The box must also be the one the main window keeps in messageBox, and its parent must be the
    // motor window. A box made elsewhere, or with another parent, does not pass. The null test
    // comes first because the window may hold no box at all.
    const bool shown = w->messageBox && w->messageBox->parentWidget() == w->motorControlWin;
    // Closes the probe's own box and has its deletion done at once, so the rows checked after this
    // one, and the window's destruction, do not meet it.
    w->slotCloseMessageBox();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return shown && boxes == 1;
}

// A row connected by member-function pointers: made when a unique
// connection of the same pair is refused (one made here is taken away).
template <class Sender, class Signal, class Slot>
std::function<bool(MainWindow*)> byPointer(Sender* MainWindow::*sender, Signal signal, Slot slot)
{
    // Captures the member pointer, signal and slot by value, because the function is kept in the
    // static table long after byPointer has returned. Which object is meant is settled when the
    // function is called with a window, so the same predicate serves the window of each test.
    return [=](MainWindow* w) {
        Sender* from = w->*sender;
        // A member that is null in this mode gives false. The table test accepts that for a row
        // outside its mode and reports it as "not connected" for a row inside it.
        if (!from)
            return false;
        const QMetaObject::Connection made = QObject::connect(from, signal, w, slot, Qt::UniqueConnection);
        QObject::disconnect(made);
        return !made;
    };
}

// The same for a control of the instrument panel's form.
template <class Sender, class Signal, class Slot>
std::function<bool(MainWindow*)> byPointer(Sender* InstrumentPanel::Widgets::*sender, Signal signal, Slot slot)
{
    // Differs from the overload above in where the sender is found: the member pointer names a
    // field of the panel's Widgets, which is fetched from the given window at call time. The
    // receiver is still the main window, so the slots named with it are MainWindow members.
    return [=](MainWindow* w) {
        Sender* from = w->instrumentControls.widgets().*sender;
        // The same null rule as for the window's own controls: a control the form does not have
        // counts as not connected.
        if (!from)
            return false;
        const QMetaObject::Connection made = QObject::connect(from, signal, w, slot, Qt::UniqueConnection);
        QObject::disconnect(made);
        return !made;
    };
}

// The rows of the local sequence and the analysis intake, connected by
// member-function pointers.
QList<Row> byPointerWhereTyped(QList<Row> rows)
{
    using W = MainWindow;
    using P = InstrumentPanel::Widgets;
    using B = QAbstractButton;
    using L = QLineEdit;
    using M = MotorControlWin;
    // Predicates by row id. The sender's type follows from the member pointer, so a signal may be
    // named by the base class that declares it, such as QAbstractButton::clicked for a button
    // class derived from it. An id that matches no row is ignored without a message, so an id
    // renamed in the table must be renamed here as well; otherwise that row loses its predicate
    // and is checked by its signature text.
    const QMap<QString, std::function<bool(MainWindow*)>> typed = {
        {"xml zone", byPointer(&W::xmlParser, &XmlParser::sigInspectionZone, &W::slotInspectionZone)},
        {"xml result", byPointer(&W::xmlParser, &XmlParser::sigInspectionResult, &W::slotInspectionResult)},
        {"xml particle", byPointer(&W::xmlParser, &XmlParser::sigParticle, &W::slotParticle)},
        {"xml scratch", byPointer(&W::xmlParser, &XmlParser::sigScratch, &W::slotScratch)},
        {"xml cladding", byPointer(&W::xmlParser, &XmlParser::sigCladding, &W::slotCladding)},
        {"json zone", byPointer(&W::jsonParser, &JsonParser::sigZone, &W::slotInspectionZone)},
        {"json particle", byPointer(&W::jsonParser, &JsonParser::sigParticle, &W::slotParticle)},
        {"json scratch", byPointer(&W::jsonParser, &JsonParser::sigScratch, &W::slotScratch)},
        {"json cladding", byPointer(&W::jsonParser, &JsonParser::sigCladding, &W::slotCladding)},
        {"analysis analyze", byPointer(&P::analyzeBtn, &B::clicked, &W::slotAnalyzeImage)},
        {"fiber table", byPointer(&W::fiberTable, &QTableWidget::cellClicked, &W::slotSelectFiberImage)},
        {"zone table", byPointer(&W::zoneTable, &QTableWidget::itemClicked, &W::slotReportItemSelected)},
        {"defect table", byPointer(&W::defectTable, &QTableWidget::itemClicked, &W::slotDefectItemSelected)},
        {"main click", byPointer(&W::mainView, &snapshotView::sigClickedOnImage, &W::slotCheckWithinCladding)},
        {"start test", byPointer(&W::startTestBtn, &B::clicked, &W::slotStartTest)},
        {"stream af", byPointer(&W::afBtn, &B::clicked, &W::slotDoAutoFocus)},
        {"snapshot", byPointer(&W::snapshotBtn, &B::clicked, &W::slotSnapShot)},
        {"main refresh", byPointer(&W::mainView, &snapshotView::sigRefreshRate, &W::showRefreshRate)},
        {"low mag snapshot", byPointer(&W::lowMagView, &snapshotView::sigFullScreenSnapShot, &W::slotFullScreenSnapShot)},
        {"motor magnification", byPointer(&W::motorControlWin, &M::sigChangeMagnification, &W::slotChangeMagnification)},
        {"motor ring light", byPointer(&W::motorControlWin, &M::sigSetRingLight, &W::slotSetRingLight)},
        {"motor axial 10x", byPointer(&W::motorControlWin, &M::sigSetAxialPower10x, &W::slotSetAxialPower10x)},
        {"motor axial 2x", byPointer(&W::motorControlWin, &M::sigSetAxialPower2x, &W::slotSetAxialPower10x)},
        {"motor speed", byPointer(&W::motorControlWin, &M::sigSpeedChanged, &W::setMotorControlFields)},
        {"motor connected", byPointer(&W::motorControlWin, &M::sigMotorConnected, &W::slotMotorConnected)},
        {"auto exposure", byPointer(&P::autoExposureBtn, &B::clicked, &W::slotSetAutoExposure)},
        {"exposure slider", byPointer(&P::exposureSlider, &QAbstractSlider::valueChanged, &W::slotSetExposureValue)},
        {"exposure field", byPointer(&P::exposureEdit, &L::returnPressed, &W::slotExposureValue)},
        {"gain slider", byPointer(&P::gainSlider, &QAbstractSlider::valueChanged, &W::slotSetGainValue)},
        {"gain field", byPointer(&P::gainEdit, &L::returnPressed, &W::slotGainValue)},
        {"3d reset view", byPointer(&W::resetBtn, &B::clicked, &W::slotResetSettings)},
        {"3d reset camera", byPointer(&W::resetBtn, &B::clicked, &W::slotResetCameraSettings)},
        {"autofocus", byPointer(&P::autoFocusBtn, &B::clicked, &W::slotAutoFocus)},
        {"autofocus analyze", byPointer(&P::focusAnalyzeBtn, &B::clicked, &W::slotFocusAndAnalysis)},
        {"decimation", byPointer(&P::decimationCheckBox, &B::toggled, &W::slotSetDecimation)},
        {"camera analyze", byPointer(&P::captureAnalyzeBtn, &B::clicked, &W::slotCaptureAnalyzeImage)},
        {"flip mirror", byPointer(&P::flipMirrorBtn, &B::toggled, &W::slotFlipMagnificationMirror)},
        {"pan left", byPointer(&P::panLeftBtn, &B::clicked, &W::slot_X_LEFT_clicked)},
        {"pan right", byPointer(&P::panRightBtn, &B::clicked, &W::slot_X_RIGHT_clicked)},
        {"pan home", byPointer(&P::panHomeBtn, &B::clicked, &W::slot_X_Home_clicked)},
        {"scan up", byPointer(&P::scanUpBtn, &B::clicked, &W::slot_Y_UP_clicked)},
        {"scan down", byPointer(&P::scanDownBtn, &B::clicked, &W::slot_Y_DOWN_clicked)},
        {"scan home", byPointer(&P::scanHomeBtn, &B::clicked, &W::slot_Y_Home_clicked)},
        {"focus up", byPointer(&P::focusUpBtn, &B::clicked, &W::slot_Z_UP_clicked)},
        {"focus down", byPointer(&P::focusDownBtn, &B::clicked, &W::slot_Z_DOWN_clicked)},
        {"focus home", byPointer(&P::focusHomeBtn, &B::clicked, &W::slot_Z_Home_clicked)},
        {"pan speed", byPointer(&P::panSpeedEdit, &L::returnPressed, &W::slotSetPanSpeed)},
        {"scan speed", byPointer(&P::scanSpeedEdit, &L::returnPressed, &W::slotSetScanSpeed)},
        {"focus speed combo", byPointer(&P::focusSpeedCombo, &QComboBox::currentTextChanged, &W::slotFocusSpeedChanged)},
        {"focus speed field", byPointer(&P::focusSpeedEdit, &L::returnPressed, &W::slotSpeedTextChanged)},
        {"pan moved", byPointer(&W::motorControlWin, &M::sigPanMoveComplete, &W::slotPanMoveComplete)},
        {"pan homed", byPointer(&W::motorControlWin, &M::sigPanHomeComplete, &W::slotPanHomeComplete)},
        {"scan moved", byPointer(&W::motorControlWin, &M::sigScanMoveComplete, &W::slotScanMoveComplete)},
        {"scan homed", byPointer(&W::motorControlWin, &M::sigScanHomeComplete, &W::slotScanHomeComplete)},
        {"focus moved", byPointer(&W::motorControlWin, &M::sigFocusMoveComplete, &W::slotFocusMoveComplete)},
        {"magnification switch", byPointer(&P::magnificationSwitch, &B::clicked, &W::slotMagnificationTabChanged)},
        {"power field", byPointer(&P::axialPowerEdit, &L::returnPressed, &W::slotTenTimesPower)},
        {"axial light", byPointer(&P::axialLightBtn, &B::clicked, &W::slotSetAxialLight)},
        {"ring light", byPointer(&P::ringLightBtn, &B::clicked, &W::slotSetObliqueLight)},
        {"center led field", byPointer(&P::centerLedEdit, &L::returnPressed, &W::slotUpdateCenterLight)},
        {"inner led field", byPointer(&P::innerLedEdit, &L::returnPressed, &W::slotUpdateInnerLight)},
        {"outer led field", byPointer(&P::outerLedEdit, &L::returnPressed, &W::slotUpdateOuterLight)},
        {"north led field", byPointer(&P::northLedEdit, &L::returnPressed, &W::slotUpdateNorthLight)},
        {"east led field", byPointer(&P::eastLedEdit, &L::returnPressed, &W::slotUpdateEastLight)},
        {"south led field", byPointer(&P::southLedEdit, &L::returnPressed, &W::slotUpdateSouthLight)},
        {"west led field", byPointer(&P::westLedEdit, &L::returnPressed, &W::slotUpdateWestLight)},
        {"center led icon", byPointer(&P::centerLedIcon, &talLabel::sigLabelClicked, &W::slotCenterLabelClicked)},
        {"inner led icon", byPointer(&P::innerLedIcon, &talLabel::sigLabelClicked, &W::slotInnerLabelClicked)},
        {"outer led icon", byPointer(&P::outerLedIcon, &talLabel::sigLabelClicked, &W::slotOuterLabelClicked)},
        {"north led icon", byPointer(&P::northLedIcon, &talLabel::sigLabelClicked, &W::slotNorthLabelClicked)},
        {"east led icon", byPointer(&P::eastLedIcon, &talLabel::sigLabelClicked, &W::slotEastLabelClicked)},
        {"south led icon", byPointer(&P::southLedIcon, &talLabel::sigLabelClicked, &W::slotSouthLabelClicked)},
        {"west led icon", byPointer(&P::westLedIcon, &talLabel::sigLabelClicked, &W::slotWestLabelClicked)},
    };
    // Fills in the predicate where the row has none. One written in the table itself wins over an
    // entry of the same id here. The rows were passed by value, so the changes are made to this
    // function's own copy.
    for (Row& row : rows)
        if (!row.typed && typed.contains(row.id))
            row.typed = typed.value(row.id);
    // Rows found in neither place keep an empty predicate, and everyRowIsWiredInItsModeOnly then
    // uses probe for them.
    return rows;
}

// The tables, by sender, in the order the connections are made.
const QList<Row>& table()
{
    // Built at the first call and shared by the tests from then on. This is sound because a row
    // holds no pointer to a window, just functions that take one. To add a connection, give a new
    // id, both ends with their signatures and, if it is not made in both modes, the mode. If the
    // window connects it with member-function pointers, add a TYPED predicate too, because a check
    // by signature does not see such a connection.
    static const QList<Row> rows = byPointerWhereTyped({
        // Result-file readers.
        {"xml zone", AT(w->xmlParser), "sigInspectionZone(InspectionZone)", AT(w), "slotInspectionZone(InspectionZone)"},
        {"xml result", AT(w->xmlParser), "sigInspectionResult(InspectionResult)", AT(w), "slotInspectionResult(InspectionResult)"},
        {"xml particle", AT(w->xmlParser), "sigParticle(ZH_FullParticle*)", AT(w), "slotParticle(ZH_FullParticle*)"},
        {"xml scratch", AT(w->xmlParser), "sigScratch(ZH_FullScratch*)", AT(w), "slotScratch(ZH_FullScratch*)"},
        {"xml cladding", AT(w->xmlParser), "sigCladding(ZH_Cladding*)", AT(w), "slotCladding(ZH_Cladding*)"},
        {"json zone", AT(w->jsonParser), "sigZone(InspectionZone)", AT(w), "slotInspectionZone(InspectionZone)"},
        {"json particle", AT(w->jsonParser), "sigParticle(ZH_FullParticle*)", AT(w), "slotParticle(ZH_FullParticle*)"},
        {"json scratch", AT(w->jsonParser), "sigScratch(ZH_FullScratch*)", AT(w), "slotScratch(ZH_FullScratch*)"},
        {"json cladding", AT(w->jsonParser), "sigCladding(ZH_Cladding*)", AT(w), "slotCladding(ZH_Cladding*)"},

        // Docks and the View menu.
        {"dock instrument", AT(w->instrumentDock), "sigClosed(bool)", AT(w->viewInstrumentAct), "setChecked(bool)",
         Both, TYPED(w->instrumentDock, &DockWidget::sigClosed, w->viewInstrumentAct, &QAction::setChecked)},
        {"dock minimap", AT(w->miniMapDock), "sigClosed(bool)", AT(w->viewMiniMapAct), "setChecked(bool)",
         Both, TYPED(w->miniMapDock, &DockWidget::sigClosed, w->viewMiniMapAct, &QAction::setChecked)},
        {"dock images", AT(w->imagesDock), "sigClosed(bool)", AT(w->viewImagesAct), "setChecked(bool)",
         Both, TYPED(w->imagesDock, &DockWidget::sigClosed, w->viewImagesAct, &QAction::setChecked)},
        {"dock low mag", AT(w->lowMagDock), "sigClosed(bool)", AT(w->viewLowMagAct), "setChecked(bool)",
         Both, TYPED(w->lowMagDock, &DockWidget::sigClosed, w->viewLowMagAct, &QAction::setChecked)},
        {"dock results", AT(w->resultsDock), "sigClosed(bool)", AT(w->viewResultsAct), "setChecked(bool)",
         Both, TYPED(w->resultsDock, &DockWidget::sigClosed, w->viewResultsAct, &QAction::setChecked)},
        {"dock dut", AT(w->dutDock), "sigClosed(bool)", AT(w->viewDutAct), "setChecked(bool)",
         Both, TYPED(w->dutDock, &DockWidget::sigClosed, w->viewDutAct, &QAction::setChecked)},
        {"dock stream", AT(w->streamDock), "sigClosed(bool)", AT(w->viewStreamAct), "setChecked(bool)",
         Both, TYPED(w->streamDock, &DockWidget::sigClosed, w->viewStreamAct, &QAction::setChecked)},
        {"view instrument", AT(w->viewInstrumentAct), "toggled(bool)", AT(w), "toggleInstrumentWin(bool)", Both,
         TYPED(w->viewInstrumentAct, &QAction::toggled, w, &MainWindow::toggleInstrumentWin)},
        {"view minimap", AT(w->viewMiniMapAct), "toggled(bool)", AT(w), "toggleMiniMapWin(bool)", Both,
         TYPED(w->viewMiniMapAct, &QAction::toggled, w, &MainWindow::toggleMiniMapWin)},
        {"view low mag", AT(w->viewLowMagAct), "toggled(bool)", AT(w), "toggleFullWin(bool)", Both,
         TYPED(w->viewLowMagAct, &QAction::toggled, w, &MainWindow::toggleFullWin)},
        {"view images", AT(w->viewImagesAct), "toggled(bool)", AT(w), "toggleImagesWin(bool)", Both,
         TYPED(w->viewImagesAct, &QAction::toggled, w, &MainWindow::toggleImagesWin)},
        {"view results", AT(w->viewResultsAct), "toggled(bool)", AT(w), "toggleResultWin(bool)", Both,
         TYPED(w->viewResultsAct, &QAction::toggled, w, &MainWindow::toggleResultWin)},

        // View tool row.
        {"fit in view", AT(w->fitViewBtn), "clicked(bool)", AT(w), "slotFitInView()", Both,
         TYPED(w->fitViewBtn, &QPushButton::clicked, w, &MainWindow::slotFitInView)},
        {"center", AT(w->centerBtn), "clicked(bool)", AT(w), "slotCenterMap()", Both,
         TYPED(w->centerBtn, &QPushButton::clicked, w, &MainWindow::slotCenterMap)},
        {"zoom in", AT(w->zoomInBtn), "clicked(bool)", AT(w), "slotZoomIn()", Both,
         TYPED(w->zoomInBtn, &QPushButton::clicked, w, &MainWindow::slotZoomIn)},
        {"zoom out", AT(w->zoomOutBtn), "clicked(bool)", AT(w), "slotZoomOut()", Both,
         TYPED(w->zoomOutBtn, &QPushButton::clicked, w, &MainWindow::slotZoomOut)},
        {"zoom window", AT(w->zoomRectBtn), "toggled(bool)", AT(w), "slotSetZoomRect(bool)", Both,
         TYPED(w->zoomRectBtn, &QAbstractButton::toggled, w, &MainWindow::slotSetZoomRect)},
        {"overlay", AT(w->overlayCheckBox), "toggled(bool)", AT(w), "slotSetOverlay(bool)", Both,
         TYPED(w->overlayCheckBox, &QAbstractButton::toggled, w, &MainWindow::slotSetOverlay)},
        {"rectangle", AT(w->rectangleBtn), "clicked(bool)", AT(w), "setDrawRectangle(bool)", Both,
         TYPED(w->rectangleBtn, &QPushButton::clicked, w, &MainWindow::setDrawRectangle)},
        {"circle", AT(w->circleBtn), "clicked(bool)", AT(w), "setDrawCircle(bool)", Both,
         TYPED(w->circleBtn, &QPushButton::clicked, w, &MainWindow::setDrawCircle)},
        {"line", AT(w->lineBtn), "clicked(bool)", AT(w), "setDrawLine(bool)", Both,
         TYPED(w->lineBtn, &QPushButton::clicked, w, &MainWindow::setDrawLine)},
        {"scribble", AT(w->scribbleBtn), "clicked(bool)", AT(w), "setDrawScribble(bool)", Both,
         TYPED(w->scribbleBtn, &QPushButton::clicked, w, &MainWindow::setDrawScribble)},
        {"text", AT(w->textBtn), "clicked(bool)", AT(w), "setDrawText(bool)", Both,
         TYPED(w->textBtn, &QPushButton::clicked, w, &MainWindow::setDrawText)},
        {"roi", AT(w->roiBtn), "clicked(bool)", AT(w), "setDrawROI(bool)", Both,
         TYPED(w->roiBtn, &QPushButton::clicked, w, &MainWindow::setDrawROI)},
        {"split screen", AT(w->splitScreenBtn), "toggled(bool)", AT(w), "showSplitScreen(bool)", Local,
         TYPED(w->splitScreenBtn, &QAbstractButton::toggled, w, &MainWindow::showSplitScreen)},

        // 3D page.
        {"3d x", AT(w->xRotationSlider), "valueChanged(int)", AT(w->glWidget), "setXRotation(int)", Both,
         TYPED(w->xRotationSlider, &QAbstractSlider::valueChanged, w->glWidget, &MyGLWidget::setXRotation)},
        {"3d y", AT(w->yRotationSlider), "valueChanged(int)", AT(w->glWidget), "setYRotation(int)", Both,
         TYPED(w->yRotationSlider, &QAbstractSlider::valueChanged, w->glWidget, &MyGLWidget::setYRotation)},
        {"3d z", AT(w->zRotationSlider), "valueChanged(int)", AT(w->glWidget), "setZRotation(int)", Both,
         TYPED(w->zRotationSlider, &QAbstractSlider::valueChanged, w->glWidget, &MyGLWidget::setZRotation)},
        {"3d zoom", AT(w->zoomSlider), "valueChanged(int)", AT(w->glWidget), "slotSetZoom(int)", Both,
         TYPED(w->zoomSlider, &QAbstractSlider::valueChanged, w->glWidget, &MyGLWidget::slotSetZoom)},
        {"3d height", AT(w->heightSlider), "valueChanged(int)", AT(w->glWidget), "setHeightAdjust(int)", Both,
         TYPED(w->heightSlider, &QAbstractSlider::valueChanged, w->glWidget, &MyGLWidget::setHeightAdjust)},
        {"3d reset view", AT(w->resetBtn), "clicked(bool)", AT(w), "slotResetSettings()"},

        // Analysis tab, two View actions, mode-dependent controls.
        {"analysis fiber", AT(w->instrumentControls.widgets().fiberCombo), "currentIndexChanged(QString)", AT(w), "slotFiberTypeChanged(QString)", Both,
         TYPED(w->instrumentControls.widgets().fiberCombo, INDEX_TEXT, w, &MainWindow::slotFiberTypeChanged)},
        {"analysis mpo", AT(w->instrumentControls.widgets().mpoTypeCombo), "currentIndexChanged(QString)", AT(w), "set_DUTMPOType(QString)", Both,
         TYPED(w->instrumentControls.widgets().mpoTypeCombo, INDEX_TEXT, w, &MainWindow::set_DUTMPOType)},
        {"analysis analyze", AT(w->instrumentControls.widgets().analyzeBtn), "clicked(bool)", AT(w), "slotAnalyzeImage()"},
        {"analysis profiles", AT(w->instrumentControls.widgets().profilesBtn), "clicked(bool)", AT(w->profileWin), "show()",
         Both, TYPED(w->instrumentControls.widgets().profilesBtn, &QAbstractButton::clicked, w->profileWin, &QWidget::show)},
        {"analysis metadata", AT(w->instrumentControls.widgets().metaDataBtn), "clicked(bool)", AT(w->metaDataWin), "show()",
         Both, TYPED(w->instrumentControls.widgets().metaDataBtn, &QAbstractButton::clicked, w->metaDataWin, &QWidget::show)},
        {"view dut", AT(w->viewDutAct), "toggled(bool)", AT(w), "toggleDUTWin(bool)", Both,
         TYPED(w->viewDutAct, &QAction::toggled, w, &MainWindow::toggleDUTWin)},
        {"view stream", AT(w->viewStreamAct), "toggled(bool)", AT(w), "toggleStreamWin(bool)", Both,
         TYPED(w->viewStreamAct, &QAction::toggled, w, &MainWindow::toggleStreamWin)},
        {"row save as", AT(w->viewSaveAsBtn), "clicked(bool)", AT(w), "saveAsImage()", Client,
         TYPED(w->viewSaveAsBtn, &QPushButton::clicked, w, &MainWindow::saveAsImage)},
        {"row full screen", AT(w->fullScreenBtn), "clicked(bool)", AT(w), "toggleFullScreen(bool)", Client,
         TYPED(w->fullScreenBtn, &QPushButton::clicked, w, &MainWindow::toggleFullScreen)},
        {"dut fiber", AT(w->dutFiberCombo), "currentIndexChanged(QString)", AT(w), "slotDUTFiberTypeChanged(QString)", Local,
         TYPED(w->dutFiberCombo, INDEX_TEXT, w, &MainWindow::slotDUTFiberTypeChanged)},
        {"dut mpo", AT(w->dutMpoTypeCombo), "currentIndexChanged(QString)", AT(w), "set_MPOType(QString)", Local,
         TYPED(w->dutMpoTypeCombo, INDEX_TEXT, w, &MainWindow::set_MPOType)},
        {"dut settings", AT(w->dutSettingsCombo), "currentIndexChanged(QString)", AT(w), "readDUTSettings(QString)", Local,
         TYPED(w->dutSettingsCombo, INDEX_TEXT, w, &MainWindow::readDUTSettings)},

        // DUT panel, live stream panel, camera page, image list, result tables.
        {"start test", AT(w->startTestBtn), "clicked(bool)", AT(w), "slotStartTest()"},
        {"new test", AT(w->newTestBtn), "clicked(bool)", AT(w), "slotNewTest()", Both,
         TYPED(w->newTestBtn, &QPushButton::clicked, w, &MainWindow::slotNewTest)},
        {"print report", AT(w->printReportBtn), "clicked(bool)", AT(w), "slotPrintReport()", Both,
         TYPED(w->printReportBtn, &QPushButton::clicked, w, &MainWindow::slotPrintReport)},
        {"stream af", AT(w->afBtn), "clicked(bool)", AT(w), "slotDoAutoFocus()"},
        {"snapshot", AT(w->snapshotBtn), "clicked(bool)", AT(w), "slotSnapShot()"},
        {"image list click", AT(w->imageListWidget), "clicked(QModelIndex)", AT(w), "setCurrentImage(QModelIndex)",
         Both, TYPED(w->imageListWidget, &QAbstractItemView::clicked, w, &MainWindow::setCurrentImage)},
        {"image list delete", AT(w->imageListWidget), "sigListItemsDeleted(QList<int>)", AT(w), "slotListItemsDeleted(QList<int>)",
         Both, TYPED(w->imageListWidget, &talListWidget::sigListItemsDeleted, w, &MainWindow::slotListItemsDeleted)},
        {"fiber table", AT(w->fiberTable), "cellClicked(int,int)", AT(w), "slotSelectFiberImage(int,int)", Client},
        {"zone table", AT(w->zoneTable), "itemClicked(QTableWidgetItem*)", AT(w), "slotReportItemSelected(QTableWidgetItem*)"},
        {"defect table", AT(w->defectTable), "itemClicked(QTableWidgetItem*)", AT(w), "slotDefectItemSelected(QTableWidgetItem*)"},

        // Image views.
        {"camera minizoom to minimap", AT(w->cameraView), "sigMiniZoom1(QRectF)", AT(w->miniMapView), "slotShowMiniZoom1(QRectF)", Both,
         TYPED(w->cameraView, &snapshotView::sigMiniZoom1, w->miniMapView, &snapshotView::slotShowMiniZoom1)},
        {"camera minizoom", AT(w->cameraView), "sigMiniZoom1(QRectF)", AT(w), "slotShowMiniZoom(QRectF)", Both,
         TYPED(w->cameraView, &snapshotView::sigMiniZoom1, w, &MainWindow::slotShowMiniZoom)},
        {"main focus", AT(w->mainView), "sigWidgetFocus()", AT(w), "setSnapShotView()", Both,
         TYPED(w->mainView, &snapshotView::sigWidgetFocus, w, &MainWindow::setSnapShotView)},
        {"main minizoom", AT(w->mainView), "sigMiniZoom1(QRectF)", AT(w), "slotShowMiniZoom1(QRectF)", Both,
         TYPED(w->mainView, &snapshotView::sigMiniZoom1, w, &MainWindow::slotShowMiniZoom1)},
        {"main add item", AT(w->mainView), "sigAddDrawItem(gShape,QGraphicsItem*)", AT(w), "slotAddDrawItem(gShape,QGraphicsItem*)", Both,
         TYPED(w->mainView, &snapshotView::sigAddDrawItem, w, &MainWindow::slotAddDrawItem)},
        {"main remove item", AT(w->mainView), "sigRemoveDrawItem(gShape,QGraphicsItem*)", AT(w), "slotRemoveDrawItem(gShape,QGraphicsItem*)", Both,
         TYPED(w->mainView, &snapshotView::sigRemoveDrawItem, w, &MainWindow::slotRemoveDrawItem)},
        {"main update item", AT(w->mainView), "sigUpdateDrawItem(gShape,QGraphicsItem*,QGraphicsItem*)", AT(w), "slotUpdateDrawItem(gShape,QGraphicsItem*,QGraphicsItem*)", Both,
         TYPED(w->mainView, &snapshotView::sigUpdateDrawItem, w, &MainWindow::slotUpdateDrawItem)},
        {"main overlay", AT(w->mainView), "sigDrawOverlay(bool)", AT(w->overlayCheckBox), "setChecked(bool)", Both,
         TYPED(w->mainView, &snapshotView::sigDrawOverlay, w->overlayCheckBox, &QAbstractButton::setChecked)},
        {"main click", AT(w->mainView), "sigClickedOnImage(QPointF)", AT(w), "slotCheckWithinCladding(QPointF)"},
        {"main drop", AT(w->mainView), "sigSetImage(QImage,QString)", AT(w), "openThisImage(QImage,QString)", Both,
         TYPED(w->mainView, &snapshotView::sigSetImage, w, &MainWindow::openThisImage)},
        {"main refresh", AT(w->mainView), "sigRefreshRate(QString)", AT(w), "showRefreshRate(QString)"},
        {"main new image", AT(w->mainView), "sigNewImage(QImage)", AT(w), "slotAddNewImage(QImage)", Both,
         TYPED(w->mainView, &snapshotView::sigNewImage, w, &MainWindow::slotAddNewImage)},
        {"second focus", AT(w->secondView), "sigWidgetFocus()", AT(w), "setSnapShotView()", Both,
         TYPED(w->secondView, &snapshotView::sigWidgetFocus, w, &MainWindow::setSnapShotView)},
        {"second minizoom", AT(w->secondView), "sigMiniZoom2(QRectF)", AT(w), "slotShowMiniZoom2(QRectF)", Both,
         TYPED(w->secondView, &snapshotView::sigMiniZoom2, w, &MainWindow::slotShowMiniZoom2)},
        {"second add item", AT(w->secondView), "sigAddDrawItem(gShape,QGraphicsItem*)", AT(w), "slotAddDrawItem(gShape,QGraphicsItem*)", Both,
         TYPED(w->secondView, &snapshotView::sigAddDrawItem, w, &MainWindow::slotAddDrawItem)},
        {"second remove item", AT(w->secondView), "sigRemoveDrawItem(gShape,QGraphicsItem*)", AT(w), "slotRemoveDrawItem(gShape,QGraphicsItem*)", Both,
         TYPED(w->secondView, &snapshotView::sigRemoveDrawItem, w, &MainWindow::slotRemoveDrawItem)},
        {"second update item", AT(w->secondView), "sigUpdateDrawItem(gShape,QGraphicsItem*,QGraphicsItem*)", AT(w), "slotUpdateDrawItem(gShape,QGraphicsItem*,QGraphicsItem*)", Both,
         TYPED(w->secondView, &snapshotView::sigUpdateDrawItem, w, &MainWindow::slotUpdateDrawItem)},
        {"minimap click", AT(w->miniMapView), "sigClickedOnImage(QPointF)", AT(w), "slotClickedOnImage(QPointF)", Both,
         TYPED(w->miniMapView, &snapshotView::sigClickedOnImage, w, &MainWindow::slotClickedOnImage)},
        {"second drop", AT(w->secondView), "sigSetImage(QImage,QString)", AT(w), "setBackgroundImage(QImage,QString)", Both,
         TYPED(w->secondView, &snapshotView::sigSetImage, w, &MainWindow::setBackgroundImage)},
        {"second new image", AT(w->secondView), "sigNewImage(QImage)", AT(w), "slotAddNewImage(QImage)", Both,
         TYPED(w->secondView, &snapshotView::sigNewImage, w, &MainWindow::slotAddNewImage)},
        {"minimap move 1", AT(w->miniMapView), "sigMoveMiniRect1(QPointF)", AT(w->mainView), "slotSetCenterFromMini(QPointF)", Both,
         TYPED(w->miniMapView, &snapshotView::sigMoveMiniRect1, w->mainView, &snapshotView::slotSetCenterFromMini)},
        {"minimap move 2", AT(w->miniMapView), "sigMoveMiniRect2(QPointF)", AT(w->secondView), "slotSetCenterFromMini(QPointF)", Both,
         TYPED(w->miniMapView, &snapshotView::sigMoveMiniRect2, w->secondView, &snapshotView::slotSetCenterFromMini)},
        {"low mag snapshot", AT(w->lowMagView), "sigFullScreenSnapShot(QImage)", AT(w), "slotFullScreenSnapShot(QImage)"},

        // Instrument panel tabs and the 3D relief view.
        {"panel tabs", AT(w->instrumentControls.widgets().cameraTabs), "currentChanged(int)", AT(w), "slotCurrentMainChanged(int)",
         Both, TYPED(w->instrumentControls.widgets().cameraTabs, &QTabWidget::currentChanged, w, &MainWindow::slotCurrentMainChanged)},
        {"3d wheel", AT(w->glWidget), "sigWheelEvent(int)", AT(w), "slotSetZoomSlider(int)", Both,
         TYPED(w->glWidget, &MyGLWidget::sigWheelEvent, w, &MainWindow::slotSetZoomSlider)},
        {"3d x changed", AT(w->glWidget), "xRotationChanged(int)", AT(w), "slotXRotation(int)", Both,
         TYPED(w->glWidget, &MyGLWidget::xRotationChanged, w, &MainWindow::slotXRotation)},
        {"3d y changed", AT(w->glWidget), "yRotationChanged(int)", AT(w), "slotYRotation(int)", Both,
         TYPED(w->glWidget, &MyGLWidget::yRotationChanged, w, &MainWindow::slotYRotation)},
        {"3d z changed", AT(w->glWidget), "zRotationChanged(int)", AT(w), "slotZRotation(int)", Both,
         TYPED(w->glWidget, &MyGLWidget::zRotationChanged, w, &MainWindow::slotZRotation)},

        // Start-up launcher (its motor control tile: see launcherTileAndMissingSignals).
        {"launcher instrument", AT(w->startupWin), "sigInstrumentWin()", AT(w), "slotSetInstrumentMode()", Both,
         TYPED(w->startupWin, &StartupWin::sigInstrumentWin, w, &MainWindow::slotSetInstrumentMode)},
        {"launcher dut", AT(w->startupWin), "sigDutSetupWin()", AT(w), "slotSetDUTMode()", Both,
         TYPED(w->startupWin, &StartupWin::sigDutSetupWin, w, &MainWindow::slotSetDUTMode)},
        {"launcher config", AT(w->startupWin), "sigConfigWin()", AT(w->configWin), "show()", Both,
         TYPED(w->startupWin, &StartupWin::sigConfigWin, w->configWin, &QWidget::show)},
        {"launcher database", AT(w->startupWin), "sigDatabaseWin()", AT(w->databaseWin), "show()", Both,
         TYPED(w->startupWin, &StartupWin::sigDatabaseWin, w->databaseWin, &QWidget::show)},
        {"launcher reports", AT(w->startupWin), "sigReportsWin()", AT(w), "slotShowReportWin()", Both,
         TYPED(w->startupWin, &StartupWin::sigReportsWin, w, &MainWindow::slotShowReportWin)},
        {"launcher profiles", AT(w->startupWin), "sigProfileWin()", AT(w->profileWin), "show()", Both,
         TYPED(w->startupWin, &StartupWin::sigProfileWin, w->profileWin, &QWidget::show)},
        {"launcher close", AT(w->startupWin), "sigCloseWin()", AT(w), "slotCloseSplashScreen()", Both,
         TYPED(w->startupWin, &StartupWin::sigCloseWin, w, &MainWindow::slotCloseSplashScreen)},

        // Settings window.
        {"config font", AT(w->configWin), "sigFontSizeChanged(int)", AT(w), "slotFontSizeChanged(int)",
         Both, TYPED(w->configWin, &ConfigWin::sigFontSizeChanged, w, &MainWindow::slotFontSizeChanged)},
        {"config report format", AT(w->configWin), "sigSetReportformat(bool)", AT(w), "slotSetReportFormat(bool)", Both,
         TYPED(w->configWin, &ConfigWin::sigSetReportformat, w, &MainWindow::slotSetReportFormat)},
        {"config template", AT(w->configWin), "sigTemplateChanged(QString)", AT(w->reportWorker), "slotTemplateChanged(QString)", Both,
         TYPED(w->configWin, &ConfigWin::sigTemplateChanged, w->reportWorker, &cReports::slotTemplateChanged)},
        {"config language", AT(w->configWin), "sigLanguageChanged(QString)", AT(w), "slotLanguageChanged(QString)", Both,
         TYPED(w->configWin, &ConfigWin::sigLanguageChanged, w, &MainWindow::slotLanguageChanged)},
        {"config crosshair", AT(w->configWin), "sigCrosshairColorChange()", AT(w), "slotCrosshairColorChange()", Both,
         TYPED(w->configWin, &ConfigWin::sigCrosshairColorChange, w, &MainWindow::slotCrosshairColorChange)},
        {"config roi", AT(w->configWin), "sigROIColorChange()", AT(w), "slotROIColorChange()", Both,
         TYPED(w->configWin, &ConfigWin::sigROIColorChange, w, &MainWindow::slotROIColorChange)},
        {"config date format", AT(w->configWin), "sigSetDateTimeFormat(QString)", AT(w), "slotSetDateTimeFormat(QString)",
         Both, TYPED(w->configWin, &ConfigWin::sigSetDateTimeFormat, w, &MainWindow::slotSetDateTimeFormat)},

        // Companion-instrument settings window (client mode).
        {"microscope upgrade", AT(w->microscopeWin), "sigUpgradeRavlin()", AT(w), "slotUpgradeRavlin()", Client,
         TYPED(w->microscopeWin, &MicroscopeWin::sigUpgradeRavlin, w, &MainWindow::slotUpgradeRavlin)},
        {"microscope diagnostic", AT(w->microscopeWin), "sigDiagnosticRavlin()", AT(w), "slotDiagnosticRavlin()", Client,
         TYPED(w->microscopeWin, &MicroscopeWin::sigDiagnosticRavlin, w, &MainWindow::slotDiagnosticRavlin)},
        {"microscope close", AT(w->microscopeWin), "sigCloseWin()", AT(w), "slotCloseMicroscopeWin()", Client,
         TYPED(w->microscopeWin, &MicroscopeWin::sigCloseWin, w, &MainWindow::slotCloseMicroscopeWin)},

        // Motor control window, first group.
        {"motor message", AT(w->motorControlWin), "sigShowMessageBox(QString,QString,int)", AT(w), "slotShowMessageBox(QString,QString,int)",
         Both, [](MainWindow* w) { return showsMotorMessage(w); }},
        {"motor magnification", AT(w->motorControlWin), "sigChangeMagnification(ZH_MotorMagnification)", AT(w), "slotChangeMagnification(ZH_MotorMagnification)"},
        {"motor ring light", AT(w->motorControlWin), "sigSetRingLight(int,int)", AT(w), "slotSetRingLight(int,int)"},
        {"motor axial 10x", AT(w->motorControlWin), "sigSetAxialPower10x(int)", AT(w), "slotSetAxialPower10x(int)"},
        {"motor axial 2x", AT(w->motorControlWin), "sigSetAxialPower2x(int)", AT(w), "slotSetAxialPower10x(int)"},
        {"motor speed", AT(w->motorControlWin), "sigSpeedChanged()", AT(w), "setMotorControlFields()"},
        {"motor connected", AT(w->motorControlWin), "sigMotorConnected(bool)", AT(w), "slotMotorConnected(bool)"},

        // Database object.
        {"database", AT(g_database), "sigConnectionChanged()", AT(w), "slotDatabaseChanged()", Both,
         TYPED(g_database, &cDatabase::sigConnectionChanged, w, &MainWindow::slotDatabaseChanged)},

        // Instrument panel, camera tab (the 3D "Reset" a second time).
        {"auto exposure", AT(w->instrumentControls.widgets().autoExposureBtn), "clicked(bool)", AT(w), "slotSetAutoExposure(bool)"},
        {"exposure slider", AT(w->instrumentControls.widgets().exposureSlider), "valueChanged(int)", AT(w), "slotSetExposureValue(int)"},
        {"exposure field", AT(w->instrumentControls.widgets().exposureEdit), "returnPressed()", AT(w), "slotExposureValue()"},
        {"gain slider", AT(w->instrumentControls.widgets().gainSlider), "valueChanged(int)", AT(w), "slotSetGainValue(int)"},
        {"gain field", AT(w->instrumentControls.widgets().gainEdit), "returnPressed()", AT(w), "slotGainValue()"},
        {"3d reset camera", AT(w->resetBtn), "clicked(bool)", AT(w), "slotResetCameraSettings()"},
        {"autofocus", AT(w->instrumentControls.widgets().autoFocusBtn), "clicked(bool)", AT(w), "slotAutoFocus()"},
        {"autofocus analyze", AT(w->instrumentControls.widgets().focusAnalyzeBtn), "clicked(bool)", AT(w), "slotFocusAndAnalysis()"},
        {"decimation", AT(w->instrumentControls.widgets().decimationCheckBox), "toggled(bool)", AT(w), "slotSetDecimation(bool)"},
        {"crosshair", AT(w->instrumentControls.widgets().crosshairCheckBox), "toggled(bool)", AT(w), "slotSetCrosshair(bool)",
         Both, TYPED(w->instrumentControls.widgets().crosshairCheckBox, &QAbstractButton::toggled, w, &MainWindow::slotSetCrosshair)},
        {"camera analyze", AT(w->instrumentControls.widgets().captureAnalyzeBtn), "clicked(bool)", AT(w), "slotCaptureAnalyzeImage()"},
        {"flip mirror", AT(w->instrumentControls.widgets().flipMirrorBtn), "toggled(bool)", AT(w), "slotFlipMagnificationMirror(bool)"},
        {"pan left", AT(w->instrumentControls.widgets().panLeftBtn), "clicked(bool)", AT(w), "slot_X_LEFT_clicked()"},
        {"pan right", AT(w->instrumentControls.widgets().panRightBtn), "clicked(bool)", AT(w), "slot_X_RIGHT_clicked()"},
        {"pan home", AT(w->instrumentControls.widgets().panHomeBtn), "clicked(bool)", AT(w), "slot_X_Home_clicked()"},
        {"scan up", AT(w->instrumentControls.widgets().scanUpBtn), "clicked(bool)", AT(w), "slot_Y_UP_clicked()"},
        {"scan down", AT(w->instrumentControls.widgets().scanDownBtn), "clicked(bool)", AT(w), "slot_Y_DOWN_clicked()"},
        {"scan home", AT(w->instrumentControls.widgets().scanHomeBtn), "clicked(bool)", AT(w), "slot_Y_Home_clicked()"},
        {"focus up", AT(w->instrumentControls.widgets().focusUpBtn), "clicked(bool)", AT(w), "slot_Z_UP_clicked()"},
        {"focus down", AT(w->instrumentControls.widgets().focusDownBtn), "clicked(bool)", AT(w), "slot_Z_DOWN_clicked()"},
        {"focus home", AT(w->instrumentControls.widgets().focusHomeBtn), "clicked(bool)", AT(w), "slot_Z_Home_clicked()"},
        {"pan speed", AT(w->instrumentControls.widgets().panSpeedEdit), "returnPressed()", AT(w), "slotSetPanSpeed()"},
        {"scan speed", AT(w->instrumentControls.widgets().scanSpeedEdit), "returnPressed()", AT(w), "slotSetScanSpeed()"},
        {"focus speed combo", AT(w->instrumentControls.widgets().focusSpeedCombo), "currentTextChanged(QString)", AT(w), "slotFocusSpeedChanged(QString)"},
        {"focus speed field", AT(w->instrumentControls.widgets().focusSpeedEdit), "returnPressed()", AT(w), "slotSpeedTextChanged()"},

        // Motor control window, second group.
        {"pan moved", AT(w->motorControlWin), "sigPanMoveComplete()", AT(w), "slotPanMoveComplete()"},
        {"pan homed", AT(w->motorControlWin), "sigPanHomeComplete()", AT(w), "slotPanHomeComplete()"},
        {"scan moved", AT(w->motorControlWin), "sigScanMoveComplete()", AT(w), "slotScanMoveComplete()"},
        {"scan homed", AT(w->motorControlWin), "sigScanHomeComplete()", AT(w), "slotScanHomeComplete()"},
        {"focus moved", AT(w->motorControlWin), "sigFocusMoveComplete()", AT(w), "slotFocusMoveComplete()"},

        // Instrument panel, magnification tab.
        {"magnification switch", AT(w->instrumentControls.widgets().magnificationSwitch), "clicked(bool)", AT(w), "slotMagnificationTabChanged(bool)"},
        {"power field", AT(w->instrumentControls.widgets().axialPowerEdit), "returnPressed()", AT(w), "slotTenTimesPower()"},
        {"axial light", AT(w->instrumentControls.widgets().axialLightBtn), "clicked(bool)", AT(w), "slotSetAxialLight()"},
        {"ring light", AT(w->instrumentControls.widgets().ringLightBtn), "clicked(bool)", AT(w), "slotSetObliqueLight()"},
        {"center led field", AT(w->instrumentControls.widgets().centerLedEdit), "returnPressed()", AT(w), "slotUpdateCenterLight()"},
        {"inner led field", AT(w->instrumentControls.widgets().innerLedEdit), "returnPressed()", AT(w), "slotUpdateInnerLight()"},
        {"outer led field", AT(w->instrumentControls.widgets().outerLedEdit), "returnPressed()", AT(w), "slotUpdateOuterLight()"},
        {"north led field", AT(w->instrumentControls.widgets().northLedEdit), "returnPressed()", AT(w), "slotUpdateNorthLight()"},
        {"east led field", AT(w->instrumentControls.widgets().eastLedEdit), "returnPressed()", AT(w), "slotUpdateEastLight()"},
        {"south led field", AT(w->instrumentControls.widgets().southLedEdit), "returnPressed()", AT(w), "slotUpdateSouthLight()"},
        {"west led field", AT(w->instrumentControls.widgets().westLedEdit), "returnPressed()", AT(w), "slotUpdateWestLight()"},
        {"center led icon", AT(w->instrumentControls.widgets().centerLedIcon), "sigLabelClicked()", AT(w), "slotCenterLabelClicked()"},
        {"inner led icon", AT(w->instrumentControls.widgets().innerLedIcon), "sigLabelClicked()", AT(w), "slotInnerLabelClicked()"},
        {"outer led icon", AT(w->instrumentControls.widgets().outerLedIcon), "sigLabelClicked()", AT(w), "slotOuterLabelClicked()"},
        {"north led icon", AT(w->instrumentControls.widgets().northLedIcon), "sigLabelClicked()", AT(w), "slotNorthLabelClicked()"},
        {"east led icon", AT(w->instrumentControls.widgets().eastLedIcon), "sigLabelClicked()", AT(w), "slotEastLabelClicked()"},
        {"south led icon", AT(w->instrumentControls.widgets().southLedIcon), "sigLabelClicked()", AT(w), "slotSouthLabelClicked()"},
        {"west led icon", AT(w->instrumentControls.widgets().westLedIcon), "sigLabelClicked()", AT(w), "slotWestLabelClicked()"},

        // Closing auxiliary windows.
        {"close test script", AT(w->dutSetupWin), "sigCloseWin()", AT(w->startupWin), "show()", Both,
         TYPED(w->dutSetupWin, &DutSetupWin::sigCloseWin, w->startupWin, &QWidget::show)},
        {"close config", AT(w->configWin), "sigCloseWin()", AT(w), "slotCloseConfigWin()", Both,
         TYPED(w->configWin, &ConfigWin::sigCloseWin, w, &MainWindow::slotCloseConfigWin)},
        {"close database", AT(w->databaseWin), "sigCloseWin()", AT(w->startupWin), "show()", Client,
         TYPED(w->databaseWin, &DatabaseWin::sigCloseWin, w->startupWin, &QWidget::show)},
        {"close reports", AT(w->reportsWin), "sigCloseWin()", AT(w->startupWin), "show()", Client,
         TYPED(w->reportsWin, &ReportsWin::sigCloseWin, w->startupWin, &QWidget::show)},
        {"launcher finished", AT(w->startupWin), "finished(int)", AT(w), "slotLauncherFinished()", Both,
         TYPED(w->startupWin, &QDialog::finished, w, &MainWindow::slotLauncherFinished)},

        // Companion-instrument model (queued: its decoders run on the worker's thread).
        {"api end face", AT(g_ravlinAPI), "sigEndFace(RavlinAPI::EndFace*,int)", AT(w), "slotEndFace(RavlinAPI::EndFace*,int)", Both,
         TYPED(g_ravlinAPI, &RavlinAPI::sigEndFace, w, &MainWindow::slotEndFace)},
        {"api tip", AT(g_ravlinAPI), "sigTipChanged(QString)", AT(w), "slotTipChanged(QString)", Both,
         TYPED(g_ravlinAPI, &RavlinAPI::sigTipChanged, w, &MainWindow::slotTipChanged)},
        {"api profiles", AT(g_ravlinAPI), "sigProfiles(QStringList,QStringList)", AT(w), "setRavlinProfiles(QStringList,QStringList)", Both,
         TYPED(g_ravlinAPI, &RavlinAPI::sigProfiles, w, &MainWindow::setRavlinProfiles)},
        {"api profile", AT(g_ravlinAPI), "sigSelectedProfile(QString)", AT(w), "slotSelectedProfile(QString)", Both,
         TYPED(g_ravlinAPI, &RavlinAPI::sigSelectedProfile, w, &MainWindow::slotSelectedProfile)},
        {"api connectors", AT(g_ravlinAPI), "sigConnectors(QStringList,QStringList)", AT(w), "setRavlinConnectors(QStringList,QStringList)", Both,
         TYPED(g_ravlinAPI, &RavlinAPI::sigConnectors, w, &MainWindow::setRavlinConnectors)},
        {"api connector", AT(g_ravlinAPI), "sigSelectedConnector(QString)", AT(w), "slotSelectedConnector(QString)", Both,
         TYPED(g_ravlinAPI, &RavlinAPI::sigSelectedConnector, w, &MainWindow::slotSelectedConnector)},
        {"api pan range", AT(g_ravlinAPI), "sigSetPanRange(int,int)", AT(w), "slotSetPanRange(int,int)", Both,
         TYPED(g_ravlinAPI, &RavlinAPI::sigSetPanRange, w, &MainWindow::slotSetPanRange)},
        {"api asset", AT(g_ravlinAPI), "sigAssetInfo(QString,QString,QString)", AT(w), "slotAssetInfo(QString,QString,QString)", Both,
         TYPED(g_ravlinAPI, &RavlinAPI::sigAssetInfo, w, &MainWindow::slotAssetInfo)},
        {"api error", AT(g_ravlinAPI), "sigErrorResult(QString)", AT(w), "slotErrorResult(QString)", Both,
         TYPED(g_ravlinAPI, &RavlinAPI::sigErrorResult, w, &MainWindow::slotErrorResult)},
        {"api firmware", AT(g_ravlinAPI), "sigFirmWareProgress(int)", AT(w->microscopeWin), "slotFirmWareProgress(int)", Client,
         TYPED(g_ravlinAPI, &RavlinAPI::sigFirmWareProgress, w->microscopeWin, &MicroscopeWin::slotFirmWareProgress)},
        {"api dut info", AT(g_ravlinAPI), "sigDUTInfo(QStringList)", AT(w), "slotTestInfo(QStringList)", Both,
         TYPED(g_ravlinAPI, &RavlinAPI::sigDUTInfo, w, &MainWindow::slotTestInfo)},

        // Companion-instrument worker (queued).
        {"worker results", AT(g_ravlinThread), "sigShowRavlinResults()", AT(w), "showRavlinResults()", Both,
         TYPED(g_ravlinThread, &RavlinThread::sigShowRavlinResults, w, &MainWindow::showRavlinResults)},
        {"worker pan", AT(g_ravlinThread), "sigPanSliderPosition(int)", AT(w), "slotPanSliderPosition(int)", Both,
         TYPED(g_ravlinThread, &RavlinThread::sigPanSliderPosition, w, &MainWindow::slotPanSliderPosition)},
        {"worker focus", AT(g_ravlinThread), "sigFocusSliderPosition(int)", AT(w), "slotFocusSliderPosition(int)", Both,
         TYPED(g_ravlinThread, &RavlinThread::sigFocusSliderPosition, w, &MainWindow::slotFocusSliderPosition)},
        {"worker started", AT(g_ravlinThread), "sigTestStarted()", AT(w), "slotTestStarted()", Both,
         TYPED(g_ravlinThread, &RavlinThread::sigTestStarted, w, &MainWindow::slotTestStarted)},
        {"worker connected", AT(g_ravlinThread), "sigRavlinConnected(bool)", AT(w), "slotRavlinConnected(bool)", Both,
         TYPED(g_ravlinThread, &RavlinThread::sigRavlinConnected, w, &MainWindow::slotRavlinConnected)},
        {"worker error", AT(g_ravlinThread), "sigErrorDetect(QString)", AT(w), "slotErrorResult(QString)", Both,
         TYPED(g_ravlinThread, &RavlinThread::sigErrorDetect, w, &MainWindow::slotErrorResult)},
        {"worker download", AT(g_ravlinThread), "sigFileDownloadComplete()", AT(w), "slotFileDownloadComplete()", Both,
         TYPED(g_ravlinThread, &RavlinThread::sigFileDownloadComplete, w, &MainWindow::slotFileDownloadComplete)},
        {"worker ready", AT(g_ravlinThread), "sigRavlinReady(bool)", AT(w), "enableRavlinState(bool)", Both,
         TYPED(g_ravlinThread, &RavlinThread::sigRavlinReady, w, &MainWindow::enableRavlinState)},

        // Last group.
        {"report printed", AT(w->reportWorker), "sigReportPrinted(QString)", AT(w), "slotReportPrinted(QString)", Both,
         TYPED(w->reportWorker, &cReports::sigReportPrinted, w, &MainWindow::slotReportPrinted)},
        {"stream refresh", AT(w->streamJpeg), "sigRefreshRate(QString)", AT(w), "showRefreshRate(QString)", Both,
         TYPED(w->streamJpeg, &StreamJpeg::sigRefreshRate, w, &MainWindow::showRefreshRate)},
        {"com port switch-over", AT(&w->comPortThread), "sigComPortSwitchOver()", AT(w), "slotComPortSwitchOver()", Both,
         TYPED(&w->comPortThread, &ComPort_Thread::sigComPortSwitchOver, w, &MainWindow::slotComPortSwitchOver)},

        // Made by the builders before the wiring step.
        {"trace added", AT(w->histogram.widgets().histogramTraces), "sigTraceAdded(int)", AT(w), "slotTraceAdded(int)",
         Both, TYPED(w->histogram.widgets().histogramTraces, &cTraces::sigTraceAdded, w, &MainWindow::slotTraceAdded)},
        {"file load", AT(w->loadAct), "triggered(bool)", AT(w), "openImage()", Both,
         TYPED(w->loadAct, &QAction::triggered, w, &MainWindow::openImage)},
        {"file overlay", AT(w->overlayAct), "triggered(bool)", AT(w), "openOverlayFile()", Local,
         TYPED(w->overlayAct, &QAction::triggered, w, &MainWindow::openOverlayFile)},
        {"file save", AT(w->saveAct), "triggered(bool)", AT(w), "saveImage()", Local,
         TYPED(w->saveAct, &QAction::triggered, w, &MainWindow::saveImage)},
        {"file save as", AT(w->saveAsAct), "triggered(bool)", AT(w), "saveAsImage()", Both,
         TYPED(w->saveAsAct, &QAction::triggered, w, &MainWindow::saveAsImage)},
        {"file exit", AT(w->exitAct), "triggered(bool)", AT(w), "close()", Both,
         TYPED(w->exitAct, &QAction::triggered, w, &QWidget::close)},
        {"view full screen", AT(w->fullScreenAct), "triggered(bool)", AT(w), "toggleFullScreen(bool)", Both,
         TYPED(w->fullScreenAct, &QAction::triggered, w, &MainWindow::toggleFullScreen)},
        {"help about", AT(w->aboutAct), "triggered(bool)", AT(w), "showAbout()", Both,
         TYPED(w->aboutAct, &QAction::triggered, w, &MainWindow::showAbout)},
        {"tool instrument", AT(w->instrumentToolBtn), "clicked(bool)", AT(w), "slotSetInstrumentMode()", Both,
         TYPED(w->instrumentToolBtn, &QToolButton::clicked, w, &MainWindow::slotSetInstrumentMode)},
        {"tool microscope", AT(w->microscopeToolBtn), "toggled(bool)", AT(w), "slotShowMicroscope(bool)", Client,
         TYPED(w->microscopeToolBtn, &QToolButton::toggled, w, &MainWindow::slotShowMicroscope)},
        {"tool dut", AT(w->dutToolBtn), "clicked(bool)", AT(w), "slotSetDUTMode()", Local,
         TYPED(w->dutToolBtn, &QToolButton::clicked, w, &MainWindow::slotSetDUTMode)},
        {"tool settings", AT(w->settingsToolBtn), "toggled(bool)", AT(w), "slotShowSettings(bool)", Both,
         TYPED(w->settingsToolBtn, &QToolButton::toggled, w, &MainWindow::slotShowSettings)},
        {"tool load", AT(w->loadToolBtn), "clicked(bool)", AT(w), "openImage()", Both,
         TYPED(w->loadToolBtn, &QToolButton::clicked, w, &MainWindow::openImage)},
        {"tool overlay", AT(w->overlayToolBtn), "clicked(bool)", AT(w), "openOverlayFile()", Both,
         TYPED(w->overlayToolBtn, &QToolButton::clicked, w, &MainWindow::openOverlayFile)},
        {"tool save", AT(w->saveToolBtn), "clicked(bool)", AT(w), "saveImage()", Both,
         TYPED(w->saveToolBtn, &QToolButton::clicked, w, &MainWindow::saveImage)},
        {"tool save as", AT(w->saveAsToolBtn), "clicked(bool)", AT(w), "saveTestResults()", Both,
         TYPED(w->saveAsToolBtn, &QToolButton::clicked, w, &MainWindow::saveTestResults)},
        {"tool 3d", AT(w->threeDToolBtn), "toggled(bool)", AT(w), "show3DImage(bool)", Both,
         TYPED(w->threeDToolBtn, &QToolButton::toggled, w, &MainWindow::show3DImage)},
        {"tool about", AT(w->aboutToolBtn), "clicked(bool)", AT(w), "showAbout()", Local,
         TYPED(w->aboutToolBtn, &QToolButton::clicked, w, &MainWindow::showAbout)},
        {"tool exit", AT(w->exitToolBtn), "clicked(bool)", AT(w), "promptExit()", Local,
         TYPED(w->exitToolBtn, &QToolButton::clicked, w, &MainWindow::promptExit)},
        {"clock", AT(w->clockTimer), "timeout()", AT(w), "slotShowDateTime()", Local,
         TYPED(w->clockTimer, &QTimer::timeout, w, &MainWindow::slotShowDateTime)},
    });
    return rows;
}

// Whether a row with this mode is expected in the window now under test; client is the value
// g_instrumentClientMode was given for it.
bool inMode(Mode mode, bool client)
{
    // The second half compares two truths. Client with client true gives true == true and matches,
    // Local with client false gives false == false and matches, while Local with client true gives
    // false == true and does not. Both is settled before that.
    return mode == Both || (mode == Client) == client;
}

// "connected", "not connected", or why the pair cannot be connected at all.
QString probe(QObject* sender, const char* signal, QObject* receiver, const char* slot)
{
    // The checks before the connect attempt give each kind of failure its own text. They are also
    // needed for the result to be right: connect returns the same invalid handle for a missing
    // object or an unknown name as for a refused duplicate, and the last test would take either
    // for "connected".
    if (!sender)
        return "no sender";
    // A receiver can be missing where the sender exists, for example when a window that belongs to
    // one mode is the target of a global object's signal.
    if (!receiver)
        return "no receiver";
    // Brings the text into the form the meta-object stores, without spare blanks and with const
    // references reduced to the plain type: "const QString &" becomes "QString". The lookups below
    // compare text, so a row written in another style would otherwise not be found.
    const QByteArray sig = QMetaObject::normalizedSignature(signal);
    const QByteArray method = QMetaObject::normalizedSignature(slot);
    // indexOfSignal gives -1 for an unknown name. It searches base classes too, so signals
    // inherited from Qt's own widgets are found as well. The message names the real class of the
    // object, which may be derived from the one the window declares.
    if (sender->metaObject()->indexOfSignal(sig) < 0)
        return QString("%1 has no signal %2").arg(sender->metaObject()->className(), sig.constData());
    // Looks among methods and not just slots, so a receiver's signal or invokable method would
    // pass this step as well; the "1" prefix used for the connect below still asks for a slot.
    if (receiver->metaObject()->indexOfMethod(method) < 0)
        return QString("%1 has no slot %2").arg(receiver->metaObject()->className(), method.constData());
    // The slot's arguments must be the leading ones of the signal. sigClosed(bool) fits
    // setChecked(bool) and clicked(bool) fits slotZoomIn(), but a slot that takes more than the
    // signal gives does not fit.
    if (!QMetaObject::checkConnectArgs(sig, method))
        return "arguments do not match";
    // A unique connection is refused exactly when the pair is connected
    // already; one that is made here is taken away again at once.
    const QMetaObject::Connection made =
        QObject::connect(sender, "2" + sig, receiver, "1" + method, Qt::UniqueConnection);
    // With missing objects, unknown names and unfit arguments already ruled out, an invalid handle
    // is left to mean that the pair exists.
    if (!made)
        return "connected";
    // Leaves the window as the probe found it, so asking about a row has no effect on the rows
    // that follow.
    QObject::disconnect(made);
    return "not connected";
}

// How many connections a signal of o has (QObject::receivers, reached
// through a pointer to the member).
struct ReceiverCount : QObject {
    // The signal text must carry the leading "2" of SIGNAL(), as QObject::receivers expects. The
    // count covers the signal's connections to whatever receiver, so it has to be compared before
    // and after a change to say something about one pair.
    static int of(const QObject* o, const QByteArray& signal)
    {
        // QObject::receivers is protected. Naming it through this derived class makes its address
        // accessible, and the resulting pointer is a pointer to a member of QObject, so it can be
        // applied to o although o is not a ReceiverCount.
        return (o->*(&ReceiverCount::receivers))(signal.constData());
    }
};

// The order in which the values of the observed sliders changed.
class ChangeLog : public QObject
{
    Q_OBJECT
public:
    // One entry for each valueChanged, in the order of arrival. A slider that changes twice
    // appears twice.
    QStringList changes;
    // Starts logging a slider under the given name. Changes made before this call are not
    // recorded, so a test can set its starting values first and watch afterwards.
    void watch(QObject* slider, const QString& name)
    {
        // Connected by signature because the argument is a plain QObject*, whose type does not
        // declare valueChanged. Log and slider live in the same thread, so changed() runs inside
        // the slider's setter and the log keeps the true order.
        connect(slider, SIGNAL(valueChanged(int)), this, SLOT(changed()));
        // Inserted after connecting, which does no harm as connecting sends nothing; the name is
        // there before the first change can come.
        names.insert(slider, name);
    }
private slots:
    // sender() is the slider whose signal is being delivered, and it is valid just for the
    // duration of such a call. Called directly, this slot would find no sender and log an empty
    // name.
    void changed() { changes << names.value(sender()); }
private:
    // The pointers serve as keys and are not followed, so the map does not extend or depend on a
    // slider's lifetime.
    QMap<QObject*, QString> names;
};

} // namespace

// Checks a live MainWindow against the table and then tries some of the connections in use. Each
// test sets g_instrumentClientMode and then makes its own window, because the mode decides which
// controls and connections the window gets and the tests alter what they examine. The database,
// API and worker objects are the exception: they are made once and shared by the tests.
class MainWindowWiringTest : public QObject
{
    Q_OBJECT
private:
    // The test object owns these three, while the rest of the program reaches them through the
    // plain global pointers. They are destroyed in the reverse of this order, the worker first and
    // the database last.
    std::unique_ptr<cDatabase> database;
    std::unique_ptr<RavlinAPI> api;
    std::unique_ptr<RavlinThread> worker;

private slots:
    // Qt Test runs this once before the first test. It has to come before a window is made and
    // before a row is evaluated, because the database, API and worker rows take their sender from
    // the globals set here.
    void initTestCase()
    {
        // The objects main makes before the window.
        database = std::make_unique<cDatabase>();
        api = std::make_unique<RavlinAPI>();
        worker = std::make_unique<RavlinThread>(false);
        // The globals borrow the objects and do not own them. The rows read them when they are
        // checked, so a null left here would turn up as missing connections for these senders.
        g_database = database.get();
        g_ravlinAPI = api.get();
        g_ravlinThread = worker.get();
    }
    // Runs after the last test, by when the windows, which are local to the test functions, are
    // gone.
    void cleanupTestCase()
    {
        // The objects themselves live on until the test object is destroyed. Clearing the globals
        // first means that nothing running in between, the destructors included, can follow a
        // pointer to an object already deleted.
        g_database = nullptr;
        g_ravlinAPI = nullptr;
        g_ravlinThread = nullptr;
    }

    // Qt Test pairs a function with its _data function by name and runs it once for each data row.
    // addModeRows has to provide a bool column called clientMode, which QFETCH below reads.
    void everyRowIsWiredInItsModeOnly_data() { addModeRows(); }
    void everyRowIsWiredInItsModeOnly()
    {
        // Fetches by column name and type; a column that is missing or of another type aborts the
        // test instead of giving a default.
        QFETCH(bool, clientMode);
        // Set before the window is made. Changing the flag later would not rebuild the controls
        // that the constructor left out.
        g_instrumentClientMode = clientMode;
        MainWindow w;
        // Failures are gathered and not raised on the spot, because QVERIFY leaves the function at
        // the first one. A run then lists the wrong rows together.
        QStringList problems;
        QSet<QString> ids;
        for (const Row& row : table()) {
            // The one check inside the loop that stops at once: with a repeated id the later
            // messages, and the match between rows and predicates, would be ambiguous.
            QVERIFY2(!ids.contains(row.id), row.id);
            ids.insert(row.id);
            // The predicate gives a plain yes or no, so a missing sender shows up as "not
            // connected" here. The signature check can say more, for example "no sender" or
            // "arguments do not match". Both use the exact word "connected" for success, which the
            // comparisons below depend on.
            const QString state = row.typed ? QString(row.typed(&w) ? "connected" : "not connected")
                                            : probe(row.sender(&w), row.signal, row.receiver(&w), row.slot);
            // Gives lines such as "clock" (timeout() -> slotShowDateTime()): not connected. The
            // three texts are put in by one call of arg, so a percent sign in one of them is not
            // taken for a further placeholder.
            const QString where = QString("\"%1\" (%2 -> %3): ").arg(row.id, row.signal, row.slot);
            // Outside its mode a row may fail in whatever way it likes. The control may not exist,
            // or it may exist unconnected, and both are right; a live connection is the one wrong
            // outcome.
            if (!inMode(row.mode, clientMode)) {
                // For example, "clock" is a Local row: "not connected" is accepted in a client
                // window, while "connected" is added to the problems.
                if (state == "connected")
                    problems << where + "connected in a mode it does not belong to";
            } else if (state != "connected") {
                // Within its mode the opposite holds: whatever is not "connected" is a problem,
                // and the state itself is the reason given.
                problems << where + state;
            }
        }
        // One line per wrong row (a failure message alone would be cut short).
        for (const QString& problem : problems)
            qWarning().noquote() << problem;
        // Gives the number of wrong rows; the details were printed by the loop above, one warning
        // for each.
        QVERIFY2(problems.isEmpty(), qPrintable(QString("%1 rows as listed above").arg(problems.size())));
    }

    void noRowIsConnectedTwice_data() { addModeRows(); }
    void noRowIsConnectedTwice()
    {
        QFETCH(bool, clientMode);
        g_instrumentClientMode = clientMode;
        MainWindow w;
        QStringList twice;
        QList<std::tuple<QObject*, QByteArray, QObject*, QString>> pairs;
        for (const Row& row : table()) {
            // Rows with a predicate are passed over. The calls below name signal and slot by
            // signature, and a disconnect of that kind does not match a connection made with
            // member-function pointers, so it would remove 0 and look like an error.
            if (row.typed || !inMode(row.mode, clientMode))
                continue;
            QObject* sender = row.sender(&w);
            QObject* receiver = row.receiver(&w);
            // A missing end is not counted here; everyRowIsWiredInItsModeOnly reports it for a row
            // inside its mode.
            if (!sender || !receiver)
                continue;
            // Taking the pair away removes every connection of it made by
            // signature.
            const QByteArray signal = "2" + QMetaObject::normalizedSignature(row.signal);
            const QByteArray slot = "1" + QMetaObject::normalizedSignature(row.slot);
            // The signal may have receivers besides this one, so the number alone says little. The
            // difference belongs to the pair: 3 before and 2 after gives 1, a single connection,
            // while 3 before and 1 after gives 2, a doubled one.
            const int before = ReceiverCount::of(sender, signal);
            QObject::disconnect(sender, signal.constData(), receiver, slot.constData());
            const int removed = before - ReceiverCount::of(sender, signal);
            if (removed != 1)
                twice << QString("\"%1\": %2 connections").arg(row.id).arg(removed);
            // Kept for a second pass instead of being examined at once. Two rows may share sender,
            // signal and receiver and differ in the slot, and until both are taken away the other
            // row's connection would look like a stray one.
            pairs << std::make_tuple(sender, signal, receiver, QString(row.id));
        }
        // What is left between a sender's signal and a receiver of the table
        // (a second connection by function pointer or lambda, a stray slot)
        // would run on top of the table's slot.
        for (const auto& [sender, signal, receiver, id] : pairs)
            if (QObject::disconnect(sender, signal.constData(), receiver, nullptr))
                twice << QString("\"%1\": a further connection to the same receiver").arg(id);
        QVERIFY2(twice.isEmpty(), qPrintable(twice.join("; ")));
    }

    void launcherTileAndMissingSignalsReachNothing()
    {
        // Both modes are tried with a new window each time, since the wiring is done when the
        // window is made.
        for (bool clientMode : {false, true}) {
            g_instrumentClientMode = clientMode;
            MainWindow w;
            // Disconnecting what is not connected reports false.
            QVERIFY(!QObject::disconnect(w.startupWin, SIGNAL(sigMotorControlWin()), &w, nullptr));
            // A null receiver stands for whatever object is listening, so this also covers a
            // connection of the tile that goes straight to some other window and not through the
            // main window.
            QVERIFY(!QObject::disconnect(w.startupWin, SIGNAL(sigMotorControlWin()), nullptr, nullptr));
            // A null signal stands for whatever signal of the motor window, so this asks whether
            // one of them is joined by signature to that slot. The table matches this: it has
            // "homed" rows for pan and scan but none for focus.
            QVERIFY(!QObject::disconnect(w.motorControlWin, nullptr, &w, SLOT(slotFocusHomeComplete())));
        }
    }

    // The button has two rows in the table, "3d reset view" and "3d reset camera". Qt calls slots
    // in the order they were connected, so the order of those two connections decides which reset
    // comes first, and this test holds it in place.
    void oneResetPressResetsTheViewThenTheCamera()
    {
        g_instrumentClientMode = false;
        MainWindow w;
        // Kept as a plain QSlider because the test just sets and reads its value.
        QSlider* exposureSlider = w.instrumentControls.widgets().exposureSlider;
        QVERIFY(exposureSlider);
        // Moves the slider away from the value the reset goes back to. QAbstractSlider sends
        // valueChanged for a real change only, so a slider that already stood at the reset value
        // would leave no trace in the log.
        exposureSlider->setValue(w.claddingExposureHighMag + 7);
        // Away from 0 for the same reason, so that the reset to 0 is a change.
        w.xRotationSlider->setValue(90);
        ChangeLog log;
        // Watching starts after the two setValue calls, so the log holds what the press causes and
        // not the preparation.
        log.watch(w.xRotationSlider, "3D");
        log.watch(exposureSlider, "exposure");
        // click() emits clicked before it returns, so both slots have run and both values can be
        // read without an event loop.
        w.resetBtn->click();
        // The end values show that both slots were reached; the log below shows in which order.
        QCOMPARE(w.xRotationSlider->value(), 0);
        QCOMPARE(exposureSlider->value(), w.claddingExposureHighMag);
        QVERIFY(!log.changes.isEmpty());
        // The first and last entries are compared instead of the whole list, so further changes in
        // between do not matter. If the camera were reset first, "exposure" would come first and
        // this line would fail.
        QCOMPARE(log.changes.first(), QString("3D"));
        QCOMPARE(log.changes.last(), QString("exposure"));
    }

    void closingWindowsBringsTheLauncherBack_data()
    {
        // The column names and types have to agree with the QFETCH lines of the test. The window
        // is given by its class name as text, because no window exists yet when the data is made.
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("launcherBack");
        QTest::newRow("test script") << "DutSetupWin" << true;
        // In the table the database and reports closings are Client rows, so these two lines hold
        // because the test makes a client window.
        QTest::newRow("database") << "DatabaseWin" << true;
        QTest::newRow("reports") << "ReportsWin" << true;
        QTest::newRow("settings") << "ConfigWin" << false;
    }
    void closingWindowsBringsTheLauncherBack()
    {
        QFETCH(QString, window);
        QFETCH(bool, launcherBack);
        // Client mode: the settings window's close only unchecks the tool bar's button.
        g_instrumentClientMode = true;
        MainWindow w;
        // The four classes differ, but the test needs no more than what QObject offers, so they
        // are kept under that type. A name not in the map gives a null pointer, which is caught
        // before use.
        const QMap<QString, QObject*> windows = {{"DutSetupWin", w.dutSetupWin},
                                                 {"DatabaseWin", w.databaseWin},
                                                 {"ReportsWin", w.reportsWin},
                                                 {"ConfigWin", w.configWin}};
        QObject* win = windows.value(window);
        QVERIFY(win);
        // Puts the launcher in a known state. If it were still visible from the start, the test
        // could not tell that the signal brought it back.
        w.startupWin->hide();
        // Emits the signal by name, since the pointer is a plain QObject*; signals can be invoked
        // like other methods. Caller and window share a thread, so the connected slots have run
        // when this returns. A class without sigCloseWin would give false.
        QVERIFY(QMetaObject::invokeMethod(win, "sigCloseWin"));
        // Read at once, without waiting: show() marks the widget visible before it returns, even
        // if the screen has not been painted. For the settings window the launcher must have
        // stayed hidden.
        QCOMPARE(w.startupWin->isVisible(), launcherBack);
        w.startupWin->hide();
    }

    // Shows that the slot runs on the window's thread and not on the one that emits. Widgets may
    // be touched from the GUI thread alone, so a direct connection here would change a label from
    // the wrong thread. The two comparisons, before and after events are handled, tell the two
    // kinds of delivery apart.
    void instrumentSignalsArriveQueuedOnTheGuiThread()
    {
        g_instrumentClientMode = true;
        MainWindow w;
        QVERIFY(w.assetLabel);
        // The text to compare with while the signal is still waiting. It also has to differ from
        // the final text, or the comparison after the wait would prove nothing.
        const QString before = w.assetLabel->text();
        // The decoders emit on the instrument worker's thread.
        std::unique_ptr<QThread> decoder(
            QThread::create([] { emit g_ravlinAPI->sigAssetInfo("Model", "SN1", "1.0"); }));
        // QThread::create makes the thread without starting it, and the caller owns it, hence the
        // unique_ptr.
        decoder->start();
        // Blocks the GUI thread for up to 5000 ms until the emitting thread has ended. Waiting
        // this way handles no events, so a queued call is posted by now but cannot have run.
        QVERIFY(decoder->wait(5000));
        // An unchanged label shows that the slot did not run on the emitting thread. With a direct
        // connection the text would already be the new one.
        QCOMPARE(w.assetLabel->text(), before);
        // Handles events while it waits, so the queued call is delivered here. The label joins the
        // first two values, "Model" and "SN1"; the third, "1.0", is not part of it.
        QTRY_COMPARE(w.assetLabel->text(), QString("Model - SN1"));
    }

    // The table relies on what is checked here: a control foreign to the mode is a null member and
    // not a hidden widget, so the rows that name it find no sender.
    void eachModeHasOnlyItsOwnControls()
    {
        g_instrumentClientMode = false;
        {
            // In a scope of its own, so the local window is destroyed before the flag is changed
            // and the client window is made. The two do not exist side by side.
            MainWindow w;
            // These three belong to the client window. In the table they are the senders of "tool
            // microscope", "row full screen" and "row save as", all Client rows.
            QVERIFY(!w.microscopeToolBtn);
            QVERIFY(!w.fullScreenBtn);
            QVERIFY(!w.viewSaveAsBtn);
            QVERIFY(w.splitScreenBtn);
            // The Save As tool button and menu action are checked in both windows, because their
            // rows in the table are not tied to a mode.
            QVERIFY(w.saveAsToolBtn);
            QVERIFY(w.saveAsAct);
        }
        g_instrumentClientMode = true;
        MainWindow w;
        // The split screen button and the three DUT combo boxes are the senders of Local rows, so
        // a client window must not have them.
        QVERIFY(!w.splitScreenBtn);
        QVERIFY(!w.dutFiberCombo);
        QVERIFY(!w.dutMpoTypeCombo);
        QVERIFY(!w.dutSettingsCombo);
        QVERIFY(w.fullScreenBtn);
        QVERIFY(w.viewSaveAsBtn);
        QVERIFY(w.microscopeToolBtn);
        QVERIFY(w.saveAsToolBtn);
        QVERIFY(w.saveAsAct);
    }
};

// Provides main with the QApplication that the windows need and runs the private slots of the test
// class in the order they are declared. The .moc file included after it holds the meta-object code
// of the two Q_OBJECT classes defined in this source, ChangeLog and the test class; without it
// they would not link.
QTEST_MAIN(MainWindowWiringTest)
#include "MainWindowWiringTest.moc"
