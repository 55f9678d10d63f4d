// The profile editor on real profile files: what loading shows, Add, Update
// and Remove on the zone list, the colour dialog, the sensitivity rows, the
// core diameter, the profile list and what the editor's state saves as.

#include "Globals.h"
#include "InspectionProfile.h"
#include "ProfileWin.h"
#include "talButton.h"
#include "talCheckBox.h"

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QValidator>
#include <QtTest>

#include <functional>

namespace {

// The editor's widgets by their object names.
struct Form
{
    // findChild searches the window by type and object name and returns null when either does not
    // match. Nothing is checked here, so complete() has to run before pointers are used where the
    // names themselves are in question. The widgets belong to the window, so a Form must not be
    // used after its ProfileWin is gone.
    explicit Form(ProfileWin& w)
        : profile(w.findChild<QComboBox*>("profileCmbox"))
        , core(w.findChild<QComboBox*>("coreDiaCmbox"))
        , zoneList(w.findChild<QListWidget*>("zonelstWid"))
        , name(w.findChild<QLineEdit*>("zoneNametxtbox"))
        , inner(w.findChild<QLineEdit*>("innerDiatxtbox"))
        , outer(w.findChild<QLineEdit*>("outerDiatxtbox"))
        , defects(w.findChild<QLineEdit*>("defectNumtxtbox"))
        , scratches(w.findChild<QLineEdit*>("scratchNumtxtbox"))
        , cladding(w.findChild<QLineEdit*>("claddingDiatxtbox"))
        , colour(w.findChild<QPushButton*>("colorBtn"))
        , add(w.findChild<talButton*>("addBtn"))
        , remove(w.findChild<talButton*>("removeBtn"))
        , update(w.findChild<talButton*>("updateBtn"))
        , close(w.findChild<talButton*>("closeBtn"))
        , findScratches(w.findChild<talCheckBox*>("scratchChkbox"))
        , findDark(w.findChild<talCheckBox*>("darkScratchChkbox"))
        , dirtSlider(w.findChild<QScrollBar*>("dirtSlider"))
        , chipSlider(w.findChild<QScrollBar*>("chipSlider"))
        , ferruleSlider(w.findChild<QScrollBar*>("ferruleSlider"))
        , scratchSlider(w.findChild<QScrollBar*>("scratchSlider"))
        , dirtNum(w.findChild<QLineEdit*>("lblDirtNum"))
        , chipNum(w.findChild<QLineEdit*>("lblChipNum"))
        , ferruleNum(w.findChild<QLineEdit*>("lblFerruleNum"))
        , scratchNum(w.findChild<QLineEdit*>("lblScratchNum"))
    {
    }
    bool complete() const
    {
        // The initializer list converts the different widget types to QObject*, so one loop can
        // test them for null. A widget added to Form has to be added here too, or a wrong object
        // name first shows up as a null dereference.
        for (QObject* o : std::initializer_list<QObject*>{
                 profile, core, zoneList, name, inner, outer, defects, scratches, cladding, colour,
                 add, remove, update, close, findScratches, findDark, dirtSlider, chipSlider,
                 ferruleSlider, scratchSlider, dirtNum, chipNum, ferruleNum, scratchNum})
            if (!o)
                return false;
        return true;
    }
    QStringList rows() const
    {
        // Reads the texts from the list widget and not from w.zones. Tests check both, so a zone
        // changed in the data but not on screen, or the reverse, is noticed.
        QStringList texts;
        for (int i = 0; i < zoneList->count(); ++i)
            texts << zoneList->item(i)->text();
        return texts;
    }
    // Takes the colour from the button's palette. The style sheet carries the colour as well and
    // is checked separately where it matters.
    QColor buttonColour() const { return colour->palette().color(QPalette::Button); }

    QComboBox* profile;
    QComboBox* core;
    QListWidget* zoneList;
    QLineEdit *name, *inner, *outer, *defects, *scratches, *cladding;
    QPushButton* colour;
    talButton *add, *remove, *update, *close;
    talCheckBox *findScratches, *findDark;
    QScrollBar *dirtSlider, *chipSlider, *ferruleSlider, *scratchSlider;
    QLineEdit *dirtNum, *chipNum, *ferruleNum, *scratchNum;
};

// Diameters are in the unit the editor shows. The two limits default to 0, and both keys are
// written even then, so a zone with absent keys has to be spelled out by hand as in
// zoneWithoutKeys().
QByteArray zoneJson(const QString& name, const QString& colour, double inner, double outer,
                    int defects = 0, int scratches = 0)
{
    // The first arg() call fills %1 and %2 together, and each later call fills the lowest marker
    // left, so the calls must keep the order of the markers. With 25, 120, 4, 2 the object gets
    // innerDiameter 25, outerDiameter 120, failCount 4 and failMoreThan 2. Name and colour are
    // inserted unescaped, so a quote or backslash in them would break the JSON.
    return QString(R"({"name": "%1", "outerDiameterColor": "%2", "innerDiameter": %3,
                       "outerDiameter": %4, "Defects": {"Individual": {"failCount": %5}},
                       "Scratches": {"failMoreThan": %6}})")
        .arg(name, colour).arg(inner).arg(outer).arg(defects).arg(scratches)
        .toUtf8();
}

