/*
 * Reads exposure, gain and light levels from a nested JSON file into plain integers, and writes
 * part of them back. Reading applies the sections it finds on top of the current values and
 * records in flags what was found, so a caller can tell a value that was read from one left over.
 * Writing starts from the file's present content, changes copies of the nested objects and puts
 * each copy back into its parent. The two low-magnification sections share one set of helpers and
 * differ in their first ring channel, 1 or 2.
 */
#include "DeviceUnderTestSettings.h"

#include "JsonSettingsFile.h"

#include <QDebug>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

namespace {

constexpr int kRingElements = 4;

// A leaf: the decimal integer a JSON string holds, 0 for anything else.
int leaf(const QJsonObject& object, const char* key)
{
    const QJsonValue value = object.value(key);
    if (!value.isString())
        return 0;
    // Text that is not a whole decimal integer fails the conversion: " 40 " gives 40, "12.5" gives
    // 0.
    bool ok = false;
    const int number = value.toString().trimmed().toInt(&ok);
    return ok ? number : 0;
}

QString ringKey(int channel)
{
    return QString("ringLED%1").arg(channel);
}

// The level an "intensity" element holds for the section whose first
// channel is firstChannel; false when the element carries none of the
// section's four names. The name of the element's own position wins over
// another of the section's names.
bool ringLevel(const QJsonValue& element, int position, int firstChannel, int* level)
{
    const QJsonObject object = element.toObject();
    // Channels go up in steps of two: position 1 is "ringLED3" when firstChannel is 1 and
    // "ringLED4" when it is 2.
    const QString own = ringKey(firstChannel + 2 * position);
    if (object.contains(own)) {
        *level = leaf(object, own.toLatin1().constData());
        return true;
    }
    // Reached when the element lacks its own name. The caller still stores the level under the
    // element's position, so a first "lowMag" element holding just "ringLED3" sets channel 1.
    for (int k = 0; k < kRingElements; ++k) {
        const QString name = ringKey(firstChannel + 2 * k);
        if (object.contains(name)) {
            *level = leaf(object, name.toLatin1().constData());
            return true;
        }
    }
    return false;
}

QJsonObject child(const QJsonObject& parent, const char* key)
{
    return parent.value(key).toObject();
}

QString text(int value)
{
    return QString::number(value);
}

// Sets exposure and gain and the existing elements' ring keys of one
// low-magnification section.
QJsonObject writeRingSection(QJsonObject section, int exposure, int gain, int firstChannel,
                             const std::array<int, 8>& ringLevels)
{
    section.insert("exposure", text(exposure));
    section.insert("gain", text(gain));
    QJsonArray intensity = section.value("intensity").toArray();
    // Elements are updated but not added: an array of two keeps two, and a missing array is
    // written as an empty one.
    for (int k = 0; k < kRingElements && k < intensity.size(); ++k) {
        QJsonObject element = intensity.at(k).toObject();
        const int channel = firstChannel + 2 * k;
        // For k = 1 and firstChannel 2 the channel is 4, and its level comes from index 3.
        element.insert(ringKey(channel), text(ringLevels[channel - 1]));
        // The element is a copy, so the change is lost unless it is put back into the array.
        intensity.replace(k, element);
    }
    section.insert("intensity", intensity);
    return section;
}

} // namespace

void DeviceUnderTestSettings::setDefaults()
{
    *this = DeviceUnderTestSettings();
}

