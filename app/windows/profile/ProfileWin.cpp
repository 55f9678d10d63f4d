/*
 * Shows one inspection profile at a time for editing and gives the current settings to callers
 * through its getters. Choosing an entry in profileCmbox clears the zone fields, reads the file
 * and spreads it over the widgets. The switches and sensitivities live in the widgets themselves,
 * while the zones live in the zones list, whose element i belongs to row i of zonelstWid; code
 * that adds or removes one must do the same to the other. Editing a zone field changes nothing in
 * that list until Add or Update, and Update also gathers everything into an InspectionProfile and
 * writes it to the chosen file.
 */
#include "ProfileWin.h"

#include "FileNames.h"
#include "Globals.h"
#include "InspectionProfile.h"
#include "Theme.h"
#include "ui_ProfileWin.h"

#include <QColorDialog>
#include <QDebug>
#include <QDir>
#include <QIntValidator>
#include <QLineEdit>
#include <QPixmap>
#include <QScrollBar>

#include <algorithm>

namespace {


// The fields show ten times the sensitivity, so "25" gives 2.5. Text that is not a number gives 0.
float tenth(const QLineEdit* field)
{
    return field->text().toFloat() / 10.0f;
}

// A sensitivity into its slider (truncated, within the slider's range) and
// its number field (the exact value times 10).
void applySensitivity(double value, QScrollBar* slider, QLineEdit* field)
{
    const double times10 = value * 10.0;
    slider->setValue(static_cast<int>(qBound(double(slider->minimum()), times10,
                                             double(slider->maximum()))));
    // This must follow the slider. Once the slots are connected, moving the slider writes its
    // whole number into the field, and this line puts the exact value back: 2.57 sets the slider
    // to 25, the field briefly to "25" and then to "25.7".
    field->setText(QString::number(times10, 'g', 6));
}

// Profile files in the order a Windows listing gives them: by name without
// regard to case (names equal but for case by their exact text), so that the
// first two entries are the same files on every run.
QStringList profileFiles()
{
    return zh::files::listFilesByName(g_profilesDir, {"*.json"});
}

} // namespace

ProfileWin::ProfileWin(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::ProfileWin)
{
    // setupUi also connects the on_<object>_<signal> slots by name, so renaming a widget or such a
    // slot silently breaks the link.
    ui->setupUi(this);
    setWindowFlags(Qt::CustomizeWindowHint | Qt::WindowStaysOnTopHint);
    setStyleSheet(Theme::namedDarkWindow("ProfileWin"));

    // The validator limits typing, but an empty field is still possible, and getCladdingDiameter
    // then returns 0.
    ui->claddingDiatxtbox->setValidator(new QIntValidator(1, 999, this));
    // The core diameter is the property named like the chosen entry.
    ui->coreDiaCmbox->setProperty("Single Mode (9.0)", 9.0);
    ui->coreDiaCmbox->setProperty("Multi Mode (50.0)", 50.0);
    ui->coreDiaCmbox->setProperty("Multi Mode (62.5)", 62.5);

    for (talCheckBox* box : {ui->scratchChkbox, ui->darkScratchChkbox}) {
        box->setOffImage(QPixmap(":/unChecked"));
        box->setOnImage(QPixmap(":/Checked"));
        box->setDownImage(QPixmap(":/Checked"));
        box->setFocusPolicy(Qt::NoFocus);
        box->setStyleSheet(Theme::kWhiteCheckBox);
    }
    for (QLineEdit* field : {ui->lblDirtNum, ui->lblChipNum, ui->lblFerruleNum, ui->lblScratchNum})
        field->setStyleSheet(Theme::kProfileNumber);
    ui->closeBtn->setOffImage(QPixmap(":/Cancel"));
    ui->closeBtn->setFocusPolicy(Qt::NoFocus);

    for (const QString& name : profileFiles())
        ui->profileCmbox->addItem(name);
    // The first profile is read here, before the connections below. Adding the first entry already
    // changed the current index, and an earlier connection would have read the file twice.
    readProfile(ui->profileCmbox->currentText());

    connect(ui->closeBtn, &QAbstractButton::clicked, this, &ProfileWin::closeWindow);
    connect(ui->dirtSlider, &QAbstractSlider::valueChanged, this, &ProfileWin::slotSetDirtNum);
    connect(ui->chipSlider, &QAbstractSlider::valueChanged, this, &ProfileWin::slotSetChipNum);
    connect(ui->ferruleSlider, &QAbstractSlider::valueChanged, this, &ProfileWin::slotSetFerruleNum);
    connect(ui->scratchSlider, &QAbstractSlider::valueChanged, this, &ProfileWin::slotSetScratchNum);
    connect(ui->profileCmbox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this](int index) { readProfile(ui->profileCmbox->itemText(index)); });
}

