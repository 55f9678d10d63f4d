// The start-up launcher: its tiles in both modes, its keys and clicks, the
// tile choices, and the supervisor level reached through the password
// keyboard while the launcher's modal run has ended and begun again.

#include "EntryOverlayFinder.h"
#include "Globals.h"
#include "InstallationSettings.h"
#include "PasswordHash.h"
#include "StartupWin.h"
#include "wAnimatedDialog.h"
#include "wKeyboard.h"
#include "wMetroPanel.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Mixed case, a digit and a space let one password serve several checks: the lower-case variant
// must be refused, and typing it on the keyboard needs the shift, number and space keys.
const char* const kPassword = "Sup3r Visor";

// Object names for findChild. The order matters: localMode collects the visible tiles by walking
// this list, so its expected list has to follow the same sequence.
const QStringList kTiles = {"instrumentBtn", "setupBtn",   "DUTBtn",      "reportBtn",
                            "databaseBtn",   "profileBtn", "mControlBtn", "operatorBtn"};
// Signatures as the meta-object system spells them, without spaces. SignalSpies creates its spies
// in this order and maps a spy's index back to a name here, so the strings compared in the tests
// must match these exactly.
const QStringList kSignals = {"sigInstrumentWin()",    "sigDutSetupWin()", "sigConfigWin()",  "sigDatabaseWin()",
                              "sigProfileWin()",       "sigMotorControlWin()", "sigReportsWin()", "sigCloseWin()"};

// Looks a tile up by object name. A missing one aborts the whole test program through qFatal,
// which is why callers can dereference the result without a check.
wMetroPanel* tile(StartupWin& win, const QString& name)
{
    auto* t = win.findChild<wMetroPanel*>(name);
    if (!t)
        qFatal("no tile %s", qPrintable(name));
    return t;
}

// The installation's supervisor password, in the configuration folder of
// the program folder (the test's working directory).
void writeSupervisorPassword(const std::string& password)
{
    QDir().mkpath(g_configDir);
    // The folder and the file name are joined with no separator added here, so one of the two has
    // to bring it. The file is closed, and its content flushed, when this object goes out of
    // scope, before the caller goes on to use the launcher.
    QFile file(g_configDir + zh::platform::kSupervisorPasswordFile);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The file holds the hash rather than the password, followed by a line end, so whatever reads
    // it has to cope with the trailing newline.
    file.write(QByteArray::fromStdString(zh::platform::makePasswordHash(password, 1000)) + "\n");
}

// Gives the keyboard now held by the overlay, or null when there is no overlay, it holds nothing,
// or it holds some other widget. Fetch it again after each choice of the access tile, since a new
// keyboard may have taken the old one's place.
wKeyboard* keyboardOf()
{
    wAnimatedDialog* overlay = overlayOf();
    return overlay ? qobject_cast<wKeyboard*>(overlay->entryWidget()) : nullptr;
}

// Spies on all eight signals.
struct SignalSpies
{
    explicit SignalSpies(StartupWin& win)
    {
        // The leading "2" is the code that Qt's SIGNAL() macro puts before a signature; the string
        // form of QSignalSpy needs it. The spies sit behind unique_ptr because a QSignalSpy can be
        // neither copied nor moved into the vector.
        for (const QString& s : kSignals)
            spies.push_back(std::make_unique<QSignalSpy>(&win, qPrintable("2" + s)));
    }
    // The names of the signals emitted, in spy order.
    QStringList emitted() const
    {
        // One entry per emission, so a signal sent twice shows up twice. The result is grouped by
        // spy, not by time: sigCloseWin() followed by sigInstrumentWin() is listed with
        // sigInstrumentWin() first. Nothing is reset, so later calls still include earlier
        // emissions.
        QStringList names;
        for (size_t i = 0; i < spies.size(); ++i)
            for (int n = 0; n < spies[i]->size(); ++n)
                names << kSignals[int(i)];
        return names;
    }
    std::vector<std::unique_ptr<QSignalSpy>> spies;
};

// Keeps just the five hints that the tests compare and drops the window type and other flag bits,
// so that an exact comparison also proves the remaining hints of this set are off.
int windowHints(const QWidget& w)
{
    return int(w.windowFlags() & (Qt::CustomizeWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowStaysOnBottomHint
                                  | Qt::FramelessWindowHint | Qt::MSWindowsFixedSizeDialogHint));
}

}  // namespace