// Three adjoining rings in red, green and blue. Only Cladding has limits other than 0, so its 4
// and 2 can be told from its neighbours' values.
QByteArray threeZones()
{
    return R"({"highMag": {"Zone": [)" + zoneJson("Core", "#ff0000", 0, 25) + ","
           + zoneJson("Cladding", "#00ff00", 25, 120, 4, 2) + ","
           + zoneJson("Ferrule", "#0000ff", 120, 125) + "]}}";
}

// Runs action once the application shows a modal colour dialog.
void onColourDialog(std::function<void(QColorDialog*)> action)
{
    // Has to be set up before the click that opens the dialog: a modal dialog runs its own event
    // loop inside click(), and the test's next statement is not reached until it closes. The timer
    // still fires in that inner loop, looking every 10 ms for the dialog.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        if (auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget())) {
            // Stopped before action runs, so that events handled during the action cannot start it
            // a second time.
            timer->stop();
            // The timer is still inside its own timeout signal here, so it is deleted later from
            // the event loop and not directly.
            timer->deleteLater();
            // The action must accept or reject the dialog. Otherwise its modal loop goes on and
            // the click() in the test does not return.
            action(dialog);
        }
    });
    timer->start();
}

} // namespace

// Qt Test runs the private slots as test functions, calls init() before each of them and before
// each data row, and pairs a slot with its _data() slot by name. Tests therefore write their
// profile files first and then construct ProfileWin, which lists the folder and loads the first
// profile at once. writeProfile() is not a slot and so is not run as a test.
class ProfileWinTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void construction();
    void loadsSensitivities_data();
    void loadsSensitivities();
    void scratchSwitchesFollowTheFile();
    void zoneWithoutKeys();
    void emptyZoneArray();
    void missingAndEmptyProfile();
    void addAppendsAndSelectsTheNewZone();
    void updateStoresLimitsAndRenames();
    void updateWritesTheProfileAtOnce();
    void removeTakesTheSelectedZone();
    void clickingARowShowsItsZone();
    void colourDialogConfirmAndCancel();
    void sliderSetsSensitivity();
    void coreDiameter_data();
    void coreDiameter();
    void profilesListedByNameWithoutCase();
    void singleProfileAndIndexOne();
    void savedStateRoundsSensitivities();
    void closeHidesAndKeepsState();

private:
    static void writeProfile(const QString& name, const QByteArray& text);
};

void ProfileWinTest::writeProfile(const QString& name, const QByteArray& text)
{
    // The folder and name are joined without a separator, so g_profilesDir must end with one. The
    // file is closed when this function returns, which puts the text on disk before a ProfileWin
    // reads it.
    QFile file(g_profilesDir + name);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}

void ProfileWinTest::init()
{
    // Deletes everything under g_profilesDir, so the test run needs a folder of its own there.
    // Without this, files from an earlier test would appear in the profile list and shift its
    // indices.
    QDir(g_profilesDir).removeRecursively();
    QVERIFY(QDir().mkpath(g_profilesDir));
}

