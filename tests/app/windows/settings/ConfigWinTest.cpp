// The settings window: its start in both modes, the template and language
// lists, the style sheet, the colour and logo dialogs, "setting.conf"
// written on close and read back, and the drive mapping on fake volumes and
// a recording process runner (nothing is ever mounted).

#include "ConfigWin.h"
#include "Globals.h"
#include "NetworkDrives.h"
#include "ProcessRunner.h"
#include "talFlatButton.h"
#include "talLabel.h"
#include "talMessageBox.h"

#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

using zh::platform::DriveVolume;
using zh::platform::ProcessRequest;
using zh::platform::ProcessResult;

// Ends the test program when no child has both this name and type T, so callers can use the result
// without a null check.
template <typename T = QWidget>
T* child(const ConfigWin& win, const char* name)
{
    T* w = win.findChild<T*>(name);
    if (!w)
        qFatal("no %s", name);
    return w;
}

// Creates missing folders first and replaces old contents. Relative names are resolved against the
// current directory, and the file is flushed and closed when f goes out of scope.
void put(const QString& name, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(name).path());
    QFile f(name);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(name));
    f.write(bytes);
}

// Returns "<missing>" for a file that cannot be opened, which keeps it apart from an empty file.
QByteArray contents(const QString& name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The name is appended without a separator, so g_settingsDir has to end with a slash.
QString settingsFile()
{
    return g_settingsDir + "setting.conf";
}

QStringList items(const QComboBox* box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

// Runs action once the application shows a modal dialog of type D.
template <typename D>
void onDialog(std::function<void(D*)> action)
{
    // Call this before the code that opens the dialog, because that code blocks until the dialog
    // closes. The dialog's own event loop then drives this timer, which looks every 10 ms for an
    // active modal widget of type D.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        if (auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget())) {
            // Stopping first keeps the action from running twice if it processes events itself.
            // The timer is in the middle of its own signal here, so it is released with
            // deleteLater() and not deleted directly.
            timer->stop();
            timer->deleteLater();
            action(dialog);
        }
    });
    timer->start();
}

// Returns the first visible box, or null. Hidden ones are skipped, so a box that was closed but
// not yet destroyed does not count.
talMessageBox* messageBox()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<talMessageBox*>(w); box && box->isVisible())
            return box;
    return nullptr;
}

QStringList labelTexts(QWidget* w)
{
    QStringList texts;
    for (QLabel* l : w->findChildren<QLabel*>())
        texts << l->text();
    return texts;
}

// The process runner of the test: records each request and answers it.
struct Runner {
    // Requests in the order they were made; tests look at the size and at the last entry.
    QList<ProcessRequest> calls;
    // By default a program ends at once with exit code 0, which counts as success. Tests assign
    // another function to simulate a failure or a hang.
    std::function<ProcessResult(const ProcessRequest&)> answer = [](const ProcessRequest&) {
        ProcessResult r;
        r.status = ProcessResult::Status::Exited;
        r.exitCode = 0;
        return r;
    };
};

} // namespace

// Qt Test calls init() before and cleanup() after each test function and each data row. Between
// them they install and remove the process runner and the volume lister, which are global hooks
// that point back into this object.
class ConfigWinTest : public QObject
{
    Q_OBJECT

private:
    Runner m_runner;
    // What the fake lister reports. It is read afresh on each call, so a test can change the
    // volumes while a window is open.
    std::vector<DriveVolume> m_volumes;

