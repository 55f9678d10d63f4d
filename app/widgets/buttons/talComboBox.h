#pragma once
// A combo box run from a keypad: Return or Enter opens its list, the arrow
// keys move the focus on. Keys never change the selection, and typed
// letters do not search.

#include <QComboBox>

class talComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit talComboBox(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
