// The main window's look: one panel font whose size the operator chooses
// (12, 16 or 20 points) and the style sheets rebuilt from it and from the
// program's four colours, applied to the window, its docks and panels, the
// status bar, the settings window and the message box.

#include "MainWindow.h"

#include "ConfigWin.h"
#include "DockWidget.h"
#include "Globals.h"
#include "MicroscopeWin.h"
#include "StreamJpeg.h"
#include "myTabWidget.h"
#include "talAnimateButton.h"
#include "talCheckBox.h"
#include "talFastPlot.h"
#include "talFlatButton.h"
#include "talListWidget.h"
#include "talMessageBox.h"
#include "talSlider.h"

#include <QDebug>
#include <QFontMetrics>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>

namespace {

// The sheets S1 to S21 (index 0 unused); %n are filled in order.
const char* const kStyleSheets[] = {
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

constexpr int kStartTestPointSize = 14;
constexpr int kSplitScreenHeight = 35;

void styleAll(std::initializer_list<QWidget*> widgets, const QString& sheet)
{
    for (QWidget* widget : widgets)
        if (widget)
            widget->setStyleSheet(sheet);
}

} // namespace

QString MainWindow::styleSheetTemplate(int number)
{
    constexpr int count = int(sizeof(kStyleSheets) / sizeof(kStyleSheets[0]));
    return number > 0 && number < count ? QString::fromLatin1(kStyleSheets[number]) : QString();
}

void MainWindow::slotFontSizeChanged(int choice)
{
    // A choice outside the table keeps the size and re-applies the sheets.
    const QString points = fontSizes.value(choice);
    if (!points.isEmpty())
        panelFont.setPointSize(points.toInt());
    const int size = panelFont.pointSize();
    const QString px = QString::number(size);
    qDebug() << "slotFontSizeChanged" << choice << size;
    const auto sheet = [](int number) { return styleSheetTemplate(number); };
    const bool client = g_instrumentClientMode;

    setStyleSheet(sheet(1).arg(g_colorAccent, g_colorPanel, "#333333", QColor(Qt::darkGray).name(), px));
    const QString central = sheet(2).arg(g_colorBackground, px);
    styleAll({cameraPage}, central);
    styleAll({imagePage, imageStack}, sheet(3).arg(g_colorBackground));
    styleAll({mainStack}, central);
    const QString panelSheet = sheet(4).arg(px, g_colorGrey, g_colorPanel);
    styleAll({dutPanel, streamPanel}, sheet(5).arg(g_colorBackground, panelSheet));
    for (QLabel* label : minDistanceLabels)
        styleAll({label}, sheet(6));
    styleAll({axialLightBtn}, sheet(7));
    styleAll({ringLightBtn}, sheet(8));
    styleAll({fpsLabel, pathLabel, versionLabel}, sheet(9));
    styleAll({client ? assetLabel : clockLabel}, sheet(9));
    if (!client)
        styleAll({cameraErrorLabel}, sheet(10));
    styleAll({startTestBtn}, sheet(11));
    const QString tabSheet = sheet(12).arg(g_colorPanel, g_colorGrey, g_colorAccent, QString::number(size - 2),
                                           QString::number(size + 80));
    styleAll({cameraTabs}, tabSheet);
    styleAll({cameraTab}, sheet(13).arg(px));
    styleAll({magnificationTab}, sheet(14).arg(px, g_colorGrey));
    styleAll({analysisTab}, sheet(15).arg(px));
    styleAll({threeDPage}, sheet(16).arg(g_colorPanel, px));
    styleAll({findChild<QWidget*>("viewToolRow")}, sheet(17).arg(g_colorBackground, px, g_colorPanel));
    const QString tableSheet = sheet(18).arg(g_colorBackground, g_colorGrey, px);
    styleAll({client ? fiberTable : nullptr, zoneTable, defectTable}, tableSheet);
    styleAll({resultTabs}, tabSheet);
    styleAll({imageListWidget}, sheet(19).arg(g_colorPanel));
    if (client) {
        styleAll({streamJpeg}, sheet(20).arg(g_colorBackground, px));
        styleAll({panSlider, focusSlider}, sheet(21).arg(g_colorAccent, g_colorGrey));
    }

    // The other windows take the size.
    if (configWin) {
        configWin->setFontPointSize(size);
        configWin->applyStyleSheet();
    }
    if (client && microscopeWin) {
        microscopeWin->setFontPointSize(size);
        microscopeWin->applyStyleSheet();
    }
    if (messageBox)
        messageBox->setFontSizes(size + 2, size, size);

    if (startTestBtn) {
        QFont font = startTestBtn->font();
        font.setPointSize(kStartTestPointSize);
        startTestBtn->setFont(font);
        startTestBtn->repaint();
    }
    if (afBtn) {
        afBtn->ensurePolished();
        afBtn->setMaximumWidth(QFontMetrics(afBtn->font()).maxWidth());
    }
    if (overlayCheckBox) {
        overlayCheckBox->ensurePolished();
        overlayCheckBox->setMinimumWidth(QFontMetrics(overlayCheckBox->font()).horizontalAdvance(" Overlay ") +
                                         overlayCheckBox->onImage().width());
    }
    if (!client && splitScreenBtn) {
        splitScreenBtn->ensurePolished();
        splitScreenBtn->setMinimumSize(QFontMetrics(splitScreenBtn->font()).horizontalAdvance(" Split Screen "),
                                       kSplitScreenHeight);
    }

    if (magnificationSwitch) {
        QPalette palette = magnificationSwitch->palette();
        palette.setColor(QPalette::Active, QPalette::ButtonText, Qt::white);
        palette.setColor(QPalette::Disabled, QPalette::ButtonText, Qt::gray);
        palette.setColor(QPalette::Active, QPalette::Button, QColor(g_colorAccent));
        palette.setColor(QPalette::Disabled, QPalette::Button, Qt::white);
        palette.setColor(QPalette::Active, QPalette::Window, Qt::gray);
        palette.setColor(QPalette::Disabled, QPalette::Window, Qt::white);
        palette.setColor(QPalette::Active, QPalette::Highlight, Qt::gray);
        magnificationSwitch->setPalette(palette);
    }

    if (histogramPlot)
        histogramPlot->setFontAxisLabel(panelFont);
    for (DockWidget* dock : docks())
        dock->setTitleFont(panelFont);

    if (!client)
        slotIsSplitScreen();
}
