/*
 * Builds a fixed-size settings form in code and switches its labels and buttons between the states
 * of a link, an upgrade and a log download. The caller fills model, serialNo, swVersion and
 * pcAddress, then calls updateStatus or showStatus, which copy them into the form. The upgrade and
 * download slots lock the buttons and emit a signal; the methods that report the outcome unlock
 * what it allows. The label texts serve as state too: checkForUpgrade compares packages with the
 * version label, and updateStatus looks at the upgrade label for a running installation.
 */
#include "MicroscopeWin.h"

#include "Globals.h"
#include "Theme.h"
#include "UrlOpener.h"
#include "PlacedWidget.h"
#include "talButton.h"
#include "talLabel.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QUrl>

namespace {

QFont arial(int points)
{
    return QFont("Arial", points);
}

// Texts white, captions black while the window is inactive, disabled grey.
void setTextColours(QWidget* w, bool caption)
{
    // Starts from the widget's own palette, so the roles not named here keep their colours.
    QPalette pal = w->palette();
    pal.setColor(QPalette::Active, QPalette::WindowText, Qt::white);
    pal.setColor(QPalette::Inactive, QPalette::WindowText, caption ? QColor(Qt::black) : QColor(Qt::white));
    pal.setColor(QPalette::Disabled, QPalette::WindowText, QColor(102, 102, 102));
    pal.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(102, 102, 102));
    w->setPalette(pal);
}

QLabel* label(QWidget* parent, const char* name, int x, int y, bool caption, int width = 161)
{
    auto* l = placedWidget<QLabel>(parent, name, x, y, width, 31);
    setTextColours(l, caption);
    return l;
}

} // namespace

MicroscopeWin::MicroscopeWin(QWidget* parent) : QWidget(parent)
{
    setupUi();
    setWindowFlags(Qt::FramelessWindowHint | Qt::MSWindowsFixedSizeDialogHint);
    setWindowModality(Qt::ApplicationModal);
    // applyStyleSheet takes its point size from font14, so this copy has to come first.
    font14 = g_font14;
    upgradeInProgress = false;
    applyStyleSheet();
    ui.pbClose->setOffImage(QPixmap(":/BackArrowIcon"));
    ui.pbClose->setDownImage(QPixmap(":/BackArrowDown"));
    ui.pbClose->setFocusPolicy(Qt::NoFocus);
    ui.reConnectBtn->hide();
    ui.downloadBtn->setEnabled(false);

    connect(ui.pbClose, &QAbstractButton::clicked, this, &MicroscopeWin::closeWindow);
    connect(ui.upgradeBtn, &QAbstractButton::clicked, this, &MicroscopeWin::slotStartUpgrade);
    connect(ui.downloadBtn, &QAbstractButton::clicked, this, &MicroscopeWin::slotDiagnosticRavlin);
    connect(ui.folderBtn, &QAbstractButton::clicked, this, &MicroscopeWin::slotOpenLicenseFolder);
}

