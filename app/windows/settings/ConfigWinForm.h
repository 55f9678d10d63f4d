/*
 * Declares the widget pointers of a settings form and the two methods that build it and set its
 * texts. The members are public, so the window that owns the form reaches its controls directly
 * through them.
 */
#pragma once
// The form of the settings window: the report and test-result controls in
// the visible 800 x 501 area, and four group boxes to the right of it
// (analysis, display, result files and the drive mapping).

class QComboBox;
// Only pointers to these classes appear below, so their names are enough and including this header
// pulls in no widget headers. Code that calls a member of a control must include that control's
// own header.
class QFrame;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QWidget;
class talButton;
class talCheckBox;
class talFlatButton;
class talLabel;

namespace Ui {

class ConfigWin
{
public:
    void setupUi(QWidget* window);
    void retranslateUi(QWidget* window);

    // None of these pointers has an initialiser, so a freshly made form holds no usable address in
    // them. Call setupUi before reading one.
    QFrame* fraBorder;
    talButton* pbClose;
    talLabel* lblTitle;
    QLabel* lblReports;
    QFrame* fraReports;
    QLabel* lblReportType;
    talFlatButton* widReportOption;
    QLabel* lbltemplate;
    QComboBox* templateCmbox;
    QLabel* lblLogo;
    QPushButton* wLogoFileName;
    talCheckBox* defectChkBox;
    talCheckBox* reportChkBox;
    QLabel* lblFileType;
    talFlatButton* widFileType;
    QLabel* lblReports_2;
    talCheckBox* clearImgChkBox;
    talCheckBox* detailsChkBox;

    QGroupBox* analysisGrp;
    talCheckBox* autoFocusChkBox;

    QGroupBox* displayGrp;
    QLabel* lblFont;
    QComboBox* fontSizecmbox;
    QLabel* lblDateTime;
    QComboBox* dateTimeCmbox;
    QLabel* lblLanguage;
    QComboBox* languageCmbox;
    QLabel* lblROI;
    QPushButton* roiBtn;
    QLabel* lblCrosshair;
    QPushButton* crosshairBtn;

    QGroupBox* reportsGrp;
    talCheckBox* xmlChkBox;
    talCheckBox* jsonChkBox;
    talCheckBox* burrowerChkBox;
    QGroupBox* sweepGrp;
    QLabel* lblexposure;
    QSpinBox* exposureSpinbox;
    QLabel* lblimages;
    QSpinBox* imagesSpinbox;
    QWidget* layoutWidget_4;
    QHBoxLayout* cyclesLayout;
    QLabel* lblCycles;
    QSpinBox* cycleSpinbox;

    QGroupBox* remoteGrp;
    QLabel* lblDrive;
    QComboBox* letterCmbox;
    QLineEdit* pathEditBox;
    QPushButton* mapBtn;
    QLabel* lblRemote;
    QComboBox* remoteCmbox;
    QPushButton* unmapBtn;
    QPushButton* refreshBtn;
    QPushButton* testBtn;
};

} // namespace Ui
