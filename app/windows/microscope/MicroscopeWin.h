#pragma once
// The companion instrument's settings window (instrument-client mode): the
// instrument's model, serial number and software version, the computer's
// address on the instrument's USB network and the link state; the offer and
// progress of a firmware upgrade from the upgrades folder, the download of
// the instrument's diagnostic logs, and the folder of open-source licence
// texts. It talks to nobody itself: its signals reach the main window,
// which calls back with the outcome.

#include <QFont>
#include <QString>
#include <QWidget>

class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class talButton;
class talLabel;

class MicroscopeWin : public QWidget
{
    Q_OBJECT
public:
    explicit MicroscopeWin(QWidget* parent = nullptr);

    // The form: every widget lies on the borderless frame "fraBorder".
    struct Form {
        QFrame* fraBorder = nullptr;
        talButton* pbClose = nullptr;
        talLabel* lblTitle = nullptr;
        QLabel* label = nullptr;
        QLabel* lblModel = nullptr;
        QLabel* label_2 = nullptr;
        QComboBox* mscopeCmbox = nullptr;
        QLabel* label_3 = nullptr;
        QLabel* lblSWVersion = nullptr;
        QPushButton* upgradeBtn = nullptr;
        QLabel* lblNewVersion = nullptr;
        QLabel* label_6 = nullptr;
        QLabel* lblAddr = nullptr;
        QLabel* label_4 = nullptr;
        QLabel* lblStatus = nullptr;
        QPushButton* reConnectBtn = nullptr;
        QLabel* label_5 = nullptr;
        QPushButton* downloadBtn = nullptr;
        QLabel* lblErrorMsg = nullptr;
        QPushButton* folderBtn = nullptr;
    } ui;

    QFont font14;
    // Written by the main window from the instrument's asset information
    // and from the computer's adapter address.
    QString model;
    QString serialNo;
    QString swVersion;
    QString pcAddress;
    // Set while a firmware installation runs (from its start until 100 % or
    // the link drops).
    bool upgradeInProgress = false;

    void updateStatus(bool connected);
    void showStatus(bool connected);
    // An empty message shows the disconnected state; any other (for example
    // "Upgrade Failed") replaces the upgrade text and keeps the identity.
    void showDisconnected(QString message);
    // Offers the first ".zip" package of the upgrades folder (by name,
    // without regard to case) whose name lacks the shown software version.
    bool checkForUpgrade();
    // The file name of the package the last check offered; empty when none.
    QString offeredPackage() const { return m_offeredPackage; }
    // The upgrade could not be sent: the cycle ends with the message shown
    // and the buttons as after a check.
    void cancelUpgrade(QString message);
    void setFontPointSize(int points);
    void applyStyleSheet();
    // "file:" URL of the licence folder under the program folder.
    static QString licenseFolderUrl();

signals:
    void sigUpgradeRavlin();
    void sigDiagnosticRavlin();
    void sigCloseWin();

public slots:
    void slotFileDownloadComplete();
    void closeWindow();
    void slotStartUpgrade();
    void slotFirmWareProgress(int percent);
    void slotDiagnosticRavlin();
    void slotOpenLicenseFolder();

private:
    void setupUi();
    void retranslateUi();

    QString m_offeredPackage;
};
