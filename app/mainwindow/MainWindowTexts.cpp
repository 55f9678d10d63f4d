// The window's language: loading a translation from the languages folder
// and applying every translatable text again when it changes.

#include "MainWindow.h"

#include "DockWidget.h"
#include "Globals.h"
#include "StartupWin.h"
#include "talCheckBox.h"

#include <QAction>
#include <QCoreApplication>
#include <QDebug>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QTranslator>

namespace {
template <typename T>
void setTextOf(T* target, const QString& text)
{
    if (target)
        target->setText(text);
}

template <typename T>
void setTip(T* target, const QString& text)
{
    if (target)
        target->setToolTip(text);
}

void setDockTitle(QWidget* target, const QString& text)
{
    if (target)
        target->setWindowTitle(text);
}

void setTableHeaders(QTableWidget* table, const QStringList& headers)
{
    if (table)
        table->setHorizontalHeaderLabels(headers);
}
} // namespace

void MainWindow::slotLanguageChanged(QString name)
{
    qDebug() << "slotLanguageChanged" << name;
    // The ".qm" file is tried first. A file that does not load leaves the
    // translator empty; installing it then sends no language change, so
    // the texts on screen stay as they are.
    if (!translator->load(g_programDir + "/languages/" + name))
        qDebug().noquote() << QString("Could not load %1 file").arg(name);
    QCoreApplication::installTranslator(translator);
    qDebug() << translator->language();
}

void MainWindow::retranslateUi()
{
    const bool client = g_instrumentClientMode;

    // Menus.
    if (menus.widgets().fileMenu)
        menus.widgets().fileMenu->setTitle(tr("File"));
    setTextOf(menus.widgets().loadAct, tr("Open Image"));
    if (!client) {
        setTextOf(menus.widgets().overlayAct, tr("Open Overlay"));
        setTextOf(menus.widgets().saveAct, tr("Save Image"));
    }
    setTextOf(menus.widgets().saveAsAct, tr("Save As Image"));
    if (menus.widgets().viewMenu)
        menus.widgets().viewMenu->setTitle(tr("View"));
    setTextOf(menus.widgets().fullScreenAct, tr("Full Screen"));
    setTextOf(menus.widgets().viewInstrumentAct, tr("Instrument"));
    setTextOf(menus.widgets().viewDutAct, tr("DUT"));
    setTextOf(menus.widgets().viewMiniMapAct, tr("MiniMap"));
    setTextOf(menus.widgets().viewImagesAct, tr("Images"));
    setTextOf(menus.widgets().viewLowMagAct, tr("Low Mag"));
    setTextOf(menus.widgets().viewResultsAct, tr("Results"));
    setTextOf(menus.widgets().exitAct, tr("Exit"));
    if (menus.widgets().helpMenu)
        menus.widgets().helpMenu->setTitle(tr("Help"));
    setTextOf(menus.widgets().aboutAct, tr("About"));

    // Tool bar (its mode buttons keep their texts).
    setTextOf(menus.widgets().loadToolBtn, tr("Open Image"));
    setTextOf(menus.widgets().overlayToolBtn, tr("Overlay"));
    setTextOf(menus.widgets().saveToolBtn, tr("Save Image"));
    setTextOf(menus.widgets().saveAsToolBtn, tr("Save Test"));
    setTextOf(menus.widgets().threeDToolBtn, tr("3D View"));
    setTextOf(menus.widgets().settingsToolBtn, tr("Settings"));
    if (!client) {
        setTextOf(menus.widgets().aboutToolBtn, tr("About"));
        setTextOf(menus.widgets().exitToolBtn, tr("Exit"));
    }

    // Docks.
    setDockTitle(dockSet.widgets().instrumentDock, tr("Work Flow"));
    setDockTitle(dockSet.widgets().miniMapDock, tr("MiniMap"));
    setDockTitle(dockSet.widgets().imagesDock, tr("Images"));
    setDockTitle(dockSet.widgets().lowMagDock, tr("Low Mag"));
    setDockTitle(dockSet.widgets().resultsDock, tr("Result Table"));
    setDockTitle(dockSet.widgets().dutDock, tr("DUT Mode"));
    setDockTitle(dockSet.widgets().streamDock, tr("LiveStream"));

    // Instrument panel: tabs 0 and 2 (the magnification tab keeps its
    // title), the camera tab and the analysis tab.
    if (instrumentControls.widgets().cameraTabs && instrumentControls.widgets().cameraTabs->count() > 2) {
        instrumentControls.widgets().cameraTabs->setTabText(0, tr("Camera"));
        instrumentControls.widgets().cameraTabs->setTabText(2, tr("Analysis"));
    }
    setTextOf(instrumentControls.widgets().autoExposureBtn, tr("Auto Exposure"));
    setTextOf(instrumentControls.widgets().exposureLabel, QString::fromLatin1("Exposure (\xB5s)"));
    setTextOf(instrumentControls.widgets().gainLabel, tr("Gain"));
    setTextOf(centralArea.widgets().resetBtn, tr("Reset"));

    // Result tables.
    if (client) {
        zoneTableHeaders = QStringList{tr("Zone"), tr("# Defects"), tr("PASS/FAIL"), tr("# Scratches"),
                                       tr("PASS/FAIL")};
        setTableHeaders(resultsPanel.widgets().fiberTable, {"Fiber", "PASS/FAIL"});
    }
    setTableHeaders(resultsPanel.widgets().zoneTable, zoneTableHeaders);
    setTableHeaders(resultsPanel.widgets().defectTable, defectTableHeaders());

    // View tool row.
    setTip(viewTools.button(ViewTools::Fit), tr("Fit In View"));
    setTip(viewTools.button(ViewTools::Center), tr("Center"));
    setTip(viewTools.button(ViewTools::ZoomIn), tr("Zoom In"));
    setTip(viewTools.button(ViewTools::ZoomOut), tr("Zoom Out"));
    setTip(viewTools.button(ViewTools::ZoomRect), tr("Zoom Window"));
    setTip(viewTools.button(ViewTools::Rectangle), tr("Rectangle"));
    setTip(viewTools.button(ViewTools::Circle), tr("Circle"));
    setTip(viewTools.button(ViewTools::Line), tr("Line"));
    setTip(viewTools.button(ViewTools::Scribble), tr("Scribble"));
    setTip(viewTools.button(ViewTools::Text), tr("Text"));
    setTip(viewTools.button(ViewTools::Roi), tr("Region of Interest"));
    setTextOf(centralArea.widgets().drawLabel, tr("Drawing"));
    setTextOf(centralArea.widgets().overlayCheckBox, tr("Overlay"));
    setTextOf(instrumentControls.widgets().fiberLabel, tr("Fiber"));
    setTextOf(instrumentControls.widgets().analyzeBtn, tr("Analyze"));
    if (client)
        setTextOf(centralArea.widgets().fullScreenBtn, tr("FullScreen"));
    else
        setTextOf(centralArea.widgets().splitScreenBtn, tr("Split Screen"));

    // Status bar.
    setTextOf(statusItems.widgets().fpsLabel, tr("FPS: 0"));

    startupWin->retranslate();
}
