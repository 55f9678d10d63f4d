/*
 * Loads a connector layout from its JSON file and finds the layout files in a folder. Opening and
 * parsing are left to readSettingsFile, whose state decides whether the fields are reset, kept or
 * overwritten.
 */
#include "MpoLayout.h"

#include "FileNames.h"
#include "JsonSettingsFile.h"

#include <QJsonObject>

MpoLayout::ReadResult MpoLayout::read(const QString& path)
{
    QJsonObject root;
    const ReadResult state = zh::files::readSettingsFile(path, &root);
    if (state == ReadResult::Missing)
        *this = MpoLayout();
    if (state != ReadResult::Read)
        return state;
    // A missing object reads as an empty one, so a file without "Fibers" sets both spacings to 0
    // instead of keeping the default 250.
    const QJsonObject dut = root.value("MPO_DUT").toObject();
    const QJsonObject pins = dut.value("Pins").toObject();
    const QJsonObject fibers = dut.value("Fibers").toObject();
    type = dut.value("Type").toString();
    rows = dut.value("rows").toInt(0);
    columns = dut.value("columns").toInt(0);
    pinDiameterUM = pins.value("PinHoleDiameterUM").toDouble(0.0);
    pinDistanceMM = pins.value("PinDistanceMM").toDouble(0.0);
    fiberHSpacingUM = float(fibers.value("hSpacingUM").toInt(0));
    fiberVSpacingUM = float(fibers.value("vSpacingUM").toInt(0));
    return ReadResult::Read;
}

QStringList MpoLayout::list(const QString& configFolder)
{
    QStringList layouts;
    // The filter keeps the order of listFilesByName. "mpo12.json" is taken, "MPO12.json" is not.
    for (const QString& name : zh::files::listFilesByName(configFolder))
        if (name.contains("mpo", Qt::CaseSensitive) && name.endsWith(".json", Qt::CaseSensitive))
            layouts << name;
    return layouts;
}
