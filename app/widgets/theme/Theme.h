#pragma once
// The program's look in one place: the fixed colours and every style sheet
// the widgets, the windows and the main window set. A sheet with
// placeholders (%1 ...) is given unfilled or through a function that fills
// it; the program's four chosen colours (g_colorAccent, g_colorPanel,
// g_colorBackground, g_colorGrey) and its fonts stay in the globals.

#include <QString>

class QColor;
class QFont;

namespace Theme {

// ---- colours
inline constexpr char kWindowColour[] = "#303030";        // window backgrounds
inline constexpr char kControlColour[] = "#424242";       // keys, frames and buttons on a window
inline constexpr char kHeaderColour[] = "#646464";        // table headers of the auxiliary windows
inline constexpr char kGridColour[] = "#fffff8";          // their grid and header borders
inline constexpr char kMarkedLabelColour[] = "#ffff00";   // a selected light channel (motor control)
inline constexpr char kUnmarkedLabelColour[] = "#ffffff";
// The analysis overlays: particles and scratches found here (red and green),
// particles the companion instrument found (blue), each at alpha 0.85, and
// the defect highlighted from the defect table (orange).
QColor particleColour();
QColor scratchColour();
QColor instrumentParticleColour();
QColor highlightColour();

// ---- the auxiliary windows
// The database windows: the set-up's two pages, its tiles (and the set-up
// button of the database window), its white buttons and lists, and its two
// connect buttons, blue while checked.
inline constexpr char kDatabasePage[] = "QWidget { background-color: #424242 }";
inline constexpr char kDatabaseTile[] = "QPushButton { background-color: #426da9 }";
inline constexpr char kWhiteButton[] = "QPushButton { background-color: white }";
inline constexpr char kWhiteComboBox[] = "QComboBox { background-color: white; color: black }";
inline constexpr char kDatabaseConnectButton[] =
    "QPushButton { background-color: white } QPushButton::checked { background-color: #426da9; color: white }";
// A dark window with white labels (the reports, metadata and database windows).
inline constexpr char kDarkWindow[] = "QWidget { background-color: #303030 } QLabel { color: white }";
// The same for the window named objectName only (its children keep their own).
QString namedDarkWindow(const QString& objectName);
// The motor control window: also its check boxes white.
inline constexpr char kMotorControlWindow[] =
    "QWidget#MotorControlWin { background-color: #303030 } QLabel, talCheckBox { color: white }";
inline constexpr char kMotorControlTabs[] = "QTabWidget::pane { border-top: 2px solid #C2C7CB;}";
inline constexpr char kMotorControlClose[] = "talButton { background-color: #303030 }";
// A light channel label, marked or not.
QString lightLabel(bool marked);
// The launcher: white 24 px labels over the splash picture.
inline constexpr char kStartupWindow[] = "QLabel { color: white; font-size: 24px }"
                                         "QDialog { border-image: url(\":/GxApexSplash\") 0 0 0 0 stretch stretch; }";
// A check box with white text (the profile window's, the main window's
// display options).
inline constexpr char kWhiteCheckBox[] = "talCheckBox { color: white }";
// The profile window's number fields.
inline constexpr char kProfileNumber[] = "QLineEdit { background-color: #303030; color: white }";
// A push button filled with colour (the profile colour, the settings
// window's crosshair and region colours).
QString colourButton(const QString& colour);
// The metadata window's table (%1: the font size).
inline constexpr char kMetaDataTable[] =
    "QHeaderView::section { background-color: #646464; color: white; padding: 4px; "
    "border: 1px solid #fffff8; font-size: %1pt; }"
    "QTableWidget { gridline-color: #fffff8; font-size: %1px; }"
    "QTableWidget QTableCornerButton::section { background-color: #646464; "
    "border: 1px solid #fffff8; }"
    "QTableWidget::item { color: white }";
// The reports window's tables (%1: the font size).
inline constexpr char kReportsTable[] =
    "QHeaderView::section { background-color: #646464; color: white; padding: 1px; "
    "border: 1px solid #fffff8; font-size: %1pt; }"
    "QTableWidget { gridline-color: #fffff8; font-size: %1px; }"
    "QTableWidget QTableCornerButton::section { background-color: #646464; "
    "border: 1px solid #fffff8; }"
    "QTableWidget::item { color: white; font-size: %1px }";
// The settings window (font size, title font size) and its logo button.
QString settingsWindow(int pointSize, int titlePointSize);
inline constexpr char kSettingsLogoButton[] = "QPushButton { text-align: left }";
// The instrument window (font size, title font size).
QString microscopeWindow(int pointSize, int titlePointSize);

// ---- the widgets
// A dock panel: bold white title text on the title colour.
QString dockWidget(const QColor& titleColour, const QFont& font);
// The message box.
inline constexpr char kMessageBox[] = "QDialog { background-color: #303030; border: 2px solid #555555 }"
                                      "QLabel { background-color: #303030; color: #fff }"
                                      "QPushButton { background-color: #fff; color: #000; height: 35px }";
// The on-screen entry overlay: reaches the entry widget's keys.
inline constexpr char kEntryOverlay[] = "QPushButton { background-color: #424242; color: #f0f0f0 }";
// The image view: the panel colour behind the image and its scroll bars.
QString imageView();
// The drawing dialogs of the image view.
QString drawingDialog();

// ---- the main window
// The main window's sheets, numbered S1 to S21; the text of sheet number
// with its placeholders (%1 ...) unfilled, empty for a number outside them.
QString mainWindowSheet(int number);

// The verdict banner: empty on the background colour between tests, and
// the look of each outcome (its fill and text colours, and its size: 48 px
// for a verdict, 24 px for an error or a warning).
enum class BannerLook { Pass, Fail, Warning };
inline constexpr char kBannerPassFill[] = "#42FF42";
inline constexpr char kBannerPassText[] = "#255A25";
inline constexpr char kBannerFailFill[] = "#FF3333";
// A dark red deep enough to read on the red fill (5.2 to 1; "#5A2323" gave
// 3.4 to 1).
inline constexpr char kBannerFailText[] = "#2B0000";
inline constexpr char kBannerWarningFill[] = "#4D431A";
inline constexpr char kBannerWarningText[] = "#FBBF00";
QString idleBanner();
QString banner(BannerLook look);

// The image views' frame: black while no verdict is shown, else 2 px in the
// verdict's colour (a colour name).
inline constexpr char kImageViewFrame[] = "QGraphicsView { border: 1px solid black;  }";
QString imageViewVerdictFrame(const QString& colour);

// The light buttons of the manual controls, lit or not: the axial light
// (with its left padding) and the ring light.
inline constexpr char kAxialLightOn[] =
    "QPushButton { font: bold; font-size: 18pt; background-color: #303030; color: white; padding-left }";
inline constexpr char kAxialLightOff[] =
    "QPushButton { font: bold; font-size: 18pt; background-color: #303030; color: gray; padding-left }";
inline constexpr char kRingLightOn[] = "QPushButton { font: bold; font-size: 18pt; background-color: #303030; color: white }";
inline constexpr char kRingLightOff[] = "QPushButton { font: bold; font-size: 18pt; background-color: #303030; color: gray }";

// The panels: a white dividing line, the instrument panel and the histogram
// holder on the background colour, the motor control heading, the New Test
// and Print Report buttons and the test phase label.
inline constexpr char kPanelRule[] = "QFrame { color: white }";
QString instrumentPanel();
QString histogramHolder();
inline constexpr char kMotorControlHeading[] = "QPushButton { color: white; font: bold; font-size: 18pt }";
inline constexpr char kTestButton[] = "QPushButton { border: 2px solid white; border-radius: 2px; font: bold; }";
inline constexpr char kTestPhaseLabel[] = "QLabel { font: bold; }";

} // namespace Theme
