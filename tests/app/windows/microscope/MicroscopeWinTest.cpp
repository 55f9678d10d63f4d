// The companion instrument's settings window: its form, the firmware offer
// from the upgrades folder, the upgrade and diagnostics cycles, the
// disconnected state, the licence folder and the style sheet.

#include "Globals.h"
#include "MicroscopeWin.h"
#include "UpgradesFolder.h"
#include "UrlOpener.h"
#include "talButton.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QUrl>
#include <QtTest>

namespace {

// The enabled state of the buttons that the upgrade and diagnostics cycles lock and unlock, so
// that one check can cover them together.
struct Buttons {
    bool upgrade, download, close;
};

// Reads the form at the moment of the call and returns a copy, so a test calls it again after each
// step instead of keeping the result.
Buttons buttons(const MicroscopeWin& w)
{
    return {w.ui.upgradeBtn->isEnabled(), w.ui.downloadBtn->isEnabled(), w.ui.pbClose->isEnabled()};
}

} // namespace

class MicroscopeWinTest : public QObject
{
    Q_OBJECT
private slots:
    // Runs after each test function and each data row. The folder must go because
    // checkForUpgrade() looks at what lies on disk, and the opener must go because the licence
    // test installs one that refers to a local variable of that test.
    void cleanup()
    {
        QDir(g_upgradesDir).removeRecursively();
        zh::platform::setUrlOpener(nullptr);
    }

