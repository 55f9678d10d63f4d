/*
 * Turns a profile file into an InspectionProfile and back. read() takes the root object apart
 * section by section, and ProfileZone::fromJson builds one zone from each element of the "Zone"
 * array. write() goes the other way: it loads the file's present JSON again, puts its own values
 * into that, and has ProfileZone::toJson make each zone anew. Nothing is kept between the two
 * calls except the public fields, so a caller may change these freely before writing.
 */
#include "InspectionProfile.h"

#include "JsonSettingsFile.h"

#include <QColor>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

// The sensitivity keys, in the order the editor applies them.
const char* const kChip = "claddingChip";
const char* const kDirt = "claddingDirt";
const char* const kFerrule = "ferruleDirt";
// This key lives inside "sensitivity" and holds a number; the object of the same name directly
// under "analysis" holds the two switches.
const char* const kScratch = "scratches";

// Fixed notation with one decimal, read back: 0.55f -> 0.6, 0.7 -> 0.7.
double oneDecimal(double value)
{
    // Going through text yields the double nearest to the short decimal, so 0.7f is stored as 0.7
    // and not as 0.699999988.
    return QString::number(value, 'f', 1).toDouble();
}

} // namespace

InspectionZone ProfileZone::fromJson(const QJsonValue& value)
{
    const QJsonObject object = value.toObject();
    InspectionZone zone;
    // Members the file does not carry, such as the verdicts and the dirt and chip counts, keep
    // these defaults.
    zone.setDefaults();
    zone.ZoneName = object.value("name").toString();
    zone.Color = QColor(object.value("outerDiameterColor").toString());
    zone.InnerDiameterUM = object.value("innerDiameter").toDouble(0.0);
    zone.OuterDiameterUM = object.value("outerDiameter").toDouble(0.0);
    zone.DefectParticleCount = object.value("Defects").toObject().value("Individual").toObject()
                                   .value("failCount").toInt(0);
    zone.ScratchCount = object.value("Scratches").toObject().value("failMoreThan").toInt(0);
    return zone;
}

QJsonObject ProfileZone::toJson(const InspectionZone& zone)
{
    // The constants here and below are the same for every zone; other numbers a file held in these
    // places are gone after a save, for instance an individual "failDiameter" of 12 becomes 10.
    const QJsonObject combined{{"excludeDiameter", 8}, {"failAreaSum", 100}, {"failDiameter", 2}};
    const QJsonObject individual{
        {"excludeSize", ""}, {"failCount", zone.DefectParticleCount}, {"failDiameter", 10}};
    const QJsonObject scratches{{"_comment", "Enable is findScratches is Checked"},
                                {"excludeWidthLessThan", 1},
                                {"failMoreThan", zone.ScratchCount},
                                {"failWidthMoreThan", 3}};
    // An invalid colour has the name #000000, so a zone read without a colour is written back as
    // black.
    return QJsonObject{{"name", zone.ZoneName},
                       {"outerDiameterColor", zone.Color.name(QColor::HexRgb)},
                       {"innerDiameter", zone.InnerDiameterUM},
                       {"outerDiameter", zone.OuterDiameterUM},
                       {"Defects", QJsonObject{{"Combined", combined}, {"Individual", individual}}},
                       {"Scratches", scratches}};
}

