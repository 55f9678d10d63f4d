#pragma once
// The program's main window: the hub that owns every other window, the
// result-file readers, the stream view, the report thread, the REST server
// thread (instrument-client mode), the images of the inspection and the state
// of a test. One class in several files, one per concern:
//   MainWindow.cpp          construction, entry points from main, destruction
//   MainWindowCentral.cpp   base form, central area, widget factories
//   MainWindowExit.cpp      exit question, closing the program, cache clean-up
//   MainWindowMessages.cpp  the shared message box
//   MainWindowControls.cpp  control groups, Start Test button, event hooks
//   MainWindowAccessors.cpp values other threads read (blocking queued calls)
//   MainWindowWiring.cpp    signal connections
//   MainWindowDeviceFiles.cpp device-under-test, calibration, layout and
//                           profile files, and the fibre-type selectors
//   MainWindowAgent.cpp     what the local agent link needs of the window
// and components with state of their own, to which its slots forward:
//   RemoteTestFlow          the test on the companion instrument, the REST
//                           API's view of it
//   InstrumentLinkPanel     the companion-instrument panel, link state and
//                           serial switch-over
//   WriteFailureNotice      the notice of files that could not be written
//   OpenImages              the image dialogs' folder, the images showing a
//                           stored result, the current image's verdict
//   ReportAnnouncer         which reports the operator is told of
//   StageSetup              the stage calibration and the adapter file
//   InstrumentPanel         the instrument panel of local mode (camera,
//                           magnification and analysis tabs, camera values)
//   HistogramPlot           the current image's histogram plot
// and the parts of its frame, each holding its widgets and building them
// for the window's builders:
//   MenusAndToolBar         menus, their actions and icons, the tool bar
//   StatusBarItems          the status bar's labels and clock
//   CentralArea             the stacks, pages, tool row and 3D page
//   DockPanels              the seven docks and when the instrument and
//                           DUT docks exclude each other
//   ResultsPanel            the result tabs and tables
//   LiveStreamPanel         the stream with its sliders and "AF"
//   ImageListPanel          the image list

#include "AgentLinkHost.h"
#include "DeviceEnums.h"
#include "DutFieldsServices.h"
#include "DutPanel.h"
#include "HistogramPlot.h"
#include "InstrumentPanel.h"
#include "VerdictBanner.h"
#include "ViewTools.h"
#include "ImageListPanel.h"
#include "LiveStreamPanel.h"
#include "ResultsPanel.h"
#include "DockPanels.h"
#include "CentralArea.h"
#include "StatusBarItems.h"
#include "MenusAndToolBar.h"
#include "OpenImages.h"
#include "ReportAnnouncer.h"
#include "StageSetup.h"
#include "WriteFailureNotice.h"
#include "EngineWorkerServices.h"
#include "FeatureRecords.h"
#include "InspectionResult.h"
#include "InspectionVerdict.h"
#include "InspectionZone.h"
#include "LocalSequence.h"
#include "ImageMetadata.h"
#include "gShape.h"
#include "MainWindowServices.h"
#include "RavlinAPI.h"
#include "StageCalibration.h"
#include "ComPort_Thread.h"

#include <QColor>
#include <QFont>
#include <QElapsedTimer>
#include <QIcon>
#include <QImage>
#include <QList>
#include <QMainWindow>
#include <QModelIndex>
#include <QRectF>
#include <QRgb>
#include <QMap>
#include <QPointF>
#include <QProcess>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QVector>

#include <array>
#include <functional>
#include <memory>

class AgentLink;
class QAbstractButton;
class QAction;
class QGraphicsItem;
class talFastPlot;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QMenuBar;
class QPixmap;
class QPushButton;
class QSlider;
class QTabWidget;
class QStackedWidget;
class QStatusBar;
class QTableWidget;
class QTableWidgetItem;
class QMenu;
class QToolBar;
class QTextEdit;
class QTimer;
class QToolButton;
class QTranslator;
class QUdpSocket;

class AgentLink;
class DutSetupWin;
class JsonParser;
class MetaDataWin;
class ProfileWin;
class ReportsWin;
class StartupWin;
class StreamJpeg;
class DockWidget;
class myTabWidget;
class talFlatButton;
class cTraces;
class XmlParser;
class restThread;
class RESTRequestListener;
class talAnimateButton;
class talButton;
class talCheckBox;
class talImage;
class talLabel;
class talMessageBox;
class talListWidget;
class talSlider;

class ConfigWin;
class DatabaseWin;
class MotorControlWin;
class cReports;
class snapshotView;
class MyGLWidget;
class RemoteTestFlow;
class InstrumentLinkPanel;
class MicroscopeWin;