// Each test builds its own launcher on the stack. Since exec() blocks, actions that must happen
// during a modal run are queued as timers beforehand, and the checks follow once the run has
// returned.
class StartupWinTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void localMode();
    void clientModeSplash();
    void keysAndClicks_data();
    void keysAndClicks();
    void tilesCloseThenSignal_data();
    void tilesCloseThenSignal();
    void supervisorLevel();
    void supervisorWithoutASetting();
    void retranslate();

private:
    // Runs win modally; while the run lasts, the steps run one after another
    // from the event loop. A watchdog ends a run that would not end.
    void runModally(StartupWin& win, const QList<std::function<void()>>& steps);
};

void StartupWinTest::init()
{
    // Qt Test calls init() before every test function and every data row. Mode and password file
    // outlive a launcher, so both are put back here: local mode, and no supervisor password until
    // a test writes one.
    g_instrumentClientMode = false;
    QFile::remove(g_configDir + zh::platform::kSupervisorPasswordFile);
}

void StartupWinTest::cleanup()
{
    g_instrumentClientMode = false;
}

// Queues the steps before the blocking exec(), at 10 ms, 20 ms and so on, which keeps them in list
// order. The function returns when the run ends. It guards this run alone: a run that the launcher
// begins later, from a keyboard's handler, needs its own queued reject().
void StartupWinTest::runModally(StartupWin& win, const QList<std::function<void()>>& steps)
{
    // Owner of all the timers. Its destruction on return cancels the steps not yet run and the
    // watchdog, which would otherwise fire later and call reject() on a launcher that may be gone.
    QObject context;
    int delay = 0;
    for (const auto& step : steps)
        QTimer::singleShot(delay += 10, &context, step);
    QTimer::singleShot(20000, &context, [&win] {
        qWarning("modal run did not end");
        win.reject();
    });
    win.exec();
}

void StartupWinTest::localMode()
{
    // The argument says true while g_instrumentClientMode is false, and the local layout is
    // expected. clientModeSplash sets the two the opposite way round.
    StartupWin win(true, nullptr);  // the flag is not what counts
    QVERIFY(win.isHidden());
    QCOMPARE(win.objectName(), QString("StartupWin"));
    QCOMPARE(win.windowTitle(), QString("Form"));
    QCOMPARE(win.size(), QSize(1200, 650));
    QCOMPARE(windowHints(win), int(Qt::FramelessWindowHint | Qt::MSWindowsFixedSizeDialogHint));
    QCOMPARE(win.windowModality(), Qt::ApplicationModal);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The position is worked out for a 600 by 325 window although this one is 1200 by 650. On a
    // 1920 by 1080 screen at the origin that gives (660, 377), so the local launcher is not
    // centred.
    QCOMPARE(win.pos(), QPoint(screen.x() + (screen.width() - 600) / 2, screen.y() + (screen.height() - 325) / 2));
    QCOMPARE(win.styleSheet(), QString("QLabel { color: white; font-size: 24px }"
                                       "QDialog { border-image: url(\":/GxApexSplash\") 0 0 0 0 stretch stretch; }"));
    auto* logo = win.findChild<QLabel*>("lblLogo");
    QCOMPARE(logo->geometry(), QRect(30, 569, 381, 50));
    QCOMPARE(logo->text(), QString("GlintraxAPEX"));

    // isVisible() is false for a child of a hidden window, so the launcher has to be shown before
    // the tiles are sorted into visible and hidden. Reports and motor control are the two left
    // out.
    win.show();
    QStringList visible;
    for (const QString& name : kTiles)
        if (tile(win, name)->isVisible())
            visible << name;
    QCOMPARE(visible, (QStringList{"instrumentBtn", "setupBtn", "DUTBtn", "databaseBtn", "profileBtn", "operatorBtn"}));
    // At the user level the database tile is in view but cannot be chosen. Its enabled state is
    // what the supervisor tests use to read the current level.
    QVERIFY(!tile(win, "databaseBtn")->isEnabled());
    for (const char* name : {"instrumentBtn", "setupBtn", "DUTBtn", "profileBtn", "operatorBtn"})
        QVERIFY2(tile(win, name)->isEnabled(), name);

    const QList<QPair<QString, QString>> titles = {
        {"instrumentBtn", "Instrument Mode"}, {"setupBtn", "Configuration Setup"}, {"DUTBtn", "DUT Mode"},
        {"reportBtn", "Reports"},             {"databaseBtn", "Database"},         {"profileBtn", "Profiles"},
        {"mControlBtn", "Motor\nControl"},    {"operatorBtn", "Access Level"}};
    for (const auto& t : titles) {
        QCOMPARE(tile(win, t.first)->title(), t.second);
        QVERIFY2(!tile(win, t.first)->panelIcon().isNull(), qPrintable(t.first));
        // The caption is kept in title(); the button's own text() has to stay empty.
        QVERIFY(tile(win, t.first)->text().isEmpty());
    }
    QCOMPARE(tile(win, "databaseBtn")->information(), QString("Using SQL\ndatabase"));
    QCOMPARE(tile(win, "reportBtn")->information(), QString("Test Results"));
    QCOMPARE(tile(win, "operatorBtn")->information(), QString("Logged in as User"));
    QVERIFY(tile(win, "DUTBtn")->information().isEmpty());
    QCOMPARE(tile(win, "operatorBtn")->palette().color(QPalette::Disabled, QPalette::ButtonText), QColor(0, 169, 224));
    QCOMPARE(tile(win, "operatorBtn")->palette().color(QPalette::Active, QPalette::ButtonText), QColor(231, 231, 231));

    // The overlay waits hidden, a window of its own.
    wAnimatedDialog* overlay = overlayOf();
    QVERIFY(overlay);
    QVERIFY(overlay->isHidden());
    QVERIFY(!overlay->parentWidget());
}

