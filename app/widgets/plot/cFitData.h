/*
 * Carries fit numbers from the trace that computes them to whoever shows them.
 * cTrace::analyseRange fills one through the setters, and cRangeMarker keeps its own copy, so a
 * later analysis does not alter an existing marker. The setters store what they get, without
 * checks or signals.
 */
#pragma once
// The numbers computed for one stretch of a trace: the least-squares line,
// its residual errors, the extremes, the average and the slope.

#include <QObject>

class cFitData : public QObject
{
    Q_OBJECT
public:
    explicit cFitData(QObject* parent = nullptr);

    // Copies all 19 values.
    void copyFrom(const cFitData& other);

    double minX() const { return m_minX; }
    double maxX() const { return m_maxX; }
    double alpha() const { return m_alpha; }
    double beta() const { return m_beta; }
    double gamma() const { return m_gamma; }
    double maxError() const { return m_maxError; }
    double p2pError() const { return m_p2pError; }
    double stdDev() const { return m_stdDev; }
    double maxPositiveError() const { return m_maxPositiveError; }
    double maxNegativeError() const { return m_maxNegativeError; }
    double average() const { return m_average; }
    double minValueY() const { return m_minValueY; }
    double minValueX() const { return m_minValueX; }
    double maxValueY() const { return m_maxValueY; }
    double maxValueX() const { return m_maxValueX; }
    double powerIntegral() const { return m_powerIntegral; }
    double slope() const { return m_slope; }
    double slopeStartY() const { return m_slopeStartY; }
    double slopeEndY() const { return m_slopeEndY; }

public slots:
    void reset();
    void setMinX(double v) { m_minX = v; }
    void setMaxX(double v) { m_maxX = v; }
    void setAlpha(double v) { m_alpha = v; }
    void setBeta(double v) { m_beta = v; }
    void setGamma(double v) { m_gamma = v; }
    void setMaxError(double v) { m_maxError = v; }
    void setP2PError(double v) { m_p2pError = v; }
    void setStdDev(double v) { m_stdDev = v; }
    void setMaxPositiveError(double v) { m_maxPositiveError = v; }
    void setMaxNegativeError(double v) { m_maxNegativeError = v; }
    void setAverage(double v) { m_average = v; }
    void setMinValueY(double v) { m_minValueY = v; }
    void setMinValueX(double v) { m_minValueX = v; }
    void setMaxValueY(double v) { m_maxValueY = v; }
    void setMaxValueX(double v) { m_maxValueX = v; }
    void setPowerIntegral(double v) { m_powerIntegral = v; }
    void setSlope(double slope, double startY, double endY);

private:
    // The ends of the stretch, in the x units that were current at the analysis.
    double m_minX = 0;
    double m_maxX = 0;
    // The fitted line is y = alpha * x + beta; analyseRange sets gamma to 0.
    double m_alpha = 0;
    double m_beta = 0;
    double m_gamma = 0;
    // Signed: the larger in magnitude of the positive and the negative error. Errors of 0.2 and
    // -0.5 give -0.5 here and 0.7 in m_p2pError.
    double m_maxError = 0;
    double m_p2pError = 0;
    double m_stdDev = 0;
    double m_maxPositiveError = 0;
    double m_maxNegativeError = 0;
    double m_average = 0;
    double m_minValueY = 0;
    double m_minValueX = 0;
    double m_maxValueY = 0;
    double m_maxValueX = 0;
    double m_powerIntegral = 0;
    // The change of the fitted line over the whole stretch, not per x unit: alpha 0.5 from x 10 to
    // 30 gives 10. The two values after it are the line's y at the ends.
    double m_slope = 0;
    double m_slopeStartY = 0;
    double m_slopeEndY = 0;
};