class MainWindow : public QMainWindow,
                   public MainWindowServices,
                   public EngineWorkerServices,
                   public DutFieldsServices,
                   public AgentLinkHost
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // MainWindowServices: the entry points main calls, in this order.
    QObject* qObject() override { return this; }
    void showStartupWin() override;
    // Runs the launcher modally, on top of every window and with the focus.
    void runLauncher();
    // Local mode: the windows the launcher opens lead back to the main
    // window when they are hidden.
    void connectLauncherReturns();
    void setPcAddress(const QString& address) override;
    void startRestServer() override;
    void startFerrydockLink() override;
    void connectMicroscope() override;
    // Local mode: Start Test and the controls that drive the camera, the
    // stage or the analysis are off, and the status bar says so, from
    // devicesStarting until the devices have started and the motion
    // controller has answered.
    void devicesStarting() override;
    void devicesStarted() override;

    // EngineWorkerServices: the profile, the layout and the current image's
    // claddings, each read on the GUI thread (callers on another thread wait
    // for it).
    float getCoreDiameter() override;
    float getCladdingDiameter() override;
    float getMaxZoneDiameter() override;
    float getDirtSensitivity() override;
    float getChipSensitivity() override;
    float getFerruleSensitivity() override;
    float getScratchSensitivity() override;
    bool isFindScratches() override;
    bool isFindDarkScratches() override;
    MultiFibreLayout multiFibreLayout() override;
    QList<ZH_Cladding> currentCladdings() override;
    QList<ZH_Cladding> currentSelectedCladdings() override;

    // DutFieldsServices: the device-under-test texts read by the report
    // worker and the REST endpoints (any thread).
    QString getCustomer() const override;
    QString getTesterID() const override;
    QString getPartNumber() const override;
    QString getSerialNumber() const override;
    QString getConnectorFiberPort() const override;
    QString getStation() const override;
    QString getNotes() const override;

    // AgentLinkHost (MainWindowAgent.cpp): the camera controls the agent's
    // commands move, the camera values of the device under test, the
    // snapshot, and whether a test or an analysis runs.
    QAbstractSlider* agentExposureSlider() override;
    QLineEdit* agentExposureField() override;
    QAbstractSlider* agentGainSlider() override;
    QLineEdit* agentGainField() override;
    void reconnectExposureSlider() override;
    void reconnectGainSlider() override;
    double agentResetExposure() const override;
    double agentResetGain() const override;
    void setCurrentCameraValues(double exposure, double gain) override;
    void takeAgentSnapshot() override;
    bool testOrAnalysisRunning() const override;
    // The local test sequence's state (LocalSequence.h): what started the
    // running analysis and whether it runs, the test's verdict so far, the
    // capture under way, the multi-fibre plan. The members below that carry
    // its names are references into it.
    const std::unique_ptr<LocalSequence> localSequence = std::make_unique<LocalSequence>(false);

    // Empties folder (files, sub-folders, hidden and system entries); the
    // folder itself stays. True when everything went (or the folder does not
    // exist); the first entry that cannot be removed ends the walk.
    static bool removeFolderContents(const QString& folder);
    // Removes the image files (PNG, JPG, JPEG, BMP, TIF, TIFF, HI, LO, any
    // letter case) of folder and its sub-folders; every other file (result
    // files, reports) and the folders stay. True when every image went; an
    // image that cannot be removed is skipped and makes the result false.
    static bool removeImageFiles(const QString& folder);

    // Widget factories: each widget is made without parent (the layout that
    // receives it takes it over).
    QPushButton* createPushButton(const QIcon& icon, const QString& text, const QString& toolTip,
                                  bool checkable);
    QToolButton* createToolButton(const QString& text, const QIcon& icon, bool checkable);
    talButton* createImageButton(const QPixmap& image);
    talLabel* createIconLabel(const QPixmap& image);
    talCheckBox* createCheckBox(const QString& text, bool checked);
    talSlider* createSlider(double start, double maximum);
    QDoubleSpinBox* createStepSpinBox(double minimum, double maximum);
    QLineEdit* createLineEdit(const QString& text);
    QTableWidget* createTable(const QStringList& headers);
    QAction* createAction(const QString& text, bool checkable);
    snapshotView* createSnapshotView(const QString& objectName, bool miniView);

    // ---- owned windows and objects (no parent; deleted by the destructor)
    StartupWin* startupWin = nullptr;
    ConfigWin* configWin = nullptr;
    DatabaseWin* databaseWin = nullptr;
    ReportsWin* reportsWin = nullptr;
    DutSetupWin* dutSetupWin = nullptr;
    ProfileWin* profileWin = nullptr;
    MotorControlWin* motorControlWin = nullptr;  // owns the motor worker and its thread
    MetaDataWin* metaDataWin = nullptr;
    MicroscopeWin* microscopeWin = nullptr;   // client mode only
    XmlParser* xmlParser = nullptr;
    JsonParser* jsonParser = nullptr;
    StreamJpeg* streamJpeg = nullptr;

    // ---- workers, threads and links
    cReports* reportWorker = nullptr;         // lives on reportThread
    QThread reportThread;
    restThread* restServer = nullptr;         // client mode, made by startRestServer
    // comPortThread (the serial switch-over watcher): with the instrument
    // panel below.
    // The link to the local agent (local mode): its HTTP worker, request
    // body and command socket; the agent is started detached.
    AgentLink* agentLink = nullptr;
    QTranslator* translator = nullptr;
    QString agentBaseUrl;

    // ---- image views (createViews; the "MiniMap" and "Low Mag" docks take
    // the last two)
    snapshotView* mainView = nullptr;         // "mainSnapShotView"
    snapshotView* secondView = nullptr;       // "secondSnapShotView"
    snapshotView* cameraView = nullptr;       // "cameraSnapShotView"
    snapshotView* lowMagView = nullptr;       // "fullSnapShotView"
    snapshotView* miniMapView = nullptr;      // "miniSnapShotView"

    // ---- images and test state
    QList<talImage*> imageList;
    talImage* currentImage = nullptr;
    QList<ZH_Cladding*> claddingList;
    QList<InspectionResult*> inspectionResults;
    talMessageBox* messageBox = nullptr;
    // The notice of files that could not be written (WriteFailureNotice.h).
    WriteFailureNotice writeFailureNotice;
    // What started the running analysis (AnalysisState), read and set as its
    // number 0 to 6.
    AnalysisStateValue& _analysisState = localSequence->analysisState();
    int fiberType = 2;
    int& snapshotRole = localSequence->snapshotRole();
    bool& narrowFocus = localSequence->narrowFocus();
    bool& lowMagImageTaken = localSequence->lowMagImageTaken();
    bool& mpoSequenceActive = localSequence->mpoSequenceActive();
    bool& testFailed = localSequence->testFailed();
    QList<QPointF>& mpoMoves = localSequence->mpoMoves();
    int& mpoStep = localSequence->mpoStep();
    double distance2xTo10x = 28.0;
    bool agentLinkUp = false;
    bool streamStartPending = true;

    // The DUT panel (DutPanel.h): the device-under-test fields, the
    // illumination set, the multi-fibre layout and the panel's widgets; the
    // members below that name the Parts' values are references into it.
    DutPanel dut;
    // The verdict banner (VerdictBanner.h) on the DUT panel's label.
    VerdictBanner verdictBanner;
    // The view tools (ViewTools.h) with the buttons of the tool row
    // (viewTools.button(ViewTools::Fit) ...).
    ViewTools viewTools{*this};
    // The frame of the window, each part holding its widgets
    // (widgets()): the menus and the tool bar (MenusAndToolBar.h), the
    // status bar (StatusBarItems.h), the central area (CentralArea.h), the
    // seven docks (DockPanels.h), the results panel (ResultsPanel.h), the
    // live stream panel (LiveStreamPanel.h) and the image list
    // (ImageListPanel.h).
    MenusAndToolBar menus;
    StatusBarItems statusItems;
    CentralArea centralArea;
    DockPanels dockSet;
    ResultsPanel resultsPanel;
    LiveStreamPanel liveStream;
    ImageListPanel imagesPanel;

    // The multi-fibre layout (the layout file replaces its defaults).
    int& mpoColumns = dut.layout().columns;
    int& mpoRows = dut.layout().rows;
    float& fiberHSpacingUM = dut.layout().fiberHSpacingUM;
    float& fiberVSpacingUM = dut.layout().fiberVSpacingUM;
    double& pinDiameterUM = dut.layout().pinDiameterUM;

    // ---- local microscope state
    bool cameraOpen = false;
    bool focusOpen = false;
    unsigned char* frameBuffer = nullptr;
    int frameWidth = 0;
    int frameHeight = 0;
    QTimer* liveTimer = nullptr;
    QElapsedTimer fpsClock;
    int frameCount = 0;
    bool decimationOn = false;
    double currentExposure = 0.0;
    double currentGain = 0.0;
    int histogramBins = 256;
    double* histogramX = nullptr;

    // ---- appearance and texts (the overlay colours: Theme.h)
    QMap<int, QString> fontSizes;
    QString cameraInfo;
    QString dateTimeFormat;
    bool fullScreenToggle = false;
    bool closeConfirmed = false;

    // ==== device-under-test, calibration, layout and profile files
    // (MainWindowDeviceFiles.cpp)
