// The local test sequence's state without a window: what started the
// running analysis (its named states and the numbers the window's callers
// use), a capture ended early or by an exit, the fibre numbering of a
// multi-fibre test, its plan of stage moves and where the stage goes after
// the low-magnification location, and the low-magnification centre of the
// found claddings.

#include "LocalSequence.h"

#include <QtTest>

#include <functional>

class LocalSequenceTest : public QObject
{
    Q_OBJECT
private slots:
    void analysisStateFollowsWhatStartedTheRun_data()
    {
        QTest::addColumn<bool>("clientMode");
        QTest::addColumn<QString>("step");
        QTest::addColumn<int>("number");
        QTest::newRow("local mode at start") << false << "" << 5;
        QTest::newRow("client mode at start") << true << "" << 6;
        QTest::newRow("Instrument mode") << false << "instrument" << 0;
        QTest::newRow("DUT mode, local") << false << "dut" << 5;
        QTest::newRow("DUT mode, client") << true << "dut" << 6;
        QTest::newRow("Analyze of the Analysis tab") << false << "loaded" << 1;
        QTest::newRow("Analyze of the Camera tab") << false << "camera" << 2;
        QTest::newRow("AutoFocus/Analyze") << false << "focus" << 3;
    }
    void analysisStateFollowsWhatStartedTheRun()
    {
        QFETCH(bool, clientMode);
        QFETCH(QString, step);
        QFETCH(int, number);
        LocalSequence sequence(clientMode);
        // Each step from a state other than its own.
        sequence.analysisState() = number == 0 ? AnalysisState::LocalTest : AnalysisState::ManualMicroscope;
        if (step.isEmpty())
            sequence.enterDutMode(clientMode);
        else if (step == "instrument")
            sequence.enterInstrumentMode();
        else if (step == "dut")
            sequence.enterDutMode(clientMode);
        else if (step == "loaded")
            sequence.analyseLoadedImage();
        else if (step == "camera")
            sequence.captureFromCameraPanel();
        else if (step == "focus")
            sequence.focusCaptureAndAnalyse();
        QCOMPARE(int(sequence.analysisState()), number);
        QCOMPARE(sequence.analysisState().state(), static_cast<AnalysisState>(number));
        QCOMPARE(int(LocalSequence(clientMode).analysisState()), clientMode ? 6 : 5);
    }

    void numbersSetFromOutsideReadAsTheirNamedStates()
    {
        LocalSequence sequence(false);
        const std::pair<int, AnalysisState> table[] = {
            {0, AnalysisState::ManualMicroscope}, {1, AnalysisState::LoadedImage},
            {2, AnalysisState::CameraPanelCapture}, {3, AnalysisState::FocusCaptureAnalysis},
            {5, AnalysisState::LocalTest}, {6, AnalysisState::InstrumentTest}};
        for (const auto& [number, state] : table) {
            sequence.analysisState() = number;
            QVERIFY(sequence.analysisState() == state);
            QCOMPARE(int(sequence.analysisState()), number);
        }
        // A number outside the table is kept and is none of the states.
        sequence.analysisState() = 4;
        QCOMPARE(int(sequence.analysisState()), 4);
        for (const auto& entry : table)
            QVERIFY(sequence.analysisState() != entry.second);
    }

    void aCaptureStartsAfreshAndAnExitKeepsItEnded()
    {
        LocalSequence sequence(false);
        sequence.snapshotRole() = 0;
        sequence.narrowFocus() = true;
        sequence.setFocusResult(6);
        sequence.abortCapture("No image from the camera");
        sequence.beginCapture();
        QCOMPARE(sequence.snapshotRole(), 2);
        QVERIFY(!sequence.narrowFocus());
        QCOMPARE(sequence.focusResult(), 0);
        QVERIFY(!sequence.captureAborted());

        // The next field of view of a multi-fibre test starts afresh ...
        sequence.abortCapture("Autofocus failed (6)");
        sequence.resumeForNextField();
        QVERIFY(!sequence.captureAborted());
        QCOMPARE(sequence.abortText(), QString());
        // ... unless an exit was confirmed meanwhile.
        sequence.requestExit("The program is closing");
        sequence.resumeForNextField();
        QVERIFY(sequence.captureAborted() && sequence.exitRequested());
        QCOMPARE(sequence.abortText(), QString("The program is closing"));
        sequence.clearExitRequest();
        sequence.resumeForNextField();
        QVERIFY(!sequence.captureAborted());
    }

