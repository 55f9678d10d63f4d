#pragma once
// One scratch of an end face as the companion instrument reports it; the end
// points are in micrometres relative to the fibre centre.

#include <QString>

struct Scratch {
    bool passes = false;
    double minRadiusUM = 0;
    double maxRadiusUM = 0;
    QString polarity;
    double x1UM = 0;
    double y1UM = 0;
    double x2UM = 0;
    double y2UM = 0;
    double lengthUM = 0;
    double widthUM = 0;
    qint32 quality = 0;
    qint32 intersectsCore = 0;  // 1 when the scratch crosses the core
    qint32 zoneClass = 0;       // 1 when its zone text names zone A, else 2
    QString zoneName;           // its zone text up to the first comma
};
