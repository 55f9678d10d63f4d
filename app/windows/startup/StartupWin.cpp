/*
 * Runs the start-up launcher as a frameless modal dialog: the constructor builds the form, adapts
 * it to g_instrumentClientMode and wires the tiles to slots. Most tile slots close the dialog and
 * then emit their signal. The access tile goes through the password overlay instead:
 * slotSupervisorWin opens it, slotDialogOpened puts a keyboard in it, slotSetPassword checks the
 * text and slotDialogClosed runs the dialog again. m_entryKind tells these steps what the overlay
 * was opened for.
 */
#include "StartupWin.h"

#include "EntryProtocol.h"
#include "Globals.h"
#include "PasswordHash.h"
#include "StartupWinForm.h"
#include "Theme.h"
#include "wAnimatedDialog.h"
#include "wKeyboard.h"
#include "wMetroPanel.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>

StartupWin::StartupWin(bool /*clientMode*/, QWidget* parent)
    : QDialog(parent, Qt::WindowFlags())
    , ui(new Ui::StartupWin)
{
    ui->setupUi(this);
    // Without a frame there is no title bar to close the dialog by, so eventFilter supplies the
    // ways to dismiss it.
    setWindowFlags(Qt::FramelessWindowHint | Qt::MSWindowsFixedSizeDialogHint);
    setWindowModality(Qt::ApplicationModal);

    // Placed from the form's size; in instrument-client mode this centres
    // the half-size splash.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect s = screen->geometry();
        // Must stay before the resize below: width() is still the form's 1200 here, and half of it
        // is the splash's 600. On a 1920 x 1080 screen the splash starts at x = (1920 - 600) / 2 =
        // 660 and y = (1080 - 325) / 2 = 377.
        move(s.x() + (s.width() - width() / 2) / 2, s.y() + (s.height() - height() / 2) / 2);
    }

    // The order matters: tiles[i] gets icons[i] below, so index 4, databaseBtn, gets
    // ":/StartDatabase". A tile added or moved here needs the same change in the icon list.
    const QList<wMetroPanel*> tiles = {ui->instrumentBtn, ui->setupBtn,   ui->DUTBtn,      ui->reportBtn,
                                       ui->databaseBtn,   ui->profileBtn, ui->mControlBtn, ui->operatorBtn};
    if (g_instrumentClientMode) {
        resize(600, 325);
        // The form puts the logo at y = 569, outside a splash 325 high. Here it ends at 265 + 50 =
        // 315, 10 pixels above the lower edge.
        ui->lblLogo->setGeometry(10, 265, 330, 50);
        for (wMetroPanel* tile : tiles)
            tile->hide();
    }

    setStyleSheet(Theme::kStartupWindow);

    const QColor panel(g_colorPanel);
    const QList<const char*> icons = {":/StartRXMode",   ":/StartConfiguration", ":/StartDUTMode",
                                      ":/Reports",       ":/StartDatabase",      ":/StartProfile",
                                      ":/StartMotorControl", ":/StartAccessMode"};
    for (int i = 0; i < tiles.size(); ++i)
        tiles[i]->setPanelIcon(QPixmap(icons[i]));
    ui->instrumentBtn->setTitle(tr("Instrument Mode"));
    ui->setupBtn->setTitle(tr("Configuration Setup"));
    ui->DUTBtn->setTitle(tr("DUT Mode"));
    ui->reportBtn->setTitle(tr("Reports"));
    ui->reportBtn->setInformation(tr("Test Results"));
    ui->databaseBtn->setTitle(tr("Database"));
    ui->databaseBtn->setInformation(tr("Using SQL\ndatabase"));
    ui->profileBtn->setTitle(tr("Profiles"));
    ui->mControlBtn->setTitle(tr("Motor\nControl"));
    ui->operatorBtn->setTitle(tr("Access Level"));
    ui->operatorBtn->setInformation(tr("Logged in as User"));
    for (wMetroPanel* tile : tiles)
        tile->setGradientColors(panel, panel, panel);
    if (g_instrumentClientMode)
        ui->instrumentBtn->setEnabled(false);
    ui->reportBtn->hide();
    // Stays disabled until slotSetPassword has accepted the supervisor password.
    ui->databaseBtn->setEnabled(false);
    ui->mControlBtn->hide();

    // The dialog filters its own events, so eventFilter runs before QDialog's handling of them.
    // Key presses that a child widget ignores travel up to the dialog and are filtered too.
    installEventFilter(this);
    initAnimatedDialog();

    connect(ui->instrumentBtn, &QAbstractButton::clicked, this, &StartupWin::slotInstrumentWin);
    connect(ui->setupBtn, &QAbstractButton::clicked, this, &StartupWin::slotConfigWin);
    connect(ui->DUTBtn, &QAbstractButton::clicked, this, &StartupWin::slotDutSetupWin);
    connect(ui->reportBtn, &QAbstractButton::clicked, this, &StartupWin::slotReportsWin);
    connect(ui->databaseBtn, &QAbstractButton::clicked, this, &StartupWin::slotDatabaseWin);
    connect(ui->profileBtn, &QAbstractButton::clicked, this, &StartupWin::slotProfileWin);
    connect(ui->mControlBtn, &QAbstractButton::clicked, this, &StartupWin::slotMotorControlWin);
    connect(ui->operatorBtn, &QAbstractButton::clicked, this, &StartupWin::slotSupervisorWin);
}