void StartupWinTest::clientModeSplash()
{
    g_instrumentClientMode = true;
    StartupWin win(false, nullptr);
    QCOMPARE(win.size(), QSize(600, 325));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // In the middle of the screen (to the pixel that integer halves allow).
    const QPoint off = win.geometry().center() - screen.center();
    QVERIFY2(qAbs(off.x()) <= 1 && qAbs(off.y()) <= 1, qPrintable(QString("%1,%2").arg(off.x()).arg(off.y())));
    QCOMPARE(win.pos(), QPoint(screen.x() + (screen.width() - 600) / 2, screen.y() + (screen.height() - 325) / 2));
    QCOMPARE(win.findChild<QLabel*>("lblLogo")->geometry(), QRect(10, 265, 330, 50));
    // Shown first, because in a hidden window the tiles would count as not visible whatever the
    // mode.
    win.show();
    for (const QString& name : kTiles)
        QVERIFY2(!tile(win, name)->isVisible(), qPrintable(name));
    QVERIFY(!tile(win, "instrumentBtn")->isEnabled());
}

void StartupWinTest::keysAndClicks_data()
{
    QTest::addColumn<bool>("clientMode");
    QTest::newRow("local") << false;
    QTest::newRow("client") << true;
}

void StartupWinTest::keysAndClicks()
{
    QFETCH(bool, clientMode);
    g_instrumentClientMode = clientMode;
    StartupWin win(clientMode, nullptr);
    SignalSpies spies(win);

    // Every key is logged and eaten; Escape also closes, without a signal.
    win.show();
    // The expected message must be registered before the key is sent, and the test fails if it
    // does not arrive. The numbers are Qt key codes in decimal: 65 is Key_A, 16777220 is
    // Key_Return and 16777216 is Key_Escape.
    QTest::ignoreMessage(QtDebugMsg, "Ate key press 65");
    QTest::keyClick(&win, Qt::Key_A);
    QTest::ignoreMessage(QtDebugMsg, "Ate key press 16777220");
    QTest::keyClick(&win, Qt::Key_Return);
    QVERIFY(win.isVisible());
    QTest::ignoreMessage(QtDebugMsg, "Ate key press 16777216");
    QTest::keyClick(&win, Qt::Key_Escape);
    QVERIFY(win.isHidden());
    QVERIFY(spies.emitted().isEmpty());

    // A right click does nothing; a left click anywhere closes with sigCloseWin.
    win.show();
    QTest::mouseClick(&win, Qt::RightButton, Qt::NoModifier, QPoint(20, 20));
    QVERIFY(win.isVisible());
    QVERIFY(spies.emitted().isEmpty());
    // The point lies inside the window in both modes, since the smaller one is 325 high.
    QTest::mouseClick(&win, Qt::LeftButton, Qt::NoModifier, QPoint(20, 300));
    QVERIFY(win.isHidden());
    QCOMPARE(spies.emitted(), QStringList{"sigCloseWin()"});

    // The same ends a modal run.
    runModally(win, {[] { QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Escape); }});
    QVERIFY(win.isHidden());
    // The spies still hold the one sigCloseWin() from the click above. An unchanged list therefore
    // shows that Escape in the modal run added no signal.
    QCOMPARE(spies.emitted(), QStringList{"sigCloseWin()"});
}