ProfileWin::~ProfileWin()
{
    // Frees only the structure of pointers; the widgets are children of this window and go with
    // it.
    delete ui;
}

float ProfileWin::getDirtSensitivity() const
{
    return tenth(ui->lblDirtNum);
}

float ProfileWin::getChipSensitivity() const
{
    return tenth(ui->lblChipNum);
}

float ProfileWin::getFerruleSensitivity() const
{
    return tenth(ui->lblFerruleNum);
}

float ProfileWin::getScratchSensitivity() const
{
    return tenth(ui->lblScratchNum);
}

float ProfileWin::getCladdingDiameter() const
{
    return ui->claddingDiatxtbox->text().toFloat();
}

float ProfileWin::getCoreDiameter() const
{
    // The entry text is the key of the property set in the constructor, so the two must match
    // exactly. An entry without such a property gives 0.
    const QByteArray name = ui->coreDiaCmbox->currentText().toUtf8();
    return ui->coreDiaCmbox->property(name.constData()).toFloat();
}

float ProfileWin::getMaxZoneDiameter() const
{
    // Takes the last zone in list order without comparing diameters; 250 stands in when there are
    // no zones.
    return zones.isEmpty() ? 250.0f : static_cast<float>(zones.last().OuterDiameterUM);
}

QString ProfileWin::getProfileName() const
{
    return ui->profileCmbox->currentText();
}

bool ProfileWin::isFindScratches() const
{
    return ui->scratchChkbox->isChecked();
}

bool ProfileWin::isFindDarkScratches() const
{
    return ui->darkScratchChkbox->isChecked();
}

void ProfileWin::setProfileIndex(int index)
{
    // A changed index triggers readProfile through the combo box signal. Setting the index it
    // already has emits nothing, so the file is not read again.
    ui->profileCmbox->setCurrentIndex(index);
}

void ProfileWin::closeWindow()
{
    close();
}

void ProfileWin::readProfile(QString name)
{
    // Clearing comes first because applyProfile appends to the zone list; otherwise the old rows
    // would stay in front of the new ones.
    clearFields();
    applyProfile(InspectionProfile::read(g_profilesDir + name));
}

void ProfileWin::applyProfile(const InspectionProfile& profile)
{
    // Both switches follow the file, so that the save at close writes back
    // what the file said.
    if (profile.hasScratchSwitches) {
        ui->scratchChkbox->setChecked(profile.findScratches);
        ui->darkScratchChkbox->setChecked(profile.findDarkScratches);
    }
    // clearFields leaves the sensitivities and switches alone, so a profile without them keeps the
    // values shown before.
    if (profile.hasSensitivities) {
        applySensitivity(profile.chipSensitivity, ui->chipSlider, ui->lblChipNum);
        applySensitivity(profile.dirtSensitivity, ui->dirtSlider, ui->lblDirtNum);
        applySensitivity(profile.ferruleSensitivity, ui->ferruleSlider, ui->lblFerruleNum);
        applySensitivity(profile.scratchSensitivity, ui->scratchSlider, ui->lblScratchNum);
    }
    zones = profile.zones;
    for (const InspectionZone& zone : zones)
        ui->zonelstWid->addItem(zone.ZoneName);
    if (!zones.isEmpty()) {
        // Selecting a row from code does not emit clicked, so the fields are filled explicitly.
        showZone(zones.first());
        ui->zonelstWid->setCurrentRow(0);
    }
}

void ProfileWin::clearFields()
{
    ui->zonelstWid->clear();
    ui->zoneNametxtbox->clear();
    ui->innerDiatxtbox->clear();
    ui->outerDiatxtbox->clear();
    ui->defectNumtxtbox->clear();
    ui->scratchNumtxtbox->clear();
    setButtonColor(Qt::black);
    zones.clear();
}

void ProfileWin::showZone(const InspectionZone& zone)
{
    ui->zoneNametxtbox->setText(zone.ZoneName);
    setButtonColor(zone.Color);
    // Six significant digits are shown, so 126.12345 appears as 126.123, and Update takes that
    // shorter value back into the zone.
    ui->innerDiatxtbox->setText(QString::number(zone.InnerDiameterUM, 'g', 6));
    ui->outerDiatxtbox->setText(QString::number(zone.OuterDiameterUM, 'g', 6));
    ui->defectNumtxtbox->setText(QString::number(zone.DefectParticleCount));
    ui->scratchNumtxtbox->setText(QString::number(zone.ScratchCount));
}

void ProfileWin::setButtonColor(const QColor& colour)
{
    QPalette palette;
    // The palette holds the colour for buttonColor to read back, so it must be set along with the
    // style sheet.
    palette.setColor(QPalette::Window, colour);
    palette.setColor(QPalette::Button, colour);
    ui->colorBtn->setPalette(palette);
    ui->colorBtn->setStyleSheet(Theme::colourButton(colour.name()));
}

