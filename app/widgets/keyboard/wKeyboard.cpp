/*
 * Turns clicks on the on-screen keys into text in the entry field and hands that text over once it
 * passes the chosen check. Character slots other than 7 and space go through typeKey(), which
 * reads the character off the key's own label, so the labels set by setKeyCaps() decide what is
 * typed. Shift and caps lock share one state with those labels. Enter runs validateText() and
 * emits only on success; otherwise a warning is shown and nothing is handed over.
 */
#include "wKeyboard.h"

#include "wKeyboardForm.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

wKeyboard::wKeyboard(QString title, QString text, QWidget* parent)
    : wEntryWidget(parent)
    , ui(new Ui::wKeyboard)
{
    // The widget pointers in ui are unset until setupUi() has run, so every later step here
    // depends on it coming first.
    ui->setupUi(this);
    ui->lblTitle->setText(title);
    setKeyCaps(0);
    m_validationMode = validateNone;
    attachEntry(ui->txtValue, ui->lblWarning, text, false);
}

wKeyboard::~wKeyboard()
{
    // Frees only the struct of pointers; the widgets themselves are children of this one and Qt
    // deletes them.
    delete ui;
}

void wKeyboard::setValidationMode(int mode)
{
    m_validationMode = mode;
}

void wKeyboard::setPasswordMode()
{
    ui->txtValue->setEchoMode(QLineEdit::Password);
}

// Any state but 0 shows the shifted caps, so one-shot shift and caps lock look alike on the keys;
// only m_keyCapState tells them apart.
void wKeyboard::setKeyCaps(int state)
{
    m_keyCapState = state;
    for (const auto& key : ui->keys)
        key.button->setText(state == 0 ? key.lower : key.shifted);
}

void wKeyboard::typeText(const QString& text)
{
    // Shift followed by the A key inserts "A", then state 1 falls back to 0 and the lower-case
    // caps return. Caps lock (2) is left alone.
    insertText(text);
    if (m_keyCapState == 1)
        setKeyCaps(0);
}

void wKeyboard::typeKey(QPushButton* key)
{
    // The label is typed literally, so a key whose label differs from its character needs a slot
    // of its own, as 7 and space have.
    typeText(key->text());
}

bool wKeyboard::validateText()
{
    // An empty text passes in every mode; a caller that needs a value must check for that itself.
    const QString text = ui->txtValue->text();
    if (text.isEmpty())
        return true;
    switch (m_validationMode) {
    case validateNumber:
    case validatePositiveNumber: {
        bool ok = false;
        const double value = text.toDouble(&ok);
        if (!ok) {
            showWarning(tr("Must be a valid number."));
            return false;
        }
        if (m_validationMode == validatePositiveNumber && value < 0) {
            showWarning(tr("Must be a valid positive number."));
            return false;
        }
        return true;
    }
    case validateIPAddress: {
        // Empty parts must be kept: "1.2..3.4" then splits into five parts and fails the count,
        // while dropping them would leave four good ones.
        const QStringList parts = text.split('.', Qt::KeepEmptyParts);
        bool valid = parts.size() == 4;
        for (int i = 0; valid && i < parts.size(); ++i) {
            bool ok = false;
            // The fixed base 10 reads "010" as 10, not as octal. A part such as "256" converts but
            // fails the range.
            const int value = parts[i].toInt(&ok, 10);
            valid = !parts[i].isEmpty() && ok && value >= 0 && value <= 255;
        }
        if (!valid)
            showWarning(tr("Invalid IP Address."));
        return valid;
    }
    case validateFileName:
        // These two are refused only in first place: "-ab" fails, "a-b" passes. The characters of
        // the loop below are refused anywhere.
        if (text.startsWith('-') || text.startsWith('~')) {
            showWarning("File name can not begin with the - or ~ character.");
            return false;
        }
        for (QChar c : QString(" `!*\"/\\")) {
            if (text.contains(c)) {
                showWarning("File name can not contain the ` ! * \" / \\ and [space] characters.");
                return false;
            }
        }
        return true;
    // Reached by validateNone and by numbers outside the enum, since the mode is a plain int.
    default:
        return true;
    }
}

void wKeyboard::enter()
{
    if (validateText())
        emitEntered();
}

void wKeyboard::on_pbEnter_clicked() { enter(); }
void wKeyboard::on_pbClose_clicked() { emit sigClose(); }

void wKeyboard::on_pbBack_clicked()
{
    // Removes the selection if there is one, else the character before the cursor. Editing keys
    // bypass typeText(), so a pending one-shot shift survives them.
    ui->txtValue->backspace();
    refocus();
}

void wKeyboard::on_pbDel_clicked()
{
    ui->txtValue->del();
    refocus();
}

void wKeyboard::on_pbShift_clicked()
{
    // From caps lock (2) this goes to 0, so shift also releases caps lock.
    setKeyCaps(m_keyCapState == 0 ? 1 : 0);
}

void wKeyboard::on_pbCaps_clicked()
{
    // From one-shot shift (1) this goes straight to caps lock.
    setKeyCaps(m_keyCapState == 2 ? 0 : 2);
}