void StartupWinTest::tilesCloseThenSignal_data()
{
    QTest::addColumn<QString>("slot");
    QTest::addColumn<QString>("signal");
    QTest::addColumn<QString>("tileName");  // clicked when it can be; else the slot is called
    QTest::newRow("instrument") << "slotInstrumentWin" << "sigInstrumentWin()" << "instrumentBtn";
    QTest::newRow("configuration") << "slotConfigWin" << "sigConfigWin()" << "setupBtn";
    QTest::newRow("DUT") << "slotDutSetupWin" << "sigDutSetupWin()" << "DUTBtn";
    QTest::newRow("profiles") << "slotProfileWin" << "sigProfileWin()" << "profileBtn";
    // In local mode the database tile is disabled and the next two are hidden, so a click could
    // not reach them. Their empty tile name selects the call by slot name.
    QTest::newRow("database") << "slotDatabaseWin" << "sigDatabaseWin()" << "";
    QTest::newRow("reports") << "slotReportsWin" << "sigReportsWin()" << "";
    QTest::newRow("motor control") << "slotMotorControlWin" << "sigMotorControlWin()" << "";
}

void StartupWinTest::tilesCloseThenSignal()
{
    QFETCH(QString, slot);
    QFETCH(QString, signal);
    QFETCH(QString, tileName);
    StartupWin win(false, nullptr);
    SignalSpies spies(win);
    // The dialog is closed before its signal goes out.
    bool hiddenAtSignal = false;
    // The connections are direct, so the lambda runs inside the emission and sees the window's
    // state at that moment. The flag starts as false and so also fails the test if no signal
    // comes.
    for (auto sig : {&StartupWin::sigInstrumentWin, &StartupWin::sigConfigWin, &StartupWin::sigDutSetupWin,
                     &StartupWin::sigProfileWin, &StartupWin::sigDatabaseWin, &StartupWin::sigReportsWin,
                     &StartupWin::sigMotorControlWin})
        connect(&win, sig, &win, [&] { hiddenAtSignal = win.isHidden(); });

    runModally(win, {[&] {
        if (tileName.isEmpty())
            QMetaObject::invokeMethod(&win, qPrintable(slot));
        else
            QTest::mouseClick(tile(win, tileName), Qt::LeftButton);
    }});
    QVERIFY(win.isHidden());
    QCOMPARE(spies.emitted(), QStringList{signal});
    QVERIFY(hiddenAtSignal);
}