    void formHasItsWidgetsAndInitialState()
    {
        MicroscopeWin w;
        QCOMPARE(w.objectName(), QString("MicroscopeWin"));
        QCOMPARE(w.size(), QSize(725, 575));
        QCOMPARE(w.windowTitle(), QString("Microscope Settings"));
        QVERIFY(w.windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(w.windowModality(), Qt::ApplicationModal);
        // A null text and an empty one differ here: {} makes the loop skip the text check, as for
        // pbClose, while "" demands an empty text, as for lblErrorMsg.
        const struct {
            const char* name;
            QRect geometry;
            QString text; // null: not a text widget
        } table[] = {
            {"fraBorder", {0, 0, 725, 575}, {}},
            {"pbClose", {10, 10, 61, 61}, {}},
            {"lblTitle", {90, 10, 751, 61}, "Microscope Settings"},
            {"lblModel", {280, 110, 201, 31}, "Model 1"},
            {"mscopeCmbox", {280, 160, 201, 31}, {}},
            {"lblSWVersion", {280, 210, 201, 31}, "1.0"},
            {"upgradeBtn", {280, 250, 201, 31}, "Upgrade Firmware"},
            {"lblNewVersion", {280, 290, 391, 31}, "2.0"},
            {"lblAddr", {280, 340, 201, 31}, "1.2.3.4"},
            {"lblStatus", {280, 390, 201, 31}, "Disconnected"},
            {"reConnectBtn", {500, 390, 141, 31}, "Re-Connect"},
            {"downloadBtn", {280, 440, 201, 31}, "Download"},
            {"lblErrorMsg", {280, 480, 421, 31}, ""},
            {"folderBtn", {280, 520, 201, 31}, "Open Source Licenses"},
            {"label_5", {70, 440, 161, 31}, "Diagnostic Logs"},
        };
        for (const auto& row : table) {
            auto* widget = w.findChild<QWidget*>(row.name);
            QVERIFY2(widget, row.name);
            QCOMPARE(widget->geometry(), row.geometry);
            if (row.text.isNull())
                continue;
            // Labels and buttons share no text() in a common base class, so the row is tried as a
            // label first and otherwise read as a button.
            if (auto* label = qobject_cast<QLabel*>(widget))
                QCOMPARE(label->text(), row.text);
            else
                QCOMPARE(qobject_cast<QAbstractButton*>(widget)->text(), row.text);
        }
        QCOMPARE(w.ui.mscopeCmbox->currentIndex(), -1);
        // The window is not shown in this test, so isVisible() would be false for each child;
        // isHidden() tells whether this button itself was hidden.
        QVERIFY(w.ui.reConnectBtn->isHidden());
        QVERIFY(!w.ui.downloadBtn->isEnabled());
        QCOMPARE(w.ui.pbClose->focusPolicy(), Qt::NoFocus);
        QVERIFY(!w.upgradeInProgress);
    }

    void checkForUpgrade_data()
    {
        // Each row gives the files in the folder, the installed version, the expected offer text
        // and the package behind it. An empty offer also means that checkForUpgrade() returns
        // false.
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("offer");   // empty: none
        QTest::addColumn<QString>("package");
        const QStringList pkgs{"pkg_1.2.zip", "pkg_1.3.zip"};
        // The name pkg_1.2.zip contains the installed version 1.2 and is passed over, so the next
        // one, 1.3, is offered.
        QTest::newRow("newer offered") << pkgs << "1.2" << "Version 1.3 available" << "pkg_1.3.zip";
        // Versions are not compared by size: with 1.3 installed the first name lacking "1.3" is
        // pkg_1.2.zip, so the older package is offered.
        QTest::newRow("first lacking the version") << pkgs << "1.3" << "Version 1.2 available" << "pkg_1.2.zip";
        // The ending is matched with its case, so PKG_2.0.ZIP does not count as a package.
        QTest::newRow("not zip, upper-case ZIP") << QStringList{"readme.txt", "PKG_2.0.ZIP"} << "1.0" << "" << "";
        // With no underscore to cut at, the whole name without its ending serves as the version.
        QTest::newRow("no underscore") << QStringList{"firmware.zip"} << "1.0" << "Version firmware available"
                                       << "firmware.zip";
        QTest::newRow("last part after underscores") << QStringList{"a_b_7.1.zip"} << "1.0"
                                                     << "Version 7.1 available" << "a_b_7.1.zip";
        // Sorting by character code would put B_2.zip first, since capitals come before small
        // letters; the expected a_1.zip shows that case is ignored.
        QTest::newRow("name order without case") << QStringList{"B_2.zip", "a_1.zip"} << "9"
                                                 << "Version 1 available" << "a_1.zip";
        // Packages are present here, so it is the empty version alone that stops the offer.
        QTest::newRow("empty version (not connected)") << pkgs << "" << "" << "";
        QTest::newRow("no folder") << QStringList() << "1.0" << "" << "";
    }
    void checkForUpgrade()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, version);
        QFETCH(QString, offer);
        QFETCH(QString, package);
        if (!files.isEmpty())
            QVERIFY(makeUpgradesFolder(files));
        // The directory has a name that would pass as a package. In the row with readme.txt it is
        // the only entry ending in .zip, so offering directories would break the empty expectation
        // there. mkpath() also creates the upgrades folder itself, which is why the row without
        // files removes it again afterwards.
        QDir(g_upgradesDir + "sub_9.zip").mkpath("."); // a folder is never offered
        if (files.isEmpty())
            QDir(g_upgradesDir).removeRecursively();
        MicroscopeWin w;
        // The installed version goes into the label alone, so the check has to read it from there.
        w.ui.lblSWVersion->setText(version);
        QCOMPARE(w.checkForUpgrade(), !offer.isEmpty());
        QCOMPARE(w.ui.lblNewVersion->text(), offer);
        QCOMPARE(w.offeredPackage(), package);
    }

    // Follows one upgrade from the offer to the end: showing the status fills the form, the click
    // locks the buttons, progress changes the text, and 100 unlocks download and close but not
    // upgrade.
    void upgradeCycle()
    {
        QVERIFY(makeUpgradesFolder({"pkg_1.2.zip", "pkg_1.3.zip"}));
        MicroscopeWin w;
        w.model = "RV-200";
        w.serialNo = "SN42";
        w.swVersion = "1.2";
        w.pcAddress = "127.0.0.3";
        w.showStatus(true);
        QVERIFY(w.isVisible());
        QCOMPARE(w.ui.lblModel->text(), QString("RV-200"));
        QCOMPARE(w.ui.mscopeCmbox->count(), 1);
        QCOMPARE(w.ui.mscopeCmbox->itemText(0), QString("SN42"));
        QCOMPARE(w.ui.lblAddr->text(), QString("127.0.0.3"));
        QCOMPARE(w.ui.lblStatus->text(), QString("Connected"));
        QCOMPARE(w.ui.lblNewVersion->text(), QString("Version 1.3 available"));
        QVERIFY(buttons(w).upgrade && buttons(w).download && buttons(w).close);

        // The spy must exist before the click, as it records just what is emitted after its
        // creation.
        QSignalSpy upgrade(&w, &MicroscopeWin::sigUpgradeRavlin);
        QTest::mouseClick(w.ui.upgradeBtn, Qt::LeftButton);
        QCOMPARE(upgrade.count(), 1);
        QVERIFY(w.upgradeInProgress);
        QCOMPARE(w.ui.lblNewVersion->text(), QString("Installation started ..."));
        QVERIFY(!buttons(w).upgrade && !buttons(w).download && !buttons(w).close);

        w.slotFirmWareProgress(45);
        QCOMPARE(w.ui.lblNewVersion->text(), QString("Installing 45 % complete"));
        // The link comes back during the installation: the two buttons stay.
        w.updateStatus(true);
        QVERIFY(!buttons(w).upgrade && !buttons(w).download);
        QCOMPARE(w.ui.lblNewVersion->text(), QString("Installing 45 % complete"));

        w.slotFirmWareProgress(100);
        QCOMPARE(w.ui.lblNewVersion->text(), QString("Installation complete"));
        QVERIFY(!w.upgradeInProgress);
        // The upgrade button stays off although pkg_1.3.zip is still in the folder and swVersion
        // still says 1.2.
        QVERIFY(!buttons(w).upgrade && buttons(w).download && buttons(w).close);
        // A download afterwards offers nothing again.
        w.slotFileDownloadComplete();
        QVERIFY(!buttons(w).upgrade && buttons(w).download);
    }

    void disconnectedStates()
    {
        MicroscopeWin w;
        w.model = "RV-200";
        w.serialNo = "SN42";
        w.swVersion = "1.2";
        w.updateStatus(true);
        // Set by hand to put the window in the middle of an upgrade without going through the
        // button.
        w.upgradeInProgress = true;

        // The link drops during an upgrade: the identity stays.
        w.showDisconnected("Upgrade Failed");
        // The text passed in takes the place of the progress message, and the call itself ends the
        // upgrade state, which leaves the close button usable.
        QCOMPARE(w.ui.lblNewVersion->text(), QString("Upgrade Failed"));
        QCOMPARE(w.ui.lblModel->text(), QString("RV-200"));
        QCOMPARE(w.ui.lblStatus->text(), QString("Connected"));
        QVERIFY(!w.upgradeInProgress);
        QVERIFY(!buttons(w).upgrade && !buttons(w).download && buttons(w).close);

        // No upgrade is running any more and the text is empty: now the model, serial number and
        // version are cleared and the status changes.
        w.showDisconnected("");
        QCOMPARE(w.ui.lblModel->text(), QString());
        QCOMPARE(w.ui.mscopeCmbox->count(), 0);
        QCOMPARE(w.ui.lblSWVersion->text(), QString());
        QCOMPARE(w.ui.lblStatus->text(), QString("Disconnected"));

        // Disconnected status: no identity, re-connect enabled, nothing offered.
        QVERIFY(makeUpgradesFolder({"pkg_1.3.zip"}));
        // A package lies in the folder, so nothing being offered comes from the missing connection
        // and not from an empty folder.
        w.updateStatus(false);
        QCOMPARE(w.ui.lblModel->text(), QString());
        QVERIFY(w.ui.reConnectBtn->isEnabled());
        QVERIFY(!buttons(w).upgrade && !buttons(w).download);
    }

    void diagnosticsCycle()
    {
        QVERIFY(makeUpgradesFolder({"pkg_1.3.zip"}));
        MicroscopeWin w;
        w.swVersion = "1.2";
        w.updateStatus(true);
        // An old message makes the check after the click meaningful, since the label starts out
        // empty.
        w.ui.lblErrorMsg->setText("old message");
        QSignalSpy diagnostics(&w, &MicroscopeWin::sigDiagnosticRavlin);
        QTest::mouseClick(w.ui.downloadBtn, Qt::LeftButton);
        QCOMPARE(diagnostics.count(), 1);
        QCOMPARE(w.ui.lblErrorMsg->text(), QString());
        QVERIFY(!buttons(w).upgrade && !buttons(w).download && !buttons(w).close);

        w.slotFileDownloadComplete();
        // Unlike after an upgrade, the upgrade button comes back: version 1.2 is still installed
        // and pkg_1.3.zip is still on offer.
        QVERIFY(buttons(w).upgrade && buttons(w).download && buttons(w).close);
        // The real logs folder, not a fixed drive path.
        QCOMPARE(w.ui.lblErrorMsg->text(), "Downloaded files " + QDir::cleanPath(g_logsDir));
        QVERIFY(w.ui.lblErrorMsg->text().contains("data-root/logs"));
    }

    void licenceFolderOpensThroughTheDesktopLayer()
    {
        QStringList opened;
        // The replacement notes the address and reports success, so no file manager starts during
        // the test.
        zh::platform::setUrlOpener([&](const std::string& url) {
            opened << QString::fromStdString(url);
            return true;
        });
        MicroscopeWin w;
        QTest::mouseClick(w.ui.folderBtn, Qt::LeftButton);
        QCOMPARE(opened.size(), 1);
        const QUrl url(opened.first());
        QCOMPARE(url.scheme(), QString("file"));
        QCOMPARE(url.toLocalFile(), QDir::currentPath() + "/licenses");
        // A file address has an empty host, so two slashes are followed by the one that begins the
        // path. Four slashes would mean that the path's own slash had been doubled.
        QVERIFY(opened.first().startsWith("file:///") && !opened.first().startsWith("file:////"));
    }

    void closeButtonHidesAndAnnounces()
    {
        MicroscopeWin w;
        // Shown first, so that the hidden state at the end is the work of the close button.
        w.show();
        QSignalSpy closed(&w, &MicroscopeWin::sigCloseWin);
        QTest::mouseClick(w.ui.pbClose, Qt::LeftButton);
        QCOMPARE(closed.count(), 1);
        QVERIFY(!w.isVisible());
    }

    void styleSheetFollowsTheFontSize()
    {
        MicroscopeWin w;
        QVERIFY(w.styleSheet().contains(QString("font-size: %1px;").arg(g_font14.pointSize())));
        // The size is stored here and reaches the widgets when applyStyleSheet() builds the sheet
        // again.
        w.setFontPointSize(20);
        QVERIFY(!w.styleSheet().contains("font-size: 20px;")); // only at the next apply
        w.applyStyleSheet();
        const QString sheet = w.styleSheet();
        // The new size goes to the labels and push buttons, while talLabel keeps the size of
        // g_font24.
        QVERIFY(sheet.startsWith("QLabel { background: transparent; color: white; font-size: 20px; }"));
        QVERIFY(sheet.contains(QString("talLabel { font-size: %1px; font: bold }").arg(g_font24.pointSize())));
        QVERIFY(sheet.contains("QPushButton::disabled { background-color: #808080 }"));
        QVERIFY(sheet.contains(QString("QPushButton { background-color: %1; color: white; font-size: 20px } ")
                                   .arg(g_colorPanel)));
    }
};

QTEST_MAIN(MicroscopeWinTest)
#include "MicroscopeWinTest.moc"