DeviceUnderTestSettings::ReadResult DeviceUnderTestSettings::read(const QString& path)
{
    // The flags are cleared before the file is opened, so a missing or unreadable file does not
    // leave those of an earlier read standing.
    claddingRead = false;
    ringLevelRead.fill(false);
    QJsonObject root;
    const ReadResult state = zh::files::readSettingsFile(path, &root);
    if (state == ReadResult::Missing)
        setDefaults();
    if (state != ReadResult::Read)
        return state;

    const QJsonObject dut = child(root, "DUTSettings");
    if (!dut.contains("illumination"))
        return ReadResult::Read;
    const QJsonObject illumination = child(dut, "illumination");

    if (illumination.contains("highMag")) {
        const QJsonObject highMag = child(illumination, "highMag");
        if (highMag.contains("Cladding")) {
            const QJsonObject cladding = child(highMag, "Cladding");
            // Once the object exists, a leaf absent from it becomes 0 and does not keep its
            // earlier value.
            claddingExposureHighMag = leaf(cladding, "exposure");
            claddingGainHighMag = leaf(cladding, "gain");
            claddingIntensityHighMag = leaf(cladding, "intensity");
            claddingRead = true;
        }
        if (highMag.contains("Ferrule")) {
            const QJsonObject ferrule = child(highMag, "Ferrule");
            ferruleExposureHighMag = leaf(ferrule, "exposure");
            ferruleGainHighMag = leaf(ferrule, "gain");
            ferruleIntensityHighMag = leaf(ferrule, "intensity");
        }
    }
    if (illumination.contains("lowMag")) {
        const QJsonObject lowMag = child(illumination, "lowMag");
        exposureLowMag = leaf(lowMag, "exposure");
        gainLowMag = leaf(lowMag, "gain");
        const QJsonArray intensity = lowMag.value("intensity").toArray();
        for (int k = 0; k < kRingElements && k < intensity.size(); ++k) {
            int level = 0;
            if (!ringLevel(intensity.at(k), k, 1, &level))
                continue;
            // A 0 here may be a real "0" or a leaf that is no integer; both get the default, 60
            // for the first element and 80 for the others. The "oblique" loop below keeps its
            // zeros.
            if (level == 0)
                level = k == 0 ? kDefaultFirstRingLevel : kDefaultRingLevel;
            // The odd channels 1, 3, 5 and 7 live at the even indexes 0, 2, 4 and 6.
            ringLightLevels[2 * k] = level;
            ringLevelRead[2 * k] = true;
        }
    }
    if (illumination.contains("oblique")) {
        const QJsonArray intensity = child(illumination, "oblique").value("intensity").toArray();
        for (int k = 0; k < kRingElements && k < intensity.size(); ++k) {
            int level = 0;
            if (!ringLevel(intensity.at(k), k, 2, &level))
                continue;
            // The even channels take the odd indexes: k = 1 is channel 4 at index 3.
            ringLightLevels[2 * k + 1] = level;
            ringLevelRead[2 * k + 1] = true;
        }
    }
    return ReadResult::Read;
}

bool DeviceUnderTestSettings::write(const QString& path, const std::array<int, 8>& ringLevels) const
{
    if (QFileInfo(path).isDir())
        return false;
    // Starting from the stored document is what preserves the keys this method does not set.
    QJsonObject root = zh::files::readJsonObject(path);
    QJsonObject dut = child(root, "DUTSettings");
    QJsonObject illumination = child(dut, "illumination");

    illumination.insert("lowMag", writeRingSection(child(illumination, "lowMag"), exposureLowMag,
                                                   gainLowMag, 1, ringLevels));
    // Both sections get the same exposure and gain; just the ring channels differ.
    illumination.insert("oblique", writeRingSection(child(illumination, "oblique"), exposureLowMag,
                                                    gainLowMag, 2, ringLevels));

    QJsonObject highMag = child(illumination, "highMag");
    QJsonObject cladding = child(highMag, "Cladding");
    cladding.insert("exposure", text(claddingExposureHighMag));
    cladding.insert("gain", text(claddingGainHighMag));
    cladding.insert("intensity", text(claddingIntensityHighMag));
    highMag.insert("Cladding", cladding);
    illumination.insert("highMag", highMag);

    // Each child() result is a copy, so the objects go back from the inside out; a skipped insert
    // would drop the changes below it.
    dut.insert("illumination", illumination);
    root.insert("DUTSettings", dut);
    return zh::files::writeJsonObject(path, root);
}