void StartupWinTest::supervisorLevel()
{
    writeSupervisorPassword(kPassword);
    StartupWin win(false, nullptr);
    SignalSpies spies(win);

    // Choosing the access tile ends the modal run: the caller goes on while
    // the password keyboard is open.
    runModally(win, {[&] { QTest::mouseClick(tile(win, "operatorBtn"), Qt::LeftButton); }});
    QVERIFY(win.isHidden());
    // While the password is being entered the launcher is marked to stay at the bottom; once it
    // has come back, the check further down expects the stay-on-top hint instead.
    QCOMPARE(windowHints(win), int(Qt::CustomizeWindowHint | Qt::WindowStaysOnBottomHint));
    wAnimatedDialog* overlay = overlayOf();
    QVERIFY(overlay->isVisible());
    QCOMPARE(overlay->size(), QSize(1920, 1061));
    wKeyboard* keyboard = keyboardOf();
    QVERIFY(keyboard);
    QCOMPARE(keyboard->pos(), QPoint(434, 260));
    QCOMPARE(keyboard->findChild<QLabel*>("lblTitle")->text(), QString("Enter Supervisor Password"));
    auto* field = keyboard->findChild<QLineEdit*>("txtValue");
    QCOMPARE(field->echoMode(), QLineEdit::Password);
    QCOMPARE(field->text(), QString());

    // A password that differs only in case: the launcher comes back, modal,
    // at the user level.
    field->setText("sup3r visor");
    bool modalAgain = false;
    QObject context;
    // Has to be queued before Enter is clicked. The click handler starts the launcher's next modal
    // run, so mouseClick() does not return until that run ends. This timer fires inside it,
    // records the state that can be seen only then, and ends it with reject().
    QTimer::singleShot(10, &context, [&] {
        modalAgain = QApplication::activeModalWidget() == &win && win.isVisible() && overlay->isHidden();
        win.reject();
    });
    QTest::mouseClick(keyboard->findChild<QPushButton*>("pbEnter"), Qt::LeftButton);
    QVERIFY(modalAgain);
    QCOMPARE(windowHints(win), int(Qt::CustomizeWindowHint | Qt::WindowStaysOnTopHint));
    // The overlay has let go of the finished keyboard.
    QVERIFY(!overlay->entryWidget());
    QVERIFY(!tile(win, "databaseBtn")->isEnabled());

    // The right password, typed on the keys: Database and Profiles open up.
    runModally(win, {[&] { QTest::mouseClick(tile(win, "operatorBtn"), Qt::LeftButton); }});
    keyboard = keyboardOf();
    // The refused text is not carried over: the field starts empty until a password has been
    // accepted.
    QCOMPARE(keyboard->findChild<QLineEdit*>("txtValue")->text(), QString());
    // Shift acts on the next letter alone. Shift and S give "S", then u, p, 3 and r complete
    // "Sup3r"; after the space, Shift and V give "V", followed by "isor".
    for (const char* key : {"pbShift", "pbLetterS", "pbLetterU", "pbLetterP", "pbNumber3", "pbLetterR", "pbSpace",
                            "pbShift", "pbLetterV", "pbLetterI", "pbLetterS", "pbLetterO", "pbLetterR"})
        QTest::mouseClick(keyboard->findChild<QPushButton*>(key), Qt::LeftButton);
    QTimer::singleShot(10, &context, [&] { win.reject(); });
    QTest::mouseClick(keyboard->findChild<QPushButton*>("pbEnter"), Qt::LeftButton);
    QVERIFY(tile(win, "databaseBtn")->isEnabled());
    QVERIFY(tile(win, "profileBtn")->isEnabled());
    QCOMPARE(tile(win, "operatorBtn")->information(), QString("Logged in as User"));
    QVERIFY(spies.emitted().isEmpty());

    // The next keyboard starts with the accepted password, masked; a
    // cancelled entry keeps the level.
    runModally(win, {[&] { QTest::mouseClick(tile(win, "operatorBtn"), Qt::LeftButton); }});
    field = keyboardOf()->findChild<QLineEdit*>("txtValue");
    QCOMPARE(field->text(), QString(kPassword));
    QCOMPARE(field->echoMode(), QLineEdit::Password);
    QVERIFY(!field->displayText().contains("Sup3r"));
    // Text that would be refused if it were checked. Escape drops it, yet the launcher still comes
    // back modally, so the reject() queued next is needed here too.
    field->setText("wrong");
    QTimer::singleShot(10, &context, [&] { win.reject(); });
    QTest::keyClick(field, Qt::Key_Escape);
    QVERIFY(overlay->isHidden());
    QVERIFY(tile(win, "databaseBtn")->isEnabled());

    // A wrong password after the right one leaves the level as it is.
    runModally(win, {[&] { QTest::mouseClick(tile(win, "operatorBtn"), Qt::LeftButton); }});
    field = keyboardOf()->findChild<QLineEdit*>("txtValue");
    field->setText("wrong");
    QTimer::singleShot(10, &context, [&] { win.reject(); });
    QTest::keyClick(field, Qt::Key_Return);
    QVERIFY(tile(win, "databaseBtn")->isEnabled());
    runModally(win, {[&] { QTest::mouseClick(tile(win, "operatorBtn"), Qt::LeftButton); }});
    // The field offers the accepted password again, not the "wrong" just entered, so a failed
    // attempt replaces neither the level nor the remembered text.
    QCOMPARE(keyboardOf()->findChild<QLineEdit*>("txtValue")->text(), QString(kPassword));
    QTimer::singleShot(10, &context, [&] { win.reject(); });
    QTest::keyClick(keyboardOf()->findChild<QLineEdit*>("txtValue"), Qt::Key_Escape);
    // The spies have been listening since the start, so this covers the whole sequence: neither
    // choosing the access tile nor any outcome of the keyboard sends one of the eight signals.
    QVERIFY(spies.emitted().isEmpty());
}

