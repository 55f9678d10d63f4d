#pragma once
// One defect of an end face as the companion instrument reports it.

#include <QString>

struct Particle {
    QString kind;           // as the instrument names it, for example "dirt"
    QString label;          // the defect's number, written as text
    double minRadiusUM = 0;
    double maxRadiusUM = 0;
    bool passes = false;
    double diameterUM = 0;
    double areaUM2 = 0;
    double xCentroidUM = 0;
    double yCentroidUM = 0;
};
