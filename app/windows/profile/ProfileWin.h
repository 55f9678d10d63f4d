#pragma once
// The profile editor: chooses an inspection profile from the profiles folder
// and edits its zones, sensitivities and scratch switches. It is also where
// the main window takes these settings from for every analysis (the getters
// and the zone list) and what it writes back into the selected profile file
// when the program closes. GUI thread only.

#include "InspectionZone.h"

#include <QList>
#include <QModelIndex>
#include <QString>
#include <QWidget>

class InspectionProfile;

namespace Ui {
class ProfileWin;
}

class ProfileWin : public QWidget
{
    Q_OBJECT

public:
    explicit ProfileWin(QWidget* parent = nullptr);
    ~ProfileWin() override;

    // Each the row's number field divided by 10 (0 when it is not a number).
    float getDirtSensitivity() const;
    float getChipSensitivity() const;
    float getFerruleSensitivity() const;
    float getScratchSensitivity() const;
    // Micrometres.
    float getCladdingDiameter() const;
    float getCoreDiameter() const;
    // Outer diameter of the last zone; 250 with no zones.
    float getMaxZoneDiameter() const;
    // The selected profile's file name; empty with none selected.
    QString getProfileName() const;
    bool isFindScratches() const;
    bool isFindDarkScratches() const;
    // Selects entry index of the profile list (none when out of range); a
    // change of selection loads that profile.
    void setProfileIndex(int index);

    // The editor's state as a profile: both switches, the four
    // sensitivities and the zones.
    InspectionProfile editedProfile() const;
    // Writes editedProfile() into the selected profile's file (nothing when
    // the file already holds it); false when it could not be written.
    bool saveProfile() const;

    // The edited profile's zones; row i of the zone list shows zone i.
    QList<InspectionZone> zones;

signals:
    void sigCloseWin();

public slots:
    void closeWindow();
    // Loads the profile file name of the profiles folder into the editor.
    void readProfile(QString name);

private slots:
    void on_addBtn_clicked();
    void on_removeBtn_clicked();
    void on_updateBtn_clicked();
    void on_zonelstWid_clicked(QModelIndex index);
    void on_colorBtn_clicked();
    void slotSetDirtNum(int value);
    void slotSetChipNum(int value);
    void slotSetFerruleNum(int value);
    void slotSetScratchNum(int value);
    void slotCoreDiamChanged(QString text);

private:
    Ui::ProfileWin* ui;

    void clearFields();
    void showZone(const InspectionZone& zone);
    void applyProfile(const InspectionProfile& profile);
    // The zone button shows colour (palette and style sheet alike); Add and
    // Update take the colour back from its palette.
    void setButtonColor(const QColor& colour);
    QColor buttonColor() const;
    // The zone fields read into zone (name, colour, diameters).
    void readZoneFields(InspectionZone& zone) const;
};