public:
    // The seven device-under-test fields from and to "customerDUT.settings"
    // of the settings folder.
    void loadCustomerDut();
    void saveCustomerDut();
    // Fills the "Device Under Test" selector with the settings files of the
    // duts folder (by name without regard to case) and reads the current one.
    void listDutSettings();
    // Writes the illumination values into the selected settings file.
    void saveDutSettings();
    // Part number and "_", serial number and "_" (each when given, reduced to
    // a safe file-name component), then the local time "yyyyMMddhhmmss".
    QString makeTestBaseName();
    // The stage calibration "talcal.json" (or its defaults) and the distance
    // between the two views.
    void readCalibration();
    // Fills both "MPO Type" selectors with the layout files of the config
    // folder and reads the current one.
    void listMpoLayouts();
    // Writes the profile editor's state into the selected profile's file.
    void saveAnalysis();
    // Connects the fibre-type, MPO-type and device-under-test selectors and
    // the "+  New Test" button of the panels that exist (the DUT panel's in
    // local mode only).
    void connectDeviceSelectors();

    // The illumination set (from the selected device-under-test file).
    int& claddingExposureHighMag = dut.illumination().claddingExposureHighMag;
    int& claddingGainHighMag = dut.illumination().claddingGainHighMag;
    int& claddingIntensityHighMag = dut.illumination().claddingIntensityHighMag;
    int& ferruleExposureHighMag = dut.illumination().ferruleExposureHighMag;
    int& ferruleGainHighMag = dut.illumination().ferruleGainHighMag;
    int& ferruleIntensityHighMag = dut.illumination().ferruleIntensityHighMag;
    int& exposureLowMag = dut.illumination().exposureLowMag;
    int& gainLowMag = dut.illumination().gainLowMag;
    // Index = ring channel - 1.
    std::array<int, 8>& ringLightLevels = dut.illumination().ringLightLevels;

    // The calibration as read (or its defaults), the chassis it belongs to
    // and the adapter file (StageSetup.h).
    StageSetup stageSetup;
    QString& chassisSerialNumber = stageSetup.chassisSerialNumber();
    QString& chassisPartNumber = stageSetup.chassisPartNumber();
    // The rest of the multi-fibre layout (rows, columns, spacings and pin-hole
    // diameter are above).
    QString& mpoType = dut.layout().type;
    double& pinDistanceMM = dut.layout().pinDistanceMM;
    // "SimplexAdapter.json" or "MPOAdapter.json".
    QString& adapterFileName = stageSetup.adapterFileName();

    // Selectors and controls of the DUT panel, set by its builder (null
    // until it exists; the instrument panel's are in its form).