void ProfileWinTest::construction()
{
    ProfileWin w;
    Form f(w);
    // QVERIFY leaves the test on failure, so a renamed widget is reported here and the checks
    // below do not touch a null pointer.
    QVERIFY(f.complete());
    QCOMPARE(w.objectName(), QString("ProfileWin"));
    QCOMPARE(w.windowTitle(), QString("Form"));
    QCOMPARE(w.size(), QSize(1024, 768));
    QVERIFY(w.windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(w.windowFlags() & Qt::CustomizeWindowHint);
    QVERIFY(!f.close->offImage().isNull());
    QCOMPARE(f.close->focusPolicy(), Qt::NoFocus);
    QVERIFY(!f.findScratches->isChecked());
    QVERIFY(!f.findScratches->offImage().isNull());
    QVERIFY(!f.findScratches->onImage().isNull());
    QCOMPARE(f.findScratches->text(), QString("Find Scratches"));
    QCOMPARE(f.findDark->text(), QString("Find Dark Scratches"));
    QCOMPARE(f.cladding->text(), QString("125"));
    QCOMPARE(f.cladding->maxLength(), 4);
    QCOMPARE(w.getCladdingDiameter(), 125.0f);
    QCOMPARE(f.defects->maxLength(), 3);
    for (QScrollBar* s : {f.dirtSlider, f.chipSlider, f.ferruleSlider, f.scratchSlider}) {
        // The positions 1 to 10 stand for sensitivities in tenths, 0.1 to 1.0. That is why the
        // untouched chip field shows 1 while its getter gives 0.1.
        QCOMPARE(s->minimum(), 1);
        QCOMPARE(s->maximum(), 10);
        QCOMPARE(s->pageStep(), 1);
        QCOMPARE(s->orientation(), Qt::Horizontal);
    }
    QCOMPARE(f.chipNum->text(), QString("1"));
    QCOMPARE(w.getChipSensitivity(), 0.1f);

    // Only whole numbers 1 to 999 are accepted as cladding diameter.
    const QValidator* v = f.cladding->validator();
    QVERIFY(v);
    // One sample for each way to be wrong: below the range, above it, a fraction, and no number.
    // The value 1000 still fits the field's length of 4, so the length limit alone does not keep
    // it out.
    for (const QString& text : {QString("0"), QString("1000"), QString("12.5"), QString("abc")}) {
        QString t = text;
        int pos = 0;
        // Compared with Acceptable and not with Invalid, because a validator may answer
        // Intermediate for text that could still become valid by more typing.
        QVERIFY2(v->validate(t, pos) != QValidator::Acceptable, qPrintable(text));
    }
    QString ok = "999";
    int pos = 0;
    QCOMPARE(v->validate(ok, pos), QValidator::Acceptable);

    // No profile files: an empty list and no zones.
    QCOMPARE(f.profile->count(), 0);
    QVERIFY(w.zones.isEmpty());
    QCOMPARE(f.zoneList->count(), 0);
    // With no zones to take a diameter from, the getter answers 250.
    QCOMPARE(w.getMaxZoneDiameter(), 250.0f);
}

void ProfileWinTest::loadsSensitivities_data()
{
    // The key is written with the value into the file's sensitivity object. The remaining columns
    // are what the editor must then show and return: the field holds ten times the value, the
    // slider a whole position, and the getter the value itself.
    QTest::addColumn<QString>("key");
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("slider");
    QTest::addColumn<QString>("field");
    QTest::addColumn<float>("sensitivity");
    QTest::newRow("chip 0.5") << "claddingChip" << 0.5 << 5 << "5" << 0.5f;
    QTest::newRow("dirt 0.3") << "claddingDirt" << 0.3 << 3 << "3" << 0.3f;
    QTest::newRow("ferrule 1.0") << "ferruleDirt" << 1.0 << 10 << "10" << 1.0f;
    // Ten times 0.55 is 5.5. The field keeps the fraction, the slider drops to 5, and the getter
    // still gives 0.55.
    QTest::newRow("scratch 0.55") << "scratches" << 0.55 << 5 << "5.5" << 0.55f;
    // Ten times 0.07 is 0.7, which would be slider position 0. The slider's minimum holds it at 1,
    // while field and getter keep the small value.
    QTest::newRow("chip 0.07") << "claddingChip" << 0.07 << 1 << "0.7" << 0.07f;
}

void ProfileWinTest::loadsSensitivities()
{
    QFETCH(QString, key);
    QFETCH(double, value);
    QFETCH(int, slider);
    QFETCH(QString, field);
    QFETCH(float, sensitivity);
    // Only the key under test is written, so the other three rows check the missing-key case in
    // the same run.
    writeProfile("p.json", QString(R"({"analysis": {"sensitivity": {"%1": %2}}})")
                               .arg(key).arg(value).toUtf8());
    ProfileWin w;
    Form f(w);
    struct Row
    {
        QScrollBar* slider;
        QLineEdit* field;
        float value;
    };
    // The getters are called while the map is built, so it holds the values as they stand right
    // after loading. The map's keys are the file's own key names, which lets the loop find the row
    // under test.
    const QMap<QString, Row> rows{
        {"claddingChip", {f.chipSlider, f.chipNum, w.getChipSensitivity()}},
        {"claddingDirt", {f.dirtSlider, f.dirtNum, w.getDirtSensitivity()}},
        {"ferruleDirt", {f.ferruleSlider, f.ferruleNum, w.getFerruleSensitivity()}},
        {"scratches", {f.scratchSlider, f.scratchNum, w.getScratchSensitivity()}}};
    for (auto it = rows.begin(); it != rows.end(); ++it) {
        if (it.key() == key) {
            QCOMPARE(it->slider->value(), slider);
            QCOMPARE(it->field->text(), field);
            QCOMPARE(it->value, sensitivity);
        } else {
            // A sensitivity missing from the file reads as 0.
            QCOMPARE(it->slider->value(), 1);
            // The slider cannot go below 1, so it does not show the 0 that the field and the
            // getter report.
            QCOMPARE(it->field->text(), QString("0"));
            QCOMPARE(it->value, 0.0f);
        }
    }
}

void ProfileWinTest::scratchSwitchesFollowTheFile()
{
    writeProfile("a.json", R"({"analysis": {"scratches": {"findScratches": 1, "findDarkScratches": 1}}})");
    writeProfile("b.json", R"({"analysis": {"scratches": {"findScratches": true, "findDarkScratches": 0}}})");
    writeProfile("c.json", R"({"analysis": {"scratches": {"findScratches": 1}}})");
    writeProfile("d.json", R"({"highMag": {"Zone": []}})");
    ProfileWin w;
    Form f(w);
    // The names sort in the order they were written, so indices 0 to 3 below are a to d. The order
    // of the steps matters, since each one starts from the boxes the previous file left.
    QCOMPARE(w.getProfileName(), QString("a.json"));
    QVERIFY(w.isFindScratches());
    QVERIFY(w.isFindDarkScratches());
    // A JSON true is not the number 1: both boxes off, whatever they were.
    w.setProfileIndex(1);
    QVERIFY(!w.isFindScratches());
    QVERIFY(!w.isFindDarkScratches());
    w.setProfileIndex(2);
    // Turned on from the off state that b.json left, so the number 1 is seen to set the box and
    // not merely to keep it.
    QVERIFY(w.isFindScratches());
    QVERIFY(!w.isFindDarkScratches());
    // A file without the switches leaves the boxes as they are.
    f.findDark->setChecked(true);
    w.setProfileIndex(3);
    QVERIFY(w.isFindScratches());
    QVERIFY(w.isFindDarkScratches());
}

void ProfileWinTest::zoneWithoutKeys()
{
    writeProfile("p.json", R"({"highMag": {"Zone": [{"name": "Bare"}, )"
                               + zoneJson("Cladding", "#00ff00", 25, 125, 4, 2) + "]}}");
    ProfileWin w;
    Form f(w);
    QCOMPARE(w.zones.size(), 2);
    // Refers to an element inside w.zones, so it is good only while the zones are not reloaded or
    // edited.
    const InspectionZone& bare = w.zones[0];
    QCOMPARE(bare.ZoneName, QString("Bare"));
    // A zone without a colour key gets an invalid QColor, not a default one, while missing numbers
    // become 0 and are shown as "0", not as blank fields.
    QVERIFY(!bare.Color.isValid());
    QCOMPARE(bare.OuterDiameterUM, 0.0);
    QCOMPARE(bare.ScratchCount, 0);
    QCOMPARE(w.getMaxZoneDiameter(), 125.0f);
    // The first zone is shown and selected.
    QCOMPARE(f.rows(), (QStringList{"Bare", "Cladding"}));
    QCOMPARE(f.zoneList->currentRow(), 0);
    QCOMPARE(f.name->text(), QString("Bare"));
    QCOMPARE(f.outer->text(), QString("0"));
    QCOMPARE(f.scratches->text(), QString("0"));
}

void ProfileWinTest::emptyZoneArray()
{
    writeProfile("p.json", R"({"highMag": {"Zone": []}})");
    ProfileWin w;
    Form f(w);
    QCOMPARE(w.getProfileName(), QString("p.json"));
    // A file that exists but lists no zones stays empty. The default zone "Zone 0" appears only
    // when the file itself is absent, as missingAndEmptyProfile() shows.
    QVERIFY(w.zones.isEmpty());
    QCOMPARE(f.zoneList->count(), 0);
    QCOMPARE(w.getMaxZoneDiameter(), 250.0f);
}

void ProfileWinTest::missingAndEmptyProfile()
{
    ProfileWin w;
    Form f(w);
    // A profile without a file: one default zone.
    w.readProfile("absent.json");
    QCOMPARE(w.zones.size(), 1);
    QCOMPARE(w.zones[0].ZoneName, QString("Zone 0"));
    QCOMPARE(w.zones[0].Color, QColor(Qt::cyan));
    QCOMPARE(f.rows(), QStringList{"Zone 0"});
    QCOMPARE(f.outer->text(), QString("100"));
    QCOMPARE(w.getMaxZoneDiameter(), 100.0f);
    // The empty name is the folder itself: no zones.
    w.readProfile(QString());
    QVERIFY(w.zones.isEmpty());
    QCOMPARE(f.zoneList->count(), 0);
    // The default zone from the step before must leave the fields as well as the list, and the
    // button changes from its cyan to black.
    QCOMPARE(f.name->text(), QString());
    QCOMPARE(f.buttonColour(), QColor(Qt::black));
}

void ProfileWinTest::addAppendsAndSelectsTheNewZone()
{
    writeProfile("p.json", threeZones());
    ProfileWin w;
    Form f(w);
    QCOMPARE(f.zoneList->currentRow(), 0);

    // Registered before the click, because click() does not return until the dialog has been
    // closed.
    onColourDialog([](QColorDialog* d) {
        d->setCurrentColor(Qt::red);
        d->accept();
    });
    f.colour->click();
    QCOMPARE(f.buttonColour(), QColor(255, 0, 0));
    // The name and diameters repeat the first zone's. Add accepts the duplicate, as zones are told
    // apart by row and not by name.
    f.name->setText("Core");
    f.inner->setText("0");
    f.outer->setText("25");
    f.defects->setText("7");
    f.scratches->setText("8");
    f.add->click();

    QCOMPARE(w.zones.size(), 4);
    QCOMPARE(f.rows(), (QStringList{"Core", "Cladding", "Ferrule", "Core"}));
    // Used only up to the next edit: Update and Add change the container and may leave the
    // reference invalid, so later checks index w.zones again.
    const InspectionZone& added = w.zones[3];
    QCOMPARE(added.ZoneName, QString("Core"));
    QCOMPARE(added.Color.name(), QString("#ff0000"));
    QCOMPARE(added.InnerDiameterUM, 0.0);
    QCOMPARE(added.OuterDiameterUM, 25.0);
    // The limit fields are not read by Add.
    QCOMPARE(added.DefectParticleCount, 0);
    QCOMPARE(added.ScratchCount, 0);
    // Despite its name the getter gives the outer diameter of the last zone, not the largest.
    // Ferrule with 125 is still in the list, yet the appended zone's 25 is returned.
    QCOMPARE(w.getMaxZoneDiameter(), 25.0f);
    // The appended row is the selected one, so Update changes the new zone.
    QCOMPARE(f.zoneList->currentRow(), 3);
    f.name->setText("Spot");
    f.update->click();
    QCOMPARE(w.zones[3].ZoneName, QString("Spot"));
    // The 7 and 8 typed before Add are still in the fields, since Add does not clear them, and
    // Update now stores them.
    QCOMPARE(w.zones[3].DefectParticleCount, 7);
    QCOMPARE(w.zones[3].ScratchCount, 8);
    QCOMPARE(w.zones[1].ZoneName, QString("Cladding"));
    QCOMPARE(f.rows(), (QStringList{"Core", "Cladding", "Ferrule", "Spot"}));

    // Fields that do not hold numbers give 0.
    f.inner->setText("wide");
    f.outer->clear();
    f.add->click();
    // Unreadable diameters do not stop Add; the zone is appended and selected all the same.
    QCOMPARE(w.zones.size(), 5);
    QCOMPARE(w.zones[4].InnerDiameterUM, 0.0);
    QCOMPARE(w.zones[4].OuterDiameterUM, 0.0);
    QCOMPARE(f.zoneList->currentRow(), 4);
}

void ProfileWinTest::updateStoresLimitsAndRenames()
{
    writeProfile("p.json", threeZones());
    ProfileWin w;
    Form f(w);
    // No selection: nothing changes.
    f.zoneList->setCurrentRow(-1);
    f.name->setText("Nothing");
    f.update->click();
    QCOMPARE(f.rows(), (QStringList{"Core", "Cladding", "Ferrule"}));

    // Selecting a row from code does not load its zone into the form, unlike the mouse click in
    // clickingARowShowsItsZone(). The fields and the colour button still hold earlier content, so
    // each field is set here by hand.
    f.zoneList->setCurrentRow(2);
    f.name->setText("Outer");
    f.inner->setText("120");
    f.outer->setText("130.5");
    f.defects->setText("5");
    f.scratches->setText("3");
    f.update->click();
    const InspectionZone& z = w.zones[2];
    QCOMPARE(z.ZoneName, QString("Outer"));
    QCOMPARE(z.DefectParticleCount, 5);
    QCOMPARE(z.ScratchCount, 3);
    QCOMPARE(z.OuterDiameterUM, 130.5);
    // The button still shows the first zone's colour, which Update takes.
    QCOMPARE(z.Color, QColor(255, 0, 0));
    QCOMPARE(f.rows(), (QStringList{"Core", "Cladding", "Outer"}));
    // The neighbour keeps its own limit, so Update wrote to the selected row only.
    QCOMPARE(w.zones[1].DefectParticleCount, 4);
    QCOMPARE(w.getMaxZoneDiameter(), 130.5f);

    f.defects->setText("x");
    f.update->click();
    // Text that is no number is stored as 0 and replaces the 5 from the previous Update; the old
    // limit is not kept.
    QCOMPARE(w.zones[2].DefectParticleCount, 0);
}

void ProfileWinTest::updateWritesTheProfileAtOnce()
{
    // mid(1) drops the opening brace of threeZones(), so its highMag member follows lowMag inside
    // one object.
    writeProfile("p.json", R"({"lowMag": {"keep": 1}, )" + threeZones().mid(1));
    const QString path = g_profilesDir + "p.json";
    ProfileWin w;
    Form f(w);
    f.zoneList->setCurrentRow(1);
    f.name->setText("Clad");
    f.defects->setText("6");
    f.update->click();

    // The file holds the confirmed edit now, whole, without waiting for the
    // program's exit.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    file.close();
    // The lowMag part is not edited in this test, so saving has to carry it over from the file
    // instead of writing only the zones.
    QVERIFY(root.contains("lowMag"));
    const QJsonArray written = root["highMag"].toObject()["Zone"].toArray();
    QCOMPARE(written.size(), 3);
    QCOMPARE(written[1].toObject()["name"].toString(), QString("Clad"));
    QCOMPARE(written[1].toObject()["Defects"].toObject()["Individual"].toObject()["failCount"].toInt(), 6);
    // Hidden files are listed too, so a temporary file left behind by saving would also fail this
    // check.
    QCOMPARE(QDir(g_profilesDir).entryList(QDir::Files | QDir::Hidden), QStringList{"p.json"});

    // Saving again with nothing changed leaves the file itself alone (the
    // same file, not a new copy of it); a change writes it anew.
    const QFileInfo before(path);
    // The metadata change time also moves when a file is replaced by an identical copy, which the
    // modification time alone may not reveal. A new QFileInfo is made per call because an existing
    // one may answer from its cache.
    const auto changeTime = [&path] { return QFileInfo(path).metadataChangeTime(); };
    const QDateTime stamp = changeTime();
    // Lets the clock move on, so that a write made by the next save would get a time different
    // from stamp.
    QTest::qWait(20);
    QVERIFY(w.saveProfile());
    QCOMPARE(QFileInfo(path).lastModified(), before.lastModified());
    QCOMPARE(changeTime(), stamp);
    f.chipSlider->setValue(9);
    QTest::qWait(20);
    QVERIFY(w.saveProfile());
    QVERIFY(changeTime() != stamp);
}

void ProfileWinTest::removeTakesTheSelectedZone()
{
    writeProfile("p.json", threeZones());
    ProfileWin w;
    Form f(w);
    // The middle row is taken so that a wrong index shows: Ferrule must move from position 2 to 1
    // and Core must stay.
    f.zoneList->setCurrentRow(1);
    f.remove->click();
    QCOMPARE(f.rows(), (QStringList{"Core", "Ferrule"}));
    QCOMPARE(w.zones.size(), 2);
    QCOMPARE(w.zones[1].ZoneName, QString("Ferrule"));
    // The form is cleared after a removal and does not move on to a neighbouring zone; the button
    // goes to cyan, the colour a default zone has.
    QCOMPARE(f.name->text(), QString());
    QCOMPARE(f.outer->text(), QString());
    QCOMPARE(f.buttonColour(), QColor(Qt::cyan));

    // Without a selected row nothing is removed.
    f.zoneList->setCurrentRow(-1);
    f.remove->click();
    QCOMPARE(w.zones.size(), 2);
    QCOMPARE(f.zoneList->count(), 2);
}

void ProfileWinTest::clickingARowShowsItsZone()
{
    writeProfile("p.json", threeZones());
    ProfileWin w;
    w.show();
    // The list must be laid out on a visible window before an item's rectangle can be used as a
    // click position.
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    Form f(w);
    const QRect rect = f.zoneList->visualItemRect(f.zoneList->item(1));
    // visualItemRect() gives viewport coordinates, so the click goes to the viewport and not to
    // the list widget. Row 1 is used because row 0 is already shown after loading.
    QTest::mouseClick(f.zoneList->viewport(), Qt::LeftButton, {}, rect.center());
    QCOMPARE(f.name->text(), QString("Cladding"));
    QCOMPARE(f.inner->text(), QString("25"));
    QCOMPARE(f.outer->text(), QString("120"));
    QCOMPARE(f.defects->text(), QString("4"));
    QCOMPARE(f.scratches->text(), QString("2"));
    QCOMPARE(f.buttonColour(), QColor(0, 255, 0));
    QVERIFY(f.colour->styleSheet().contains("#00ff00"));
}

void ProfileWinTest::colourDialogConfirmAndCancel()
{
    ProfileWin w;
    Form f(w);
    QString title;
    QColor initial;
    // Capturing the locals by reference works because the action runs while click() below is still
    // waiting for the dialog, so title and initial are alive and filled when click() returns.
    onColourDialog([&](QColorDialog* d) {
        title = d->windowTitle();
        initial = d->currentColor();
        d->setCurrentColor(Qt::red);
        d->accept();
    });
    f.colour->click();
    QCOMPARE(title, QString("Select Color"));
    // With no profile loaded the dialog opens on green.
    QCOMPARE(initial, QColor(Qt::green));
    QCOMPARE(f.buttonColour(), QColor(Qt::red));
    QCOMPARE(f.colour->styleSheet(), QString("QPushButton { background-color: #ff0000 }"));

    // Choosing another colour and cancelling keeps red.
    onColourDialog([](QColorDialog* d) {
        // The colour is changed before the rejection, so a handler that read the dialog's colour
        // without looking at its result would turn the button blue.
        d->setCurrentColor(Qt::blue);
        d->reject();
    });
    f.colour->click();
    QCOMPARE(f.buttonColour(), QColor(Qt::red));
    QVERIFY(f.colour->styleSheet().contains("#ff0000"));
}

void ProfileWinTest::sliderSetsSensitivity()
{
    ProfileWin w;
    Form f(w);
    // Moving a slider rewrites the number field beside it, and the getter gives a tenth of that
    // number: 7 becomes 0.7.
    f.chipSlider->setValue(7);
    QCOMPARE(f.chipNum->text(), QString("7"));
    QCOMPARE(w.getChipSensitivity(), 0.7f);
    f.dirtSlider->setValue(10);
    QCOMPARE(w.getDirtSensitivity(), 1.0f);
    f.ferruleSlider->setValue(2);
    QCOMPARE(f.ferruleNum->text(), QString("2"));
    f.scratchSlider->setValue(4);
    QCOMPARE(w.getScratchSensitivity(), 0.4f);
    // The operator may type into a field; text that is no number reads as 0.
    f.chipNum->setText("3.5");
    QCOMPARE(w.getChipSensitivity(), 0.35f);
    f.chipNum->setText("many");
    QCOMPARE(w.getChipSensitivity(), 0.0f);
}

void ProfileWinTest::coreDiameter_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("text");
    QTest::addColumn<float>("diameter");
    // The index, the label and the returned number belong together, so reordering or rewording the
    // entries of the core list changes this table too.
    QTest::newRow("single") << 0 << "Single Mode (9.0)" << 9.0f;
    QTest::newRow("multi 50") << 1 << "Multi Mode (50.0)" << 50.0f;
    QTest::newRow("multi 62.5") << 2 << "Multi Mode (62.5)" << 62.5f;
}

