// The manual microscope controls of the main window over the real motion
// controller library and the board simulator on 127.0.0.1: speed fields and
// their ranges, the focus class following a small step, the exposure range
// of each magnification and fibre type, the LED labels and the ring fields,
// the reported light levels, and where exposure and gain are stored.

#include "BoardSimulator.h"
#include "Globals.h"
#include "JsonParser.h"
#include "MC_Thread.h"
#include "SequenceTestSupport.h"
#include "XmlParser.h"
#include "zhDriver.h"

#include <QIntValidator>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

// Runs each test function, and each data row, against a new board simulator and a freshly opened
// window: init() builds both and cleanup() takes them down. A test sets a widget or emits its
// signal, calls drain() so that the motor worker and the window catch up, then compares widgets,
// window fields and the board's log or state. Members are destroyed in reverse order, so the
// window goes before the board it talks to.
class MainWindowManualControlsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<zh::sim::BoardSimulator> board;
    sequencetest::WindowOnController window;
    // Borrowed from window.w; set in init() and reset to null in cleanup(), so it is usable only
    // between the two.
    RecordingWindow* w = nullptr;

    // Work the window hands the motor worker, and what the window does with
    // its answers, done; a few rounds, since an answer can start more work.
    void drain()
    {
        // The empty function is queued behind the work already posted to the worker's thread, and
        // the blocking call returns once it has run. processEvents() then delivers what the worker
        // posted back. The worker must live in another thread, or the blocking call would
        // deadlock. Completion of a motion is not covered; tests that need it poll with a timeout.
        for (int round = 0; round < 3; ++round) {
            QMetaObject::invokeMethod(w->motorControlWin->motorWorker, [] {}, Qt::BlockingQueuedConnection);
            QCoreApplication::processEvents();
        }
    }

    // The command lines the board received that begin with prefix.
    QStringList commands(const QString& prefix)
    {
        // The result keeps the order of the log, so last() is the latest matching command.
        QStringList out;
        for (const std::string& line : board->commandLog()) {
            const QString text = QString::fromStdString(line).trimmed();
            if (text.startsWith(prefix))
                out << text;
        }
        return out;
    }

    // Emitting returnPressed directly goes past the field's validator. A real Enter key emits the
    // signal only for acceptable text, so a value such as "fast" would otherwise never reach the
    // window's own handling.
    static void press(QLineEdit* field, const QString& text)
    {
        field->setText(text);
        emit field->returnPressed();
    }