StartupWin::~StartupWin()
{
    // The overlay is a window of its own (the launcher has no parent); it
    // goes with the launcher rather than staying behind hidden.
    delete m_overlay;
    // Frees only the struct of pointers. The widgets belong to the dialog and are destroyed by its
    // base class.
    delete ui;
}

void StartupWin::initAnimatedDialog()
{
    // An overlay that already exists is kept along with its m_entryKind, so a repeated call
    // neither leaks it nor disturbs an entry in progress.
    if (m_overlay)
        return;
    m_overlay = EntryProtocol::createOverlay(parentWidget(), this);
    m_entryKind = entryNone;
}

// tr() looks each text up at the moment of the call, so the new translator must be installed
// before this runs. Icons, colours and enabled states stay as they are.
void StartupWin::retranslate()
{
    ui->instrumentBtn->setTitle(tr("Instrument Mode"));
    ui->setupBtn->setTitle(tr("Configuration Setup"));
    ui->DUTBtn->setTitle(tr("DUT AWARE Mode"));
    ui->DUTBtn->setInformation(tr("Start new test script"));
    ui->databaseBtn->setTitle(tr("Database"));
    ui->databaseBtn->setInformation(tr("Using SQ\ndatabase"));
    ui->reportBtn->setTitle(tr("Reports"));
    ui->reportBtn->setInformation(tr("Test Results"));
    ui->profileBtn->setTitle(tr("Profiles"));
    ui->operatorBtn->setTitle(tr("Access Level"));
    ui->operatorBtn->setInformation(tr("Logged in as User"));
}

bool StartupWin::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == this) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            qDebug("Ate key press %d", key);
            if (key == Qt::Key_Escape)
                close();
            // Every key press stops here, so QDialog's own use of Enter and Escape does not take
            // place. Escape closes without sigCloseWin, unlike the left click below, which emits
            // it before closing.
            return true;
        }
        if (event->type() == QEvent::MouseButtonPress) {
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
                emit sigCloseWin();
                close();
            }
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void StartupWin::slotInstrumentWin()
{
    // Closing first means the launcher is hidden before the signal goes out. A modal exec()
    // returns only after this slot has finished, so directly connected receivers run before its
    // caller goes on. The other tile slots that emit a signal keep the same order.
    close();
    emit sigInstrumentWin();
}

void StartupWin::slotDutSetupWin()
{
    close();
    emit sigDutSetupWin();
}

void StartupWin::slotConfigWin()
{
    close();
    emit sigConfigWin();
}

void StartupWin::slotDatabaseWin()
{
    close();
    emit sigDatabaseWin();
}

void StartupWin::slotReportsWin()
{
    close();
    emit sigReportsWin();
}

void StartupWin::slotProfileWin()
{
    close();
    emit sigProfileWin();
}

void StartupWin::slotMotorControlWin()
{
    close();
    emit sigMotorControlWin();
}

void StartupWin::slotSupervisorWin()
{
    // New window flags hide the dialog, which ends a modal run of it.
    setWindowFlags(Qt::CustomizeWindowHint | Qt::WindowStaysOnBottomHint);
    // Set before the overlay is opened, because slotDialogOpened reads it to decide whether to add
    // the password keyboard.
    m_entryKind = entrySupervisorPassword;
    EntryProtocol::openOverlay(m_overlay, this);
}

void StartupWin::slotDialogOpened()
{
    EntryProtocol::showOverlay(m_overlay);
    if (m_entryKind != entrySupervisorPassword)
        return;
    auto* keyboard = new wKeyboard(tr("Enter Supervisor Password"), m_acceptedPassword);
    // Password mode is set before the keyboard is handed to the overlay, since its initial text
    // can be the password accepted earlier.
    keyboard->setPasswordMode();
    m_overlay->setFocus(Qt::OtherFocusReason);
    EntryProtocol::hostEntry(m_overlay, keyboard, this, &StartupWin::slotSetPassword);
}

void StartupWin::slotSetPassword(QString text)
{
    // A mismatch returns before anything changes, so tiles enabled by an earlier correct entry
    // stay enabled.
    if (!zh::platform::supervisorPasswordMatches(g_configDir.toStdString(), text.toStdString()))
        return;
    m_acceptedPassword = text;
    ui->profileBtn->setEnabled(true);
    ui->databaseBtn->setEnabled(true);
}

void StartupWin::slotDialogClosed()
{
    EntryProtocol::closeOverlay(m_overlay, this);
    m_entryKind = entryNone;
    // Changing the flags hides the dialog, and exec() below shows it again with the new ones.
    setWindowFlags(Qt::CustomizeWindowHint | Qt::WindowStaysOnTopHint);
    // Back from the password keyboard: on top with the focus once it runs.
    QTimer::singleShot(0, this, [this] {
        raise();
        activateWindow();
    });
    // Blocks in a nested event loop until the dialog is hidden again, so whoever called this slot
    // waits as well. The timer above has to be queued before this call to fire inside that loop.
    exec();
}