    void fibresAreNumberedOnOverTheFieldsOfATest()
    {
        LocalSequence sequence(false);
        sequence.mpoStep() = 3;
        sequence.beginMultiFibre();
        QVERIFY(sequence.mpoSequenceActive());
        QCOMPARE(sequence.mpoStep(), 0);
        QCOMPARE(sequence.countFibres(6), 1);
        QCOMPARE(sequence.countFibres(6), 7);
        QCOMPARE(sequence.countFibres(0), 13);
        sequence.narrowFocus() = true;
        sequence.endTest();
        QVERIFY(!sequence.mpoSequenceActive() && !sequence.narrowFocus());
        // The next test counts from 1 again.
        sequence.beginMultiFibre();
        QCOMPARE(sequence.countFibres(12), 1);
    }

    void theStageGoesToTheFibresThenTakesThePlansStepsInTurn()
    {
        LocalSequence sequence(false);
        // 6 x 12 fibres at 250 and 500 um: pan +3 pitches and 0.25 mm down
        // first, then -6, up by 4 rows, +6.
        sequence.planMoves(6, 12, 250.0f, 500.0f);
        QCOMPARE(sequence.mpoMoves(), (QList<QPointF>{{0, 0.75f}, {1, 0.25f}, {2, 1.5f}, {4, 2.0f}, {5, 1.5f}}));
        const QPointF imageCentre(1604, 1100);
        const QPointF lowMag(7.2, 3.0);
        // A single fibre 100 pixels right of and 40 below the middle.
        QPointF target = sequence.highMagTarget(QPointF(1704, 1140), imageCentre, lowMag, 28.0);
        QCOMPARE(target.x(), 7.2 - 100 * 0.00225 + 28.0);
        QCOMPARE(target.y(), 3.0 - 40 * 0.00225);
        QCOMPARE(sequence.mpoStep(), 0);

        // The array: the first two steps go into the target.
        sequence.beginMultiFibre();
        target = sequence.highMagTarget(imageCentre, imageCentre, lowMag, 28.0);
        QCOMPARE(target.x(), 7.2 + 28.0 + double(0.75f));
        QCOMPARE(target.y(), 3.0 - double(0.25f));
        QCOMPARE(sequence.mpoStep(), 2);
        QVERIFY(sequence.fieldsRemain());
        // Each field taken then makes the next step, until none is left.
        QList<QPointF> steps;
        QPointF step;
        while (sequence.fieldsRemain()) {
            if (sequence.nextStep(&step))
                steps << step;
        }
        QCOMPARE(steps, (QList<QPointF>{{4, 2.0f}, {5, 1.5f}}));
        QVERIFY(!sequence.nextStep(&step));

        // 1 x 12: the first step alone; no scan step follows it.
        sequence.planMoves(1, 12, 250.0f, 0.0f);
        sequence.beginMultiFibre();
        target = sequence.highMagTarget(imageCentre, imageCentre, lowMag, 28.0);
        QCOMPARE(target.y(), 3.0);
        QCOMPARE(sequence.mpoStep(), 1);
    }

    void theLowMagnificationCentreIsTheMiddleOfTheFoundCladdings()
    {
        LocalSequence sequence(false);
        const QPointF imageCentre(1604, 1100);
        sequence.clearLowMagBounds();
        QCOMPARE(sequence.lowMagCentre(imageCentre), imageCentre);
        sequence.addLowMagCladding(100, 900);
        QCOMPARE(sequence.lowMagCentre(imageCentre), QPointF(100, 900));
        sequence.addLowMagCladding(300, 500);
        sequence.addLowMagCladding(200, 700);
        QCOMPARE(sequence.lowMagCentre(imageCentre), QPointF(200, 700));
        // A new location forgets the earlier claddings.
        sequence.clearLowMagBounds();
        QCOMPARE(sequence.lowMagCentre(imageCentre), imageCentre);
    }
};

QTEST_GUILESS_MAIN(LocalSequenceTest)
#include "LocalSequenceTest.moc"