private slots:
    void init()
    {
        zh::sim::BoardOptions options;
        options.timeScale = 20;
        // Smallest moves ten times the board's usual: coarse 0.2 mm, medium
        // 0.06 mm, fine 0.006 mm at the default focus speeds.
        options.minMoveRevPerSpeed = 2e-4;
        board = std::make_unique<zh::sim::BoardSimulator>(options);
        // The board has to be started before the window opens, because open() is given the port
        // that the started board reports.
        QVERIFY(board->start(0));
        bool connected = false;
        QVERIFY(window.open(board->port(), &connected));
        w = window.w;
        QVERIFY(connected);
        // An empty string is the passing result. The tests below dereference the widget pointers
        // without checking them.
        QCOMPARE(sequencetest::missingControl(w), QString());
        QVERIFY(w->motorControlWin->getMotorHandle());
        // The connection's own set-up (lights and moves of the magnification
        // it found) has run before a test drives a control.
        drain();
        w->setMotorControlFields();
    }

    void cleanup()
    {
        // The window closes first, while the board is still running, and only then is the board
        // stopped and freed.
        window.close();
        w = nullptr;
        board->stop();
        board.reset();
    }

    // Axis 2 is pan and axis 1 is scan. The rows sit close to the limits: pan takes 16 but not 15,
    // scan takes 1862 but not 1863. The last row is text that is no number at all.
    void speedFieldsTakeOnlyTheirRange_data()
    {
        QTest::addColumn<int>("axis");
        QTest::addColumn<QString>("speed");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("pan 1600") << 2 << "1600" << false;
        QTest::newRow("pan 1520") << 2 << "1520" << true;
        QTest::newRow("pan 15") << 2 << "15" << false;
        QTest::newRow("pan 16") << 2 << "16" << true;
        QTest::newRow("scan 1863") << 1 << "1863" << false;
        QTest::newRow("scan 1862") << 1 << "1862" << true;
        QTest::newRow("scan 18") << 1 << "18" << false;
        QTest::newRow("scan text") << 1 << "fast" << false;
    }
    void speedFieldsTakeOnlyTheirRange()
    {
        QFETCH(int, axis);
        QFETCH(QString, speed);
        QFETCH(bool, accepted);
        QLineEdit* field = axis == 2 ? w->instrumentControls.widgets().panSpeedEdit : w->instrumentControls.widgets().scanSpeedEdit;
        // Read before press(), which overwrites the field; a refused entry must bring this text
        // back.
        const QString before = axis == 2 ? w->motorControlWin->getPanMoveSpeedText()
                                         : w->motorControlWin->getScanMoveSpeedText();
        // Drops the traffic of the connection set-up, so that any speed command found later was
        // caused by this entry.
        board->clearCommandLog();
        press(field, speed);
        drain();
        // For the row "pan 1520" this gives "MOTOR:TABLE:SET? 0 1520 2", which must appear as a
        // whole line. A refused entry must leave no speed command for either axis.
        const QString sent = QString("MOTOR:TABLE:SET? 0 %1 %2").arg(speed).arg(axis);
        const QStringList speedCommands = commands("MOTOR:TABLE:SET? 0 ");
        if (accepted) {
            QVERIFY2(speedCommands.contains(sent), qPrintable(speedCommands.join(" | ")));
        } else {
            QVERIFY2(speedCommands.isEmpty(), qPrintable(speedCommands.join(" | ")));
            // The field shows the controller's speed again.
            QCOMPARE(field->text(), before);
        }
    }

    // The expected class follows from the smallest moves set up in init(). 0.1 mm is below
    // coarse's 0.2 but above medium's 0.06, so Medium. 0.01 mm is below 0.06 but above fine's
    // 0.006, so Fine. 0.001 mm is below even that and stays at Fine, as there is no lower class.
    void aSmallFocusStepLowersTheClass_data()
    {
        QTest::addColumn<double>("step");
        QTest::addColumn<QString>("expected");
        QTest::newRow("0.1 mm: medium suffices") << 0.1 << "Medium";
        QTest::newRow("0.01 mm: down to fine") << 0.01 << "Fine";
        QTest::newRow("0.001 mm: fine is the last") << 0.001 << "Fine";
        QTest::newRow("0.5 mm: coarse stays") << 0.5 << "Coarse";
    }
    void aSmallFocusStepLowersTheClass()
    {
        QFETCH(double, step);
        QFETCH(QString, expected);
        // Every row starts from Coarse, so a different class after the click can only come from
        // the step size.
        w->instrumentControls.widgets().focusSpeedCombo->setCurrentText("Coarse");
        drain();
        QCOMPARE(w->instrumentControls.widgets().focusSpeedCombo->currentText(), QString("Coarse"));
        const float before = w->motorControlWin->getFocusPosition();
        w->instrumentControls.widgets().focusStepBox->setValue(step);
        // Cleared after Coarse was selected, so the last SELECT in the log belongs to the step
        // itself.
        board->clearCommandLog();
        w->instrumentControls.widgets().focusUpBtn->click();
        drain();
        QCOMPARE(w->instrumentControls.widgets().focusSpeedCombo->currentText(), expected);
        // The worker moves at the class the combo box shows.
        const QStringList selects = commands("MOTOR:TABLE:SELECT?");
        // Medium is selected as 1 and Fine as 2. The Coarse row is left out because the class does
        // not change there, so no new selection is required.
        if (expected != "Coarse")
            QVERIFY2(!selects.isEmpty() && selects.last().startsWith(
                         QString("MOTOR:TABLE:SELECT? %1").arg(expected == "Fine" ? 2 : 1)),
                     qPrintable(selects.join(" | ")));
        // The move is still running after drain(), so the position is polled for up to 10 s, with
        // a tolerance of 0.002 mm.
        QTRY_VERIFY_WITH_TIMEOUT(std::abs(w->motorControlWin->getFocusPosition() - (before + step)) < 0.002, 10000);
        // The selector works again afterwards.
        w->instrumentControls.widgets().focusSpeedCombo->setCurrentText("Coarse");
        QVERIFY(w->minDistanceLabel(2)->text().startsWith("Min Distance (mm)\n"));
    }

    // Magnification 0 is high and 1 is low. The limit depends on both values, so all four
    // combinations are listed.
    void exposureRangeFollowsMagnificationAndFibre_data()
    {
        QTest::addColumn<int>("fiberType");
        QTest::addColumn<int>("magnification");
        QTest::addColumn<int>("limit");
        QTest::newRow("single high") << 1 << 0 << 4000;
        QTest::newRow("MPO high") << 2 << 0 << 5000;
        QTest::newRow("single low") << 1 << 1 << 100000;
        QTest::newRow("MPO low") << 2 << 1 << 200000;
    }
    void exposureRangeFollowsMagnificationAndFibre()
    {
        QFETCH(int, fiberType);
        QFETCH(int, magnification);
        QFETCH(int, limit);
        // Must be set before the call: setExposureRange() is given only the magnification and
        // takes the fibre type from the window.
        w->fiberType = fiberType;
        w->setExposureRange(magnification);
        QCOMPARE(w->instrumentControls.widgets().exposureSlider->minimum(), 0);
        QCOMPARE(w->instrumentControls.widgets().exposureSlider->maximum(), limit);
        // The slider and the text field limit the exposure separately, so both are checked. The
        // cast gives null if the field has a validator of another kind.
        const auto* validator = qobject_cast<const QIntValidator*>(w->instrumentControls.widgets().exposureEdit->validator());
        QVERIFY(validator);
        QCOMPARE(validator->top(), limit);
    }

    void switchingToLowMagnificationShowsTheLowValues()
    {
        // Type 2 allows 200000 at low magnification. With type 1 the limit would be 100000 and the
        // slider would clamp the 150000 below.
        w->fiberType = 2;
        w->exposureLowMag = 150000;
        w->gainLowMag = 12;
        w->claddingExposureHighMag = 3000;
        w->claddingGainHighMag = 4;
        // Starts at high magnification, so that the switch below is a real change.
        w->motorControlWin->setMagnificationTab(0);
        drain();
        QCOMPARE(w->motorControlWin->getMagnification(), 0);
        // setChecked() emits toggled but not clicked, so the click is emitted by hand with the
        // same state.
        w->instrumentControls.widgets().magnificationSwitch->setChecked(true);
        emit w->instrumentControls.widgets().magnificationSwitch->clicked(true);
        drain();
        QCOMPARE(w->motorControlWin->getMagnification(), 1);
        QCOMPARE(w->instrumentControls.widgets().exposureSlider->maximum(), 200000);
        QCOMPARE(w->instrumentControls.widgets().exposureSlider->value(), 150000);
        QCOMPARE(w->instrumentControls.widgets().exposureEdit->text(), QString("150000"));
        QCOMPARE(w->instrumentControls.widgets().gainEdit->text(), QString("12"));
        // Both parsers hold their own scale and must change together. 2250 is five times the 450
        // expected at high magnification, matching the step from 10x to 2x.
        QCOMPARE(w->xmlParser->nmPerPixel, 2250.0f);
        QCOMPARE(w->jsonParser->nmPerPixel, 2250.0f);
        QCOMPARE(w->instrumentControls.widgets().flipMirrorBtn->text(), QString("Flip Mirror - 2x"));
        QVERIFY(!w->instrumentControls.widgets().flipMirrorBtn->isChecked());
        QVERIFY(w->instrumentControls.widgets().magnificationSwitch->isChecked());

        // And back: the cladding values at the high-magnification range.
        emit w->instrumentControls.widgets().magnificationSwitch->clicked(false);
        drain();
        QCOMPARE(w->instrumentControls.widgets().exposureSlider->maximum(), 5000);
        QCOMPARE(w->instrumentControls.widgets().exposureEdit->text(), QString("3000"));
        QCOMPARE(w->instrumentControls.widgets().gainEdit->text(), QString("4"));
        QCOMPARE(w->instrumentControls.widgets().flipMirrorBtn->text(), QString("Flip Mirror - 10x"));
        QCOMPARE(w->xmlParser->nmPerPixel, 450.0f);
    }

    void ledLabelsAndRingFields()
    {
        // North: the device-under-test level of channel 4, then off.
        w->ringLightLevels[3] = 35;
        // The click toggles on what the field shows: from 0 it goes to the level of 35, and from
        // 35 back to 0. Level arrays in the window are indexed from 0, the board's by channel
        // number, so index 3 here is ringLevels[4] there.
        w->instrumentControls.widgets().northLedEdit->setText("0");
        emit w->instrumentControls.widgets().northLedIcon->sigLabelClicked();
        drain();
        QCOMPARE(w->instrumentControls.widgets().northLedEdit->text(), QString("35"));
        QCOMPARE(board->state().ringLevels[4], 35);
        emit w->instrumentControls.widgets().northLedIcon->sigLabelClicked();
        drain();
        QCOMPARE(w->instrumentControls.widgets().northLedEdit->text(), QString("0"));
        QCOMPARE(board->state().ringLevels[4], 0);
        // The click never changes the saved level.
        QCOMPARE(w->motorControlWin->ringLightLevels[3], 0);

        // Return in Outer drives channels 5 and 7 and saves both levels.
        press(w->instrumentControls.widgets().outerLedEdit, "60");
        drain();
        QCOMPARE(board->state().ringLevels[5], 60);
        QCOMPARE(board->state().ringLevels[7], 60);
        QCOMPARE(w->motorControlWin->ringLightLevels[4], 60);
        QCOMPARE(w->motorControlWin->ringLightLevels[6], 60);

        // "Ring Light": the four outer directions at their saved levels,
        // centre, inner and outer off.
        w->motorControlWin->setRingLightLevel(1, 21);
        // The first argument is the channel less one: 1, 3, 5 and 7 are channels 2, 4, 6 and 8.
        // Each gets a different level, so a mix-up between channels would show.
        w->motorControlWin->setRingLightLevel(5, 26);
        w->motorControlWin->setRingLightLevel(7, 28);
        w->motorControlWin->setRingLightLevel(3, 24);
        w->motorControlWin->setRingLightLevel(0, 11);
        emit w->instrumentControls.widgets().ringLightBtn->clicked(true);
        drain();
        QVERIFY(w->instrumentControls.widgets().ringLightBtn->isChecked());
        QVERIFY(!w->instrumentControls.widgets().axialLightBtn->isChecked());
        const zh::sim::BoardState ring = board->state();
        // Channel 1 has 11 saved and channels 5 and 7 have 60, yet all three must be 0 here. The
        // extra parentheses keep the commas of the braces from splitting the macro's arguments.
        QCOMPARE((std::array<int32_t, 9>{0, 0, 21, 0, 24, 0, 26, 0, 28}), ring.ringLevels);
        emit w->instrumentControls.widgets().axialLightBtn->clicked(true);
        drain();
        QVERIFY(!w->instrumentControls.widgets().ringLightBtn->isChecked());
        QCOMPARE(w->instrumentControls.widgets().centerLedEdit->text(), QString("11"));
        QCOMPARE(w->instrumentControls.widgets().outerLedEdit->text(), QString("60"));
        QCOMPARE(w->instrumentControls.widgets().westLedEdit->text(), QString("0"));
        QCOMPARE(board->state().ringLevels[1], 11);
        QCOMPARE(board->state().ringLevels[2], 0);
    }

    // Channels 5 and 7 share the outer field, so both rows expect the same one.
    void reportedLevelsShowInTheirField_data()
    {
        QTest::addColumn<int>("channel");
        QTest::addColumn<QString>("field");
        QTest::newRow("1 centre") << 1 << "center";
        QTest::newRow("2 west") << 2 << "west";
        QTest::newRow("5 outer") << 5 << "outer";
        QTest::newRow("7 outer") << 7 << "outer";
        QTest::newRow("8 south") << 8 << "south";
    }
    void reportedLevelsShowInTheirField()
    {
        QFETCH(int, channel);
        QFETCH(QString, field);
        const QMap<QString, QLineEdit*> fields = {
            {"center", w->instrumentControls.widgets().centerLedEdit}, {"west", w->instrumentControls.widgets().westLedEdit}, {"outer", w->instrumentControls.widgets().outerLedEdit},
            {"south", w->instrumentControls.widgets().southLedEdit}};
        // All four fields start at 0, so a level written to the wrong one is noticed.
        for (QLineEdit* edit : fields)
            edit->setText("0");
        // No drain() follows, so the check relies on the window's slot running within the emit.
        emit w->motorControlWin->sigSetRingLight(channel, 42);
        for (auto it = fields.begin(); it != fields.end(); ++it)
            QCOMPARE(it.value()->text(), QString(it.key() == field ? "42" : "0"));
        // Out of range: nothing changes.
        emit w->motorControlWin->sigSetRingLight(9, 17);
        QCOMPARE(fields.value(field)->text(), QString("42"));
    }

    void exposureAndGainAreStoredPerMagnificationAndRole()
    {
        w->motorControlWin->flipMagnificationMirror(true);
        drain();
        // Four different starting values, so that a write to the wrong role shows up.
        w->claddingExposureHighMag = 800;
        w->claddingGainHighMag = 2;
        w->ferruleExposureHighMag = 1600;
        w->ferruleGainHighMag = 0;
        // During the ferrule image of a pair both belong to the ferrule.
        w->snapshotRole = 1;
        w->slotSetExposureValue(1700);
        w->slotSetGainValue(7);
        QCOMPARE(w->ferruleExposureHighMag, 1700);
        QCOMPARE(w->ferruleGainHighMag, 7);
        QCOMPARE(w->claddingExposureHighMag, 800);
        QCOMPARE(w->claddingGainHighMag, 2);
        // Role 2 stores to the cladding, and the ferrule's gain of 7 has to survive. currentGain
        // follows the latest gain set.
        w->snapshotRole = 2;
        w->slotSetGainValue(3);
        QCOMPARE(w->claddingGainHighMag, 3);
        QCOMPARE(w->ferruleGainHighMag, 7);
        QCOMPARE(w->currentGain, 3.0);
        // At low magnification: the low-magnification values.
        w->motorControlWin->flipMagnificationMirror(false);
        drain();
        // snapshotRole is still 2, but at low magnification the values go to the low-magnification
        // pair and the cladding keeps 800 and 3. 9000 is also above either high-magnification
        // limit, so the low range must be in force.
        press(w->instrumentControls.widgets().exposureEdit, "9000");
        press(w->instrumentControls.widgets().gainEdit, "11");
        QCOMPARE(w->exposureLowMag, 9000);
        QCOMPARE(w->gainLowMag, 11);
        QCOMPARE(w->instrumentControls.widgets().exposureSlider->value(), 9000);
        QCOMPARE(w->claddingExposureHighMag, 800);
        QCOMPARE(w->claddingGainHighMag, 3);
    }

    void homeCompletionKeepsThePositionAsTheCentre()
    {
        // Low magnification is chosen first because the centre is kept per magnification and
        // panCenterLowMag is the one checked.
        w->motorControlWin->flipMagnificationMirror(false);
        drain();
        // The spy is attached before the click, so the signal cannot be missed. Homing takes time,
        // hence the wait of up to 30 s.
        QSignalSpy homed(w->motorControlWin, &MotorControlWin::sigPanHomeComplete);
        w->instrumentControls.widgets().panHomeBtn->click();
        QTRY_COMPARE_WITH_TIMEOUT(homed.count(), 1, 30000);
        const float position = w->motorControlWin->getPanPosition();
        QCOMPARE(w->motorControlWin->panCenterLowMag, position);
        // The label shows six significant digits: a position of 12.34567 would read "X = 12.3457".
        QCOMPARE(w->instrumentControls.widgets().panPositionLabel->text(), QString("X = %1").arg(QString::number(position, 'g', 6)));
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so its moc output has to be included here,
// after the class.
QTEST_MAIN(MainWindowManualControlsTest)
#include "MainWindowManualControlsTest.moc"
