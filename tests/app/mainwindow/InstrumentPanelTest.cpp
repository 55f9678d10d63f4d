// The instrument panel and the histogram plot as components: the panel's
// controls reach the window's slots once, also when the sequence's
// connections are made again; the camera values it keeps are those the
// image metadata records; the histogram plot shows an image's histogram
// and empties without an image.

#include "HistogramPlot.h"
#include "InstrumentPanel.h"
#include "MC_Thread.h"
#include "MainWindow.h"
#include "MainWindowTestSupport.h"
#include "MotorControlWin.h"
#include "cTrace.h"
#include "cTraces.h"
#include "talButton.h"
#include "talCheckBox.h"
#include "talFastPlot.h"
#include "talFlatButton.h"
#include "talImage.h"
#include "talLabel.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QWidget>
#include <QtTest>

namespace {

// How many connections a signal of o has (QObject::receivers, reached
// through a pointer to the member).
struct ReceiverCount : QObject {
    static int of(const QObject* o, const char* signal)
    {
        return (o->*(&ReceiverCount::receivers))(signal);
    }
};

} // namespace

class InstrumentPanelTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { useFreeWindowPorts(); }

    void controlsReachTheWindowOnce()
    {
        auto w = makeWindow(false);
        // A motor control window made later connects the sequence again
        // (as the tests on a controller do); the panel's controls stay
        // connected once.
        w->connectSequenceSignals();
        const InstrumentPanel::Widgets& u = w->instrumentControls.widgets();
        const struct {
            const char* name;
            QObject* control;
            const char* signal;
        } rows[] = {
            {"tabs", u.cameraTabs, SIGNAL(currentChanged(int))},
            {"auto exposure", u.autoExposureBtn, SIGNAL(clicked(bool))},
            {"exposure slider", u.exposureSlider, SIGNAL(valueChanged(int))},
            {"exposure field", u.exposureEdit, SIGNAL(returnPressed())},
            {"gain slider", u.gainSlider, SIGNAL(valueChanged(int))},
            {"gain field", u.gainEdit, SIGNAL(returnPressed())},
            {"crosshair", u.crosshairCheckBox, SIGNAL(toggled(bool))},
            {"decimation", u.decimationCheckBox, SIGNAL(toggled(bool))},
            {"capture analyze", u.captureAnalyzeBtn, SIGNAL(clicked(bool))},
            {"autofocus", u.autoFocusBtn, SIGNAL(clicked(bool))},
            {"pan left", u.panLeftBtn, SIGNAL(clicked(bool))},
            {"scan home", u.scanHomeBtn, SIGNAL(clicked(bool))},
            {"focus up", u.focusUpBtn, SIGNAL(clicked(bool))},
            {"pan speed", u.panSpeedEdit, SIGNAL(returnPressed())},
            {"focus speed class", u.focusSpeedCombo, SIGNAL(currentTextChanged(QString))},
            {"flip mirror", u.flipMirrorBtn, SIGNAL(toggled(bool))},
            {"magnification", u.magnificationSwitch, SIGNAL(clicked(bool))},
            {"axial light", u.axialLightBtn, SIGNAL(clicked(bool))},
            {"axial power", u.axialPowerEdit, SIGNAL(returnPressed())},
            {"ring light", u.ringLightBtn, SIGNAL(clicked(bool))},
            {"west level", u.westLedEdit, SIGNAL(returnPressed())},
            {"north icon", u.northLedIcon, SIGNAL(sigLabelClicked())},
            {"analyze", u.analyzeBtn, SIGNAL(clicked(bool))},
            {"profiles", u.profilesBtn, SIGNAL(clicked(bool))},
            {"metadata", u.metaDataBtn, SIGNAL(clicked(bool))},
        };
        for (const auto& row : rows) {
            QVERIFY2(row.control, row.name);
            QVERIFY2(ReceiverCount::of(row.control, row.signal) == 1,
                     qPrintable(QString("%1: %2 connections")
                                    .arg(row.name)
                                    .arg(ReceiverCount::of(row.control, row.signal))));
        }
    }

    void cameraValuesAreWhatTheMetadataRecords()
    {
        auto w = makeWindow(false);
        w->motorControlWin->motorWorker->magnification = ZH_MAGNIFICATION_HIGH;
        InstrumentPanel::CameraValues& values = w->instrumentControls.cameraValues();
        QCOMPARE(values.frameRetryMs, 2000);

        // The cladding image's exposure and gain, then the ferrule image's
        // of a two-exposure pair: each keeps its own.
        w->snapshotRole = 0;
        w->setCameraExposure(1500, false);
        w->setCameraGain(12, false);
        w->snapshotRole = 1;
        w->setCameraExposure(4800, false);
        w->setCameraGain(5, false);
        w->snapshotRole = 0;
        QCOMPARE(values.exposureHighMag, 1500);
        QCOMPARE(values.gainHighMag, 12);
        QCOMPARE(values.secondExposure, 4800);
        QCOMPARE(values.secondGain, 5);
        const ImageAcquisition a = w->imageAcquisition();
        QCOMPARE(a.highExposure, 1500);
        QCOMPARE(a.highGain, 12);
        QCOMPARE(a.secondExposure, 4800);
        QCOMPARE(a.secondGain, 5);
    }

    void histogramOfTheShownImage()
    {
        QObject owner;
        {
            HistogramPlot plot;
            plot.build(owner);
            const HistogramPlot::Widgets& u = plot.widgets();
            QVERIFY(u.histogramTraces && u.histogramHolder && u.histogramPlot);
            QCOMPARE(u.histogramTraces->parent(), &owner);
            QCOMPARE(u.histogramPlot->traces(), u.histogramTraces);
            QVERIFY(u.histogramHolder->isAncestorOf(u.histogramPlot));
            QVERIFY(!u.histogramHolder->isVisible());

            talImage image(QImage(4, 4, QImage::Format_Grayscale8), "with");
            const double xs[] = {0, 1, 2, 3}, ys[] = {5, 6, 7, 8};
            cTrace histogram("h", Qt::black, 4, xs, ys, 0, 0);
            image.setHistogram(&histogram);
            plot.show(&image);
            QVERIFY(u.histogramTraces->trace(0));
            QCOMPARE(u.histogramTraces->trace(0)->count(), 4);
            QVERIFY(u.histogramPlot->showCrosshairs());

            // Another image's histogram replaces it; no image empties the plot.
            talImage other(QImage(4, 4, QImage::Format_Grayscale8), "other");
            const double xs2[] = {0, 1}, ys2[] = {1, 2};
            cTrace second("s", Qt::black, 2, xs2, ys2, 0, 0);
            other.setHistogram(&second);
            plot.show(&other);
            QCOMPARE(u.histogramTraces->trace(0)->count(), 2);
            plot.show(nullptr);
            QVERIFY(!u.histogramTraces->trace(0));
            QVERIFY(!u.histogramPlot->showCrosshairs());
        }
        // The plot went with the component, the trace set stays its parent's.
        QCOMPARE(owner.findChildren<cTraces*>().size(), 1);
    }
};

QTEST_MAIN(InstrumentPanelTest)
#include "InstrumentPanelTest.moc"
