#pragma once
// Text pieces shared by the result XML and JSON files: number texts that do
// not depend on the process locale, the escapes of both formats, the
// 12-character feature ids, the defect names and the pixel circle of a
// particle around its parent cladding.

#include "ZHImageEngine.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace ResultFormat {

// Position of the last decimal digit (up to the 14th) of v that is not zero
// after rounding; 0 for whole numbers.
int decimalsFor(double v);

// Number texts, always with a decimal point. A value that is not finite is
// written as 0 (and logged), so that a file stays readable.
QString integer(qint64 v);
QString unsignedNumber(quint32 v);
QString fixed(double v, int decimals);
QString significant6(double v);
// Fixed-point notation with decimalsFor(v) decimals: 0.5 -> "0.5",
// 125.0 -> "125", 12.3f -> "12.30000019073486".
QString shortest(double v);

QString xmlEscaped(const QString& text);
QString jsonEscaped(const QString& text);

// Fills "%1" ... "%N" of a template in one pass, so that a value holding a
// percent sign and digits is never taken for a placeholder.
QString fill(const QString& pattern, const QStringList& values);

// The 12 characters of a feature id (Latin-1, no terminator) as text.
QString featureIdText(const char* id);
// Stores text as an id: its Latin-1 form, cut to 12 characters or padded
// with blanks to 12.
void setFeatureId(char* id, const QString& text);

// The name of a particle type or scratch polarity code; a code outside the
// name lists names "Unknown".
QString particleTypeName(int type);
QString scratchPolarityName(int polarity);

// Pixel circle of a particle: its centroid (micrometres from the parent
// cladding's centre) and diameter turned into pixels at nmPerPixel, in
// single precision and truncated toward zero.
struct PixelCircle {
    int x = 0;
    int y = 0;
    int r = 0;
};
// The parent is the first cladding of the list whose id equals the
// particle's parent id; without one the circle is taken around pixel 0,0.
// A scale that is not above 0 gives no pixel offset at all.
PixelCircle particleCircle(const ZH_Particle& particle, const QList<ZH_Cladding*>& claddings,
                           float nmPerPixel);

} // namespace ResultFormat
