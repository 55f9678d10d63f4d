#pragma once
// One axis of the x/y plot: its label, the absolute limits, the default and
// the current value window, the grid step with its minor ticks and label
// decimals, and the flags for drawing and interaction. It draws nothing and
// emits nothing; the plot reads it and drives it through its slots.

#include <QObject>
#include <QString>

class cAxis : public QObject
{
    Q_OBJECT
public:
    cAxis();

    double absoluteMin = 0;
    double absoluteMax = 2000000;
    double defaultMin = 0;
    double defaultMax = 100;
    double minimum = 0;
    double maximum = 100;
    double grids = 0;
    int ticks = 0;
    int decimals = 0;
    int gridCount = 10;
    bool autoScale = true;
    QString label;
    bool drawGrids = true;
    double panOriginMin = 0;
    double panOriginMax = 0;
    bool locked = false;
    bool labelInside = false;
    double minimumRange = 0.001;

    double getSpan() const { return maximum - minimum; }
    void initAxis(const QString& label, double absoluteMin, double absoluteMax,
                  double defaultMin, double defaultMax, double minimumRange,
                  bool labelInside, int gridCount);
    void resetWindow();
    void storeDefaultWindow();

    // The auto-scale steps: 1, 2 and 5 times each power of ten from 1e-4 to
    // 1e4, then 1e5, with the label decimals and minor ticks of each.
    static constexpr int stepCount = 28;
    static double stepValue(int index);
    static int stepDecimals(int index);
    static int stepTicks(int index);

public slots:
    void setAbsoluteMin(double v) { absoluteMin = v; }
    void setAbsoluteMax(double v) { absoluteMax = v; }
    void setDefaultMin(double v) { defaultMin = v; }
    void setDefaultMax(double v) { defaultMax = v; }
    void setMinimum(double v);
    void setMaximum(double v);
    void setGrids(double v) { grids = v; }
    void setGridCount(int v) { gridCount = v; }
    void setTicks(int v) { ticks = v; }
    void setDecimals(int v) { decimals = v; }
    void setAutoScale(bool on) { autoScale = on; }
    void setLabel(const QString& text) { label = text; }
    void setDrawGrids(bool on) { drawGrids = on; }
    void setLocked(bool on) { locked = on; }
    void setLabelInside(bool on) { labelInside = on; }
    void setMinimumRange(double v) { minimumRange = v; }
    void setRange(double lo, double hi);
    void setAutoScale(int n);
    void zoomIn();
    void zoomOut();
    void setPanOrigin();
    void shiftPan(double d);
    void toggleLock() { locked = !locked; }

private:
    void applyIfWide(double lo, double hi);
};