QColor ProfileWin::buttonColor() const
{
    return ui->colorBtn->palette().color(QPalette::Button);
}

// Leaves both counts untouched, as Add and Update treat them differently. A diameter that is not a
// number becomes 0.
void ProfileWin::readZoneFields(InspectionZone& zone) const
{
    zone.ZoneName = ui->zoneNametxtbox->text();
    zone.Color = buttonColor();
    zone.InnerDiameterUM = ui->innerDiatxtbox->text().toDouble();
    zone.OuterDiameterUM = ui->outerDiatxtbox->text().toDouble();
}

void ProfileWin::on_addBtn_clicked()
{
    // The new row is selected and shown, so that the next Update changes the
    // zone just added.
    ui->zonelstWid->addItem(ui->zoneNametxtbox->text());
    const int row = ui->zonelstWid->count() - 1;
    // Selecting the row does not run on_zonelstWid_clicked, so the typed fields survive to be read
    // below.
    ui->zonelstWid->setCurrentRow(row);
    ui->zonelstWid->scrollToItem(ui->zonelstWid->item(row));

    // A new zone has limits 0 until it is updated.
    InspectionZone zone;
    zone.setDefaults();
    readZoneFields(zone);
    zones.append(zone);
}

void ProfileWin::on_removeBtn_clicked()
{
    ui->zoneNametxtbox->clear();
    ui->innerDiatxtbox->clear();
    ui->outerDiatxtbox->clear();
    setButtonColor(Qt::cyan);

    // Without a selection the row is -1, and only the fields are cleared.
    const int row = ui->zonelstWid->currentRow();
    if (row < 0)
        return;
    if (row < zones.size())
        zones.removeAt(row);
    // takeItem hands ownership to the caller, so the item must be deleted here.
    delete ui->zonelstWid->takeItem(row);
}

void ProfileWin::on_updateBtn_clicked()
{
    const int row = ui->zonelstWid->currentRow();
    if (row < 0 || row >= zones.size())
        return;
    // Starting from a copy keeps any members of the zone that have no field here.
    InspectionZone zone = zones.at(row);
    readZoneFields(zone);
    zone.DefectParticleCount = ui->defectNumtxtbox->text().toInt();
    zone.ScratchCount = ui->scratchNumtxtbox->text().toInt();
    zones[row] = zone;
    if (QListWidgetItem* item = ui->zonelstWid->item(row))
        item->setText(zone.ZoneName);
    // A confirmed edit is kept at once: a program that ends before its exit
    // loses nothing.
    saveProfile();
}

InspectionProfile ProfileWin::editedProfile() const
{
    InspectionProfile profile;
    profile.findScratches = isFindScratches();
    profile.findDarkScratches = isFindDarkScratches();
    // The sensitivities come from the number fields, not the sliders, so a fraction such as 25.7
    // is kept.
    profile.chipSensitivity = getChipSensitivity();
    profile.dirtSensitivity = getDirtSensitivity();
    profile.ferruleSensitivity = getFerruleSensitivity();
    profile.scratchSensitivity = getScratchSensitivity();
    profile.zones = zones;
    return profile;
}

bool ProfileWin::saveProfile() const
{
    return editedProfile().write(g_profilesDir + getProfileName());
}

void ProfileWin::on_zonelstWid_clicked(QModelIndex index)
{
    if (index.row() >= 0 && index.row() < zones.size())
        showZone(zones.at(index.row()));
}

void ProfileWin::on_colorBtn_clicked()
{
    const QColor colour = QColorDialog::getColor(Qt::green, this, tr("Select Color"));
    // Cancelling the dialog returns an invalid colour and the button keeps its own. A chosen
    // colour reaches the zone at the next Add or Update.
    if (colour.isValid())
        setButtonColor(colour);
}

// Moving the slider replaces the field with a whole number: at 37, getDirtSensitivity returns 3.7.
// The three slots below work alike.
void ProfileWin::slotSetDirtNum(int value)
{
    ui->lblDirtNum->setText(QString::number(value));
}

void ProfileWin::slotSetChipNum(int value)
{
    ui->lblChipNum->setText(QString::number(value));
}

void ProfileWin::slotSetFerruleNum(int value)
{
    ui->lblFerruleNum->setText(QString::number(value));
}

void ProfileWin::slotSetScratchNum(int value)
{
    ui->lblScratchNum->setText(QString::number(value));
}

// Only logs the diameter; getCoreDiameter looks it up afresh at each call, so nothing is stored
// here.
void ProfileWin::slotCoreDiamChanged(QString text)
{
    const QByteArray name = text.toUtf8();
    qDebug() << "slotCoreDiamChanged" << ui->coreDiaCmbox->property(name.constData());
}
