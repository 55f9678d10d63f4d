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
#include "Theme.h"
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

// Restyles the whole window in one pass for a chosen font size. slotFontSizeChanged stores the
// size in panelFont, reads it back and fills the numbered templates from Theme with it and the
// shared colours. The window's own sheets go on first, the other windows take the size next, and
// the widths measured from text come after that, because they depend on the font a sheet leaves on
// the control. The instrument-client flag decides which controls, tables and windows take part.
constexpr int kStartTestPointSize = 14;
// A minimum height in pixels that stays the same at every font size; the button's minimum width is
// measured from its text instead.
constexpr int kSplitScreenHeight = 35;

// Null entries are skipped, so a caller can list controls that may not exist, or pass nullptr to
// leave one out.
void styleAll(std::initializer_list<QWidget*> widgets, const QString& sheet)
{
    for (QWidget* widget : widgets)
        if (widget)
            widget->setStyleSheet(sheet);
}

} // namespace

// The caller fills the place markers with arg(), so the order of its arguments has to match the
// template's numbering.
QString MainWindow::styleSheetTemplate(int number)
{
    return Theme::mainWindowSheet(number);
}

void MainWindow::slotFontSizeChanged(int choice)
{
    // A choice outside the table keeps the size and re-applies the sheets.
    const QString points = fontSizes.value(choice);
    // value() gives an empty string for an unknown choice. Without this test toInt() would turn it
    // into 0, which QFont refuses as a point size.
    if (!points.isEmpty())
        panelFont.setPointSize(points.toInt());
    // Read back from the font rather than from the table, so an unknown choice still yields the
    // current size. pointSize() is -1 for a font sized in pixels, so panelFont has to stay in
    // points.
    const int size = panelFont.pointSize();
    const QString px = QString::number(size);
    qDebug() << "slotFontSizeChanged" << choice << size;
    const auto sheet = [](int number) { return styleSheetTemplate(number); };
    const bool client = g_instrumentClientMode;

    // Goes on the window itself, so its rules reach the children too; a sheet set on a child below
    // takes precedence over it.
    setStyleSheet(sheet(1).arg(g_colorAccent, g_colorPanel, "#333333", QColor(Qt::darkGray).name(), px));
    const QString central = sheet(2).arg(g_colorBackground, px);
    styleAll({cameraPage}, central);
    styleAll({imagePage, imageStack}, sheet(3).arg(g_colorBackground));
    styleAll({mainStack}, central);
    const QString panelSheet = sheet(4).arg(px, g_colorGrey, g_colorPanel);
    // panelSheet is already filled in when it becomes the second argument here. The two values are
    // substituted in a single pass, so the inserted text is not searched for markers.
    styleAll({dutPanel, streamPanel}, sheet(5).arg(g_colorBackground, panelSheet));
    for (QLabel* label : instrumentControls.widgets().minDistanceLabels)
        styleAll({label}, sheet(6));
    styleAll({instrumentControls.widgets().axialLightBtn}, sheet(7));
    styleAll({instrumentControls.widgets().ringLightBtn}, sheet(8));
    styleAll({fpsLabel, pathLabel, versionLabel}, sheet(9));
    styleAll({client ? assetLabel : clockLabel}, sheet(9));
    if (!client)
        styleAll({instrumentControls.widgets().cameraErrorLabel}, sheet(10));
    styleAll({startTestBtn}, sheet(11));
    // The last two values follow the size: 12 points gives 10 and 92, 20 points gives 18 and 100.
    const QString tabSheet = sheet(12).arg(g_colorPanel, g_colorGrey, g_colorAccent, QString::number(size - 2),
                                           QString::number(size + 80));
    styleAll({instrumentControls.widgets().cameraTabs}, tabSheet);
    styleAll({instrumentControls.widgets().cameraTab}, sheet(13).arg(px));
    styleAll({instrumentControls.widgets().magnificationTab}, sheet(14).arg(px, g_colorGrey));
    styleAll({instrumentControls.widgets().analysisTab}, sheet(15).arg(px));
    styleAll({threeDPage}, sheet(16).arg(g_colorPanel, px));
    // Looked up by object name, so renaming the row where it is built makes findChild return null
    // and the row silently loses this sheet.
    styleAll({findChild<QWidget*>("viewToolRow")}, sheet(17).arg(g_colorBackground, px, g_colorPanel));
    const QString tableSheet = sheet(18).arg(g_colorBackground, g_colorGrey, px);
    // Outside client mode the fiber table's place holds nullptr, which styleAll passes over.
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
    // The first size is two points above the others: 16 gives 18, 16 and 16.
    if (messageBox)
        messageBox->setFontSizes(size + 2, size, size);

    // The chosen size is not passed to this button: sheet 11 gets no arguments and the font is set
    // to the fixed constant.
    if (startTestBtn) {
        QFont font = startTestBtn->font();
        font.setPointSize(kStartTestPointSize);
        startTestBtn->setFont(font);
        startTestBtn->repaint();
    }
    if (afBtn) {
        // Polishing makes the style sheet's font take effect now; on a control not yet shown,
        // font() could otherwise still give the earlier one and the width would be wrong.
        afBtn->ensurePolished();
        afBtn->setMaximumWidth(QFontMetrics(afBtn->font()).maxWidth());
    }
    if (overlayCheckBox) {
        overlayCheckBox->ensurePolished();
        // Room for the text, with a space on each side, plus the check image drawn beside it.
        overlayCheckBox->setMinimumWidth(QFontMetrics(overlayCheckBox->font()).horizontalAdvance(" Overlay ") +
                                         overlayCheckBox->onImage().width());
    }
    if (!client && splitScreenBtn) {
        splitScreenBtn->ensurePolished();
        splitScreenBtn->setMinimumSize(QFontMetrics(splitScreenBtn->font()).horizontalAdvance(" Split Screen "),
                                       kSplitScreenHeight);
    }

    if (instrumentControls.widgets().magnificationSwitch) {
        // This is a copy; the colours take effect when setPalette hands it back. The Inactive
        // group is left as it was.
        QPalette palette = instrumentControls.widgets().magnificationSwitch->palette();
        palette.setColor(QPalette::Active, QPalette::ButtonText, Qt::white);
        palette.setColor(QPalette::Disabled, QPalette::ButtonText, Qt::gray);
        palette.setColor(QPalette::Active, QPalette::Button, QColor(g_colorAccent));
        palette.setColor(QPalette::Disabled, QPalette::Button, Qt::white);
        palette.setColor(QPalette::Active, QPalette::Window, Qt::gray);
        palette.setColor(QPalette::Disabled, QPalette::Window, Qt::white);
        palette.setColor(QPalette::Active, QPalette::Highlight, Qt::gray);
        instrumentControls.widgets().magnificationSwitch->setPalette(palette);
    }

    if (histogram.widgets().histogramPlot)
        histogram.widgets().histogramPlot->setFontAxisLabel(panelFont);
    // The pointers are used without a test, so docks() must not return a null entry.
    for (DockWidget* dock : docks())
        dock->setTitleFont(panelFont);

    if (!client)
        slotIsSplitScreen();
}
