/*
 * Shows one reusable dialog box for different messages. The constructor builds all labels, both
 * buttons and the busy indicator once; showMessage() then resets their fonts, texts and visibility
 * for each message, sizes the box and shows it without waiting. The left button rejects the
 * dialog, while the right one only emits a signal for the owner to act on.
 */
#include "talMessageBox.h"

#include "Globals.h"
#include "talBusy.h"
#include "Theme.h"
#include "ui_talMessageBox.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace {
QPushButton* makeButton(QWidget* parent, const QFont& font)
{
    auto* button = new QPushButton(parent);
    button->setFixedWidth(100);
    button->setFont(font);
    // Return must press neither button.
    button->setFocusPolicy(Qt::NoFocus);
    // Push buttons inside a QDialog are auto-default unless told otherwise, and Return would then
    // press one.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}
}

talMessageBox::talMessageBox(QWidget* parent)
    : QDialog(parent)
    , m_ui(new Ui::Dialog)
{
    // No window type: with a parent the box is a frameless panel inside it,
    // which its owner centres; without one it is a frameless window.
    setWindowFlags(Qt::FramelessWindowHint);
    setWindowModality(Qt::ApplicationModal);
    setStyleSheet(Theme::kMessageBox);
    // Copies, so setFontSizes() changes this box alone and not the global fonts.
    m_titleFont = g_font18;
    m_textFont = g_font12;
    m_buttonFont = g_font14;
    m_ui->setupUi(this);

    m_titleLabel = new QLabel(this);
    m_titleLabel->setFont(m_titleFont);
    m_messageLabel = new QLabel(this);
    m_messageLabel->setFont(m_textFont);
    m_leftButton = makeButton(this, m_buttonFont);
    m_rightButton = makeButton(this, m_buttonFont);
    connect(m_leftButton, &QAbstractButton::clicked, this, &talMessageBox::reject);
    // Forwards the click without ending the dialog: an exec() in progress returns only once the
    // owner closes the box.
    connect(m_rightButton, &QAbstractButton::clicked, this, &talMessageBox::sigAccepted);
    m_busy = new talBusy(this);
    m_busy->setFixedSize(50, 50);

    auto* grid = new QGridLayout(this);
    grid->setSpacing(10);
    grid->setContentsMargins(20, 20, 20, 20);
    grid->addWidget(m_titleLabel, 0, 0);
    grid->addWidget(m_messageLabel, 1, 0);
    grid->addWidget(m_busy, 1, 2);
    grid->addWidget(m_leftButton, 2, 1);
    grid->addWidget(m_rightButton, 2, 2);
}

talMessageBox::~talMessageBox()
{
    delete m_ui;
}

void talMessageBox::showMessage(QString title, QString text, int buttons, bool busy)
{
    m_titleLabel->setFont(m_titleFont);
    m_messageLabel->setFont(m_textFont);
    m_leftButton->setFont(m_buttonFont);
    m_rightButton->setFont(m_buttonFont);
    m_titleLabel->setText(title);
    m_messageLabel->setText(text);

    // Undoes what the previous message hid; the cases below only hide.
    m_leftButton->show();
    m_rightButton->show();
    m_busy->hide();
    // Sets with a single button use the right one.
    switch (buttons) {
    case buttonsCancelExit:
        m_leftButton->setText(tr("Cancel"));
        m_rightButton->setText(tr("Exit"));
        break;
    case buttonsOk:
        m_leftButton->hide();
        m_rightButton->setText(tr("OK"));
        break;
    case buttonsNoYes:
        m_leftButton->setText(tr("No"));
        m_rightButton->setText(tr("Yes"));
        break;
    // This "Cancel" is the right button, so it emits sigAccepted() and does not reject, unlike the
    // "Cancel" of buttonsCancelExit.
    case buttonsCancel:
        m_leftButton->hide();
        m_rightButton->setText("Cancel");
        break;
    default:
        m_leftButton->hide();
        m_rightButton->hide();
        break;
    }

    // A box shown again without busy stops the animation of the earlier
    // message as well as hiding it.
    m_busy->setIsBusy(busy);
    if (busy)
        m_busy->show();

    // Follows the texts, fonts and visibility, which decide the size. An owner that centres the
    // box must do so after this call.
    adjustSize();
    show();
}

void talMessageBox::setFontSizes(int titleSize, int textSize, int buttonSize)
{
    // QFont requires point sizes above zero.
    m_titleFont.setPointSize(titleSize);
    m_textFont.setPointSize(textSize);
    m_buttonFont.setPointSize(buttonSize);
}