    // An open window notices the new volumes when it next asks for them, for example after a click
    // on refreshBtn or a successful mapping.
    void useVolumes(std::vector<DriveVolume> volumes)
    {
        m_volumes = std::move(volumes);
        zh::platform::setVolumeLister([this] { return m_volumes; });
    }
    // Backs a fake drive with a real folder, "D:/" becoming fake-drives/D under the current
    // directory, so that files can actually be copied to it.
    DriveVolume drive(const QString& root, bool readOnly = false)
    {
        const QString folder = QDir::currentPath() + "/fake-drives/" + root.left(1);
        QDir().mkpath(folder);
        return {root.toStdString(), folder.toStdString(), true, true, readOnly};
    }

private slots:
    // Gives every test the same folders, two templates, a succeeding runner and a lone C: drive.
    // The settings file is not removed here; the tests that call readSettings() write it
    // themselves beforehand.
    void init()
    {
        for (const char* dir : {"templates", "languages", "data-root", "fake-drives"})
            QDir(dir).removeRecursively();
        QFile::remove("TestFile.txt");
        QDir().mkpath(g_settingsDir);
        // In the sorted list A_template.html gets index 0 and b_template.html index 1, although b
        // is written first. Later tests rely on these two indexes.
        put("templates/b_template.html", "b");
        put("templates/A_template.html", "a");
        m_runner = Runner();
        // The request is recorded before it is answered, and the answer is looked up at call time,
        // so replacing m_runner.answer takes effect for windows that already exist.
        zh::platform::setProcessRunner([this](const ProcessRequest& r) {
            m_runner.calls << r;
            return m_runner.answer(r);
        });
        useVolumes({drive("C:/")});
    }
    void cleanup()
    {
        // Empty functions replace the lambdas that capture this object, so neither is called after
        // the test.
        zh::platform::setProcessRunner({});
        zh::platform::setVolumeLister({});
        // Message boxes are top-level widgets and could otherwise be found by the next test. Each
        // deletion takes one out of the search, so the loop ends.
        while (talMessageBox* box = messageBox())
            delete box;
    }

    void firstCloseWritesTheDefaults()
    {
        ConfigWin win(false);
        QSignalSpy closed(&win, SIGNAL(sigCloseWin()));
        win.show();
        QVERIFY(QTest::qWaitForWindowExposed(&win));
        QTest::mouseClick(child<QAbstractButton>(win, "pbClose"), Qt::LeftButton);
        QCOMPARE(closed.count(), 1);
        QVERIFY(!win.isVisible());
        // The file has eleven lines with no line feed after the last: per-fiber report, file type,
        // template index, logo path, defect overlay, generate reports, clear images, inspection
        // details, crosshair colour, ROI colour and font size index.
        const QByteArray expected = "false\nfalse\n0\n" + g_programDir.toLatin1() +
                                    "/logo/quenvo_logo_rgb_purple.png\nfalse\ntrue\ntrue\nfalse\n#ffffff\n#000000\n1";
        QCOMPARE(contents(settingsFile()), expected);

        // Every close writes the file again, the same when nothing changed.
        QFile::remove(settingsFile());
        win.show();
        // Closing through the method must write the file and emit the signal just as the click on
        // pbClose did, hence two signals in total.
        win.closeWindow();
        QCOMPARE(contents(settingsFile()), expected);
        QCOMPARE(closed.count(), 2);
    }

