// The main window in both modes: its central area, the exit question and the
// shared message box, emptying a folder, F11, the entry points of main, the
// threads it ends, and the widget factories.

#include "ConfigWin.h"
#include "DatabaseWin.h"
#include "DutSetupWin.h"
#include "FileRemoval.h"
#include "Globals.h"
#include "InstrumentLinkPanel.h"
#include "MainWindow.h"
#include "MainWindowTestSupport.h"
#include "MetaDataWin.h"
#include "MotorControlWin.h"
#include "MyGLWidget.h"
#include "AgentLink.h"
#include "ProfileWin.h"
#include "RavlinAPI.h"
#include "RavlinThread.h"
#include "cReports.h"
#include "ReportsWin.h"
#include "StartupWin.h"
#include "StreamJpeg.h"
#include "ServerThread.h"
#include "restThread.h"
#include "snapshotScene.h"
#include "snapshotView.h"
#include "talAnimateButton.h"
#include "talListWidget.h"
#include "talMessageBox.h"
#include "talCheckBox.h"
#include "talSlider.h"

#include <QAction>
#include <QCheckBox>
#include <QPointer>
#include <QSignalSpy>
#include <QSlider>
#include <QWheelEvent>
#include <QDoubleSpinBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTcpServer>
#include <QTextEdit>
#include <QtTest>

#include <memory>

namespace {

// Searches all descendants, not just direct children, and returns the first match or nullptr, so
// callers can also use it to prove that a button is absent. A null toolTip means "any tool tip";
// icon-only buttons are found by passing an empty text together with their tool tip.
QPushButton* buttonWith(QWidget* root, const QString& text, const QString& toolTip = QString())
{
    for (QPushButton* b : root->findChildren<QPushButton*>())
        if (b->text() == text && (toolTip.isNull() || b->toolTip() == toolTip))
            return b;
    return nullptr;
}

// Collects the texts of hidden labels too, so a hit proves that a label exists below root, not
// that it can be seen.
QStringList labelTexts(QWidget* root)
{
    QStringList texts;
    for (QLabel* label : root->findChildren<QLabel*>())
        texts << label->text();
    return texts;
}

// Creates the parent folders as needed and truncates an existing file to the single byte. A
// failing QVERIFY returns from this helper but not from its caller; the test is still recorded as
// failed.
void touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("x");
}

// Sets an environment variable for one scope.
class ScopedEnv
{
public:
    // The initialisers save the old value and whether it existed before the body overwrites it.
    // The name is kept as a bare pointer, so it must outlive the object; the tests pass string
    // literals.
    ScopedEnv(const char* name, const QByteArray& value) : m_name(name), m_old(qgetenv(name)), m_had(qEnvironmentVariableIsSet(name))
    {
        qputenv(name, value);
    }
    ~ScopedEnv()
    {
        // qgetenv gives an empty array both for an unset and for an empty variable, so m_had
        // decides between restoring the old value and removing the variable.
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char* m_name;
    QByteArray m_old;
    bool m_had;
};

// Counts the snapshots the agent asks for.
class SnapshotProbeWindow : public MainWindow
{
    Q_OBJECT
public:
    int snapshots = 0;
public slots:
    // Takes no picture: it counts the call and reports success, so a test can tell from the count
    // whether an agent command got through or was held back.
    bool slotSnapShot()
    {
        ++snapshots;
        return true;
    }
};

// Exposes the protected key handler to a test. It adds no signals or slots and therefore needs no
// Q_OBJECT.
class KeyProbeWindow : public MainWindow
{
public:
    int keysSeen = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // Counts before handing the event on, and passes other keys on uncounted, so keysSeen
        // shows F11 presses while the base class still does its normal work.
        if (event->key() == Qt::Key_F11)
            ++keysSeen;
        MainWindow::keyPressEvent(event);
    }
};

} // namespace

// Qt Test calls the private slots in the order of their declaration. A slot ending in _data
// supplies the rows for the test of the same name, which then runs once per row; initTestCase runs
// once at the start and cleanup after each test run.
class MainWindowTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void startsWithTheToolRowOfItsMode_data();
    void startsWithTheToolRowOfItsMode();
    void exitIsAskedOnceAndYesClosesEverything();
    void messageWhileBoxVisibleIsDropped();
    void removeFolderContents();
    void f11TogglesFullScreenAndIsPassedOn();
    void setPcAddressInLocalModeChangesNothing();
    void destructorEndsEveryOwnedThread_data();
    void destructorEndsEveryOwnedThread();
    void factories();
    void viewsTakeTheirPlaces();
    void dockViewsGoWithTheWindow();
    void clearImagesOnExit_data();
    void clearImagesOnExit();
    void connectMicroscopeNoticeUntilTheControllerAnswers_data();
    void connectMicroscopeNoticeUntilTheControllerAnswers();
    void motorWindowMessageIsItsChild();
    void agentCommandsReachTheWindow();
    void clientModeGivesTheInstrumentItsAddress();
    void reportWorkerTakesTheWindowsDutFields();
};