void ProfileWinTest::coreDiameter()
{
    QFETCH(int, index);
    QFETCH(QString, text);
    QFETCH(float, diameter);
    ProfileWin w;
    Form f(w);
    QCOMPARE(f.core->count(), 3);
    f.core->setCurrentIndex(index);
    QCOMPARE(f.core->currentText(), text);
    QCOMPARE(w.getCoreDiameter(), diameter);
}

void ProfileWinTest::profilesListedByNameWithoutCase()
{
    // Created in another order than their names, with a file and a folder
    // that are no profiles.
    writeProfile("c.json", R"({"highMag": {"Zone": [)" + zoneJson("C", "#000001", 0, 30) + "]}}");
    // The capital B tells the orders apart: a case-sensitive sort would put B.json before a.json.
    // The outer diameters 10, 20 and 30 show which file was loaded.
    writeProfile("B.json", R"({"highMag": {"Zone": [)" + zoneJson("B", "#000002", 0, 20) + "]}}");
    writeProfile("a.json", R"({"highMag": {"Zone": [)" + zoneJson("A", "#000003", 0, 10) + "]}}");
    writeProfile("notes.txt", "{}");
    // A folder whose name ends in .json, so the name alone must not be enough to be listed.
    QVERIFY(QDir().mkpath(g_profilesDir + "folder.json"));
    ProfileWin w;
    Form f(w);
    QStringList listed;
    for (int i = 0; i < f.profile->count(); ++i)
        listed << f.profile->itemText(i);
    QCOMPARE(listed, (QStringList{"a.json", "B.json", "c.json"}));
    QCOMPARE(w.getProfileName(), QString("a.json"));
    QCOMPARE(f.rows(), QStringList{"A"});
    w.setProfileIndex(1);
    QCOMPARE(w.getProfileName(), QString("B.json"));
    QCOMPARE(f.rows(), QStringList{"B"});
    QCOMPARE(w.getMaxZoneDiameter(), 20.0f);
    // Going back must reload the first profile's zones in place of B's and not add to them.
    w.setProfileIndex(0);
    QCOMPARE(f.rows(), QStringList{"A"});
}