public slots:
    void readDUTSettings(QString fileName);
    void slotNewTest();
    void readMPOFiber(QString fileName);
    void slotFiberTypeChanged(QString text);
    void slotDUTFiberTypeChanged(QString text);
    void set_DUTMPOType(QString text);
    void set_MPOType(QString text);
    // ==== end of device-under-test, calibration, layout and profile files
    // ---- images: metadata, showing, saving and result files
    // (MainWindowImages.cpp)
public:
    // The acquisition values of this moment, as the metadata records them.
    ImageAcquisition imageAcquisition();
    // The metadata set written into the image file; false when the file
    // could not be written (logged).
    bool writeImageEXIF(QString path);
    // Shows the file's metadata in the metadata window and takes its scale;
    // true when it holds XMP data.
    bool readImageEXIF(QString path);
    void copyImageEXIF(QString source, QString target);
    void showImage(QImage image, QString path, float nmPerPixel);
    void setResultMetadata(QString path, QImage image);
    void generateResultFiles(QString basePath);
    void generateFibreResultFiles(const QString& basePath);
    // Saves in the format the file's ending names (any case); written whole
    // through a temporary file.
    bool saveImageFile(QImage image, QString path);
    static QString imageFormatForPath(const QString& path);
    void addImageListItem(QImage image, QString path);
    void addImageRecord(QImage image, QString path);
    // An opened image's result files beside it (same base name, or naming it
    // as their image) fill the tables and give it its verdict colour; without
    // them the tables are empty.
    void showStoredResult(const QString& imagePath);
    // The image dialogs' folder, the images whose result was read back from
    // their result files, the verdict of the current image as
    // setResultTables last judged it (OpenImages.h).
    OpenImages openImages;
    // Closes every open image, as the close-image action does one by one.
    void closeAllImages();
    // The folder the image dialogs start in (the last save folder or the
    // cache folder).
    QString imageDialogFolder() const;

    // Acquisition values: exposure and gain per magnification and the second
    // exposure of a two-exposure capture (the light levels are those in
    // force at the motor window, the instrument's serial and part number
    // the calibration's): exposureLowMag and gainLowMag are the
    // illumination set above, the others the instrument panel's camera
    // values (InstrumentPanel.h).
    snapshotView* cropView = nullptr;          // "addSnapShotView", until saved

    // Image list and the current image.
    void loadThisImage(QImage image, QString path);
    void loadOverlayFile(QString path);
    void clearDisplays();
    void refreshCurrentImage();
    // Whether the second view shows the main view's picture.
    bool isSecondViewSameImage() const;
    // Sets the "Overlay" check box without running its toggled handler.
    void setOverlayCheckQuietly(bool checked);

public slots:
    void saveImage();
    void saveAsImage();
    void saveTestResults();
    void openImage();
    void openThisImage(QImage image, QString path);
    void setBackgroundImage(QImage image, QString path);
    void openOverlayFile();
    QString convertBurrowerImageToPNG(QString path);
    void setCurrentImage(QModelIndex index);
    void slotCloseCurrentImage();
    void slotListItemsDeleted(QList<int> rows);
    void slotAddNewImage(QImage image);
    void slotCurrentMainChanged(int index);
    void slotCurrentChanged(int row);
    // ---- end of images block

    // ---- image view tools (MainWindowViewTools.cpp)