void StartupWinTest::supervisorWithoutASetting()
{
    // No password in the configuration folder: no text is the password.
    StartupWin win(false, nullptr);
    // init() has removed the password file. The empty text is tried as well because a missing
    // password must not be taken for an empty one that matches it.
    for (const QString& text : {QString(kPassword), QString()}) {
        runModally(win, {[&] { QTest::mouseClick(tile(win, "operatorBtn"), Qt::LeftButton); }});
        keyboardOf()->findChild<QLineEdit*>("txtValue")->setText(text);
        // Made anew in each pass, so a timer still waiting cannot outlive the pass that queued it.
        QObject context;
        QTimer::singleShot(10, &context, [&] { win.reject(); });
        QTest::mouseClick(keyboardOf()->findChild<QPushButton*>("pbEnter"), Qt::LeftButton);
        QVERIFY(!tile(win, "databaseBtn")->isEnabled());
    }

    // Trying again from the launcher's second modal run: the access tile ends
    // that run as well and a fresh password keyboard opens.
    writeSupervisorPassword(kPassword);
    runModally(win, {[&] { QTest::mouseClick(tile(win, "operatorBtn"), Qt::LeftButton); }});
    // A QPointer turns null when its object is destroyed, which the last check relies on.
    QPointer<wKeyboard> first = keyboardOf();
    first->findChild<QLineEdit*>("txtValue")->setText("nope");
    QObject context;
    // Runs inside the modal run begun by the first keyboard's Enter. The tile click ends that run
    // and opens the second keyboard while the first one's click handler is still on the stack;
    // only then does the mouseClick() below return.
    QTimer::singleShot(10, &context, [&] { QTest::mouseClick(tile(win, "operatorBtn"), Qt::LeftButton); });
    QTest::mouseClick(first->findChild<QPushButton*>("pbEnter"), Qt::LeftButton);
    QVERIFY(win.isHidden());
    wKeyboard* second = keyboardOf();
    QVERIFY(second && second != first);
    QVERIFY(second->isVisible());
    // The first keyboard's handler finishes after the second has opened, and must not clear the
    // overlay's new entry on its way out.
    QCOMPARE(overlayOf()->entryWidget(), second);
    second->findChild<QLineEdit*>("txtValue")->setText(kPassword);
    QTimer::singleShot(10, &context, [&] { win.reject(); });
    QTest::keyClick(second->findChild<QLineEdit*>("txtValue"), Qt::Key_Return);
    QVERIFY(tile(win, "databaseBtn")->isEnabled());
    // Deferred deletions wait for an event loop to handle them, and the test function is not
    // running one here. Delivering them by hand, for all receivers, destroys the first keyboard
    // before the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!first);
}

void StartupWinTest::retranslate()
{
    StartupWin win(false, nullptr);
    // Some texts differ from those set at construction. The DUT tile goes from "DUT Mode" with no
    // information to "DUT AWARE Mode" with a line of its own, while the titles of the instrument,
    // database and motor control tiles stay as they were.
    win.retranslate();
    QCOMPARE(tile(win, "DUTBtn")->title(), QString("DUT AWARE Mode"));
    QCOMPARE(tile(win, "DUTBtn")->information(), QString("Start new test script"));
    QCOMPARE(tile(win, "databaseBtn")->title(), QString("Database"));
    QCOMPARE(tile(win, "databaseBtn")->information(), QString("Using SQ\ndatabase"));
    QCOMPARE(tile(win, "reportBtn")->information(), QString("Test Results"));
    QCOMPARE(tile(win, "operatorBtn")->information(), QString("Logged in as User"));
    QCOMPARE(tile(win, "instrumentBtn")->title(), QString("Instrument Mode"));
    QCOMPARE(tile(win, "mControlBtn")->title(), QString("Motor\nControl"));
}

// Supplies main() with a QApplication, which widgets need. The .moc file is included below because
// the Q_OBJECT class is defined in this source file rather than in a header.
QTEST_MAIN(StartupWinTest)
#include "StartupWinTest.moc"
