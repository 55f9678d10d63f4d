// What the local agent link needs of the main window: the camera controls
// that the agent's commands move, the values a camera reset restores, the
// snapshot, and whether a test or an analysis runs. The link itself
// (AgentLink) is owned by the window and opened by startFerrydockLink.

#include "MainWindow.h"

#include "talAnimateButton.h"
#include "talSlider.h"

#include <QDebug>
#include <QLineEdit>
#include <QMetaObject>
#include <QSlider>

QAbstractSlider* MainWindow::agentExposureSlider() { return instrumentControls.widgets().exposureSlider; }
QLineEdit* MainWindow::agentExposureField() { return instrumentControls.widgets().exposureEdit; }
QAbstractSlider* MainWindow::agentGainSlider() { return instrumentControls.widgets().gainSlider; }
QLineEdit* MainWindow::agentGainField() { return instrumentControls.widgets().gainEdit; }

// The agent shows a value on a slider with its connections taken away; this
// gives the slider back the slot that applies its value to the camera.
void MainWindow::reconnectExposureSlider()
{
    if (instrumentControls.widgets().exposureSlider)
        connect(instrumentControls.widgets().exposureSlider, &QAbstractSlider::valueChanged, this, &MainWindow::slotSetExposureValue);
}

void MainWindow::reconnectGainSlider()
{
    if (instrumentControls.widgets().gainSlider)
        connect(instrumentControls.widgets().gainSlider, &QAbstractSlider::valueChanged, this, &MainWindow::slotSetGainValue);
}

double MainWindow::agentResetExposure() const { return claddingExposureHighMag; }
double MainWindow::agentResetGain() const { return claddingGainHighMag; }

void MainWindow::setCurrentCameraValues(double exposure, double gain)
{
    currentExposure = exposure;
    currentGain = gain;
}

void MainWindow::takeAgentSnapshot()
{
    if (!QMetaObject::invokeMethod(this, "slotSnapShot"))
        qWarning() << "takeAgentSnapshot: no snapshot slot";
}

bool MainWindow::testOrAnalysisRunning() const
{
    // A test shows on the Start Test button (busy while it runs); a capture
    // and an analysis mark themselves while they run. (A disabled image list
    // is no sign: it is disabled too while no image is open.)
    const bool testing = mpoSequenceActive || (startTestBtn && startTestBtn->isBusy());
    return testing || localSequence->captureRunning() || localSequence->analysisRunning();
}