    void roundTripRestoresEveryControlButTheFileType()
    {
        {
            // Every control gets a value that differs from its default, so a line that was not
            // written from its control would show up in the comparison. The inner scope destroys
            // this window, leaving the file as the sole carrier of the values.
            ConfigWin win(false);
            win.show();
            child<talFlatButton>(win, "widReportOption")->setChecked(true);
            child<talFlatButton>(win, "widFileType")->setChecked(true);
            child<QComboBox>(win, "templateCmbox")->setCurrentIndex(1);
            // No such file is created in this test; the path is stored and read back as text.
            win.setLogoFile("/srv/logos/acme.png");
            child<QAbstractButton>(win, "defectChkBox")->setChecked(true);
            child<QAbstractButton>(win, "reportChkBox")->setChecked(false);
            child<QAbstractButton>(win, "clearImgChkBox")->setChecked(false);
            child<QAbstractButton>(win, "detailsChkBox")->setChecked(true);
            child<QComboBox>(win, "fontSizecmbox")->setCurrentIndex(2);
            // Each dialog action is armed just before the slot that opens its dialog, since the
            // slot does not return until the dialog is accepted.
            onDialog<QColorDialog>([](QColorDialog* d) {
                d->setCurrentColor(QColor("#12ab34"));
                d->accept();
            });
            win.slotGetCrosshairColor();
            onDialog<QColorDialog>([](QColorDialog* d) {
                d->setCurrentColor(QColor("#fe0180"));
                d->accept();
            });
            win.slotGetROIColor();
            win.closeWindow();
        }
        QCOMPARE(contents(settingsFile()),
                 QByteArray("true\ntrue\n1\n/srv/logos/acme.png\ntrue\nfalse\nfalse\ntrue\n#12ab34\n#fe0180\n2"));

        ConfigWin win(false);
        // Checked on purpose before reading: finding it unchecked afterwards shows that
        // readSettings() resets the file type and does not merely leave it alone.
        child<talFlatButton>(win, "widFileType")->setChecked(true);
        // The spies are attached after the construction and the setChecked() above, so they count
        // just what readSettings() emits.
        QSignalSpy templates(&win, SIGNAL(sigTemplateChanged(QString)));
        QSignalSpy fonts(&win, SIGNAL(sigFontSizeChanged(int)));
        QSignalSpy format(&win, SIGNAL(sigSetReportformat(bool)));
        win.readSettings();
        QVERIFY(win.isPerFiberReport());
        QVERIFY(!child<talFlatButton>(win, "widFileType")->isChecked());
        QCOMPARE(format.count(), 1);
        // The second line of the file says "true", yet the format is announced as false, because
        // the stored file type is not restored.
        QCOMPARE(format.at(0).at(0).toBool(), false);
        QCOMPARE(win.getTemplateName(), QString("b_template.html"));
        QCOMPARE(templates.count(), 1);
        QCOMPARE(templates.at(0).at(0).toString(), QString("b_template.html"));
        QCOMPARE(win.logoFileName, QString("/srv/logos/acme.png"));
        // The button shows the bare file name, while logoFileName keeps the full path.
        QCOMPARE(child<QPushButton>(win, "wLogoFileName")->text(), QString("acme.png"));
        QVERIFY(win.isDefectOverlay());
        QVERIFY(!win.isGenerateReports());
        QVERIFY(!win.isClearImagesOnExit());
        QVERIFY(win.isIncludeInspectionDetails());
        QCOMPARE(win.getCrosshairColor(), QColor("#12ab34"));
        QCOMPARE(win.getROIColor(), QColor("#fe0180"));
        QCOMPARE(child<QPushButton>(win, "crosshairBtn")->styleSheet(),
                 QString("QPushButton { background-color: #12ab34 }"));
        QCOMPARE(fonts.count(), 1);
        // The signal carries the index in the font size list, not a size.
        QCOMPARE(fonts.at(0).at(0).toInt(), 2);
    }