// The ampersand's cap reads "&&" (a button shows one); the key types one.
void wKeyboard::on_pbNumber7_clicked() { typeText(m_keyCapState == 0 ? "7" : "&"); }
// The cap reads "space", so typeKey() would insert that word. Going through typeText() still ends
// a one-shot shift.
void wKeyboard::on_pbSpace_clicked() { typeText(" "); }

// These slots are connected by name at run time: renaming one, or its key's object name, still
// compiles but leaves the key dead.
void wKeyboard::on_pbNumber0_clicked() { typeKey(ui->pbNumber0); }
void wKeyboard::on_pbNumber1_clicked() { typeKey(ui->pbNumber1); }
void wKeyboard::on_pbNumber2_clicked() { typeKey(ui->pbNumber2); }
void wKeyboard::on_pbNumber3_clicked() { typeKey(ui->pbNumber3); }
void wKeyboard::on_pbNumber4_clicked() { typeKey(ui->pbNumber4); }
void wKeyboard::on_pbNumber5_clicked() { typeKey(ui->pbNumber5); }
void wKeyboard::on_pbNumber6_clicked() { typeKey(ui->pbNumber6); }
void wKeyboard::on_pbNumber8_clicked() { typeKey(ui->pbNumber8); }
void wKeyboard::on_pbNumber9_clicked() { typeKey(ui->pbNumber9); }
void wKeyboard::on_pbLetterA_clicked() { typeKey(ui->pbLetterA); }
void wKeyboard::on_pbLetterB_clicked() { typeKey(ui->pbLetterB); }
void wKeyboard::on_pbLetterC_clicked() { typeKey(ui->pbLetterC); }
void wKeyboard::on_pbLetterD_clicked() { typeKey(ui->pbLetterD); }
void wKeyboard::on_pbLetterE_clicked() { typeKey(ui->pbLetterE); }
void wKeyboard::on_pbLetterF_clicked() { typeKey(ui->pbLetterF); }
void wKeyboard::on_pbLetterG_clicked() { typeKey(ui->pbLetterG); }
void wKeyboard::on_pbLetterH_clicked() { typeKey(ui->pbLetterH); }
void wKeyboard::on_pbLetterI_clicked() { typeKey(ui->pbLetterI); }
void wKeyboard::on_pbLetterJ_clicked() { typeKey(ui->pbLetterJ); }
void wKeyboard::on_pbLetterK_clicked() { typeKey(ui->pbLetterK); }
void wKeyboard::on_pbLetterL_clicked() { typeKey(ui->pbLetterL); }
void wKeyboard::on_pbLetterM_clicked() { typeKey(ui->pbLetterM); }
void wKeyboard::on_pbLetterN_clicked() { typeKey(ui->pbLetterN); }
void wKeyboard::on_pbLetterO_clicked() { typeKey(ui->pbLetterO); }
void wKeyboard::on_pbLetterP_clicked() { typeKey(ui->pbLetterP); }
void wKeyboard::on_pbLetterQ_clicked() { typeKey(ui->pbLetterQ); }
void wKeyboard::on_pbLetterR_clicked() { typeKey(ui->pbLetterR); }
void wKeyboard::on_pbLetterS_clicked() { typeKey(ui->pbLetterS); }
void wKeyboard::on_pbLetterT_clicked() { typeKey(ui->pbLetterT); }
void wKeyboard::on_pbLetterU_clicked() { typeKey(ui->pbLetterU); }
void wKeyboard::on_pbLetterV_clicked() { typeKey(ui->pbLetterV); }
void wKeyboard::on_pbLetterW_clicked() { typeKey(ui->pbLetterW); }
void wKeyboard::on_pbLetterX_clicked() { typeKey(ui->pbLetterX); }
void wKeyboard::on_pbLetterY_clicked() { typeKey(ui->pbLetterY); }
void wKeyboard::on_pbLetterZ_clicked() { typeKey(ui->pbLetterZ); }
void wKeyboard::on_pbBackQuote_clicked() { typeKey(ui->pbBackQuote); }
void wKeyboard::on_pbMinus_clicked() { typeKey(ui->pbMinus); }
void wKeyboard::on_pbEqual_clicked() { typeKey(ui->pbEqual); }
void wKeyboard::on_pbBracket1_clicked() { typeKey(ui->pbBracket1); }
void wKeyboard::on_pbBracket2_clicked() { typeKey(ui->pbBracket2); }
void wKeyboard::on_pbBackslash_clicked() { typeKey(ui->pbBackslash); }
void wKeyboard::on_pbSemicolon_clicked() { typeKey(ui->pbSemicolon); }
void wKeyboard::on_pbQuote_clicked() { typeKey(ui->pbQuote); }
void wKeyboard::on_pbComma_clicked() { typeKey(ui->pbComma); }
void wKeyboard::on_pbPeriod_clicked() { typeKey(ui->pbPeriod); }
void wKeyboard::on_pbSlash_clicked() { typeKey(ui->pbSlash); }
