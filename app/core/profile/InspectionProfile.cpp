#include "InspectionProfile.h"

#include <QColor>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>

namespace {

// The sensitivity keys, in the order the editor applies them.
const char* const kChip = "claddingChip";
const char* const kDirt = "claddingDirt";
const char* const kFerrule = "ferruleDirt";
const char* const kScratch = "scratches";

// The root object of the file at path; empty when it is missing, does not
// open or is not a JSON object. ok tells whether the file opened.
QJsonObject readRoot(const QString& path, bool* ok)
{
    QFile file(path);
    *ok = file.open(QIODevice::ReadOnly | QIODevice::Text);
    if (!*ok)
        return QJsonObject();
    const QByteArray bytes = file.readAll();
    file.close();
    return QJsonDocument::fromJson(bytes).object();
}

// Fixed notation with one decimal, read back: 0.55f -> 0.6, 0.7 -> 0.7.
double oneDecimal(double value)
{
    return QString::number(value, 'f', 1).toDouble();
}

} // namespace

InspectionZone ProfileZone::fromJson(const QJsonValue& value)
{
    const QJsonObject object = value.toObject();
    InspectionZone zone;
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
    const QJsonObject combined{{"excludeDiameter", 8}, {"failAreaSum", 100}, {"failDiameter", 2}};
    const QJsonObject individual{
        {"excludeSize", ""}, {"failCount", zone.DefectParticleCount}, {"failDiameter", 10}};
    const QJsonObject scratches{{"_comment", "Enable is findScratches is Checked"},
                                {"excludeWidthLessThan", 1},
                                {"failMoreThan", zone.ScratchCount},
                                {"failWidthMoreThan", 3}};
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
        InspectionZone zone;
        zone.setDefaults();
        profile.zones.append(zone);
        return profile;
    }
    bool opened = false;
    const QJsonObject root = readRoot(path, &opened);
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
    bool opened = false;
    QJsonObject root = readRoot(path, &opened);

    QJsonObject analysis = root.value("analysis").toObject();
    QJsonObject scratches = analysis.value("scratches").toObject();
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

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        qWarning() << "saveAnalysis() cannot write" << path << file.errorString();
        return false;
    }
    file.write(QJsonDocument(root).toJson(QJsonDocument::Indented));
    if (!file.commit()) {
        qWarning() << "saveAnalysis() cannot write" << path << file.errorString();
        return false;
    }
    return true;
}