public slots:
    void setDrawRectangle(bool on);
    void setDrawCircle(bool on);
    void setDrawLine(bool on);
    void setDrawScribble(bool on);
    void setDrawText(bool on);
    void setDrawROI(bool on);
    void slotAddDrawItem(gShape kind, QGraphicsItem* item);
    void slotRemoveDrawItem(gShape kind, QGraphicsItem* item);
    void slotUpdateDrawItem(gShape kind, QGraphicsItem* oldItem, QGraphicsItem* newItem);
    void slotFitInView();
    void slotCenterMap();
    void slotZoomIn();
    void slotZoomOut();
    void slotSetZoomRect(bool zoom);
    void setZoomRectangle(QString claddingId);
    void slotSetOverlay(bool show);
    void showSplitScreen(bool on);
    void slotIsSplitScreen();
    void setSnapShotView();
    void slotShowMiniZoom1(QRectF rect);
    void slotShowMiniZoom2(QRectF rect);
    void slotShowMiniZoom(QRectF rect);
    void slotClickedOnImage(QPointF point);
    void slotSetCrosshair(bool on);
    void slotCrosshairColorChange();
    void slotROIColorChange();
    void show3DImage(bool on);
    void slotXRotation(int angle);
    void slotYRotation(int angle);
    void slotZRotation(int angle);
    void slotSetZoomSlider(int delta);
    void slotTraceAdded(int index);
    void slotSetNMPP(float nmPerPixel);
    void showMouseCoords(QPointF point, QRgb colour);

public:
    // The view that fit, centre and zoom act on.
    snapshotView* activeView() const;
    void clearDrawingTools();
    void chooseDrawingTool(QPushButton* button, int kind, bool on);
    // The views, the 3D page and the settings window's colours to the view
    // tools.
    void connectViewToolSignals();
    // ---- end of view tools block

public slots:
    // Asks "Are you sure you want to exit?" (the tool bar's "Exit").
    void promptExit();
    void slotCloseApp();
    void slotCloseConfigWin();
    void slotCloseSplashScreen();
    // Local mode: a choice or Escape ended the launcher; the operator is in
    // the main window (shown maximised), under the window the choice opens.
    void slotLauncherFinished();
    // A window opened from the launcher went: the main window is active.
    void slotBackToMainWindow();
    // The Instrument and DUT side buttons follow the panel that is shown.
    void syncModeButtons();
    // Shows the shared message box; false (the message is dropped) while
    // another box is visible.
    bool slotShowMessageBox(QString title, QString text, int buttons, bool busy = false);
    void slotCloseMessageBox();
    // A file could not be written: one notice names every such file until
    // the operator dismisses it.
    void slotWriteFailed(QString path, bool diskFull);
    void slotCloseWriteFailureNotice();

    void setViewToolsEnabled(bool on);
    void setFileControlsEnabled(bool on);
    void setTestControlsEnabled(bool on);
    void setStartTestIdle(bool idle);
    void set_startBtn(QString text, QColor color, bool busy = false);

public:
    // For a box shown just before work that holds the GUI thread: returns
    // once the box is on the screen (shown by the window system and
    // painted), at most half a second later; the events meanwhile are
    // processed as a wait does.
    void waitUntilMessageBoxShows();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void initMembers();
    void applyInitialState(bool clientMode);
    void connectSignals();
    // The connections of the owned windows, the views and the 3D page to the
    // window's own slots.
    void connectOwnedObjects();
    void setupUi(QMainWindow* window);
    void createViews();
    QStackedWidget* createCentralWidget();
    void deleteCladdingList();
    void askExitQuestion();
    // Runs read on the GUI thread and returns its value; from another thread
    // by a blocking queued call.
    template <typename T, typename Read>
    T onGuiThread(Read read) const;
    QString fieldText(QLineEdit* field) const;

    // ==== companion-instrument panel, link state, switch-over and settings
    // window (InstrumentLinkPanel.h; the calls and slots below forward to it)
public:
    std::unique_ptr<InstrumentLinkPanel> instrumentLink;
    // The state word of the REST API: "disconnected", "testing", "tip",
    // "error", "tested" or "idle" (the first rule that applies). GUI thread;
    // the REST thread asks for it by a blocking queued call.
    Q_INVOKABLE QString getTestState();
    // The connections of the instrument model, the instrument client, the
    // watcher, the settings window and the panel controls that exist
    // (each made once, however often this runs).
    void connectInstrumentPanelSignals();

    // The instrument's index of the entry in each row of the profile and
    // connector combo boxes and the serial switch-over watcher: the
    // panel's (the link as last reported is its linkUp).
    QList<int>& profileIndexList;
    QList<int>& connectorIndexList;
    ComPort_Thread& comPortThread;

public slots:
    void setRavlinProfiles(QStringList names, QStringList indices);
    void setRavlinConnectors(QStringList names, QStringList indices);
    void slotSelectedProfile(QString name);
    void slotSelectedConnector(QString name);
    void slotProfileChanged(int row);
    void slotConnectorChanged(int row);
    void slotTipChanged(QString partNumber);
    void slotTestInfo(QStringList fields);
    void slotTestClear();
    void enableRavlinState(bool ready);
    void slotAssetInfo(QString model, QString serialNo, QString swVersion);
    void slotRavlinConnected(bool connected);
    void slotComPortSwitchOver();
    void slotPanSliderPosition(int steps);
    void slotFocusSliderPosition(int steps);
    void slotSetPanRange(int minimum, int maximum);
    void slotPanSliderReleased(int steps);
    void slotFocusSliderReleased(int steps);
    void slotShowMicroscope(bool show);
    void slotCloseMicroscopeWin();
    void slotDiagnosticRavlin();
    void slotFileDownloadComplete();
    void slotUpgradeRavlin();