void ProfileWinTest::singleProfileAndIndexOne()
{
    writeProfile("only.json", threeZones());
    ProfileWin w;
    Form f(w);
    QCOMPARE(w.zones.size(), 3);
    // Index 1 lies past the single entry. The combo box then has no current entry, the profile
    // name is empty, and the zones already loaded are dropped.
    w.setProfileIndex(1);
    QCOMPARE(f.profile->currentIndex(), -1);
    QCOMPARE(w.getProfileName(), QString());
    QVERIFY(w.zones.isEmpty());
    QCOMPARE(f.zoneList->count(), 0);
    QCOMPARE(w.getMaxZoneDiameter(), 250.0f);
}

void ProfileWinTest::savedStateRoundsSensitivities()
{
    writeProfile("p.json", R"({"lowMag": {"Zone": []},
                              "analysis": {"scratches": {"findScratches": 1},
                                           "sensitivity": {"claddingChip": 0.5, "claddingDirt": 0.3,
                                                           "ferruleDirt": 0.8, "scratches": 0.55}},
                              "highMag": {"Zone": [)" + zoneJson("Core", "#ff0000", 0, 25, 1, 2) + "]}}");
    ProfileWin w;
    Form f(w);
    // As a float 0.55 is held as about 0.55000001, slightly above the double it is compared with.
    // Loading has not rounded it; that happens only when the state is written.
    QVERIFY(w.getScratchSensitivity() > 0.55);
    // Changes one sensitivity after loading, so the saved file must hold the editor's 0.7 and not
    // the 0.5 it was read from.
    f.chipSlider->setValue(7);

    // The state the main window writes back at close.
    InspectionProfile state;
    state.findScratches = w.isFindScratches();
    state.findDarkScratches = w.isFindDarkScratches();
    state.chipSensitivity = w.getChipSensitivity();
    state.dirtSensitivity = w.getDirtSensitivity();
    state.ferruleSensitivity = w.getFerruleSensitivity();
    state.scratchSensitivity = w.getScratchSensitivity();
    state.zones = w.zones;
    QVERIFY(state.write(g_profilesDir + w.getProfileName()));

    QFile file(g_profilesDir + "p.json");
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    // The state built above has no member set for lowMag, so write() has to keep it from the file
    // already at that path.
    QVERIFY(root.contains("lowMag"));
    const QJsonObject analysis = root["analysis"].toObject();
    // The switches are saved as the numbers 0 and 1. A JSON true would be read back as off, as
    // scratchSwitchesFollowTheFile() shows.
    QCOMPARE(analysis["scratches"].toObject(),
             (QJsonObject{{"findDarkScratches", 0}, {"findScratches", 1}}));
    const QJsonObject sensitivity = analysis["sensitivity"].toObject();
    // The file must hold 0.7 as a double. The float 0.7 widened to double is about 0.69999999, too
    // far off for QCOMPARE, so the value has to be rounded to tenths on writing.
    QCOMPARE(sensitivity["claddingChip"].toDouble(), 0.7);
    QCOMPARE(sensitivity["claddingDirt"].toDouble(), 0.3);
    QCOMPARE(sensitivity["ferruleDirt"].toDouble(), 0.8);
    // The same rounding takes 0.55 to 0.6, so the second decimal does not survive a save.
    QCOMPARE(sensitivity["scratches"].toDouble(), 0.6);

    // Reading the saved file back gives the same editor state.
    ProfileWin again;
    QCOMPARE(again.getChipSensitivity(), 0.7f);
    // The reopened editor gives 0.6 where the first one gave 0.55: the state matches what was
    // saved, not what was first loaded.
    QCOMPARE(again.getScratchSensitivity(), 0.6f);
    QVERIFY(again.isFindScratches());
    QVERIFY(!again.isFindDarkScratches());
    QCOMPARE(again.zones.size(), 1);
    QCOMPARE(again.zones[0].DefectParticleCount, 1);
    QCOMPARE(again.zones[0].ScratchCount, 2);
}

void ProfileWinTest::closeHidesAndKeepsState()
{
    writeProfile("p.json", threeZones());
    ProfileWin w;
    Form f(w);
    QSignalSpy closed(&w, SIGNAL(sigCloseWin()));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    f.chipSlider->setValue(4);
    f.close->click();
    QVERIFY(!w.isVisible());
    // Closing with the button only hides the window and does not emit sigCloseWin. The zones and
    // the slider value stay readable from the hidden object.
    QCOMPARE(closed.count(), 0);
    QCOMPARE(w.zones.size(), 3);
    QCOMPARE(w.getChipSensitivity(), 0.4f);
}

// Provides main() with the QApplication that widgets need. The .moc file is included below because
// the Q_OBJECT class is declared in a .cpp file, and its generated code has to see that
// declaration.
QTEST_MAIN(ProfileWinTest)
#include "ProfileWinTest.moc"