// Captions stand at x 70 and their values at x 280, all in fixed pixels. retranslateUi comes last
// because it writes into the widgets created here.
void MicroscopeWin::setupUi()
{
    setObjectName("MicroscopeWin");
    resize(725, 575);
    setFixedSize(725, 575);
    QPalette pal = palette();
    // All three groups get the same colour, so the background stays the same when the window is
    // inactive or disabled.
    for (auto g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        pal.setColor(g, QPalette::Window, QColor(48, 48, 48));
    setPalette(pal);
    setAutoFillBackground(true);

    ui.fraBorder = placedWidget<QFrame>(this, "fraBorder", 0, 0, 725, 575);
    ui.fraBorder->setFrameShape(QFrame::NoFrame);
    ui.fraBorder->setFont(arial(14));
    QPalette border = ui.fraBorder->palette();
    for (auto g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        border.setColor(g, QPalette::WindowText, QColor(102, 102, 102));
    ui.fraBorder->setPalette(border);

    QWidget* f = ui.fraBorder;
    ui.pbClose = placedWidget<talButton>(f, "pbClose", 10, 10, 61, 61);
    ui.lblTitle = placedWidget<talLabel>(f, "lblTitle", 90, 10, 751, 61);
    ui.lblTitle->setFont(arial(20));
    setTextColours(ui.lblTitle, true);
    ui.label = label(f, "label", 70, 110, true);
    ui.lblModel = label(f, "lblModel", 280, 110, false, 201);
    ui.label_2 = label(f, "label_2", 70, 160, true);
    ui.mscopeCmbox = placedWidget<QComboBox>(f, "mscopeCmbox", 280, 160, 201, 31);
    ui.mscopeCmbox->setFont(arial(12));
    ui.label_3 = label(f, "label_3", 70, 210, true);
    ui.lblSWVersion = label(f, "lblSWVersion", 280, 210, false, 201);
    ui.upgradeBtn = placedWidget<QPushButton>(f, "upgradeBtn", 280, 250, 201, 31);
    ui.lblNewVersion = label(f, "lblNewVersion", 280, 290, false, 391);
    ui.label_6 = label(f, "label_6", 70, 340, true);
    ui.lblAddr = label(f, "lblAddr", 280, 340, false, 201);
    ui.label_4 = label(f, "label_4", 70, 390, true);
    ui.lblStatus = label(f, "lblStatus", 280, 390, false, 201);
    ui.reConnectBtn = placedWidget<QPushButton>(f, "reConnectBtn", 500, 390, 141, 31);
    ui.label_5 = label(f, "label_5", 70, 440, true);
    ui.downloadBtn = placedWidget<QPushButton>(f, "downloadBtn", 280, 440, 201, 31);
    ui.lblErrorMsg = label(f, "lblErrorMsg", 280, 480, false, 421);
    ui.folderBtn = placedWidget<QPushButton>(f, "folderBtn", 280, 520, 201, 31);
    for (QPushButton* b : {ui.upgradeBtn, ui.reConnectBtn, ui.downloadBtn, ui.folderBtn})
        setTextColours(b, false);

    retranslateUi();
}

// The model, version, address and status texts are only starting values, which updateStatus
// replaces.
void MicroscopeWin::retranslateUi()
{
    setWindowTitle(tr("Microscope Settings"));
    ui.lblTitle->setText(tr("Microscope Settings"));
    ui.label->setText(tr("Model"));
    ui.lblModel->setText(tr("Model 1"));
    ui.label_2->setText(tr("Microscope"));
    ui.label_3->setText(tr("Software Version"));
    ui.lblSWVersion->setText(tr("1.0"));
    ui.upgradeBtn->setText(tr("Upgrade Firmware"));
    ui.lblNewVersion->setText(tr("2.0"));
    ui.label_6->setText(tr("PC Address"));
    ui.lblAddr->setText("1.2.3.4");
    ui.label_4->setText(tr("Status"));
    ui.lblStatus->setText(tr("Disconnected"));
    ui.reConnectBtn->setText(tr("Re-Connect"));
    ui.label_5->setText(tr("Diagnostic Logs"));
    ui.downloadBtn->setText(tr("Download"));
    ui.lblErrorMsg->clear();
    ui.folderBtn->setText(tr("Open Source Licenses"));
}

// Has to be called again after setFontPointSize, which changes font14 but not the style in force.
void MicroscopeWin::applyStyleSheet()
{
    setStyleSheet(Theme::microscopeWindow(font14.pointSize(), g_font24.pointSize()));
}

void MicroscopeWin::setFontPointSize(int points)
{
    // QFont accepts only sizes above zero; any other value leaves the font as it was.
    if (points > 0)
        font14.setPointSize(points);
}

// Reads the installed version from the label, so lblSWVersion has to be set first. Each run renews
// the return value, m_offeredPackage and the text of lblNewVersion together.
bool MicroscopeWin::checkForUpgrade()
{
    qDebug() << "checkForUpgrade";
    m_offeredPackage.clear();
    const QStringList files = QDir(g_upgradesDir).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    const QString current = ui.lblSWVersion->text();
    for (const QString& fileName : files) {
        qDebug().noquote() << "fileName" << fileName;
        // The suffix test respects case, so "A.ZIP" is passed over. An empty version is contained
        // in every name, so nothing is offered then.
        if (!fileName.endsWith(".zip") || fileName.contains(current))
            continue;
        // The last part after an underscore, without the suffix: "package_x_2.1.zip" becomes
        // "package_x_2.1" and then "2.1". A name without an underscore is shown whole.
        const QString version = fileName.left(fileName.size() - 4).split('_').last();
        ui.lblNewVersion->setText(tr("Version %1 available").arg(version));
        m_offeredPackage = fileName;
        return true;
    }
    ui.lblNewVersion->clear();
    return false;
}

void MicroscopeWin::updateStatus(bool connected)
{
    ui.lblModel->setText(connected ? model : QString());
    // Emptied first, so repeated calls do not pile up the serial number.
    ui.mscopeCmbox->clear();
    if (connected)
        ui.mscopeCmbox->addItem(serialNo);
    // Written before checkForUpgrade runs below, which compares the package names with this label.
    ui.lblSWVersion->setText(connected ? swVersion : QString());
    ui.lblAddr->setText(pcAddress);
    ui.lblStatus->setText(connected ? tr("Connected") : tr("Disconnected"));
    ui.reConnectBtn->setEnabled(!connected);
    // While a progress text stands, it and both buttons are left alone, since checkForUpgrade
    // would overwrite the text. Without a link the check is skipped by the short circuit, so the
    // last offer stays as it was.
    if (!ui.lblNewVersion->text().contains("Installing")) {
        // Both need the instrument.
        ui.upgradeBtn->setEnabled(connected && checkForUpgrade());
        ui.downloadBtn->setEnabled(connected);
    }
    ui.pbClose->setEnabled(true);
    ui.lblErrorMsg->clear();
}

void MicroscopeWin::showStatus(bool connected)
{
    updateStatus(connected);
    show();
}

void MicroscopeWin::showDisconnected(QString message)
{
    ui.lblNewVersion->setText(message);
    if (ui.lblNewVersion->text().isEmpty()) {
        ui.lblModel->clear();
        ui.mscopeCmbox->clear();
        ui.lblSWVersion->clear();
        ui.lblStatus->setText(tr("Disconnected"));
    }
    // Both actions need the link, so they stay off until a later call enables them again; closing
    // is always possible here.
    ui.upgradeBtn->setEnabled(false);
    ui.downloadBtn->setEnabled(false);
    ui.pbClose->setEnabled(true);
    upgradeInProgress = false;
}

void MicroscopeWin::cancelUpgrade(QString message)
{
    upgradeInProgress = false;
    // The check also replaces the "Installation started ..." text left by slotStartUpgrade, with
    // an offer or with nothing.
    ui.upgradeBtn->setEnabled(checkForUpgrade());
    ui.downloadBtn->setEnabled(true);
    ui.pbClose->setEnabled(true);
    ui.lblErrorMsg->setText(message);
}

void MicroscopeWin::slotStartUpgrade()
{
    // Locked before the signal goes out, so a second click cannot start another upgrade. The
    // window cannot be closed by its button until an outcome or a status update enables it.
    ui.upgradeBtn->setEnabled(false);
    ui.downloadBtn->setEnabled(false);
    ui.pbClose->setEnabled(false);
    ui.lblNewVersion->setText(tr("Installation started ..."));
    upgradeInProgress = true;
    emit sigUpgradeRavlin();
}

void MicroscopeWin::slotFirmWareProgress(int percent)
{
    // Only the exact value 100 ends the installation; any other just renews the progress text that
    // updateStatus looks for.
    if (percent == 100) {
        ui.lblNewVersion->setText(tr("Installation complete"));
        upgradeInProgress = false;
        ui.upgradeBtn->setEnabled(false);
        ui.downloadBtn->setEnabled(true);
        ui.pbClose->setEnabled(true);
    } else {
        ui.lblNewVersion->setText(tr("Installing %1 % complete").arg(percent));
    }
}

void MicroscopeWin::slotDiagnosticRavlin()
{
    // Unlocked again by slotFileDownloadComplete, or by a status change in between.
    ui.upgradeBtn->setEnabled(false);
    ui.downloadBtn->setEnabled(false);
    ui.pbClose->setEnabled(false);
    ui.lblErrorMsg->clear();
    emit sigDiagnosticRavlin();
}

void MicroscopeWin::slotFileDownloadComplete()
{
    // After a finished installation no check is made: the version label is not renewed here, so a
    // check could offer the package just installed, and it would overwrite the completion text.
    ui.upgradeBtn->setEnabled(ui.lblNewVersion->text() == tr("Installation complete") ? false : checkForUpgrade());
    ui.downloadBtn->setEnabled(true);
    ui.pbClose->setEnabled(true);
    QString folder = QDir::cleanPath(g_logsDir);
    ui.lblErrorMsg->setText(tr("Downloaded files %1").arg(folder));
}

QString MicroscopeWin::licenseFolderUrl()
{
    // Built on the working directory of the process, so the result follows a change of that
    // directory. fromLocalFile takes care of drive letters and of characters that need escaping.
    return QUrl::fromLocalFile(QDir::currentPath() + "/licenses").toString();
}

void MicroscopeWin::slotOpenLicenseFolder()
{
    const QString url = licenseFolderUrl();
    if (!zh::platform::openUrl(url.toStdString()))
        qWarning().noquote() << "slotOpenLicenseFolder: could not open" << url;
}

void MicroscopeWin::closeWindow()
{
    emit sigCloseWin();
    close();
}
