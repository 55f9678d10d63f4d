/*
 * Builds the widget tree of the settings window from fixed pixel positions, fonts, palettes and
 * starting states. setupUi creates the widgets, links the tab order and then calls retranslateUi,
 * which sets texts only and can run again after a language change without altering any choice.
 * Small helpers give each kind of widget a common look. The four groups placed directly on the
 * window start at x = 830, outside its initial width of 800, yet their controls exist and can be
 * read like the others.
 */
#include "ConfigWinForm.h"

#include "PlacedWidget.h"
#include "talButton.h"
#include "talCheckBox.h"
#include "talFlatButton.h"
#include "talLabel.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace {

QFont arial(int points, bool bold = false)
{
    QFont font("Arial", points);
    font.setBold(bold);
    return font;
}

// Labels, check boxes and group titles: white while active, black when
// inactive, grey when disabled.
void setTextColours(QWidget* w)
{
    // palette() gives a read-only reference, so a copy is changed and handed back; without
    // setPalette the widget would keep its old colours.
    QPalette pal = w->palette();
    pal.setColor(QPalette::Active, QPalette::WindowText, Qt::white);
    pal.setColor(QPalette::Inactive, QPalette::WindowText, Qt::black);
    pal.setColor(QPalette::Disabled, QPalette::WindowText, QColor(120, 120, 120));
    w->setPalette(pal);
}

// The label starts without text, which retranslateUi supplies. Most labels use the default 12
// points; the two section headings pass 18.
QLabel* label(QWidget* parent, const char* name, int x, int y, int width, int height, int points = 12)
{
    auto* l = placedWidget<QLabel>(parent, name, x, y, width, height);
    l->setFont(arial(points));
    setTextColours(l);
    return l;
}

talCheckBox* checkBox(QWidget* parent, const char* name, int x, int y, int width, int height)
{
    auto* c = placedWidget<talCheckBox>(parent, name, x, y, width, height);
    c->setFont(arial(12));
    c->setCheckable(true);
    // The box does not take keyboard focus, by click or by Tab, so using it leaves the focus where
    // it was.
    c->setFocusPolicy(Qt::NoFocus);
    c->setOffImage(QPixmap(":/unChecked"));
    c->setOnImage(QPixmap(":/Checked"));
    // The pressed image is the checked one, so an unchecked box already looks ticked while it is
    // held down.
    c->setDownImage(QPixmap(":/Checked"));
    setTextColours(c);
    return c;
}

QComboBox* comboBox(QWidget* parent, const char* name, int x, int y, int width, int height)
{
    auto* c = placedWidget<QComboBox>(parent, name, x, y, width, height);
    c->setFont(arial(12));
    return c;
}

QGroupBox* group(QWidget* parent, const char* name, int x, int y, int width, int height)
{
    auto* g = placedWidget<QGroupBox>(parent, name, x, y, width, height);
    g->setFont(arial(12));
    setTextColours(g);
    return g;
}

// The lower limit is 1, and setRange lifts the spin box's initial 0 to it, so an untouched box
// reads 1. The box starts disabled and shows its value without accepting input.
QSpinBox* spinBox(QWidget* parent, const char* name, int x, int y, int width, int height, int maximum)
{
    auto* s = placedWidget<QSpinBox>(parent, name, x, y, width, height);
    s->setFont(arial(12, true));
    s->setRange(1, maximum);
    s->setEnabled(false);
    return s;
}