InspectionProfile InspectionProfile::read(const QString& path)
{
    InspectionProfile profile;
    if (!QFileInfo::exists(path)) {
        profile.origin = Origin::Missing;
        // The has flags stay false here, so only this zone is offered to the editor.
        InspectionZone zone;
        zone.setDefaults();
        profile.zones.append(zone);
        return profile;
    }
    bool opened = false;
    const QJsonObject root = zh::files::readJsonObject(path, &opened);
    if (!opened) {
        profile.origin = Origin::Unreadable;
        return profile;
    }
    profile.origin = Origin::File;

    const QJsonObject analysis = root.value("analysis").toObject();
    if (analysis.contains("scratches")) {
        const QJsonObject scratches = analysis.value("scratches").toObject();
        // Only the number 1 switches a search on (a JSON true does not).
        const auto isOne = [&scratches](const char* key) {
            const QJsonValue v = scratches.value(key);
            return v.isDouble() && v.toDouble() == 1.0;
        };
        // The test is for the key alone: a "scratches" that is not an object still sets this flag,
        // and both switches then read as off.
        profile.hasScratchSwitches = true;
        profile.findScratches = isOne("findScratches");
        profile.findDarkScratches = isOne("findDarkScratches");
    }
    if (analysis.contains("sensitivity")) {
        const QJsonObject sensitivity = analysis.value("sensitivity").toObject();
        profile.hasSensitivities = true;
        profile.chipSensitivity = sensitivity.value(kChip).toDouble(0.0);
        profile.dirtSensitivity = sensitivity.value(kDirt).toDouble(0.0);
        profile.ferruleSensitivity = sensitivity.value(kFerrule).toDouble(0.0);
        profile.scratchSensitivity = sensitivity.value(kScratch).toDouble(0.0);
    }

    const QJsonValue zones = root.value("highMag").toObject().value("Zone");
    // A file without the array leaves the list empty; the default zone is added only when the file
    // is missing.
    if (zones.isArray()) {
        for (const QJsonValue& element : zones.toArray())
            profile.zones.append(ProfileZone::fromJson(element));
    }
    return profile;
}

bool InspectionProfile::write(const QString& path) const
{
    qDebug() << "saveAnalysis() fileName" << path;
    // With no profile selected the path is the profiles folder itself.
    if (QFileInfo(path).isDir()) {
        qWarning() << "saveAnalysis() no profile file:" << path;
        return false;
    }
    // The has flags are not consulted below: a file that lacked the switches or sensitivities
    // gains them.
    QJsonObject root = zh::files::readJsonObject(path);

    QJsonObject analysis = root.value("analysis").toObject();
    // QJsonObject::value returns a copy, so each changed object has to be inserted into its parent
    // again, inner ones first.
    QJsonObject scratches = analysis.value("scratches").toObject();
    // Written as numbers because read() takes a JSON true for off.
    scratches.insert("findScratches", findScratches ? 1 : 0);
    scratches.insert("findDarkScratches", findDarkScratches ? 1 : 0);
    analysis.insert("scratches", scratches);

    QJsonObject sensitivity = analysis.value("sensitivity").toObject();
    sensitivity.insert(kChip, oneDecimal(chipSensitivity));
    sensitivity.insert(kDirt, oneDecimal(dirtSensitivity));
    sensitivity.insert(kFerrule, oneDecimal(ferruleSensitivity));
    sensitivity.insert(kScratch, oneDecimal(scratchSensitivity));
    analysis.insert("sensitivity", sensitivity);
    root.insert("analysis", analysis);

    QJsonArray zoneArray;
    for (const InspectionZone& zone : zones) {
        qDebug() << "zone" << zone.ZoneName;
        zoneArray.append(ProfileZone::toJson(zone));
    }
    root.insert("highMag", QJsonObject{{"Zone", zoneArray}});

    // A file that already holds this profile is left as it is.
    const QByteArray text = QJsonDocument(root).toJson(QJsonDocument::Indented);
    // QJsonObject keeps its keys sorted, so equal content gives equal bytes; the same content in
    // another layout counts as different and is rewritten.
    QFile present(path);
    if (present.open(QIODevice::ReadOnly) && present.readAll() == text) {
        qDebug() << "saveAnalysis() unchanged" << path;
        return true;
    }
    // Closed before the replacement, which Windows may refuse while the file is open.
    present.close();
    if (!zh::files::writeFileWhole(path, text)) {
        qWarning() << "saveAnalysis() cannot write" << path;
        return false;
    }
    return true;
}
