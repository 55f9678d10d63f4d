#pragma once
// One plotted curve: equally long arrays of x and y values (x ascending),
// kept as given (raw) and in the display units (converted), with a name, a
// colour, display flags, the texts of the trace file and the fit of the
// last range analysis.
//
// Units: x units 1 is the reciprocal scale c / x (c = 299792.458), stored
// in reverse order so that the converted x stays ascending; y units only
// choose how the range analysis reports y (1 linear, 0 in dB).
// Failures are thrown as the message text (QString).

#include <QColor>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVector>

#include <memory>

class QPainter;
class QPainterPath;
class cFitData;

class cTrace : public QObject
{
    Q_OBJECT
public:
    // An empty trace: no name, no points.
    cTrace();
    cTrace(const QString& name, const QColor& colour, int count, const double* x, const double* y,
           int unitsX, int unitsY);
    // Takes what copyFrom takes; the fit starts empty.
    cTrace(const cTrace& other);
    ~cTrace() override;
    cTrace& operator=(const cTrace&) = delete;

    // Name, colour, thickness, the points (converted into the other's units),
    // drawMe, isRelative, file path, comments and date; the fit is reset.
    void copyFrom(const cTrace& other);

    void applyUnits(int unitsX, int unitsY, bool force);

    // Index of the last converted (raw) x below x, or of the point equal to
    // it, by bisection; 0 for traces of up to two points.
    int findIndex(double x) const;
    int findRawIndex(double x) const;

    // The converted y at x, linear between points; the lowest double outside
    // the trace.
    double valueAt(double x) const;
    // Linear interpolation at x between point index and index + 1, on the
    // converted and on the raw arrays.
    double valueBetween(int index, double x) const;
    double rawValueBetween(int index, double x) const;

    // Pixel path of the visible part of the trace; a point (x, y) goes to
    // ((x - xOrigin) * xScale, (yOrigin - y) * yScale). With minMax set and
    // more than two points per pixel column, each column becomes one
    // vertical segment from its smallest to its largest y.
    void buildPath(double xMin, double xMax, double plotWidth, double xScale, double xOrigin,
                   double yScale, double yOrigin, bool minMax);
    void drawPath(QPainter* painter, const QColor& colour, int width, double opacity) const;
    const QPainterPath* path() const { return m_path.get(); }

    // Writes the trace text file; throws "Could not write trace to file".
    void saveToFile(const QString& path, const QString& comments);
    // The name, or empty for the default slot names Trace1..4 and Math1..4.
    QString fileName() const;

    // Least-squares fit of the stretch lo..hi (current x units) into the fit.
    void analyseRange(double lo, double hi);

    QString name() const { return m_name; }
    QString filePath() const { return m_filePath; }
    QString comments() const { return m_comments; }
    QString serialNumber() const { return m_serialNumber; }
    QString firmware() const { return m_firmware; }
    QString calibrationDate() const { return m_calibrationDate; }
    QColor color() const { return m_color; }
    QDateTime date() const { return m_date; }
    int thickness() const { return m_thickness; }
    int minIndex() const { return m_minIndex; }
    int maxIndex() const { return m_maxIndex; }
    int count() const { return m_count; }
    const QVector<double>& rawX() const { return m_rawX; }
    const QVector<double>& rawY() const { return m_rawY; }
    const QVector<double>& x() const { return m_x; }
    const QVector<double>& y() const { return m_y; }
    double firstX() const { return m_firstX; }
    double lastX() const { return m_lastX; }
    double xStep() const { return m_xStep; }
    double minY() const { return m_minY; }
    double maxY() const { return m_maxY; }
    bool drawMe() const { return m_drawMe; }
    bool isRelative() const { return m_isRelative; }
    int unitsX() const { return m_unitsX; }
    int unitsY() const { return m_unitsY; }
    cFitData* fit() const { return m_fit.get(); }
    QString analysisText(int i) const { return m_analysis[i]; }

    void setSerialNumber(const QString& v) { m_serialNumber = v; }
    void setFirmware(const QString& v) { m_firmware = v; }
    void setCalibrationDate(const QString& v) { m_calibrationDate = v; }
    void setDate(const QDateTime& v) { m_date = v; }

public slots:
    void setName(QString name);
    void setColor(QColor colour);
    void setThickness(int thickness);
    void setDrawMe(bool drawMe);
    void setIsRelative(bool pValue);
    void clearAnalysis();

private:
    void setPoints(int count, const double* x, const double* y);

    QString m_name;
    QString m_filePath;
    QString m_comments;
    QString m_serialNumber;
    QString m_firmware;
    QString m_calibrationDate;
    QColor m_color;
    QDateTime m_date;
    int m_thickness = 1;
    int m_minIndex = 0;
    int m_maxIndex = 0;
    int m_count = 0;
    QVector<double> m_rawX;
    QVector<double> m_rawY;
    QVector<double> m_x;
    QVector<double> m_y;
    double m_firstX = 0;
    double m_lastX = 0;
    double m_xStep = 0;
    double m_minY = 0;
    double m_maxY = 0;
    bool m_drawMe = true;
    bool m_isRelative = false;
    int m_unitsX = 0;
    int m_unitsY = 0;
    std::unique_ptr<QPainterPath> m_path;
    std::unique_ptr<cFitData> m_fit;
    QString m_analysis[3];
};