// A checkable button with two captions, one for each state. It starts unchecked and so shows the
// text given to setText; setOnText supplies the caption for the checked state.
talFlatButton* twoWaySwitch(QWidget* parent, const char* name, int x, int y, int width, int height)
{
    auto* b = placedWidget<talFlatButton>(parent, name, x, y, width, height);
    b->setCheckable(true);
    b->setChecked(false);
    b->setDualText(true);
    b->setTextOnly(false);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// The two colour buttons: white (crosshair) and black (region of interest)
// in the active and disabled groups, light grey when inactive.
QPushButton* colourButton(QWidget* parent, const char* name, int x, int y, const QColor& colour)
{
    auto* b = placedWidget<QPushButton>(parent, name, x, y, 40, 40);
    // Any later resizing of the button is held between 35 and 40 pixels on each side.
    b->setMinimumSize(35, 35);
    b->setMaximumSize(40, 40);
    QPalette pal = b->palette();
    pal.setColor(QPalette::Active, QPalette::Button, colour);
    pal.setColor(QPalette::Disabled, QPalette::Button, colour);
    pal.setColor(QPalette::Inactive, QPalette::Button, QColor(240, 240, 240));
    b->setPalette(pal);
    return b;
}

} // namespace

namespace Ui {

// Each widget becomes a child of the window or of a frame, group or container inside it, so Qt
// deletes them all with the window and the members are plain borrowed pointers. Call it once,
// before any member is used; a second call would add a second set of children.
void ConfigWin::setupUi(QWidget* window)
{
    // A name the caller has already given the window is kept.
    if (window->objectName().isEmpty())
        window->setObjectName("ConfigWin");
    window->resize(800, 550);
    QPalette pal = window->palette();
    for (auto g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        pal.setColor(g, QPalette::Window, QColor(48, 48, 48));
    window->setPalette(pal);

    fraBorder = placedWidget<QFrame>(window, "fraBorder", 0, 0, 800, 501);
    fraBorder->setFrameShape(QFrame::NoFrame);
    QPalette border = fraBorder->palette();
    for (auto g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        border.setColor(g, QPalette::WindowText, QColor(102, 102, 102));
    fraBorder->setPalette(border);

    pbClose = placedWidget<talButton>(fraBorder, "pbClose", 10, 10, 61, 61);
    pbClose->setOffImage(QPixmap(":/BackArrowIcon"));
    pbClose->setDownImage(QPixmap(":/BackArrowDown"));
    lblTitle = placedWidget<talLabel>(fraBorder, "lblTitle", 90, 10, 881, 61);
    lblTitle->setFont(arial(20));
    lblTitle->setAutoFillBackground(false);
    setTextColours(lblTitle);
    lblReports = label(fraBorder, "lblReports", 90, 100, 351, 29, 18);

    // Positions inside the frame count from its own corner, so widReportOption at (120, 10) lies
    // at (230, 140) in the window. The rows are 50 pixels apart, from y = 10 to y = 210, and the
    // last ends at 241 within the height of 251.
    fraReports = placedWidget<QFrame>(fraBorder, "fraReports", 110, 130, 601, 251);
    fraReports->setFrameShape(QFrame::NoFrame);
    lblReportType = label(fraReports, "lblReportType", 10, 10, 102, 29);
    widReportOption = twoWaySwitch(fraReports, "widReportOption", 120, 10, 211, 31);
    lbltemplate = label(fraReports, "lbltemplate", 10, 60, 101, 31);
    templateCmbox = comboBox(fraReports, "templateCmbox", 120, 60, 471, 31);
    lblLogo = label(fraReports, "lblLogo", 10, 110, 102, 29);
    wLogoFileName = placedWidget<QPushButton>(fraReports, "wLogoFileName", 120, 110, 471, 31);
    wLogoFileName->setFont(arial(10));
    defectChkBox = checkBox(fraReports, "defectChkBox", 10, 160, 181, 31);
    reportChkBox = checkBox(fraReports, "reportChkBox", 210, 160, 371, 31);
    reportChkBox->setChecked(true);
    lblFileType = label(fraReports, "lblFileType", 10, 210, 102, 29);
    // The file type row is created but hidden. The switch can still be set and read, as
    // readSettings and writeSettings do.
    lblFileType->hide();
    widFileType = twoWaySwitch(fraReports, "widFileType", 120, 210, 211, 31);
    widFileType->hide();

    lblReports_2 = label(fraBorder, "lblReports_2", 90, 390, 351, 29, 18);
    clearImgChkBox = checkBox(fraBorder, "clearImgChkBox", 120, 430, 581, 31);
    clearImgChkBox->setChecked(true);
    detailsChkBox = checkBox(fraBorder, "detailsChkBox", 120, 470, 521, 31);

    // Groups have their own coordinates too: the check box at (10, 30) in this group lies at (840,
    // 340) in the window.
    analysisGrp = group(window, "analysisGrp", 830, 310, 261, 81);
    autoFocusChkBox = checkBox(analysisGrp, "autoFocusChkBox", 10, 30, 241, 31);

    displayGrp = group(window, "displayGrp", 830, 400, 621, 181);
    lblFont = label(displayGrp, "lblFont", 10, 30, 111, 31);
    fontSizecmbox = comboBox(displayGrp, "fontSizecmbox", 130, 30, 161, 31);
    // Three blank entries hold the places for the size names, because retranslateUi renames
    // entries by index and needs them to exist. Index 1, the middle size, is selected before it
    // has a text.
    fontSizecmbox->addItems({QString(), QString(), QString()});
    fontSizecmbox->setCurrentIndex(1);
    lblDateTime = label(displayGrp, "lblDateTime", 10, 80, 111, 31);
    dateTimeCmbox = comboBox(displayGrp, "dateTimeCmbox", 130, 80, 221, 31);
    // These entries are format patterns that getDateTimeFormat() returns unchanged, so they are
    // set here and not passed through translation.
    dateTimeCmbox->addItems({"yyyy-MM-dd hh:mm:ss", "dd-MM-yyyy hh:mm:ss"});
    dateTimeCmbox->setCurrentIndex(0);
    lblLanguage = label(displayGrp, "lblLanguage", 10, 130, 111, 31);
    languageCmbox = comboBox(displayGrp, "languageCmbox", 130, 130, 221, 31);
    languageCmbox->setEnabled(false);
    lblROI = label(displayGrp, "lblROI", 380, 30, 131, 31);
    // The button is taller than its label, so it starts 5 pixels higher to share its middle line:
    // 25 + 20 = 45 against 30 + 15.5 = 45.5. The crosshair row does the same with 75 and 80.
    roiBtn = colourButton(displayGrp, "roiBtn", 520, 25, Qt::black);
    lblCrosshair = label(displayGrp, "lblCrosshair", 380, 80, 131, 31);
    crosshairBtn = colourButton(displayGrp, "crosshairBtn", 520, 75, Qt::white);

    reportsGrp = group(window, "reportsGrp", 830, 20, 941, 281);
    xmlChkBox = checkBox(reportsGrp, "xmlChkBox", 10, 30, 281, 31);
    jsonChkBox = checkBox(reportsGrp, "jsonChkBox", 10, 70, 281, 31);
    burrowerChkBox = checkBox(reportsGrp, "burrowerChkBox", 10, 110, 281, 31);
    // This group is nested in the reports group, so its corner (310, 30) lies at (1140, 50) in the
    // window, and hiding the outer group hides it as well.
    sweepGrp = group(reportsGrp, "sweepGrp", 310, 30, 611, 121);
    lblexposure = label(sweepGrp, "lblexposure", 10, 30, 131, 31);
    exposureSpinbox = spinBox(sweepGrp, "exposureSpinbox", 150, 30, 101, 31, 1000);
    lblimages = label(sweepGrp, "lblimages", 280, 30, 131, 31);
    imagesSpinbox = spinBox(sweepGrp, "imagesSpinbox", 420, 30, 101, 31, 100);
    imagesSpinbox->setValue(1);
    // This container holds the one row arranged by a layout rather than by fixed positions. The
    // zero margins below give the label and the spin box its full 241 by 33 pixels.
    layoutWidget_4 = placedWidget<QWidget>(reportsGrp, "layoutWidget_4", 310, 170, 241, 33);
    cyclesLayout = new QHBoxLayout(layoutWidget_4);
    // The object name differs from the member name; a lookup by name has to use this one.
    cyclesLayout->setObjectName("horizontalLayout_4");
    cyclesLayout->setContentsMargins(0, 0, 0, 0);
    lblCycles = new QLabel(layoutWidget_4);
    lblCycles->setObjectName("lblCycles");
    lblCycles->setFont(arial(12, true));
    setTextColours(lblCycles);
    cyclesLayout->addWidget(lblCycles);
    // The position 0, 0 is only a placeholder, since the layout places the spin box once it is
    // added.
    cycleSpinbox = spinBox(layoutWidget_4, "cycleSpinbox", 0, 0, 101, 31, 1000);
    cyclesLayout->addWidget(cycleSpinbox);

    // Both combo boxes start empty here; slotRefreshRemoteDrives fills them with the free letters
    // and the mounted drives.
    remoteGrp = group(window, "remoteGrp", 830, 590, 621, 191);
    lblDrive = label(remoteGrp, "lblDrive", 10, 30, 111, 31);
    letterCmbox = comboBox(remoteGrp, "letterCmbox", 130, 30, 81, 31);
    pathEditBox = placedWidget<QLineEdit>(remoteGrp, "pathEditBox", 220, 30, 281, 31);
    mapBtn = placedWidget<QPushButton>(remoteGrp, "mapBtn", 510, 30, 101, 31);
    lblRemote = label(remoteGrp, "lblRemote", 10, 90, 111, 31);
    remoteCmbox = comboBox(remoteGrp, "remoteCmbox", 130, 90, 81, 31);
    unmapBtn = placedWidget<QPushButton>(remoteGrp, "unmapBtn", 220, 90, 101, 31);
    refreshBtn = placedWidget<QPushButton>(remoteGrp, "refreshBtn", 330, 90, 101, 31);
    // A starting state only: slotRefreshRemoteDrives, called from the window's constructor,
    // enables or disables the refresh, test and unmap buttons by whether a drive is listed.
    refreshBtn->setEnabled(false);
    testBtn = placedWidget<QPushButton>(remoteGrp, "testBtn", 440, 90, 101, 31);
    testBtn->setEnabled(false);

    // The array copies the pointers, so it has to come after the last widget is created.
    QWidget* order[] = {pbClose,        templateCmbox,  defectChkBox,   reportChkBox,   clearImgChkBox,
                        detailsChkBox,  languageCmbox,  roiBtn,         crosshairBtn,   burrowerChkBox,
                        jsonChkBox,     xmlChkBox,      remoteCmbox,    mapBtn,         unmapBtn,
                        testBtn,        letterCmbox,    refreshBtn,     pathEditBox,    dateTimeCmbox,
                        fontSizecmbox,  autoFocusChkBox, exposureSpinbox, imagesSpinbox, cycleSpinbox};
    // Links neighbours in pairs, the first being pbClose to templateCmbox; 25 entries make 24
    // links. The length is computed from the array, so a new entry needs no change to the loop.
    for (size_t i = 1; i < sizeof order / sizeof order[0]; ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);

    // Comes last because it sets a text on widgets from every part of the form.
    retranslateUi(window);
}

// The context "ConfigWin" and the English text together are the key into the loaded translation. A
// text without an entry is shown in English, so rewording one here also calls for the same change
// in the translation files.
void ConfigWin::retranslateUi(QWidget* window)
{
    window->setWindowTitle(QCoreApplication::translate("ConfigWin", "Form"));
    lblTitle->setText(QCoreApplication::translate("ConfigWin", "Application Settings and Preferences"));
    lblReports->setText(QCoreApplication::translate("ConfigWin", "Reports"));
    lblReportType->setText(QCoreApplication::translate("ConfigWin", "Report Type"));
    // The first text belongs to the unchecked state and the second to the checked one, which
    // isPerFiberReport() returns as true. Swapping them would turn round the meaning of saved
    // settings.
    widReportOption->setText(QCoreApplication::translate("ConfigWin", "All Fibers"));
    widReportOption->setOnText(QCoreApplication::translate("ConfigWin", "Per Fiber"));
    lbltemplate->setText(QCoreApplication::translate("ConfigWin", "Template"));
    lblLogo->setText(QCoreApplication::translate("ConfigWin", "Logo"));
    defectChkBox->setText(QCoreApplication::translate("ConfigWin", "Defect Overlay"));
    reportChkBox->setText(QCoreApplication::translate("ConfigWin", "Generate Reports Automatically"));
    lblFileType->setText(QCoreApplication::translate("ConfigWin", "File Type"));
    // Unchecked stands for PDF and checked for HTML, matching the flag that sigSetReportformat
    // carries.
    widFileType->setText(QCoreApplication::translate("ConfigWin", "PDF"));
    widFileType->setOnText(QCoreApplication::translate("ConfigWin", "HTML"));
    lblReports_2->setText(QCoreApplication::translate("ConfigWin", "Test Results"));
    clearImgChkBox->setText(QCoreApplication::translate("ConfigWin", "Clear Images (Users/Public/GlintraxAPEX/cache) on Exit"));
    detailsChkBox->setText(QCoreApplication::translate("ConfigWin", "Include Inspection Details in RESTAPI Results"));

    analysisGrp->setTitle(QCoreApplication::translate("ConfigWin", "Analysis"));
    autoFocusChkBox->setText(QCoreApplication::translate("ConfigWin", "Continuous Auto-Focus"));
    displayGrp->setTitle(QCoreApplication::translate("ConfigWin", "Display"));
    lblFont->setText(QCoreApplication::translate("ConfigWin", "Font Size"));
    // The order has to stay small, medium, large: the settings file and sigFontSizeChanged carry
    // only the index, not the text.
    fontSizecmbox->setItemText(0, QCoreApplication::translate("ConfigWin", "Small"));
    fontSizecmbox->setItemText(1, QCoreApplication::translate("ConfigWin", "Medium"));
    fontSizecmbox->setItemText(2, QCoreApplication::translate("ConfigWin", "Large"));
    lblDateTime->setText(QCoreApplication::translate("ConfigWin", "Date/Time"));
    lblLanguage->setText(QCoreApplication::translate("ConfigWin", "Language"));
    lblROI->setText(QCoreApplication::translate("ConfigWin", "ROI Color"));
    lblCrosshair->setText(QCoreApplication::translate("ConfigWin", "Crosshair Color"));
    reportsGrp->setTitle(QCoreApplication::translate("ConfigWin", "Reports"));
    xmlChkBox->setText(QCoreApplication::translate("ConfigWin", "Generate XML File"));
    jsonChkBox->setText(QCoreApplication::translate("ConfigWin", "Generate Json File"));
    // Widgets that the window's constructor hides get their texts too, so they would be labelled
    // if shown.
    burrowerChkBox->setText(QCoreApplication::translate("ConfigWin", "Generate Burrower Files"));
    sweepGrp->setTitle(QCoreApplication::translate("ConfigWin", "Exposure Sweep"));
    lblexposure->setText(QCoreApplication::translate("ConfigWin", "Increment (us)"));
    lblimages->setText(QCoreApplication::translate("ConfigWin", "Images/cycle"));
    lblCycles->setText(QCoreApplication::translate("ConfigWin", "Cycles"));
    // These are captions only. The drive slots read the two combo boxes and the path field, so
    // translating the captions cannot affect a mapping.
    remoteGrp->setTitle(QCoreApplication::translate("ConfigWin", "Remote"));
    lblDrive->setText(QCoreApplication::translate("ConfigWin", "Drive Letter:"));
    mapBtn->setText(QCoreApplication::translate("ConfigWin", "Map"));
    lblRemote->setText(QCoreApplication::translate("ConfigWin", "Remote Drives:"));
    unmapBtn->setText(QCoreApplication::translate("ConfigWin", "UnMap"));
    refreshBtn->setText(QCoreApplication::translate("ConfigWin", "Refresh"));
    testBtn->setText(QCoreApplication::translate("ConfigWin", "Test"));
}

} // namespace Ui