private:
    // True when the running slot was called by the instrument client or the
    // instrument model (a value read back from the instrument).
    bool calledByInstrument() const;
    // ==== end of companion-instrument panel, link state, switch-over and
    // settings window

    // ==== reports and about box (MainWindowReports.cpp)
public:
    void connectReportSignals();
    // The about box text for the state of this moment.
    QString aboutText();

    // What the operator is told of reports (ReportAnnouncer.h): Print Report
    // was pressed and its report is still to be announced, and the
    // per-fibre reports written since the press.
    ReportAnnouncer reportAnnouncer;
    bool& reportPrintPending = reportAnnouncer.printPending();
    QStringList& printedReports = reportAnnouncer.printedReports();

public slots:
    void slotPrintReport();
    void slotReportPrinted(QString path);
    // A report was asked for while no template is loaded (nothing written).
    void slotReportNotWritten(QString path);
    void slotSetReportFormat(bool html);
    void slotShowReportWin();
    void showAbout();
    // ==== end of reports and about box
    // ==== dock panels, menus, tool bar, status bar and look
    // (MainWindowPanels.cpp, MainWindowMenus.cpp, MainWindowStyle.cpp)
public:
    // The seven docks with the instrument, DUT, live stream, image list and
    // results panels, the MiniMap and low-magnification views, the trace set
    // and its hidden histogram plot.
    void createDockWidgets();
    void createDutPanel();
    void createStreamPanel();
    void createImageList();
    void createResultsPanel();
    // The first sizes of the docks from the available screen width and the
    // height of the central page stack.
    void sizeDocks();
    // Unchecks the View toggle of every hidden dock, and "Instrument" in
    // instrument-client mode.
    void uncheckHiddenDockToggles();
    void createMenus(QIcon openIcon, QIcon saveIcon);
    void createToolBar(QIcon openIcon, QIcon saveIcon, QIcon settingsIcon, QIcon icon3D, QIcon infoIcon,
                       QIcon exitIcon);
    void createStatusBar();
    // The connections of the panels', menus' and tool bar's own controls and
    // of the settings window's look and clock signals.
    void connectPanelSignals();
    // The style sheet texts with their placeholders (%1 ...) unfilled; empty
    // for a number outside 1 to 21.
    static QString styleSheetTemplate(int number);

    QList<DockWidget*> docks() const;
    // Each dock with its View toggle (those that exist).
    QList<QPair<DockWidget*, QAction*>> dockToggles() const;

    // The instrument panel (InstrumentPanel.h): the camera, magnification
    // and analysis tabs of local mode with the camera values they keep.
    InstrumentPanel instrumentControls;
    // The histogram plot (HistogramPlot.h) over its trace set; it sits in a
    // widget of its own that no dock shows.
    HistogramPlot histogram;

    QStringList zoneTableHeaders;
    QStringList defectTableHeaders() const;

    // The panel font; its point size is the chosen text size.
    QFont panelFont{"Arial", 16};

public slots:
    void slotShowDateTime();
    void slotSetDateTimeFormat(QString format);
    // choice 0, 1 or 2: 12, 16 or 20 points; another choice keeps the size.
    void slotFontSizeChanged(int choice);

    // ==== end of dock panels, menus, tool bar, status bar and look

    // ==== analysis intake, evaluation and overlay
    // (MainWindowIntake.cpp, MainWindowEvaluation.cpp, MainWindowOverlay.cpp)
public:
    // The stage moves of a multi-fibre connector from the layout (rows,
    // columns, spacings): mpoMoves holds (step number, millimetres) in
    // ascending step order; mpoStep is the index of the present step.
    void planMpoMoves();
    // The move of one step by its number (0 and 5 pan right, 1 scan down,
    // 2 and 3 pan left, 4 scan up), relative, through the motor window.
    void performMpoStep(int step, float distance);
    void addCladdingToImage(ZH_Cladding* cladding);
    void keepInspectionResult(InspectionResult result);
    // Puts each particle and scratch of the current image without a zone in
    // the first zone (profile order) whose outer circle around its cladding
    // holds one of its outline points (a scratch: one of its end points);
    // with drawZones the zone circles go on the views.
    void setDefectZones(bool drawZones);
    // Fills the tables from the current image; true when a zone of it fails.
    bool setResultTables();
    void clearResultTables();
    // Read-only cells whose WhatsThis role holds the row index; a number
    // cell holds the value itself, so that the table sorts numerically.
    static QTableWidgetItem* makeTextItem(QString text, int row);
    static QTableWidgetItem* makeNumberItem(float value, int row);
    // The banner at the end of a test: "TEST FAIL", "TEST PASS" or the
    // inspection error.
    void showTestVerdict(bool failed, bool inspectionError);
    // The connections of the result tables and the main view's clicks.
    void connectAnalysisSignals();
    // The controls a run keeps off: the image list, "Analyze", "Profiles",
    // "MetaData", the file controls, the instrument panel's tabs and "Exit".
    void setAnalysisControlsEnabled(bool on);
    // Replaces the current image's picture and file with the engine's
    // two-exposure result; false (nothing replaced) when there is none.
    bool fetchTwoExposureResult();
    // "Generate Reports Automatically": the view's picture and the report.
    void generateAutomaticReport(const QString& baseName);
    // The image's histogram as the plot's first trace (crosshairs shown);
    // null clears it and hides the crosshairs.
    void showHistogram(talImage* image);
    // The views that get the current image's analysis items: the main view
    // and, when it shows the same picture, the second.
    QList<snapshotView*> analysisViews() const;
    // After a highlight: the overlays drawn again, tables left as they are.
    void redrawWithoutTables();

