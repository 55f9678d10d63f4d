#pragma once
// The form of the start-up launcher: eight tiles in a grid on a 1200 x 650
// dialog and the logo text.

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QWidget;
class wMetroPanel;

namespace Ui {

class StartupWin
{
public:
    void setupUi(QWidget* dialog);
    // Window title "Form", empty tile texts (the tiles draw their own) and
    // the logo text.
    void retranslateUi(QWidget* dialog);

    QWidget* layoutWidget;
    QGridLayout* gridLayout;
    wMetroPanel* instrumentBtn;
    wMetroPanel* setupBtn;
    wMetroPanel* DUTBtn;
    QHBoxLayout* horizontalLayout_2;
    wMetroPanel* reportBtn;
    wMetroPanel* databaseBtn;
    QHBoxLayout* horizontalLayout;
    wMetroPanel* profileBtn;
    wMetroPanel* mControlBtn;
    wMetroPanel* operatorBtn;
    QLabel* lblLogo;
};

} // namespace Ui
