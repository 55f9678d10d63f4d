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
// Overview of the flow: a language name arrives in slotLanguageChanged, which loads the file into
// the one translator member and installs it, and retranslateUi then looks up each text again
// through tr() and writes it to its control. The small helpers skip null controls, so one pass
// serves both the instrument-client and the local window, whose controls differ. Texts are written
// whole, so whatever a control showed before is replaced.
template <typename T>
void setTextOf(T* target, const QString& text)
{
    if (target)
        target->setText(text);
}

// For controls whose translatable text is the tool tip, such as the view tool row's buttons.
template <typename T>
void setTip(T* target, const QString& text)
{
    if (target)
        target->setToolTip(text);
}

// A dock shows its window title in its title bar, so setting that is enough.
void setDockTitle(QWidget* target, const QString& text)
{
    if (target)
        target->setWindowTitle(text);
}

// Labels go to columns that already exist and any beyond the column count are ignored, so the
// count has to be set beforehand.
void setTableHeaders(QTableWidget* table, const QStringList& headers)
{
    if (table)
        table->setHorizontalHeaderLabels(headers);
}
} // namespace

// With the name "fr" the path is the program folder followed by "/languages/fr". load() discards
// what the translator held before, which is why a failed load leaves it empty rather than on the
// previous language.
void MainWindow::slotLanguageChanged(QString name)
{
    qDebug() << "slotLanguageChanged" << name;
    // The ".qm" file is tried first. A file that does not load leaves the
    // translator empty; installing it then sends no language change, so
    // the texts on screen stay as they are.
    if (!translator->load(g_programDir + "/languages/" + name))
        qDebug().noquote() << QString("Could not load %1 file").arg(name);
    // Has to follow the load: installing announces the language change, and the new texts must be
    // in place by then.
    QCoreApplication::installTranslator(translator);
    qDebug() << translator->language();
}

// Can run again at any time after the launcher window exists, since it sets texts and creates
// nothing.
void MainWindow::retranslateUi()
{
    const bool client = g_instrumentClientMode;

    // Menus.
    if (fileMenu)
        fileMenu->setTitle(tr("File"));
    setTextOf(loadAct, tr("Open Image"));
    if (!client) {
        setTextOf(overlayAct, tr("Open Overlay"));
        setTextOf(saveAct, tr("Save Image"));
    }
    setTextOf(saveAsAct, tr("Save As Image"));
    if (viewMenu)
        viewMenu->setTitle(tr("View"));
    setTextOf(fullScreenAct, tr("Full Screen"));
    // The View menu's names and the dock titles are separate strings: this entry reads
    // "Instrument" while its dock is titled "Work Flow". Renaming a panel means changing both.
    setTextOf(viewInstrumentAct, tr("Instrument"));
    setTextOf(viewDutAct, tr("DUT"));
    setTextOf(viewMiniMapAct, tr("MiniMap"));
    setTextOf(viewImagesAct, tr("Images"));
    setTextOf(viewLowMagAct, tr("Low Mag"));
    setTextOf(viewResultsAct, tr("Results"));
    setTextOf(exitAct, tr("Exit"));
    // QMenu has setTitle and no setText, so the menus cannot go through setTextOf and carry their
    // own null test.
    if (helpMenu)
        helpMenu->setTitle(tr("Help"));
    setTextOf(aboutAct, tr("About"));

    // Tool bar (its mode buttons keep their texts).
    setTextOf(loadToolBtn, tr("Open Image"));
    setTextOf(overlayToolBtn, tr("Overlay"));
    setTextOf(saveToolBtn, tr("Save Image"));
    setTextOf(saveAsToolBtn, tr("Save Test"));
    setTextOf(threeDToolBtn, tr("3D View"));
    setTextOf(settingsToolBtn, tr("Settings"));
    if (!client) {
        setTextOf(aboutToolBtn, tr("About"));
        setTextOf(exitToolBtn, tr("Exit"));
    }

    // Docks.
    setDockTitle(instrumentDock, tr("Work Flow"));
    setDockTitle(miniMapDock, tr("MiniMap"));
    setDockTitle(imagesDock, tr("Images"));
    setDockTitle(lowMagDock, tr("Low Mag"));
    setDockTitle(resultsDock, tr("Result Table"));
    setDockTitle(dutDock, tr("DUT Mode"));
    setDockTitle(streamDock, tr("LiveStream"));

    // Instrument panel: tabs 0 and 2 (the magnification tab keeps its
    // title), the camera tab and the analysis tab.
    if (instrumentControls.widgets().cameraTabs && instrumentControls.widgets().cameraTabs->count() > 2) {
        // Index 2 needs at least three tabs. With fewer, the test above leaves tab 0 unchanged as
        // well.
        instrumentControls.widgets().cameraTabs->setTabText(0, tr("Camera"));
        instrumentControls.widgets().cameraTabs->setTabText(2, tr("Analysis"));
    }
    setTextOf(instrumentControls.widgets().autoExposureBtn, tr("Auto Exposure"));
    // The byte B5 is the micro sign in Latin-1 and is not valid UTF-8 alone, hence fromLatin1. The
    // text bypasses tr() and reads the same in every language.
    setTextOf(instrumentControls.widgets().exposureLabel, QString::fromLatin1("Exposure (\xB5s)"));
    setTextOf(instrumentControls.widgets().gainLabel, tr("Gain"));
    setTextOf(resetBtn, tr("Reset"));

    // Result tables.
    if (client) {
        // Rebuilt before the zone table takes its headers below, so that the table gets the new
        // language. In local mode the list keeps its earlier contents.
        zoneTableHeaders = QStringList{tr("Zone"), tr("# Defects"), tr("PASS/FAIL"), tr("# Scratches"),
                                       tr("PASS/FAIL")};
        // Plain literals, so these two headers do not change with the language.
        setTableHeaders(fiberTable, {"Fiber", "PASS/FAIL"});
    }
    setTableHeaders(zoneTable, zoneTableHeaders);
    setTableHeaders(defectTable, defectTableHeaders());

    // View tool row.
    setTip(fitViewBtn, tr("Fit In View"));
    setTip(centerBtn, tr("Center"));
    setTip(zoomInBtn, tr("Zoom In"));
    setTip(zoomOutBtn, tr("Zoom Out"));
    setTip(zoomRectBtn, tr("Zoom Window"));
    setTip(rectangleBtn, tr("Rectangle"));
    setTip(circleBtn, tr("Circle"));
    setTip(lineBtn, tr("Line"));
    setTip(scribbleBtn, tr("Scribble"));
    setTip(textBtn, tr("Text"));
    setTip(roiBtn, tr("Region of Interest"));
    setTextOf(drawLabel, tr("Drawing"));
    setTextOf(overlayCheckBox, tr("Overlay"));
    setTextOf(instrumentControls.widgets().fiberLabel, tr("Fiber"));
    setTextOf(instrumentControls.widgets().analyzeBtn, tr("Analyze"));
    if (client)
        setTextOf(fullScreenBtn, tr("FullScreen"));
    else
        setTextOf(splitScreenBtn, tr("Split Screen"));

    // Status bar.
    setTextOf(fpsLabel, tr("FPS: 0"));

    // The launcher sets its own texts. It is the one pointer used here without a null test, so it
    // must exist before the first call.
    startupWin->retranslate();
}
