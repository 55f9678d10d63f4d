#pragma once
// What the on-screen keyboard and keypad share: one text field that a
// physical keyboard types into as well, an orange warning panel shown for
// 3000 ms, and the two signals by which the owner window takes the entry.
// sigClose() is always the last thing a confirm or cancel does, because the
// owner removes the entry widget in response.

#include <QWidget>

class QLabel;
class QLineEdit;

class wEntryWidget : public QWidget
{
    Q_OBJECT

public:
    // Gives the text field the keyboard focus; the owner calls it once the
    // entry widget sits in its overlay.
    void setTextFocus();

    // How long a warning stays up.
    static constexpr int kWarningMs = 3000;

signals:
    void sigTextEntered(QString text);
    void sigClose();

public slots:
    void hideWarning();

protected:
    explicit wEntryWidget(QWidget* parent);

    // Takes the finished form's text field and warning panel: puts the text
    // in (focused, all selected, editable), raises and hides the warning and
    // filters the field's events. With keypadEnterConfirms the keypad's
    // Enter key of a physical keyboard confirms like Return.
    void attachEntry(QLineEdit* field, QLabel* warning, const QString& text, bool keypadEnterConfirms);

    // Confirming: sigTextEntered() with the field's text, then sigClose().
    virtual void enter() = 0;
    void emitEntered();

    // Shows the warning; each call starts its own 3000 ms timer.
    void showWarning(const QString& text);

    // Puts text at the cursor (replacing a selection) and refocuses.
    void insertText(const QString& text);
    void refocus();

    bool eventFilter(QObject* watched, QEvent* event) override;

    QLineEdit* m_field = nullptr;
    QLabel* m_warning = nullptr;

private:
    bool m_keypadEnterConfirms = false;
};