    void readingRules_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("perFiber");
        QTest::addColumn<QString>("templateName");
        QTest::addColumn<QString>("logoText");
        QTest::addColumn<bool>("crosshairValid");
        // Lines five to eleven of a complete file, so that the rows differ in the first four lines
        // alone.
        const QByteArray rest = "\nfalse\ntrue\ntrue\nfalse\n#ffffff\n#000000\n1";
        // A first line that merely starts with "true" counts as true.
        QTest::newRow("trueX") << "trueX\nfalse\n1\n/a/b/c.png" + rest << true << "b_template.html" << "c.png" << true;
        // The comparison is case sensitive, so "True" counts as false. A logo without any folder
        // is shown unchanged.
        QTest::newRow("True") << "True\nfalse\n0\nc.png" + rest << false << "A_template.html" << "c.png" << true;
        // With two templates the valid indexes are 0 and 1, so index 2 selects nothing and the
        // name is empty. A logo path ending in a slash has no file name to show.
        QTest::newRow("index beyond") << "true\nfalse\n2\n/a/b/" + rest << true << "" << "" << true;
        // " x " is not a number and falls back to index 0, the A template. The logo and colour
        // lines are absent, which gives an empty text and an invalid colour.
        QTest::newRow("short file") << QByteArray("true\nfalse\n x ") << true << "A_template.html" << "" << false;
    }
    void readingRules()
    {
        QFETCH(QByteArray, file);
        put(settingsFile(), file);
        ConfigWin win(false);
        win.readSettings();
        // QTEST compares with the column of that name in the current data row.
        QTEST(win.isPerFiberReport(), "perFiber");
        QTEST(win.getTemplateName(), "templateName");
        QTEST(child<QPushButton>(win, "wLogoFileName")->text(), "logoText");
        QTEST(win.getCrosshairColor().isValid(), "crosshairValid");
    }

    // The constructor argument selects the mode: false for local, true for client. It decides
    // which controls are hidden and which template is selected at the start.
    void startByMode()
    {
        ConfigWin local(false);
        QCOMPARE(local.getTemplateName(), QString("A_template.html"));
        QCOMPARE(items(child<QComboBox>(local, "templateCmbox")),
                 (QStringList{"A_template.html", "b_template.html"}));
        QVERIFY(local.isGenerateXml());
        QVERIFY(local.isGenerateJson());
        QVERIFY(local.isGenerateReports());
        QVERIFY(local.isClearImagesOnExit());
        QVERIFY(!local.isPerFiberReport());
        QCOMPARE(local.getDateTimeFormat(), QString("yyyy-MM-dd hh:mm:ss"));
        // These windows are never shown, so isVisible() would be false for every child. isHidden()
        // tells whether a control was hidden explicitly.
        QVERIFY(child(local, "detailsChkBox")->isHidden());
        QVERIFY(!child(local, "crosshairBtn")->isHidden());
        QVERIFY(!child(local, "analysisGrp")->isHidden());
        for (const char* hidden : {"reportsGrp", "displayGrp", "widFileType", "lblFileType", "sweepGrp",
                                   "burrowerChkBox"})
            QVERIFY2(child(local, hidden)->isHidden(), hidden);
        // init() has removed the languages folder, so there are no language files at this point.
        QVERIFY(!child(local, "languageCmbox")->isEnabled());

        ConfigWin client(true);
        // Client mode starts with the template at index 1, local mode with the one at index 0.
        QCOMPARE(client.getTemplateName(), QString("b_template.html"));
        // XML stays switched on in client mode even though its check box is hidden there.
        QVERIFY(client.isGenerateXml());
        for (const char* hidden : {"xmlChkBox", "jsonChkBox", "crosshairBtn", "roiBtn", "lblROI", "lblCrosshair",
                                   "analysisGrp"})
            QVERIFY2(child(client, hidden)->isHidden(), hidden);
        QVERIFY(!child(client, "detailsChkBox")->isHidden());

        // With a single template left there is no index 1, so a client window starts with no
        // selection and an empty name.
        QFile::remove("templates/b_template.html");
        ConfigWin one(true);
        QCOMPARE(child<QComboBox>(one, "templateCmbox")->currentIndex(), -1);
        QCOMPARE(one.getTemplateName(), QString());

        // Without the folder even local mode, which wants index 0, has no template name.
        QDir("templates").removeRecursively();
        ConfigWin none(false);
        QCOMPARE(none.getTemplateName(), QString());
    }

    void instrumentAddressFromTheEnvironment()
    {
        qputenv("ZH_INSTRUMENT_ADDRESS", "127.0.0.1");
        ConfigWin win(true);
        // Unset before the check, because a failing QCOMPARE returns at once and would leave the
        // variable set for later tests. It also shows that the address was taken over during
        // construction.
        qunsetenv("ZH_INSTRUMENT_ADDRESS");
        QCOMPARE(win.getMapPath(), QString("127.0.0.1"));
    }

    void languages_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QByteArray>("stored");  // "-" for no file
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<int>("current");
        // French has both a .ts and a .qm file but must appear once in the list.
        const QStringList two{"mainwindow_en.ts", "mainwindow_fr.ts", "mainwindow_fr.qm"};
        QTest::newRow("no stored file") << two << QByteArray("-") << QStringList{"English", "French"} << 0;
        QTest::newRow("French stored") << two << QByteArray("mainwindow_fr") << QStringList{"English", "French"} << 1;
        QTest::newRow("English stored") << two << QByteArray("mainwindow_en") << QStringList{"English", "French"}
                                        << 0;
        // The German file adds no entry, and English is listed although it has no file here.
        QTest::newRow("German") << QStringList{"mainwindow_de.ts", "mainwindow_fr.ts"} << QByteArray("-")
                                << QStringList{"English", "French"} << 0;
    }
    void languages()
    {
        QFETCH(QStringList, files);
        QFETCH(QByteArray, stored);
        for (const QString& f : files)
            put("languages/" + f, "<TS/>");
        // Written before the window is created, since the constructor picks the current entry from
        // it.
        if (stored != "-")
            put("languages/.language.txt", stored);
        ConfigWin win(false);
        auto* box = child<QComboBox>(win, "languageCmbox");
        QTEST(items(box), "items");
        QTEST(box->currentIndex(), "current");
    }

    // The stored text is the file name without its extension, the same form that languages() feeds
    // back in as the stored choice.
    void choosingALanguageStoresItsBaseName()
    {
        put("languages/mainwindow_en.ts", "<TS/>");
        put("languages/mainwindow_fr.ts", "<TS/>");
        ConfigWin win(false);
        QSignalSpy spy(&win, SIGNAL(sigLanguageChanged(QString)));
        // Index 0 is current at the start, so this is a real change; selecting the same index
        // again would emit nothing.
        child<QComboBox>(win, "languageCmbox")->setCurrentIndex(1);
        QCOMPARE(contents("languages/.language.txt"), QByteArray("mainwindow_fr"));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toString(), QString("mainwindow_fr"));
    }

    void styleSheet()
    {
        ConfigWin win(false);
        win.show();
        // The fonts and palettes compared below come from the style sheet, which Qt applies to the
        // children by the time they are shown.
        QVERIFY(QTest::qWaitForWindowExposed(&win));
        const QString sheet = win.styleSheet();
        QVERIFY(sheet.contains("QComboBox::disabled { background-color: #808080 }"));
        QVERIFY(sheet.contains("QPushButton::disabled { background-color: #808080 }"));
        QCOMPARE(child(win, "mapBtn")->font().pixelSize(), 12);
        QCOMPARE(child(win, "pathEditBox")->font().pixelSize(), 12);
        QCOMPARE(child(win, "lblTitle")->font().pixelSize(), 24);
        QCOMPARE(child(win, "mapBtn")->palette().color(QPalette::Active, QPalette::Button), QColor("#424242"));
        QCOMPARE(child(win, "pathEditBox")->palette().color(QPalette::Active, QPalette::Base), QColor("#424242"));
        QCOMPARE(child<QPushButton>(win, "wLogoFileName")->styleSheet(), QString("QPushButton { text-align: left }"));
        // The colour buttons keep their colours under the window's sheet.
        QCOMPARE(win.getCrosshairColor(), QColor(Qt::white));
        QCOMPARE(win.getROIColor(), QColor(Qt::black));

        // A size of 0 must not reach the sheet; the buttons stay at 12 pixels.
        win.setFontPointSize(0);
        win.applyStyleSheet();
        QCOMPARE(child(win, "mapBtn")->font().pixelSize(), 12);
        // Setting the size alone changes nothing visible. The new value shows after
        // applyStyleSheet(), and the title keeps its 24 pixels throughout.
        win.setFontPointSize(16);
        QCOMPARE(child(win, "mapBtn")->font().pixelSize(), 12);
        win.applyStyleSheet();
        QCOMPARE(child(win, "mapBtn")->font().pixelSize(), 16);
        QCOMPARE(child(win, "lblTitle")->font().pixelSize(), 24);
    }

    void colourDialog()
    {
        ConfigWin win(false);
        QSignalSpy changed(&win, SIGNAL(sigCrosshairColorChange()));
        QSignalSpy roi(&win, SIGNAL(sigROIColorChange()));
        // Filled inside the dialog action to show that the dialog opens with the current crosshair
        // colour, white.
        QColor offered;
        onDialog<QColorDialog>([&offered](QColorDialog* d) {
            offered = d->currentColor();
            d->setCurrentColor(QColor(1, 2, 3));
            d->accept();
        });
        win.slotGetCrosshairColor();
        QCOMPARE(offered, QColor(Qt::white));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(win.getCrosshairColor(), QColor(1, 2, 3));
        QCOMPARE(child<QPushButton>(win, "crosshairBtn")->styleSheet(),
                 QString("QPushButton { background-color: #010203 }"));

        // A cancelled dialog changes nothing and announces nothing.
        onDialog<QColorDialog>([](QColorDialog* d) {
            // Another colour is picked before cancelling, so the test would notice if the dialog's
            // colour were taken over regardless of the result.
            d->setCurrentColor(QColor(200, 0, 0));
            d->reject();
        });
        win.slotGetROIColor();
        QCOMPARE(roi.count(), 0);
        QCOMPARE(win.getROIColor(), QColor(Qt::black));
    }

    void logoDialog()
    {
        // Both files have to exist: one is the default logo, the other is picked in the dialog.
        put("logo/quenvo_logo_rgb_purple.png", "png");
        put("logo/other.png", "png");
        ConfigWin win(false);
        QCOMPARE(child<QPushButton>(win, "wLogoFileName")->text(), QString("quenvo_logo_rgb_purple.png"));
        QString title, folder;
        // Capturing the local variables by reference works because slotLogoSelection() blocks
        // until the action has run.
        onDialog<QFileDialog>([&](QFileDialog* d) {
            title = d->windowTitle();
            folder = d->directory().absolutePath();
            d->selectFile(g_programDir + "/logo/other.png");
            // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so
            // the file dialog's own version still runs.
            static_cast<QDialog*>(d)->accept();
        });
        win.slotLogoSelection();
        QCOMPARE(title, QString("Load Logo"));
        QCOMPARE(folder, QDir(g_programDir + "/logo").absolutePath());
        QCOMPARE(win.logoFileName, g_programDir + "/logo/other.png");
        QCOMPARE(child<QPushButton>(win, "wLogoFileName")->text(), QString("other.png"));

        // Cancelling keeps the logo chosen before, not the default one.
        onDialog<QFileDialog>([](QFileDialog* d) { d->reject(); });
        win.slotLogoSelection();
        QCOMPARE(win.logoFileName, g_programDir + "/logo/other.png");
    }

    void driveListsFollowTheVolumes()
    {
        // Of these volumes just D: is offered as a remote drive; C: and the read-only E: are left
        // out.
        useVolumes({drive("C:/"), drive("D:/"), drive("E:/", true)});
        ConfigWin win(false);
        QCOMPARE(items(child<QComboBox>(win, "remoteCmbox")), QStringList{"D:/"});
        // The letters start at D:, so mid(1) drops that one entry. E: stays available as a letter
        // even though a read-only volume has it.
        QStringList fromE = g_driveLetters.mid(1);
        QCOMPARE(items(child<QComboBox>(win, "letterCmbox")), fromE);
        for (const char* b : {"unmapBtn", "refreshBtn", "testBtn"})
            QVERIFY2(child(win, b)->isEnabled(), b);

        useVolumes({drive("C:/")});
        // The window reads the volumes again on this click. D: has gone, so its letter becomes
        // free and the remote list empties.
        child<QPushButton>(win, "refreshBtn")->click();
        QCOMPARE(items(child<QComboBox>(win, "letterCmbox")), g_driveLetters);
        QCOMPARE(g_driveLetters.size(), 23);
        QCOMPARE(g_driveLetters.first(), QString("D:"));
        QCOMPARE(g_driveLetters.last(), QString("Z:"));
        QCOMPARE(child<QComboBox>(win, "remoteCmbox")->count(), 0);
        // With no remote drive left all three buttons are disabled, including the refresh button
        // that was just clicked.
        for (const char* b : {"unmapBtn", "refreshBtn", "testBtn"})
            QVERIFY2(!child(win, b)->isEnabled(), b);
    }

    void mapRefusals_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("letter");
        QTest::newRow("empty path") << "" << "E:";
        // The path has an acceptable form here, so the refusal comes from the letter D: alone.
        QTest::newRow("listed letter") << "\\\\srv\\share" << "D:";
        // The same share written with backslashes is accepted in mapAndUnmap(); forward slashes
        // from the user are refused.
        QTest::newRow("forward slashes") << "//srv/share" << "E:";
        QTest::newRow("slash") << "/dev/sdb1" << "E:";
        // A leading dash would be read by mount as an option instead of a source.
        QTest::newRow("dash") << "-oremount" << "E:";
        QTest::newRow("quote") << "\\\\srv\\sh\"are" << "E:";
        QTest::newRow("line feed") << "//srv/share\nx" << "E:";
    }
    void mapRefusals()
    {
        QFETCH(QString, path);
        QFETCH(QString, letter);
        useVolumes({drive("C:/"), drive("D:/")});
        ConfigWin win(false);
        // A listed letter cannot be chosen from the list; put it there as a
        // stale list would.
        auto* letters = child<QComboBox>(win, "letterCmbox");
        // Inserts the letter just for the D: row, because E: is in the list already.
        if (letters->findText(letter) < 0)
            letters->insertItem(0, letter);
        letters->setCurrentText(letter);
        child<QLineEdit>(win, "pathEditBox")->setText(path);
        child<QPushButton>(win, "mapBtn")->click();
        // A refusal has to come before any program is started, so the runner must not have been
        // called.
        QVERIFY(m_runner.calls.isEmpty());
        QCOMPARE(items(child<QComboBox>(win, "remoteCmbox")), QStringList{"D:/"});
    }

    void mapAndUnmap()
    {
        ConfigWin win(false);
        // A blank, a semicolon, a $(...) and a quote would each mean something to a shell. They
        // must arrive unchanged inside one argument.
        const QString path = "\\\\srv\\share name;$(touch x)'";
        child<QComboBox>(win, "letterCmbox")->setCurrentText("F:");
        child<QLineEdit>(win, "pathEditBox")->setText(path);

        // A failed mapping changes nothing.
        m_runner.answer = [](const ProcessRequest&) {
            ProcessResult r;
            // The program ran and ended normally; the exit code 32 alone marks the failure.
            r.status = ProcessResult::Status::Exited;
            r.exitCode = 32;
            r.errorOutput = "mount: permission denied";
            return r;
        };
        // F: is already among the volumes, so the empty remote list below shows that the window
        // relied on the exit code.
        useVolumes({drive("C:/"), drive("F:/")});
        child<QPushButton>(win, "mapBtn")->click();
        QCOMPARE(m_runner.calls.size(), 1);
        QCOMPARE(child<QComboBox>(win, "remoteCmbox")->count(), 0);

        // A fresh Runner supplies the default answer, so the next mapping succeeds.
        m_runner.answer = Runner().answer;
        child<QPushButton>(win, "mapBtn")->click();
        QCOMPARE(m_runner.calls.size(), 2);
        // Refers to an element of the list, so it must not be used after the unmapping below
        // appends another request.
        const ProcessRequest& mount = m_runner.calls.last();
        QCOMPARE(QString::fromStdString(mount.program), QString("mount"));
        QCOMPARE(mount.arguments,
                 (std::vector<std::string>{"//srv/share name;$(touch x)'", zh::platform::drivesRoot() + "F"}));
        QCOMPARE(mount.timeoutMs, 30000);
        QCOMPARE(items(child<QComboBox>(win, "remoteCmbox")), QStringList{"F:/"});
        QVERIFY(!items(child<QComboBox>(win, "letterCmbox")).contains("F:"));
        QVERIFY(child(win, "testBtn")->isEnabled());

        // The volume is taken away before the click, because the window reads the list again once
        // umount has succeeded.
        useVolumes({drive("C:/")});
        child<QPushButton>(win, "unmapBtn")->click();
        QCOMPARE(m_runner.calls.size(), 3);
        QCOMPARE(QString::fromStdString(m_runner.calls.last().program), QString("umount"));
        QCOMPARE(m_runner.calls.last().arguments, std::vector<std::string>{zh::platform::drivesRoot() + "F"});
        QCOMPARE(child<QComboBox>(win, "remoteCmbox")->count(), 0);
        QVERIFY(!child(win, "testBtn")->isEnabled());
    }

    void aHangingProgramIsStoppedAfterTheLimit()
    {
        QList<int> limits;
        m_runner.answer = [&limits](const ProcessRequest& r) {
            limits << r.timeoutMs;
            // Starts a real program that would run for 30 seconds but is given 300 ms, which keeps
            // the test short. The limit the window itself asked for is recorded in limits.
            return zh::platform::runProcessDirectly({"sleep", {"30"}, 300});
        };
        ConfigWin win(false);
        child<QComboBox>(win, "letterCmbox")->setCurrentText("G:");
        // A path of the form host:/folder is accepted as well; the one recorded limit shows that
        // it reached the runner.
        child<QLineEdit>(win, "pathEditBox")->setText("srv:/export");
        useVolumes({drive("C:/"), drive("G:/")});
        QElapsedTimer clock;
        clock.start();
        child<QPushButton>(win, "mapBtn")->click();
        // The bound is far below the 30 seconds of the sleep, so the call cannot have waited for
        // the program to end.
        QVERIFY(clock.elapsed() < 10000);
        QCOMPARE(limits, QList<int>{30000});
        QCOMPARE(child<QComboBox>(win, "remoteCmbox")->count(), 0);
        // The wait cursor must be gone after a failure too, or the whole application would keep
        // it.
        QVERIFY(!QApplication::overrideCursor());
    }

    void testFileCopiesOnceAndThenSaysWhy()
    {
        useVolumes({drive("C:/"), drive("D:/")});
        ConfigWin win(false);
        // The click creates the source file and copies it to the remote drive. It returns while
        // the box is still open, so the checks can follow directly.
        child<QPushButton>(win, "testBtn")->click();
        const QString source = g_programDir + "/TestFile.txt";
        QCOMPARE(contents(source), QByteArray("Success!"));
        QCOMPARE(contents("fake-drives/D/TestFile.txt"), QByteArray("Success!"));
        talMessageBox* box = messageBox();
        QVERIFY(box);
        QVERIFY(labelTexts(box).contains("Copy File"));
        QVERIFY(labelTexts(box).contains(source + " successfully copied."));
        QVERIFY(!QApplication::overrideCursor());
        QPushButton* ok = nullptr;
        // Just a visible button will do, as the box may hold hidden ones too.
        for (QPushButton* b : box->findChildren<QPushButton*>())
            if (b->isVisible() && b->text() == "OK")
                ok = b;
        QVERIFY(ok);
        // Becomes null when the box is destroyed. That happens some time after the click, so
        // QTRY_VERIFY keeps the event loop running until then. The second messageBox() call below
        // can then find only the new box.
        QPointer<talMessageBox> gone(box);
        ok->click();
        QTRY_VERIFY(!gone);

        // An existing destination must be reported and left as it is, so its contents differ from
        // the source to reveal an overwrite.
        put("fake-drives/D/TestFile.txt", "older");
        child<QPushButton>(win, "testBtn")->click();
        box = messageBox();
        QVERIFY(box);
        QVERIFY(labelTexts(box).contains("Destination file exists"));
        QCOMPARE(contents("fake-drives/D/TestFile.txt"), QByteArray("older"));
        QCOMPARE(contents(source), QByteArray("Success!"));
    }
};

// Runs the slots under a QApplication, which the windows and their dialogs need.
QTEST_MAIN(ConfigWinTest)
#include "ConfigWinTest.moc"
