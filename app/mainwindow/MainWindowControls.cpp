// Groups of controls switched on and off together, the Start Test button,
// and the window's own event hooks.

#include "MainWindow.h"

#include "Globals.h"
#include "talAnimateButton.h"
#include "talCheckBox.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDebug>
#include <QEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>

namespace {
template <typename... Widgets>
void enableAll(bool on, Widgets*... widgets)
{
    auto enable = [on](auto* widget) {
        if (widget)
            widget->setEnabled(on);
    };
    (enable(widgets), ...);
}
} // namespace

void MainWindow::setViewToolsEnabled(bool on)
{
    enableAll(on, fitViewBtn, centerBtn, zoomInBtn, zoomOutBtn, zoomRectBtn, roiBtn, rectangleBtn, circleBtn,
              lineBtn, scribbleBtn, textBtn, overlayCheckBox, viewSaveAsBtn);
}

void MainWindow::setFileControlsEnabled(bool on)
{
    enableAll(on, loadAct, saveAsAct);
    if (!g_instrumentClientMode)
        enableAll(on, overlayAct, saveAct);
    enableAll(on, overlayToolBtn, saveToolBtn, saveAsToolBtn, threeDToolBtn);
    if (threeDToolBtn) {
        threeDToolBtn->setCheckable(false);
        threeDToolBtn->setChecked(false);
        threeDToolBtn->setCheckable(true);
    }
}

void MainWindow::setTestControlsEnabled(bool on)
{
    enableAll(on, startTestBtn, panSlider, focusSlider, connectorCombo, profileCombo, afBtn, newTestBtn,
              printReportBtn);
    QApplication::restoreOverrideCursor();
}

void MainWindow::setStartTestIdle(bool idle)
{
    set_startBtn(idle ? tr("Start Test") : tr("Testing"), QColor("#42FF42"), !idle);
    setTestControlsEnabled(idle);
    enableAll(idle, microscopeToolBtn, settingsToolBtn, loadToolBtn);
    if (idle)
        showTestPhase(QString());
}

void MainWindow::set_startBtn(QString text, QColor color, bool busy)
{
    if (!startTestBtn)
        return;
    startTestBtn->setIsBusy(busy);
    startTestBtn->setText(text);
    startTestBtn->indicatorColor = color;
    startTestBtn->setChecked(busy);
    startTestBtn->update();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        qDebug() << "Ate key press" << key->key();
        if (key->key() == Qt::Key_F11) {
            fullScreenToggle = !fullScreenToggle;
            toggleFullScreen(fullScreenToggle);
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        setWindowTitle(QCoreApplication::translate("MainWindow", "GlintraxAPEX"));
        retranslateUi();
    }
    QMainWindow::changeEvent(event);
}