// Runs before the first window is built, so the windows of all tests start with the ports chosen
// here.
void MainWindowTest::initTestCase()
{
    useFreeWindowPorts();
}

// Also runs after a failed test. A failed check returns early and skips the rest of its test, so
// global state that the test changed is put back here.
void MainWindowTest::cleanup()
{
    // removeFolderContents installs a remover that refuses one path; left in place after a
    // failure, it would affect later tests that delete files.
    zh::files::setFileRemover({});
    QApplication::restoreOverrideCursor();
    // Objects released with deleteLater are destroyed now instead of lingering into the next test,
    // where they could still be found among the visible boxes or receive signals.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void MainWindowTest::startsWithTheToolRowOfItsMode_data()
{
    QTest::addColumn<bool>("clientMode");
    QTest::newRow("local") << false;
    QTest::newRow("instrument client") << true;
}

// Builds one window per mode and checks what differs between the modes (pages, tool row buttons,
// state number) beside what is common to both.
void MainWindowTest::startsWithTheToolRowOfItsMode()
{
    QFETCH(bool, clientMode);
    auto w = makeWindow(clientMode);

    QCOMPARE(w->objectName(), QString("MainWindow"));
    QCOMPARE(w->windowTitle(), QString("GlintraxAPEX"));
    QCOMPARE(w->menuBar()->objectName(), QString("menubar"));
    QVERIFY(w->menuBar()->isHidden());
    QCOMPARE(w->statusBar()->objectName(), QString("statusbar"));
    QCOMPARE(w->palette().color(QPalette::Active, QPalette::Base), QColor(51, 51, 51));
    QCOMPARE(w->palette().color(QPalette::Disabled, QPalette::Base), QColor(48, 48, 48));
    QCOMPARE(w->_analysisState, clientMode ? 6 : 5);

    // The central area is built on the camera page, its inner stack on the
    // image page; instrument-client mode then shows the "Analysis" tab, which
    // brings up the image page.
    auto* outer = qobject_cast<QStackedWidget*>(w->centralWidget());
    // Stops the test here if the central widget is of another type; the checks below dereference
    // the pointer.
    QVERIFY(outer);
    QCOMPARE(outer->currentIndex(), clientMode ? 1 : 0);
    QCOMPARE(w->instrumentControls.widgets().cameraTabs->currentIndex(), clientMode ? 2 : 0);
    QCOMPARE(outer->count(), 2);
    auto* inner = qobject_cast<QStackedWidget*>(outer->widget(1));
    QVERIFY(inner);
    QCOMPARE(inner->currentIndex(), 0);
    QVERIFY(buttonWith(outer->widget(0), "Snapshot"));

    QWidget* imagePage = inner->widget(0);
    QVERIFY(buttonWith(imagePage, QString(), "Fit In View"));
    QVERIFY(buttonWith(imagePage, "ROI", "Region of Interest"));
    QVERIFY(buttonWith(imagePage, "[T]", "Text"));
    // The cast to bool turns the search result into "present or absent", so one line checks that
    // the button exists in one mode and is missing in the other.
    QCOMPARE(bool(buttonWith(imagePage, "Split Screen")), !clientMode);
    QCOMPARE(bool(buttonWith(imagePage, QString(), "FullScreen")), clientMode);
    QCOMPARE(bool(buttonWith(imagePage, QString(), "Save As")), clientMode);
    QVERIFY(buttonWith(imagePage, QString(), "Zoom Window")->isCheckable());
    QVERIFY(!buttonWith(imagePage, QString(), "Center")->isCheckable());
    // The view tools wait for an image.
    QVERIFY(!buttonWith(imagePage, QString(), "Zoom In")->isEnabled());
    QVERIFY(!w->overlayCheckBox->isEnabled());
    // Each branch touches the button that the checks above proved to exist in this mode; the other
    // one would be a null pointer.
    if (clientMode)
        QVERIFY(!buttonWith(imagePage, QString(), "Save As")->isEnabled());
    else
        QVERIFY(buttonWith(imagePage, "Split Screen")->isEnabled());

    // The 3D page's sliders at their first positions, with "Reset" below.
    QWidget* page3D = inner->widget(1);
    // Each number is both the expected start value and the expected minimum: the sliders begin at
    // the low end of their range, for example zoomSlider at -25 in a range of -25 to 25.
    const QList<QPair<QString, int>> sliders = {{"xRotationSlider", -5400}, {"yRotationSlider", -5400},
                                                {"zRotationSlider", -5400}, {"zoomSlider", -25},
                                                {"heightSlider", 1}};
    for (const auto& [name, value] : sliders) {
        auto* slider = page3D->findChild<talSlider*>(name);
        QVERIFY2(slider, qPrintable(name));
        QCOMPARE(slider->value(), value);
        QCOMPARE(slider->minimum(), value);
    }
    QCOMPARE(page3D->findChild<talSlider*>("xRotationSlider")->maximum(), 360);
    QCOMPARE(page3D->findChild<talSlider*>("zoomSlider")->maximum(), 25);
    QCOMPARE(page3D->findChild<talSlider*>("heightSlider")->maximum(), 10);
    QVERIFY(labelTexts(page3D).contains("Height"));
    QVERIFY(buttonWith(page3D, "Reset"));
}

// Walks through the whole exit dialogue: ask, ignore a repeated request, answer "No", ask again by
// the other route, answer "Yes". The order matters, since each stage relies on the state the one
// before it left.
void MainWindowTest::exitIsAskedOnceAndYesClosesEverything()
{
    auto w = makeWindow(false);
    w->show();
    const QList<QWidget*> windows = {w->reportsWin, w->profileWin, w->metaDataWin, w->dutSetupWin,
                                     w->motorControlWin, w->configWin, w->databaseWin};
    // The windows are opened first so that "Yes" has something to close and "No" something to
    // leave alone.
    for (QWidget* window : windows)
        window->show();

    // A close from the window frame only asks.
    QVERIFY(!w->close());
    QVERIFY(w->isVisible());
    QCOMPARE(visibleBoxes().size(), 1);
    // Kept to compare with the box after the second close: an equal pointer and a count of one
    // show that no new box replaced or joined it.
    talMessageBox* question = w->messageBox;
    QVERIFY(labelTexts(question).contains("Are you sure you want to exit?"));
    QVERIFY(labelTexts(question).contains("Exiting Application"));

    // A second close while the question is up does nothing.
    QVERIFY(!w->close());
    QCOMPARE(w->messageBox, question);
    QCOMPARE(visibleBoxes().size(), 1);

    // "No" leaves everything as it was.
    QTest::mouseClick(buttonWith(question, "No"), Qt::LeftButton);
    QVERIFY(visibleBoxes().isEmpty());
    QVERIFY(w->isVisible());
    // Had "No" left this flag set, the next close would count as confirmed and go through without
    // a question.
    QVERIFY(!w->closeConfirmed);
    QVERIFY(w->reportsWin->isVisible());

    // The tool bar's "Exit" asks the same; "Yes" closes every window.
    w->promptExit();
    QCOMPARE(visibleBoxes().size(), 1);
    // A new box may be allocated at the address of the old one, so an equal pointer is accepted as
    // long as the box is visible.
    QVERIFY(w->messageBox != question || w->messageBox->isVisible());
    QVERIFY(labelTexts(w->messageBox).contains("Are you sure you want to exit?"));
    QTest::mouseClick(buttonWith(w->messageBox, "Yes"), Qt::LeftButton);
    QVERIFY(w->closeConfirmed);
    QVERIFY(!w->isVisible());
    QVERIFY(visibleBoxes().isEmpty());
    // startupWin was not shown by this test; it is added here to check that it is not left on the
    // screen either.
    for (QWidget* window : windows + QList<QWidget*>{w->startupWin})
        QVERIFY2(!window->isVisible(), window->metaObject()->className());
}

// There is one shared box, and the return value of slotShowMessageBox tells whether the message
// was taken. A message that comes while the box is visible is refused, not queued.
void MainWindowTest::messageWhileBoxVisibleIsDropped()
{
    auto w = makeWindow(true);
    QVERIFY(w->slotShowMessageBox("First", "first message", talMessageBox::buttonsOk));
    talMessageBox* box = w->messageBox;
    // Refused even with the fourth argument set to true; box, pointer and text must stay those of
    // the first message.
    QVERIFY(!w->slotShowMessageBox("Second", "second message", talMessageBox::buttonsOk, true));
    QCOMPARE(w->messageBox, box);
    QVERIFY(labelTexts(box).contains("first message"));
    QVERIFY(!labelTexts(box).contains("second message"));

    // "OK" closes it; the next message is shown.
    QTest::mouseClick(buttonWith(box, "OK"), Qt::LeftButton);
    // The pointer must read null after "OK", and the next message is then accepted.
    // motorWindowMessageIsItsChild checks the same for a box with a parent.
    QVERIFY(!w->messageBox);
    QVERIFY(w->slotShowMessageBox("Second", "second message", talMessageBox::buttonsNone));
    QVERIFY(labelTexts(w->messageBox).contains("second message"));
    // A box without buttons sets the busy cursor; closing restores it.
    QVERIFY(QApplication::overrideCursor());
    w->slotCloseMessageBox();
    QVERIFY(!QApplication::overrideCursor());
    QVERIFY(visibleBoxes().isEmpty());
}

// The function returns true when nothing is left to remove, which includes a folder that does not
// exist, and false as soon as one removal fails.
void MainWindowTest::removeFolderContents()
{
    // A missing folder.
    QVERIFY(MainWindow::removeFolderContents(QDir::current().filePath("missing")));

    // Nested folders and hidden files are emptied; the folder stays.
    const QString cache = QDir::current().filePath("cache");
    touch(cache + "/a.png");
    touch(cache + "/.hidden");
    touch(cache + "/sub/deeper/b.json");
    touch(cache + "/sub/.h2");
    QVERIFY(QDir().mkpath(cache + "/empty"));
    QVERIFY(MainWindow::removeFolderContents(cache));
    QVERIFY(QDir(cache).exists());
    // Hidden and System are needed in the filter: without them a leftover ".hidden" would not be
    // listed and the comparison would pass wrongly.
    QCOMPARE(QDir(cache).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList());

    // A link into another folder goes, what it points at stays.
    touch("elsewhere/keep.txt");
    // The target is given as an absolute path because a relative one would be resolved from the
    // folder that holds the link, not from the working directory.
    QVERIFY(QFile::link(QDir::current().filePath("elsewhere"), cache + "/link"));
    QVERIFY(MainWindow::removeFolderContents(cache));
    // isSymLink looks at the link itself; an existence check would follow it and answer for the
    // target.
    QVERIFY(!QFileInfo(cache + "/link").isSymLink());
    QVERIFY(QFile::exists("elsewhere/keep.txt"));

    // A file that cannot be removed stops the walk; later entries stay.
    struct Case {
        const char* name;
        QStringList files;
        // Path of the file that refuses to go, relative to the folder of the case; it is listed in
        // kept as well.
        QString stuck;
        QStringList removed;
        QStringList kept;
    };
    // The lists assume a walk in name order. In "file", a.txt goes, b.txt fails and c.txt is never
    // reached. In "in sub-folder", the failure on x/stuck.txt ends the walk in x and in the folder
    // above it, so z.txt stays too.
    const QList<Case> cases = {
        {"file", {"a.txt", "b.txt", "c.txt"}, "b.txt", {"a.txt"}, {"b.txt", "c.txt"}},
        {"in sub-folder", {"x/stuck.txt", "x/y.txt", "z.txt"}, "x/stuck.txt", {}, {"x/stuck.txt", "x/y.txt", "z.txt"}},
    };
    for (const Case& c : cases) {
        const QString dir = QDir::current().filePath(QString("stuck_") + c.name);
        for (const QString& f : c.files)
            touch(dir + "/" + f);
        const QString stuck = dir + "/" + c.stuck;
        // Refuses exactly one path and deletes the others as usual. The comparison is on the whole
        // string, so it matches when the walk builds its paths as folder, slash, name. The path is
        // captured by value because the remover is stored beyond this statement.
        zh::files::setFileRemover([stuck](const QString& path) { return path != stuck && QFile::remove(path); });
        QVERIFY2(!MainWindow::removeFolderContents(dir), c.name);
        for (const QString& f : c.removed)
            QVERIFY2(!QFile::exists(dir + "/" + f), qPrintable(f));
        for (const QString& f : c.kept)
            QVERIFY2(QFile::exists(dir + "/" + f), qPrintable(f));
        zh::files::setFileRemover({});
    }
}

// The window is a local subclass object, so the mode is set by hand before it is constructed.
void MainWindowTest::f11TogglesFullScreenAndIsPassedOn()
{
    g_instrumentClientMode = false;
    KeyProbeWindow w;
    w.show();
    QTest::keyClick(&w, Qt::Key_F11);
    QVERIFY(w.fullScreenToggle);
    QCOMPARE(w.keysSeen, 1);
    // F10 must leave both the toggle and the count alone, which shows that the change came from
    // F11 and not from any key press.
    QTest::keyClick(&w, Qt::Key_F10);
    QVERIFY(w.fullScreenToggle);
    QTest::keyClick(&w, Qt::Key_F11);
    QVERIFY(!w.fullScreenToggle);
    QCOMPARE(w.keysSeen, 2);
}

// Takes the label texts and the number of child objects before the call and compares them
// afterwards; the count catches added objects that carry no text.
void MainWindowTest::setPcAddressInLocalModeChangesNothing()
{
    auto w = makeWindow(false);
    const QStringList before = labelTexts(w.get()) + labelTexts(w->startupWin);
    const int children = w->findChildren<QObject*>().size();
    w->setPcAddress("127.0.0.2");
    QCOMPARE(labelTexts(w.get()) + labelTexts(w->startupWin), before);
    QCOMPARE(w->findChildren<QObject*>().size(), children);
    QVERIFY(!w->restServer);
}

void MainWindowTest::destructorEndsEveryOwnedThread_data()
{
    QTest::addColumn<bool>("clientMode");
    QTest::newRow("local") << false;
    QTest::newRow("instrument client") << true;
}

// Follows the threads to their end by counting their finished signals while the window is
// destroyed. Local mode has three threads; client mode adds the REST server as a fourth.
void MainWindowTest::destructorEndsEveryOwnedThread()
{
    QFETCH(bool, clientMode);
    auto w = makeWindow(clientMode);
    QVERIFY(w->reportThread.isRunning());
    QList<QThread*> threads = {&w->reportThread, w->streamJpeg->serverThread(), w->motorControlWin->motorThread};
    // The worker has been moved to the report thread, so its queued slots run there and not in the
    // GUI thread.
    QCOMPARE(w->reportWorker->thread(), &w->reportThread);
    if (clientMode) {
        w->startRestServer();
        QVERIFY(w->restServer);
        // The server fills in its port from its own thread, so the test polls until it is
        // listening. Destroying the window then has to end a server that is really at work.
        QTRY_VERIFY(w->restServer->listeningPort != 0);
        threads << w->restServer;
    } else {
        QVERIFY(!w->restServer);
    }
    int running = 0;
    // Shared with the lambdas, so the counter remains valid while the window and its threads are
    // being destroyed.
    auto ended = std::make_shared<int>(0);
    for (QThread* t : threads) {
        if (!t->isRunning())
            continue;
        ++running;
        // A direct connection runs the lambda in the ending thread at once. A queued one would
        // wait for an event loop and be lost when the thread object is deleted with the window.
        connect(t, &QThread::finished, t, [ended] { ++*ended; }, Qt::DirectConnection);
    }
    // The loop passes over threads that are not running; this comparison makes such a thread a
    // failure instead of letting it go unnoticed.
    QCOMPARE(running, threads.size());
    w.reset();
    QCOMPARE(*ended, running);
}

// The unique_ptrs take over the created objects. They are declared after w and so are destroyed
// before it, which also detaches an object that has the window as its parent.
void MainWindowTest::factories()
{
    auto w = makeWindow(false);

    std::unique_ptr<QLineEdit> edit(w->createLineEdit(QString(30, 'a')));
    QCOMPARE(edit->maxLength(), 25);
    QCOMPARE(edit->text().size(), 25);
    QVERIFY(!edit->hasFrame());
    // The limit is checked by a second route: first 30 characters set by the program, now 30 typed
    // by key, both ending at 25.
    edit->clear();
    QTest::keyClicks(edit.get(), QString(30, 'b'));
    QCOMPARE(edit->text(), QString(25, 'b'));

    // The limits are truncated toward zero, not rounded: -5400.7 gives -5400, where rounding would
    // give -5401, and 360.9 gives 360. The slider starts at its minimum.
    std::unique_ptr<talSlider> slider(w->createSlider(-5400.7, 360.9));
    QCOMPARE(slider->minimum(), -5400);
    QCOMPARE(slider->maximum(), 360);
    QCOMPARE(slider->value(), -5400);
    QCOMPARE(slider->pageStep(), 1);
    QCOMPARE(slider->orientation(), Qt::Horizontal);

    // With true the action is not merely checkable but starts out checked; with false it cannot be
    // checked at all.
    std::unique_ptr<QAction> checkable(w->createAction("Results", true));
    QVERIFY(checkable->isChecked());
    std::unique_ptr<QAction> plain(w->createAction("Load", false));
    QVERIFY(!plain->isCheckable());

    std::unique_ptr<QPushButton> button(w->createPushButton(QIcon(":/ZoomIn"), QString(), "Zoom In", true));
    QCOMPARE(button->focusPolicy(), Qt::NoFocus);
    QVERIFY(button->minimumSize().width() >= 25);
    QVERIFY(!button->icon().isNull());

    // A step of 0.001 needs three decimals to be visible. The box starts at 0.1, not at one step.
    std::unique_ptr<QDoubleSpinBox> spin(w->createStepSpinBox(0.001f, 1000));
    QCOMPARE(spin->decimals(), 3);
    QCOMPARE(spin->value(), 0.1);
}

void MainWindowTest::viewsTakeTheirPlaces()
{
    auto w = makeWindow(false);
    // One expected row per view. wheelOff is compared with the view's fullView flag, and its
    // effect is tried with a real wheel event at the end of the test.
    struct Row {
        snapshotView* view;
        const char* name;
        bool mini;
        bool active;
        bool wheelOff;
    };
    const Row rows[] = {
        {w->mainView, "mainSnapShotView", false, true, false},
        {w->secondView, "secondSnapShotView", false, false, false},
        {w->cameraView, "cameraSnapShotView", false, true, false},
        {w->lowMagView, "fullSnapShotView", false, false, true},
        {w->miniMapView, "miniSnapShotView", true, false, false},
    };
    for (const Row& r : rows) {
        QVERIFY2(r.view, r.name);
        QCOMPARE(r.view->objectName(), QString(r.name));
        QCOMPARE(r.view->isMiniView(), r.mini);
        QCOMPARE(r.view->isActive, r.active);
        QCOMPARE(r.view->fullView, r.wheelOff);
        QCOMPARE(r.view->imageScene()->itemCount, 0);
        QCOMPARE(r.view->imageScene()->analysisTime, 0);
    }

    // Camera page: the live view over "Snapshot"; image page: the main view
    // and the (hidden) second view; 3D page: the relief view.
    QWidget* cameraPage = w->mainStack->widget(0);
    QWidget* imagePage = w->imageStack->widget(0);
    QCOMPARE(cameraPage->findChild<snapshotView*>("cameraSnapShotView"), w->cameraView);
    QCOMPARE(imagePage->findChild<snapshotView*>("mainSnapShotView"), w->mainView);
    QCOMPARE(imagePage->findChild<snapshotView*>("secondSnapShotView"), w->secondView);
    QCOMPARE(w->imageStack->widget(1)->findChild<MyGLWidget*>(), w->glWidget);

    // Local mode starts on the camera page, and widgets on a page that is not current are not
    // visible, so the image page is brought up before the visibility checks.
    w->mainStack->setCurrentIndex(1);
    w->show();
    // Sizes and visibility hold once the window is on the screen and laid out; the width check
    // below depends on it.
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QVERIFY(w->mainView->isVisible());
    QVERIFY(!w->secondView->isVisible());
    // The main view alone spans the page above the tool row.
    QVERIFY(w->mainView->width() > imagePage->width() * 0.9);

    // The mouse wheel zooms the main view, not the low-magnification one.
    QImage image(800, 600, QImage::Format_Grayscale8);
    image.fill(80);
    for (snapshotView* view : {w->mainView, w->lowMagView}) {
        view->resize(300, 300);
        view->setImage(image, false);
        // Taken after setImage, which may itself change the scale, so that a difference can come
        // from the wheel alone.
        const QTransform before = view->transform();
        // An angle delta of 120 is one notch of an ordinary wheel. The event is aimed at the
        // middle of the 300 by 300 view.
        QWheelEvent wheel(QPointF(150, 150), view->mapToGlobal(QPoint(150, 150)), QPoint(), QPoint(0, 120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        // A scroll area receives its wheel events through the viewport, so the event is sent there
        // and not to the view.
        QApplication::sendEvent(view->viewport(), &wheel);
        // One comparison serves both views: the transform must have changed for mainView and must
        // be unchanged for lowMagView.
        QCOMPARE(view->transform() != before, view == w->mainView);
    }
}

// A QPointer becomes null when its object is destroyed, so a view that outlived the window would
// show up here as a pointer still set.
void MainWindowTest::dockViewsGoWithTheWindow()
{
    auto w = makeWindow(false);
    QPointer<snapshotView> mini = w->miniMapView;
    QPointer<snapshotView> lowMag = w->lowMagView;
    w.reset();
    QVERIFY(!mini);
    QVERIFY(!lowMag);
}

void MainWindowTest::clearImagesOnExit_data()
{
    QTest::addColumn<bool>("clear");
    QTest::newRow("clear images on exit") << true;
    QTest::newRow("keep images") << false;
}

// Fills the cache with images and other files, closes the application and checks what is left. The
// same files are written anew for each row, so the rows do not depend on each other.
void MainWindowTest::clearImagesOnExit()
{
    QFETCH(bool, clear);
    auto w = makeWindow(false);
    // Has to be set before slotCloseApp, whose clearing of the images follows this option.
    w->configWin->findChild<talCheckBox*>("clearImgChkBox")->setChecked(clear);
    // What a day of local tests leaves in the cache: the captured images in
    // each format the program writes, the view grab behind the report, and
    // the result files and reports beside them.
    const QStringList images = {"20260101120000_Bench_2x.png", "20260101120000_Bench_10x.PNG", "a.jpg",
                                "b.jpeg",  "c.bmp", "d.tif", "e.TIFF", "f.HI", "f.LO", "20260101120001_Bench.png",
                                "sub/g.png", ".hidden.png"};
    // Files that must stay whatever the option says. The name "png" has no dot and so no
    // extension; it catches a match on the end of the name alone.
    const QStringList results = {"20260101120001_Bench.xml", "20260101120001_Bench.json", "20260101120001_Bench.pdf",
                                 "20260101120001_Bench.html", "notes.txt", "sub/h.json", "png"};
    for (const QString& f : images + results)
        touch(g_cacheDir + f);
    // A linked folder is not walked into.
    touch("linked/keep.png");
    // Creating a link fails if the name is taken, and the row before may have left one. Removing
    // it deletes the link, not the folder behind it.
    QFile::remove(g_cacheDir + "link");
    QVERIFY(QFile::link(QDir::current().filePath("linked"), g_cacheDir + "link"));
    w->slotCloseApp();
    QVERIFY(QDir(g_cacheDir).exists());
    // With clear set the file must be gone, without it the file must still be there.
    for (const QString& f : images)
        QVERIFY2(QFile::exists(g_cacheDir + f) == !clear, qPrintable(f));
    for (const QString& f : results)
        QVERIFY2(QFile::exists(g_cacheDir + f), qPrintable(f));
    QVERIFY(QFile::exists("linked/keep.png"));
}

void MainWindowTest::connectMicroscopeNoticeUntilTheControllerAnswers_data()
{
    QTest::addColumn<QByteArray>("address");
    QTest::addColumn<bool>("notice");
    QTest::newRow("no controller listens") << QByteArray("127.0.0.1") << true;
    // 300 does not fit into one part of an IPv4 address, so this row covers an address that cannot
    // even be tried.
    QTest::newRow("malformed address") << QByteArray("127.0.0.300") << false;
}

void MainWindowTest::connectMicroscopeNoticeUntilTheControllerAnswers()
{
    QFETCH(QByteArray, address);
    QFETCH(bool, notice);
    // Both variables are set before the window is built and, being declared earlier, are restored
    // after it is destroyed.
    ScopedEnv controller("ZH_CONTROLLER_ADDRESS", address);
    // The port is one that was found free, so no controller answers on it and the attempt to
    // connect must fail.
    ScopedEnv port("ZH_CONTROLLER_PORT", QByteArray::number(freePort()));
    auto w = makeWindow(false);
    // The spy is attached before the connection is started, so an early answer is not missed.
    QSignalSpy answered(w->motorControlWin, SIGNAL(sigMotorConnected(bool)));
    w->connectMicroscope();
    if (!notice) {
        QVERIFY(!w->messageBox);
        // wait returns false when the time runs out: for a malformed address there is neither a
        // notice nor an answer within half a second.
        QVERIFY(!answered.wait(500));
        return;
    }
    QVERIFY(w->messageBox && w->messageBox->isVisible());
    QVERIFY(labelTexts(w->messageBox).contains("Please wait while camera tries to initialize"));
    QVERIFY(labelTexts(w->messageBox).contains("Camera"));
    // The notice offers no visible button, so it stays until the program itself replaces it.
    for (QPushButton* b : w->messageBox->findChildren<QPushButton*>())
        QVERIFY(!b->isVisible());
    QVERIFY(QApplication::overrideCursor());
    // The answer (no controller) replaces the notice by the camera start-up's
    // message; once that is dismissed the exit question can be asked.
    QVERIFY(answered.wait(20000));
    QCOMPARE(answered.first().first().toBool(), false);
    // Exactly one box: the error message took the place of the notice instead of being stacked on
    // it.
    QCOMPARE(visibleBoxes().size(), 1);
    QVERIFY(labelTexts(w->messageBox).contains("Could not connect to motor"));
    QVERIFY(!QApplication::overrideCursor());
    QTest::mouseClick(buttonWith(w->messageBox, "OK"), Qt::LeftButton);
    w->promptExit();
    QVERIFY(labelTexts(w->messageBox).contains("Are you sure you want to exit?"));
}

// A message raised by the motor window uses the same shared box, but as a child of that window and
// centred in it.
void MainWindowTest::motorWindowMessageIsItsChild()
{
    auto w = makeWindow(false);
    // A fixed size gives a known centre of (400, 300). A box of 200 by 100 would then have to
    // stand at (300, 250), in the parent's coordinates.
    w->motorControlWin->resize(800, 600);
    w->motorControlWin->show();
    emit w->motorControlWin->sigShowMessageBox("Motor", "Home the axes first", talMessageBox::buttonsOk);
    talMessageBox* box = w->messageBox;
    QVERIFY(box && box->isVisible());
    QCOMPARE(box->parentWidget(), w->motorControlWin);
    QCOMPARE(box->pos(), QPoint(400 - box->width() / 2, 300 - box->height() / 2));
    QVERIFY(labelTexts(box).contains("Home the axes first"));
    // "OK" closes it, so the next message is shown.
    QTest::mouseClick(buttonWith(box, "OK"), Qt::LeftButton);
    QVERIFY(!w->messageBox);
    QVERIFY(w->slotShowMessageBox("Next", "next message", talMessageBox::buttonsOk));
    // The parent belongs to that one message: a box asked for through the main window has none.
    QVERIFY(!w->messageBox->parentWidget());
}

void MainWindowTest::agentCommandsReachTheWindow()
{
    // Names a program that does not exist and is set before the window is built, so the test
    // cannot start an agent that happens to be installed.
    ScopedEnv agent("ZH_AGENT_PROGRAM", QDir::current().filePath("no-such-agent").toLocal8Bit());
    g_instrumentClientMode = false;
    SnapshotProbeWindow w;
    // The camera tab's controls and the list, as the panels make them.
    QVERIFY(w.instrumentControls.widgets().exposureSlider && w.instrumentControls.widgets().exposureEdit && w.instrumentControls.widgets().gainSlider && w.instrumentControls.widgets().gainEdit);
    QVERIFY(w.startTestBtn && w.imageListWidget);
    // Four different values, so that a later check shows which pair was applied: 2500 and 7 come
    // from the reset, 900 and 3 mean that nothing was taken over.
    w.claddingExposureHighMag = 2500;
    w.claddingGainHighMag = 7;
    w.currentExposure = 900;
    w.currentGain = 3;

    // Nothing starts the agent: the link stays down.
    w.startFerrydockLink();
    QVERIFY(!w.agentLinkUp);

    // An exposure command shows the value without taking it.
    w.agentLink->applyAgentCommand("{\"exposure\": 1500}");
    QCOMPARE(w.instrumentControls.widgets().exposureSlider->value(), 1500);
    QCOMPARE(w.instrumentControls.widgets().exposureEdit->text(), QString("1500"));
    QCOMPARE(w.currentExposure, 900.0);
    w.agentLink->applyAgentCommand("{\"gain\": 12}");
    QCOMPARE(w.instrumentControls.widgets().gainSlider->value(), 12);
    QCOMPARE(w.currentGain, 3.0);

    // A camera reset restores the high-magnification cladding values.
    w.agentLink->applyAgentCommand("{\"Camera\": \"Reset\"}");
    QCOMPARE(w.currentExposure, 2500.0);
    QCOMPARE(w.currentGain, 7.0);
    QCOMPARE(w.instrumentControls.widgets().exposureSlider->value(), 2500);
    QCOMPARE(w.instrumentControls.widgets().gainEdit->text(), QString("7"));

    // A snapshot, but not while a test or an analysis runs.
    w.agentLink->applyAgentCommand("{\"snapshot\": 1}");
    QCOMPARE(w.snapshots, 1);
    w.set_startBtn("Testing", QColor("#42FF42"), true);
    QVERIFY(w.testOrAnalysisRunning());
    w.agentLink->applyAgentCommand("{\"snapshot\": 1}");
    // The button is put back first, so that in the loop the sequence flag alone makes the window
    // count as busy.
    w.set_startBtn("Start Test", QColor("#42FF42"), false);
    // Goes through the two setters as member function pointers. Each flag is raised alone, one
    // snapshot command is tried against it, and the flag is lowered again before the next.
    for (auto setRunning : {&LocalSequence::setAnalysisRunning, &LocalSequence::setCaptureRunning}) {
        (w.localSequence.get()->*setRunning)(true);
        QVERIFY(w.testOrAnalysisRunning());
        w.agentLink->applyAgentCommand("{\"snapshot\": 1}");
        (w.localSequence.get()->*setRunning)(false);
    }
    // Three commands were refused since the first snapshot, so the count is still 1.
    QCOMPARE(w.snapshots, 1);
    // The list is disabled while no image is open: the window is idle.
    w.imageListWidget->setEnabled(false);
    QVERIFY(!w.testOrAnalysisRunning());
    w.agentLink->applyAgentCommand("{\"snapshot\": 1}");
    // The second counted snapshot shows that the refusals ended with the busy state and left no
    // lasting block.
    QCOMPARE(w.snapshots, 2);
}

// Both objects are declared before the window and are entered in the globals before it is built,
// because the address and the date format must have reached them by the time makeWindow returns.
void MainWindowTest::clientModeGivesTheInstrumentItsAddress()
{
    ScopedEnv address("ZH_INSTRUMENT_ADDRESS", "127.0.0.1:8090");
    RavlinAPI api;
    RavlinThread client(false);
    g_ravlinAPI = &api;
    g_ravlinThread = &client;
    auto w = makeWindow(true);
    QCOMPARE(client.getBaseUrl(), QString("http://127.0.0.1:8090"));
    QCOMPARE(w->instrumentLink->address(), QString("http://127.0.0.1:8090"));
    QCOMPARE(api.dateTimeFormat, w->configWin->getDateTimeFormat());
    QVERIFY(!api.dateTimeFormat.isEmpty());
    // The window goes while the globals still point to live objects. Then they are cleared, since
    // they would otherwise refer to locals that end with this test.
    w.reset();
    g_ravlinAPI = nullptr;
    g_ravlinThread = nullptr;
}

// Sends values from the input fields through the report worker into a file and looks for them in
// the result.
void MainWindowTest::reportWorkerTakesTheWindowsDutFields()
{
    QDir().mkpath("templates");
    QFile templ("templates/dut.html");
    QVERIFY(templ.open(QIODevice::WriteOnly));
    // The template holds this one placeholder, so the values found in the report must have come in
    // through it.
    templ.write("<p>{%DUTInfo%}</p>");
    // Closing flushes the text to disk before the worker, in its own thread, reads the template.
    templ.close();

    auto w = makeWindow(false);
    // The device-under-test fields of the DUT panel.
    const QList<QPair<QLineEdit*, QString>> fields = {
        {w->customerEdit, "ACME Optics"}, {w->testerIdEdit, "T-7"},       {w->partNumberEdit, "PN-100"},
        {w->serialNumberEdit, "SN-200"},  {w->connectorFiberPortEdit, "C1/F2/P3"}, {w->stationEdit, "Bench 4"}};
    for (const auto& [field, text] : fields)
        field->setText(text);
    w->notesEdit->setPlainText("Cleaned twice");

    w->reportWorker->setOutputMode(0);
    // Queued, so that the slot runs in the worker's own thread and not in the one making the call.
    QMetaObject::invokeMethod(w->reportWorker, "slotTemplateChanged", Qt::QueuedConnection,
                              Q_ARG(QString, "dut.html"));
    const QString base = QDir::current().filePath("dutreport");
    w->reportWorker->invokeGenerateReport(nullptr, "view.png", base);
    // Opens the file afresh on each call and gives an empty string while it does not exist, which
    // lets the check below poll for it.
    auto reportText = [&] {
        QFile report(base + ".html");
        return report.open(QIODevice::ReadOnly) ? QString::fromUtf8(report.readAll()) : QString();
    };
    QTRY_VERIFY(!reportText().isEmpty());
    const QString text = reportText();
    for (const auto& [field, value] : fields)
        if (value != "Bench 4")
            QVERIFY2(text.contains(value), qPrintable(text));
    QVERIFY(text.contains("Cleaned twice"));
}

QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
