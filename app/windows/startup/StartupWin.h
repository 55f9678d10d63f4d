#pragma once
// The launcher that greets the operator at start-up. In local mode its
// tiles choose what to do first (instrument mode, test-script mode,
// settings, profiles, database) and its access tile raises the operator to
// the supervisor level with a password typed on the on-screen keyboard; in
// instrument-client mode the same dialog, smaller and without tiles, is the
// splash picture. A choice closes the dialog and emits one signal; the main
// window does the rest.
//
// Choosing the supervisor level hides the dialog, which ends a modal run of
// it (the caller goes on while the password overlay is open); when the
// overlay closes the dialog is run modally again.

#include <QDialog>
#include <QString>

class wAnimatedDialog;

namespace Ui {
class StartupWin;
}

class StartupWin : public QDialog
{
    Q_OBJECT

public:
    // The mode comes from g_instrumentClientMode; clientMode is not used.
    StartupWin(bool clientMode, QWidget* parent = nullptr);
    ~StartupWin() override;

    // Applies the translated tile texts again (after a language change).
    void retranslate();

signals:
    void sigInstrumentWin();
    void sigDutSetupWin();
    void sigConfigWin();
    void sigDatabaseWin();
    void sigProfileWin();
    void sigMotorControlWin();
    void sigReportsWin();
    void sigCloseWin();

public slots:
    void initAnimatedDialog();
    void slotDialogOpened();
    void slotDialogClosed();
    void slotInstrumentWin();
    void slotDutSetupWin();
    void slotConfigWin();
    void slotDatabaseWin();
    void slotReportsWin();
    void slotProfileWin();
    void slotMotorControlWin();
    void slotSupervisorWin();
    // Raises the level to supervisor when text is the installation's
    // supervisor password (case-sensitive); anything else is ignored.
    void slotSetPassword(QString text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum EntryKind { entryNone = 0, entrySupervisorPassword = 1 };

    wAnimatedDialog* m_overlay = nullptr;
    Ui::StartupWin* ui;
    int m_entryKind = entryNone;
    // The last entered text that matched; the password keyboard's next
    // initial text (masked).
    QString m_acceptedPassword;
};