public slots:
    void slotAnalyzeImage();
    void slotCladding(ZH_Cladding* cladding);
    void slotParticle(ZH_FullParticle* particle);
    void slotScratch(ZH_FullScratch* scratch);
    void slotInspectionZone(InspectionZone zone);
    void slotInspectionResult(InspectionResult result);
    void slotAnalysisComplete(bool ok);
    void slotAnalysisTimer(int ms);
    void slotCheckWithinCladding(QPointF point);
    void slotDefectItemSelected(QTableWidgetItem* item);
    void slotScratchItemSelected(QTableWidgetItem* item);
    void slotReportItemSelected(QTableWidgetItem* item);
    void slotSelectFiberImage(int row, int column);
    void createOverlay(bool updateTable = true);
    // ==== end of analysis intake, evaluation and overlay
    // ==== local test sequence and manual microscope controls
    // (MainWindowSequence.cpp, MainWindowManualControls.cpp)
public:
    // The connections of the sequence and of the manual controls, for the
    // senders that exist; made once each (calling again adds nothing).
    void connectSequenceSignals();

    ZH_Cladding* centralCladding(int width, int height);
    QVector<double> computeHistogram(QImage image, int bins);
    void find_CladdingsLM();
    void setSnapShot(QImage image);
    // The illumination and camera bookkeeping of the manual controls.
    void setExposureRange(int magnification);
    void setExposureFields(float exposure, bool applyToCamera);
    void setGainFields(float gain, bool applyToCamera);
    void setCameraExposure(float exposure, bool applyToCamera);
    void setCameraGain(float gain, bool applyToCamera);
    void adjustFocusSpeedForStep(float step);
    void adjustPanSpeedForStep(float step);
    void adjustScanSpeedForStep(float step);
    void applyRingFields();
    void applyImageDecimation(bool on);

    // A frame of the running stream into buffer (frameWidth x frameHeight
    // bytes), fetched again while the camera reports an error, for at most
    // the instrument panel's frameRetryMs; the camera's last code (0: a
    // frame).
    int fetchFrame(unsigned char* buffer);
    // After a blocking move of the capture: true when the capture ends
    // (ended already, or the motion controller stopped answering).
    bool captureEndedAfterMove();
    // Beside Start Test while a test runs: the step it is at (locating,
    // focusing, capturing, analysing); empty and hidden otherwise.
    void showTestPhase(const QString& phase);
    // The "Min Distance (mm)" label of an axis: 0 pan, 1 scan, 2 focus.
    QLabel* minDistanceLabel(int axis) const { return instrumentControls.widgets().minDistanceLabels.value(axis); }

public slots:
    void slotStartTest();
    void slotCaptureAnalyzeImage();
    void slotAutoFocus();
    void slotFocusAndAnalysis();
    void slotDoAutoFocus();
    void slotSetAutoExposure(bool enable);
    bool slotSnapShot();
    void slotFullScreenSnapShot(QImage image);
    void slotMotorConnected(bool connected);
    void startStreaming();
    void stopStreaming();
    void processFrameAndUpdateGUI();
    void setCameraImage(QPixmap pixmap);

    void slot_X_LEFT_clicked();
    void slot_X_RIGHT_clicked();
    void slot_X_Home_clicked();
    void slot_Y_UP_clicked();
    void slot_Y_DOWN_clicked();
    void slot_Y_Home_clicked();
    void slot_Z_UP_clicked();
    void slot_Z_DOWN_clicked();
    void slot_Z_Home_clicked();
    void slotSetPanSpeed();
    void slotSetScanSpeed();
    void slotFocusSpeedChanged(QString text);
    void slotSpeedTextChanged();
    void setMotorControlFields();
    void slotPanMoveComplete();
    void slotScanMoveComplete();
    void slotFocusMoveComplete();
    void slotPanHomeComplete();
    void slotScanHomeComplete();
    void slotMagnificationTabChanged(bool checked);
    void slotChangeMagnification(ZH_MotorMagnification magnification);
    void slotFlipMagnificationMirror(bool checked);
    void slotSetAxialLight();
    void slotSetObliqueLight();
    void slotTenTimesPower();
    void slotSetAxialPower10x(int power);
    void slotSetRingLight(int channel, int value);
    void slotUpdateCenterLight();
    void slotUpdateWestLight();
    void slotUpdateInnerLight();
    void slotUpdateNorthLight();
    void slotUpdateOuterLight();
    void slotUpdateEastLight();
    void slotUpdateSouthLight();
    void slotCenterLabelClicked();
    void slotWestLabelClicked();
    void slotInnerLabelClicked();
    void slotNorthLabelClicked();
    void slotOuterLabelClicked();
    void slotEastLabelClicked();
    void slotSouthLabelClicked();
    void slotSetExposureValue(int value);
    void slotSetGainValue(int value);
    void slotExposureValue();
    void slotGainValue();
    void slotResetCameraSettings();
    void slotResetSettings();
    void slotSetDecimation(bool on);
    void showRefreshRate(QString text);
    void slotShowMotorControlWin();

