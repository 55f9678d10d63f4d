/*
 * Builds the style sheet texts and overlay colours that widgets apply. The sheet functions fill a
 * template with QString::arg, which replaces every occurrence of the lowest-numbered placeholder
 * left, so arguments follow the numbers and not their places in the text. The g_color globals are
 * read at each call and the result is a plain string: after a global changes, a widget keeps its
 * old look until a newly built sheet is set on it. mainWindowSheet is the exception, handing out
 * its text with the placeholders still in.
 */
#include "Theme.h"

#include "Globals.h"

#include <QColor>
#include <QFont>

namespace Theme {

namespace {

// Appended by imageView() to its own rule. The zero-sized add-line and sub-line remove the arrow
// buttons, and the page areas paint nothing, so the light grey of the bar shows on both sides of
// the handle.
const char* const kImageViewScrollBars =
    "QScrollBar:vertical { background: rgb(225,225,225); border-radius: 6px; }"
    "QScrollBar::handle:vertical { background: rgb(119,119,119); min-width: 20px; border-radius: 6px; }"
    "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0px; }"
    "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }"
    "QScrollBar:horizontal { background: rgb(225,225,225); border-radius: 6px; }"
    "QScrollBar::handle:horizontal { background: rgb(119,119,119); min-width: 20px; border-radius: 6px; }"
    "QScrollBar::add-line:horizontal, QScrollBar::sub-line:horizontal { width: 0px; }"
    "QScrollBar::add-page:horizontal, QScrollBar::sub-page:horizontal { background: none; }";

// The sheets S1 to S21 (index 0 unused); %n are filled in order.
const char* const kMainWindowSheets[] = {
    "",
    // S1
    "QMenuBar { background-color: %1; color: white; spacing: 3px; } QMenuBar::item:selected { "
    "background-color: %1; }QMenu { background-color: %2; color: white; border: 1px solid black; } "
    "QMenu::item:disabled { color: gray } QMenu::item { background-color: transparent; } "
    "QMenu::item:selected { background-color: %1; } QToolBar { background-color: %1 }QToolButton { "
    "background-color: %1; color: white; font-size: %5px }QToolButton::checked { background-color: "
    "%3 }QToolButton::disabled { background-color: %4 }QStatusBar { background-color: %2 }",
    // S2
    "QWidget { background: %1; border: none } QPushButton { background-color: gray; color: white; "
    "font: %2 }",
    // S3
    "QWidget { background: %1; border: none }",
    // S4
    "QLineEdit, QTextEdit { background-color: %3; color: white; font-size: %1px; border: none } "
    "QLabel { color: white; font-size: %1px } QPushButton { background-color: #424242; color: white; "
    "font-size: %1px; } QPushButton:pressed { background-color: white; color: #424242; } "
    "QPushButton:disabled { color: gray } talFlatButton { background-color: %2; color: white; "
    "font-size: %1px } talComboBox { background-color: %3; selection-background-color: #8f8f8f; "
    "color: white; font-size: %1px } QAbstractItemView { border: 2px solid darkgray; "
    "selection-background-color: darkgray; color: white } QComboBox::disabled { color: gray }",
    // S5
    "QWidget { background-color: %1 } %2",
    // S6
    "QLabel { font-size: 10px }",
    // S7
    "QPushButton { font: bold; font-size: 18px; background-color: #303030; color: white }",
    // S8
    "QPushButton { font: bold; font-size: 18px; background-color: #303030; color: gray }",
    // S9
    "QLabel { color: white; font-size: 12px }",
    // S10
    "QLabel { color: white; font-size: 18px }",
    // S11
    "talAnimateButton { font-size: 18px; font: bold }",
    // S12
    "QTabWidget::pane { border: none } QTabBar::tab { background: %1; color: white; font-size: %4px; "
    "width: %5px; height: 18px; border: none; border-bottom-color: #C2C7CB; border-top-left-radius: "
    "4px; border-top-right-radius: 4px; min-width: 8ex; padding: 2px; }QTabBar::tab:hover { "
    "background: %2 }QTabBar::tab:selected { background-color: %3; border-color: #9B9B9B; "
    "border-bottom-color: #C2C7CB; }QTabBar::tab:!selected { margin-top: 2px; }",
    // S13
    "QWidget { border: none } talCheckBox, QLabel, QLineEdit, QDoubleSpinBox { color: white; "
    "font-size: %1px } QPushButton { background-color: #424242; color: white; font-size: %1px; "
    "height: 25px } talComboBox { selection-background-color: #303030; color: white; font-size: %1px "
    "} QAbstractItemView { border: 2px solid darkgray; selection-background-color: darkgray; color: "
    "white }",
    // S14
    "QWidget { border: none } QLabel, QLineEdit { color: white; font-size: %1px } QPushButton { "
    "background-color: #424242; color: white; font-size: %1px; height: 25px } talFlatButton { "
    "background-color: %2; color: white; font-size: %1px; } talComboBox { "
    "selection-background-color: #303030; color: white; font-size: %1px } QAbstractItemView { "
    "border: 2px solid darkgray; selection-background-color: darkgray; color: white }",
    // S15
    "QWidget { border: none } QLabel { color: white; font-size: %1px } QPushButton { "
    "background-color: #424242; color: white; font-size: %1px; height: 25px } talComboBox { "
    "selection-background-color: #303030; color: white; font-size: %1px; } QAbstractItemView { "
    "border: 2px solid darkgray; selection-background-color: darkgray; color: white }",
    // S16
    "QWidget { background-color: %1 }QLabel { color: white; font-size: %2px "
    "}talSlider::groove:horizontal { border: 1px solid #999999; height: 8px; border-radius: 5px; "
    "background: white }talSlider::handle:horizontal { border: 1px solid #5c5c5c; width: 24px; "
    "border-radius: 5px; background: %1 }QPushButton { color: white; font-size: %2px }",
    // S17
    "QWidget { background-color: %1; color: white } QLabel, talCheckBox { font-size: %2px } "
    "QPushButton { background-color: %3; color: white; font-size: %2px; border-radius: 4px } "
    "QPushButton:checked { background-color: gray; color: black }",
    // S18
    "QWidget { background-color: %1; color: white }QHeaderView::section { background-color: %1; "
    "font: bold; font-size: %3px; border-top:0px solid #D8D8D8; border-left:0px solid #D8D8D8; "
    "border-right:0px solid #D8D8D8; border-bottom: 1px solid #D8D8D8; padding:4px; }QTableView { "
    "gridline-color: rgba(200, 200, 200, 50); font-size: %3px; selection-background-color: %2; "
    "border: none }",
    // S19
    "QListView { background-color: %1; border: none; }",
    // S20
    "QWidget { background-color: %1; color: white } QLabel { background-color: transparent; "
    "font-size: %2px }",
    // S21
    "QSlider::groove:horizontal { border: 1px solid #bbb; background: white; height: 10px; "
    "border-radius: 4px; }QSlider::sub-page:horizontal { background: qlineargradient(x1: 0, y1: 0,   "
    " x2: 0, y2: 1, stop: 0 %1, stop: 1 %1); background: qlineargradient(x1: 0, y1: 0.2, x2: 1, y2: "
    "1, stop: 0 %1, stop: 1 %1); border: 1px solid #777; height: 10px; border-radius: 4px; "
    "}QSlider::add-page:horizontal { background: %2; border: 1px solid #777; height: 10px; "
    "border-radius: 4px; }QSlider::handle:horizontal { background: qlineargradient(x1:0, y1:0, x2:1, "
    "y2:1, stop:0 #eee, stop:1 #ccc); border: 1px solid #777; width: 13px; margin-top: -2px; "
    "margin-bottom: -2px; border-radius: 4px; }QSlider::handle:horizontal:hover { background: "
    "qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #fff, stop:1 #ddd); border: 1px solid #444; "
    "border-radius: 4px; }QSlider::sub-page:horizontal:disabled { background: #bbb; border-color: "
    "#999; }QSlider::add-page:horizontal:disabled { background: %2; border-color: #999; "
    "}QSlider::handle:horizontal:disabled { background: %2; border: 1px solid #aaa; border-radius: "
    "4px; }",
};

} // namespace

// The id selector matches a widget whose objectName() equals the argument, so the name must not be
// empty and must be set on the window as well. The QLabel rule has no id and reaches every label
// inside the window.
QString namedDarkWindow(const QString& objectName)
{
    return QString("QWidget#%1 { background-color: #303030 } QLabel { color: white }").arg(objectName);
}

QString lightLabel(bool marked)
{
    // A marked label gets "QLabel { color: #ffff00 }", an unmarked one #ffffff.
    return QString("QLabel { color: %1 }").arg(marked ? kMarkedLabelColour : kUnmarkedLabelColour);
}

// The colour goes into the sheet unchecked, so it must be in a form style sheets accept, such as
// "#ff0000" or "red".
QString colourButton(const QString& colour)
{
    return QString("QPushButton { background-color: %1 }").arg(colour);
}

// Both sizes are written with the px unit, whatever the parameter names say: 12 and 16 give 12px
// controls and 16px bold talLabel headings. Rules for talLabel and talCheckBox match the class
// name in the meta-object, so renaming such a class silently drops its rule.
QString settingsWindow(int pointSize, int titlePointSize)
{
    // The word darkgray in a sheet is the SVG colour #a9a9a9, while Qt::darkGray, filled in as %3
    // for disabled controls, is #808080; the two are not interchangeable.
    return QString("QAbstractItemView { border: 1px solid darkgray; selection-background-color: darkgray; color: black } "
                   "QComboBox::disabled { background-color: %3 }"
                   "QPushButton { background-color: %4; color: white; font-size: %1px } "
                   "QPushButton::disabled { background-color: %3 }"
                   "QRadioButton { color: white; font-size: %1px }"
                   "QLineEdit { background-color: %4; color: white; border: none; font-size: %1px }"
                   "talCheckBox { color: white; border: none; }"
                   "talLabel { font-size: %2px; font: bold }")
        .arg(pointSize)
        .arg(titlePointSize)
        .arg(QColor(Qt::darkGray).name())
        .arg(g_colorPanel);
}

// Takes its arguments in the same order as settingsWindow and also writes the sizes as px. A
// talLabel is a QLabel too and matches both label rules; they weigh the same, so the later one
// wins. The talLabel rule must stay after the QLabel rule, or headings would fall back to the
// smaller %1 size and lose nothing but that.
QString microscopeWindow(int pointSize, int titlePointSize)
{
    return QString("QLabel { background: transparent; color: white; font-size: %1px; }"
                   "QAbstractItemView { border: 1px solid darkgray; selection-background-color: darkgray; "
                   "color: black } QComboBox::disabled { background-color: %3 }"
                   "QPushButton { background-color: %4; color: white; font-size: %1px } "
                   "QPushButton::disabled { background-color: %3 }"
                   "talLabel { font-size: %2px; font: bold }")
        .arg(pointSize)
        .arg(titlePointSize)
        .arg(QColor(Qt::darkGray).name())
        .arg(g_colorPanel);
}

namespace {

// The Qt::GlobalColor constants are opaque, so the alpha is set on a copy; at 0.85 the image still
// shows faintly through a mark.
QColor overlayColour(Qt::GlobalColor colour)
{
    QColor c(colour);
    c.setAlphaF(0.85);
    return c;
}

} // namespace

QColor particleColour() { return overlayColour(Qt::red); }
QColor scratchColour() { return overlayColour(Qt::green); }
QColor instrumentParticleColour() { return overlayColour(Qt::blue); }
// Does not go through overlayColour and so is fully opaque, unlike the three colours above.
QColor highlightColour() { return QColor("#FF6F00"); }

// DockWidget calls this from its constructor and again from setTitleFont, so the whole sheet is
// rebuilt for a new font. The font must have its size set in points: pointSize() returns -1 for
// one sized in pixels. Only the size is taken from it; family and weight are not.
QString dockWidget(const QColor& titleColour, const QFont& font)
{
    // The colour fills %1 both at rest and under the pointer, so hovering does not change the bar.
    // name() gives #rrggbb and drops any alpha.
    return QString("QDockWidget { font: bold; font-size: %2px; color: white } "
                   "QDockWidget::title { background-color: %1; border: 1px solid black; "
                   "border-radius: 4px; text-align: left center } "
                   "QDockWidget::title:hover { background: %1; }")
        .arg(titleColour.name())
        .arg(font.pointSize());
}

QString imageView()
{
    // Passing both arguments in one call fills them in a single pass, so the inserted text is not
    // itself searched for placeholders.
    return QString("QGraphicsView { background: %1 } %2").arg(g_colorPanel, kImageViewScrollBars);
}

// The QWidget rule also matches the dialog's children. The rule for edits and buttons comes after
// it with equal weight and so turns them white; labels change only their text colour and keep the
// panel background.
QString drawingDialog()
{
    return QString("QWidget { background-color: %1 } QLineEdit, QPushButton { background-color: white; "
                   "color: black } QLabel { color: white }")
        .arg(g_colorPanel);
}

// The number is the index in kMainWindowSheets, so a new sheet belongs at the end: one inserted
// earlier would shift the numbers callers use. The caller fills the placeholders in number order,
// for example colour then font size for S16.
QString mainWindowSheet(int number)
{
    constexpr int count = int(sizeof(kMainWindowSheets) / sizeof(kMainWindowSheets[0]));
    // Index 0 only pads the array so that S1 sits at 1; 0, negative numbers and anything from
    // count upwards give a null string.
    return number > 0 && number < count ? QString::fromLatin1(kMainWindowSheets[number]) : QString();
}

// Sets colours only; the size, bold face, centring and rounded corners come from banner().
QString idleBanner()
{
    return QString("QLabel { background-color: %1; color : white; }").arg(g_colorBackground);
}

QString banner(BannerLook look)
{
    // A style sheet's text-align does not act on a QLabel, so the sheet sets the label's alignment
    // property through qproperty. The size is passed as text because the several-argument form of
    // arg takes strings only.
    const char* const sheet = "QLabel { background-color: %1; color : %2; font-size: %3px; font: bold; "
                              "qproperty-alignment: AlignCenter; border-radius: 4px }";
    switch (look) {
    case BannerLook::Pass:
        return QString(sheet).arg(kBannerPassFill, kBannerPassText, "48");
    case BannerLook::Fail:
        return QString(sheet).arg(kBannerFailFill, kBannerFailText, "48");
    // Leaves the switch for the return below it, which also serves as the result for a value
    // outside the enumeration, so every path returns a sheet.
    case BannerLook::Warning:
        break;
    }
    return QString(sheet).arg(kBannerWarningFill, kBannerWarningText, "24");
}

// setStyleSheet replaces a widget's whole sheet, and this one holds nothing but the border: set on
// a view that carries the imageView() sheet, it would drop the background and scroll bar rules.
QString imageViewVerdictFrame(const QString& colour)
{
    return QString("QGraphicsView { border: 2px solid %1;  }").arg(colour);
}

// The QWidget selector reaches the child widgets as well, so they too lose their borders and get
// black text unless a sheet of their own says otherwise.
QString instrumentPanel()
{
    return QString("QWidget { background-color: %1; color: black; border: none }").arg(g_colorBackground);
}

// Same background as instrumentPanel(), but with white text and with borders left as they are.
QString histogramHolder()
{
    return QString("QWidget { background-color: %1; color: white }").arg(g_colorBackground);
}

} // namespace Theme
