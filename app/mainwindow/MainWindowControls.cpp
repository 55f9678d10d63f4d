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
// Switches groups of controls through one helper that skips null pointers, so a control that was
// not built needs no test at the call. setStartTestIdle ties the pieces together for a test: it
// dresses the Start Test button through set_startBtn, then enables or disables the test controls
// and three tool buttons with the same flag. The two event hooks at the end do their own work
// first and then hand the event to QMainWindow.
template <typename... Widgets>
void enableAll(bool on, Widgets*... widgets)
{
    // The argument is auto because the lists mix QAction and QWidget pointers, whose common base
    // QObject has no setEnabled.
    auto enable = [on](auto* widget) {
        if (widget)
            widget->setEnabled(on);
    };
    (enable(widgets), ...);
}
} // namespace

void MainWindow::setViewToolsEnabled(bool on)
{
    enableAll(
        on, viewTools.button(ViewTools::Fit), viewTools.button(ViewTools::Center), viewTools.button(ViewTools::ZoomIn),
        viewTools.button(ViewTools::ZoomOut), viewTools.button(ViewTools::ZoomRect), viewTools.button(ViewTools::Roi),
        viewTools.button(ViewTools::Rectangle), viewTools.button(ViewTools::Circle), viewTools.button(ViewTools::Line),
        viewTools.button(ViewTools::Scribble), viewTools.button(ViewTools::Text), centralArea.widgets().overlayCheckBox,
        centralArea.widgets().viewSaveAsBtn);
}

void MainWindow::setFileControlsEnabled(bool on)
{
    enableAll(on, menus.widgets().loadAct, menus.widgets().saveAsAct);
    // In client mode these two actions keep the state they had, while the tool buttons below
    // follow the flag in both modes.
    if (!g_instrumentClientMode)
        enableAll(on, menus.widgets().overlayAct, menus.widgets().saveAct);
    enableAll(on, menus.widgets().overlayToolBtn, menus.widgets().saveToolBtn, menus.widgets().saveAsToolBtn,
              menus.widgets().threeDToolBtn);
    if (menus.widgets().threeDToolBtn) {
        // Dropping the checkable property releases a pressed button without a toggled signal, so
        // nothing connected to that signal runs. The button ends released and checkable again,
        // whether on is true or false.
        menus.widgets().threeDToolBtn->setCheckable(false);
        menus.widgets().threeDToolBtn->setChecked(false);
        menus.widgets().threeDToolBtn->setCheckable(true);
    }
}

void MainWindow::setTestControlsEnabled(bool on)
{
    enableAll(on, dut.widgets().startTestBtn, liveStream.widgets().panSlider, liveStream.widgets().focusSlider,
              dut.widgets().connectorCombo, dut.widgets().profileCombo, liveStream.widgets().afBtn,
              dut.widgets().newTestBtn, dut.widgets().printReportBtn);
    // Takes one override cursor off the application's stack, on enabling as well as on disabling.
    // Qt ignores the call when the stack is empty.
    QApplication::restoreOverrideCursor();
}

void MainWindow::setStartTestIdle(bool idle)
{
    set_startBtn(idle ? tr("Start Test") : tr("Testing"), QColor("#42FF42"), !idle);
    setTestControlsEnabled(idle);
    enableAll(idle, menus.widgets().microscopeToolBtn, menus.widgets().settingsToolBtn, menus.widgets().loadToolBtn);
    if (idle)
        showTestPhase(QString());
}

void MainWindow::set_startBtn(QString text, QColor color, bool busy)
{
    if (!dut.widgets().startTestBtn)
        return;
    dut.widgets().startTestBtn->setIsBusy(busy);
    dut.widgets().startTestBtn->setText(text);
    // The colour is written straight into a field, so the update() at the end is needed to have
    // the button repainted with it.
    dut.widgets().startTestBtn->indicatorColor = color;
    dut.widgets().startTestBtn->setChecked(busy);
    dut.widgets().startTestBtn->update();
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
    // The base class does not consume the key, so the press, F11 included, still reaches the
    // watched object.
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::changeEvent(QEvent* event)
{
    // Qt sends this event when a translator is installed or removed, so the texts set from code
    // have to be fetched again here.
    if (event->type() == QEvent::LanguageChange) {
        setWindowTitle(QCoreApplication::translate("MainWindow", "GlintraxAPEX"));
        retranslateUi();
    }
    QMainWindow::changeEvent(event);
}
