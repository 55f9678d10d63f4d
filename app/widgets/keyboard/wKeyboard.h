#pragma once
// The full on-screen keyboard of the entry overlay: title, text field, 53
// keys with one-shot shift and caps lock, a close key and a warning panel.
// Enter checks the text by the validation mode and hands it over by
// sigTextEntered(); Escape in the field and the close key only close.

#include "wEntryWidget.h"

class QPushButton;

namespace Ui {
class wKeyboard;
}

class wKeyboard : public wEntryWidget
{
    Q_OBJECT

public:
    enum ValidationMode {
        validateNone = 0,
        validateNumber = 1,
        validatePositiveNumber = 2,
        validateIPAddress = 3,
        validateFileName = 4,
    };

    wKeyboard(QString title, QString text, QWidget* parent = nullptr);
    ~wKeyboard() override;

    // Any value outside 0 to 4 accepts every text.
    void setValidationMode(int mode);
    // Hides the typed text (password echo).
    void setPasswordMode();

    int validationMode() const { return m_validationMode; }
    // 0 lower case, 1 one-shot shift, 2 caps lock.
    int keyCapState() const { return m_keyCapState; }

public slots:
    void on_pbNumber0_clicked();
    void on_pbNumber1_clicked();
    void on_pbNumber2_clicked();
    void on_pbNumber3_clicked();
    void on_pbNumber4_clicked();
    void on_pbNumber5_clicked();
    void on_pbNumber6_clicked();
    void on_pbNumber7_clicked();
    void on_pbNumber8_clicked();
    void on_pbNumber9_clicked();
    void on_pbLetterA_clicked();
    void on_pbLetterB_clicked();
    void on_pbLetterC_clicked();
    void on_pbLetterD_clicked();
    void on_pbLetterE_clicked();
    void on_pbLetterF_clicked();
    void on_pbLetterG_clicked();
    void on_pbLetterH_clicked();
    void on_pbLetterI_clicked();
    void on_pbLetterJ_clicked();
    void on_pbLetterK_clicked();
    void on_pbLetterL_clicked();
    void on_pbLetterM_clicked();
    void on_pbLetterN_clicked();
    void on_pbLetterO_clicked();
    void on_pbLetterP_clicked();
    void on_pbLetterQ_clicked();
    void on_pbLetterR_clicked();
    void on_pbLetterS_clicked();
    void on_pbLetterT_clicked();
    void on_pbLetterU_clicked();
    void on_pbLetterV_clicked();
    void on_pbLetterW_clicked();
    void on_pbLetterX_clicked();
    void on_pbLetterY_clicked();
    void on_pbLetterZ_clicked();
    void on_pbBackQuote_clicked();
    void on_pbMinus_clicked();
    void on_pbEqual_clicked();
    void on_pbBack_clicked();
    void on_pbDel_clicked();
    void on_pbBracket1_clicked();
    void on_pbBracket2_clicked();
    void on_pbBackslash_clicked();
    void on_pbCaps_clicked();
    void on_pbSemicolon_clicked();
    void on_pbQuote_clicked();
    void on_pbShift_clicked();
    void on_pbComma_clicked();
    void on_pbPeriod_clicked();
    void on_pbSlash_clicked();
    void on_pbSpace_clicked();
    void on_pbEnter_clicked();
    void on_pbClose_clicked();

protected:
    void enter() override;

private:
    // Labels every key with its lower-case cap (state 0) or shifted cap.
    void setKeyCaps(int state);
    // Checks the text by the validation mode; a refused text shows why.
    bool validateText();
    // A character key: inserts its cap, and a one-shot shift ends.
    void typeKey(QPushButton* key);
    void typeText(const QString& text);

    Ui::wKeyboard* ui;
    int m_keyCapState = 0;
    int m_validationMode = validateNone;
};