private:
    static void findCladdingsLmCallback(ZH_FeatureHead** records, uint32_t count);
    static void autoExposureCallback(float exposure);
    // Ends a capture that cannot go on: the message, the cursor, Start Test idle.
    void abortCapture();
    // The snapshot's metadata, written right after its file.
    void writeSnapshotMetadata(const QString& path, float nmPerPixel);
    // The station part of snapshot names; placeholder when the field is empty.
    QString stationForName(const QString& placeholder);
    // The ring field of a light table row, its setter and saved index.
    void updateRingLight(int row);
    void ringLabelClicked(int row);
    // Re-reads the frame size from the camera and makes a new frame buffer
    // (every byte 48); the old one is released.
    void setFrameSize();
    // 0 high, 1 low (the motor worker's); high without the motor window.
    int magnification() const;
    bool motorConnected() const;
    void lowerSpeedForStep(float step, QLineEdit* field, QLabel* minLabel, const char* lowest,
                           void (MainWindow::*apply)(), bool log);
    // Shows per ring row the saved level of the given index (-1: 0) and sends
    // the seven fields.
    void showRingRows(const int (&sources)[7]);
    void moveCompleted(QLabel* label, const char* axis, float (MotorControlWin::*position)());
    void homeCompleted(QLabel* label, const char* axis, float (MotorControlWin::*position)(),
                       float MotorControlWin::*highCentre, float MotorControlWin::*lowCentre);
    // The exposure and gain fields show the values, and the camera takes them.
    void applyCameraValues(int exposure, int gain);
    // ==== end of local test sequence and manual microscope controls
    // ==== remote test flow and REST endpoints (RemoteTestFlow.h; the calls
    // and slots below forward to it)
public:
    std::unique_ptr<RemoteTestFlow> remoteFlow;
    // The endpoint object of the REST thread (made on that thread).
    RESTRequestListener* createRestListener();
    // The remote test ended: a waiting GET test/run is released with its
    // result (empty errorText) or with that error.
    void releaseRemoteTestWait(const QString& errorText);
    // The instrument-client branches of slotStartTest and
    // slotCaptureAnalyzeImage.
    void startRemoteTest();
    void captureAnalyzeRemote();
    // Report jobs for the last remote result; the report file posted.
    QString generateRavlinReports();
    // The stored result rewritten with the saved file names and the report.
    QByteArray getTestResult();
    // "Load File Set": shows a saved remote result.
    void loadRavlinResultFile(const QString& path);

    // File names of the last remote result, by end face, its base name and
    // folder: the flow's (the report file posted for it is its reportPath).
    QStringList& fibreImageNames;
    QStringList& lowMagImageNames;
    QStringList& overlayImageNames;
    QString& testBaseName;
    QString& endFaceFolder;

public slots:
    void slotTestStarted();
    void slotEndFace(RavlinAPI::EndFace* endFace, int index);
    void slotAddRavlinParticle(Particle* defect, ZH_Cladding* cladding, QList<ZH_Point> points);
    void slotAddRavlinScratch(Scratch* scratch, ZH_Cladding* cladding, float nmPerPixel);
    void slotAddRavlinZone(RavlinAPI::zoneDefinition zone);
    void showRavlinResults();
    void slotErrorResult(QString code);
    // ==== end of remote test flow and REST endpoints

    // ==== wiring, dock toggles, full screen, texts and languages
    // (MainWindowWiring.cpp, MainWindowDocks.cpp, MainWindowTexts.cpp)
public:
    // Applies every translatable text of the window again (after a
    // language change), ending with the launcher's tiles.
    void retranslateUi();
    // Applies the geometry and dock state kept by the last entry into full
    // screen (a missing or damaged entry changes nothing).
    void restoreWindowSettings();
    // The View actions' toggled signals to the dock toggles.
    void connectDockToggles();
    // The View actions of the seven docks, in the order in which full
    // screen unchecks them, and their docks in the same order.
    QList<QAction*> dockActions() const;
    QList<DockWidget*> dockPanels() const;

public slots:
    void toggleInstrumentWin(bool show);
    void toggleDUTWin(bool show);
    void toggleMiniMapWin(bool show);
    void toggleImagesWin(bool show);
    void toggleFullWin(bool show);
    void toggleResultWin(bool show);
    void toggleStreamWin(bool show);
    // Checks "Full Screen" exactly when no dock action but MiniMap's is
    // checked, without running the full-screen slot.
    void checkFullScreenMode();
    void toggleFullScreen(bool on);
    void slotSetInstrumentMode();
    void slotSetDUTMode();
    void slotShowSettings(bool on);
    void slotLanguageChanged(QString name);
    void slotDatabaseChanged();

private:
    void showDock(DockWidget* dock, bool show);
    // Whether showing one of the instrument and DUT docks hides the other.
    bool docksExclusive() const;
    void setPartnerDock(QAction* partner, bool checked);
    // ==== end of wiring, dock toggles, full screen, texts and languages
};
