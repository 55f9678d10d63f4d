/*
 * Holds a trace as raw x and y arrays and as a display copy in the current units, which look-ups,
 * paths and saved files use. After setPoints, applyUnits has to be forced, since it rebuilds the
 * copy, its limits and its extremes. Drawing takes two steps: buildPath turns the display copy
 * into a path for one window, and drawPath paints the path last built. analyseRange takes its ends
 * in the current units, works on the raw points and leaves its numbers in m_fit. Errors in
 * interpolation and saving are thrown as QString.
 */
#include "cTrace.h"

#include "Globals.h"
#include "WholeFile.h"
#include "PlotConstants.h"
#include "cFitData.h"

#include <QPainter>
#include <QPainterPath>
#include <QTextStream>

#include <algorithm>
#include <cmath>

namespace {

// Index of the last element below x, or of the element equal to it.
int bracket(const QVector<double>& a, double x)
{
    // A bisection, so the elements must ascend. Arrays of up to two elements give 0.
    int mid = (a.size() - 1) / 2;
    if (mid <= 0)
        return 0;
    int lo = 0;
    int hi = mid;
    if (x > a[mid]) {
        lo = mid;
        hi = a.size() - 1;
    }
    // In 10, 20, 30, 40, 50 the value 35 narrows lo and hi from 2 and 4 to 2 and 3 and returns 2.
    // An inner element that equals x is not itself returned: 30 gives 1, the index below it, so
    // callers must also look at the next element.
    for (;;) {
        mid = (lo + hi) / 2;
        if (mid == lo)
            return mid;
        if (x > a[mid])
            lo = mid;
        else
            hi = mid;
    }
}

double interpolate(const QVector<double>& xs, const QVector<double>& ys, int i, double x)
{
    if (i < 0 || i + 1 >= xs.size() || (x < xs[i] && x > xs[i + 1]))
        throw QString("Value is not between points");
    // Between (10, 1) and (20, 3), x 15 gives 1 + 2 / 10 * 5 = 2. The two x values must differ.
    return ys[i] + (ys[i + 1] - ys[i]) / (xs[i + 1] - xs[i]) * (x - xs[i]);
}

// y converted for fitting: dB with a floor of -90 in y units 0.
double toDb(double y)
{
    if (y < 0)
        return -90.0;
    // Zero needs no test of its own, as its logarithm is minus infinity and the floor wins. A y of
    // 0.001 gives -30.
    return std::max(-90.0, 10.0 * std::log10(y));
}

const QStringList& defaultSlotNames()
{
    // Built once, on first use: Trace1 to Trace4, then Math1 to Math4.
    static const QStringList names = [] {
        QStringList n;
        for (int i = 1; i <= 4; ++i)
            n << QString("Trace%1").arg(i);
        for (int i = 1; i <= 4; ++i)
            n << QString("Math%1").arg(i);
        return n;
    }();
    return names;
}

} // namespace

cTrace::cTrace() : m_fit(new cFitData) {}

cTrace::cTrace(const QString& name, const QColor& colour, int count, const double* x,
               const double* y, int unitsX, int unitsY)
    : m_name(name), m_color(colour), m_fit(new cFitData)
{
    // The points come first because applyUnits reads them; it is forced because the display copy
    // is still empty even if the units match.
    setPoints(count, x, y);
    applyUnits(unitsX, unitsY, true);
}

cTrace::cTrace(const cTrace& other) : QObject(), m_fit(new cFitData)
{
    copyFrom(other);
}

cTrace::~cTrace() = default;

void cTrace::setPoints(int count, const double* x, const double* y)
{
    // A missing array or a count below 1 makes an empty trace, so the range copies below never
    // read through a null pointer.
    m_count = (count > 0 && x && y) ? count : 0;
    m_rawX = QVector<double>(x, x + m_count);
    m_rawY = QVector<double>(y, y + m_count);
}

void cTrace::copyFrom(const cTrace& o)
{
    if (&o == this)
        return;
    m_name = o.m_name;
    m_color = o.m_color;
    m_thickness = o.m_thickness;
    m_count = o.m_count;
    m_rawX = o.m_rawX;
    m_rawY = o.m_rawY;
    // Rebuilds the display copy and its extremes from the raw points just copied, instead of
    // copying them too.
    applyUnits(o.m_unitsX, o.m_unitsY, true);
    m_drawMe = o.m_drawMe;
    m_isRelative = o.m_isRelative;
    m_filePath = o.m_filePath;
    m_comments = o.m_comments;
    m_date = o.m_date;
    // The fit and the path are not taken over; analyseRange and buildPath have to run again for
    // this trace.
    m_fit->reset();
    m_path.reset();
}

void cTrace::applyUnits(int unitsX, int unitsY, bool force)
{
    const int n = m_count;
    if (force || unitsX != m_unitsX) {
        m_x.resize(n);
        // The reciprocal reverses the order, so the raw points are read from the back to keep m_x
        // ascending for the bisection. Raw 1550, 1560 becomes about 192.17, 193.41.
        for (int i = 0; i < n; ++i)
            m_x[i] = unitsX != 0 ? plot::kReciprocalScale / m_rawX[n - 1 - i] : m_rawX[i];
        m_unitsX = unitsX;
        m_firstX = n > 0 ? m_x[0] : 0.0;
        m_lastX = n > 0 ? m_x[n - 1] : 0.0;
        m_xStep = n > 0 ? (m_lastX - m_firstX) / n : 0.0;
    } else if (unitsY == m_unitsY) {
        return;
    }
    // Runs when either unit changes. The order of y must follow that of x, and m_unitsX already
    // holds the new units here.
    m_y.resize(n);
    for (int i = 0; i < n; ++i)
        m_y[i] = m_unitsX != 0 ? m_rawY[n - 1 - i] : m_rawY[i];
    m_unitsY = unitsY;
    m_minIndex = m_maxIndex = 0;
    m_minY = m_maxY = n > 0 ? m_y[0] : 0.0;
    // Strict comparisons keep the first of several equal extremes.
    for (int i = 1; i < n; ++i) {
        if (m_y[i] < m_minY) {
            m_minY = m_y[i];
            m_minIndex = i;
        }
        if (m_y[i] > m_maxY) {
            m_maxY = m_y[i];
            m_maxIndex = i;
        }
    }
}

int cTrace::findIndex(double x) const
{
    return bracket(m_x, x);
}

int cTrace::findRawIndex(double x) const
{
    // Searches the raw array, so x must be in units 0 whatever the display units are.
    return bracket(m_rawX, x);
}

double cTrace::valueBetween(int index, double x) const
{
    return interpolate(m_x, m_y, index, x);
}

double cTrace::rawValueBetween(int index, double x) const
{
    return interpolate(m_rawX, m_rawY, index, x);
}

double cTrace::valueAt(double x) const
{
    if (m_count == 0)
        return plot::kNoValue;
    // The ends are compared exactly and first, which also answers for a trace of one point.
    if (x == m_firstX)
        return m_y[0];
    if (x == m_lastX)
        return m_y[m_count - 1];
    // Written as a negation so that NaN, too, counts as outside the trace.
    if (!(x > m_firstX && x < m_lastX))
        return plot::kNoValue;
    // The index may be the one below an exact match, so both neighbours are tried before
    // interpolating.
    const int i = findIndex(x);
    if (x == m_x[i])
        return m_y[i];
    if (x == m_x[i + 1])
        return m_y[i + 1];
    return valueBetween(i, x);
}

void cTrace::buildPath(double xMin, double xMax, double plotWidth, double xScale, double xOrigin,
                       double yScale, double yOrigin, bool minMax)
{
    m_path.reset();
    if (m_count == 0)
        return;
    int start = 0;
    int end = m_count - 1;
    int step = 1;
    // If the window misses the trace or the plot has no width, the whole trace is used with step
    // 1.
    if (xMax >= m_firstX && xMin <= m_lastX && plotWidth > 0) {
        // Points per pixel column; a one-point trace has no x step.
        double perColumn = m_xStep > 0 ? std::floor((xMax - xMin) / plotWidth / m_xStep) : 0.0;
        // Limited to the point count before the conversion, so a huge quotient cannot overflow
        // int. A span of 100 on 500 pixels with an x step of 0.03 gives 6 points per column.
        const int t = perColumn > 0 ? int(std::min(perColumn, double(m_count))) : 0;
        step = t > 0 ? t : 1;
        if (xMin > m_firstX) {
            // Rounding down to a multiple of step keeps the runs on the same points while the
            // window moves, so the drawn shape does not flicker. With step 6, index 100 becomes
            // 96.
            start = findIndex(xMin);
            if (t > 1)
                start -= start % step;
        }
        if (xMax < m_lastX) {
            int v = findIndex(xMax);
            if (t > 1)
                v -= v % step;
            // Goes one step past the right edge so that the line runs out of the window instead of
            // stopping short of it.
            end = std::min(m_count - 1, v + step);
        }
        start = std::min(start, end);
    }

    auto px = [&](int i) { return (m_x[i] - xOrigin) * xScale; };
    // Painter y grows downwards, so y is subtracted from the origin.
    auto py = [&](double y) { return (yOrigin - y) * yScale; };

    m_path.reset(new QPainterPath);
    QPainterPath& p = *m_path;
    // Joins every step-th point directly. Above step 2 this can skip a narrow peak, which the
    // minMax way below keeps.
    if (step <= 2 || !minMax) {
        p.moveTo(px(start), py(m_y[start]));
        for (int i = start; i < end;) {
            i = std::min(end, i + step);
            p.lineTo(px(i), py(m_y[i]));
        }
        return;
    }
    // One vertical segment per run of step points: each run spans its own
    // points and the first of the next run, never the end point itself.
    bool first = true;
    for (int b = start; b < end; b += step) {
        const int last = std::min(b + step, end - 1);
        // The lowest and highest y of the run are both drawn at the x of its first point.
        double lo = m_y[b];
        double hi = m_y[b];
        for (int i = b + 1; i <= last; ++i) {
            lo = std::min(lo, m_y[i]);
            hi = std::max(hi, m_y[i]);
        }
        if (first)
            p.moveTo(px(b), py(lo));
        else
            p.lineTo(px(b), py(lo));
        p.lineTo(px(b), py(hi));
        first = false;
    }
    // The runs leave out the end point, so it is added here; if there was no run, it starts the
    // path.
    if (first)
        p.moveTo(px(end), py(m_y[end]));
    else
        p.lineTo(px(end), py(m_y[end]));
}

void cTrace::drawPath(QPainter* painter, const QColor& colour, int width, double opacity) const
{
    // Nothing is drawn until buildPath has made a path.
    if (!m_path || !painter)
        return;
    painter->setRenderHint(QPainter::Qt4CompatiblePainting, true);
    // A fully transparent colour stands for the trace's own colour, as width 0 stands for its own
    // thickness.
    const QColor c = colour.alpha() == 0 ? m_color : colour;
    QPen pen(QBrush(c, Qt::SolidPattern), width == 0 ? m_thickness : width, Qt::SolidLine,
             Qt::SquareCap, Qt::BevelJoin);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->setOpacity(opacity);
    painter->drawPath(*m_path);
}

QString cTrace::fileName() const
{
    // A default slot name says nothing about the trace, so the file gets an empty name for it.
    return defaultSlotNames().contains(m_name, Qt::CaseSensitive) ? QString() : m_name;
}

void cTrace::saveToFile(const QString& path, const QString& comments)
{
    // Written to a temporary file and renamed over the old one, so that a
    // failed write never leaves half a trace behind.
    const bool written = zh::files::writeFileWhole(path, [&](QIODevice& file) {
        QTextStream out(&file);
        out.setCodec("UTF-8");
        // Units 1 needs a finer last digit: near x 1550, a change of 0.001 in units 0 is only
        // about 0.000125 in units 1.
        const int xDecimals = m_unitsX != 0 ? 4 : 3;
        out << "QUENVO-OSA\n";
        out << QString("Version=%1\n").arg(g_softwareVersion);
        out << QString("SerialNumber=%1\n").arg(m_serialNumber);
        out << QString("Firmware=%1\n").arg(m_firmware);
        out << QString("CalibrationDate=%1\n").arg(m_calibrationDate);
        out << QString("Comments=%1\n").arg(comments);
        out << QString("Name=%1\n").arg(fileName());
        out << QString("Date=%1\n").arg(m_date.toString("yyyy/MM/dd HH:mm:ss"));
        out << QString("UnitsX=%1\n").arg(m_unitsX != 0 ? "1" : "0");
        out << QString("UnitsY=%1\n").arg(m_unitsY != 0 ? "1" : "0");
        out << QString("Relative=%1\n").arg(m_isRelative ? "1" : "0");
        out << QString("Size=%1\n").arg(m_count);
        for (int i = 0; i < m_count; ++i)
            out << QString::number(m_x[i], 'f', xDecimals) << ',' << QString::number(m_y[i], 'f', 3)
                << '\n';
        out << "End\n";
        // The stream buffers its text, so a write error may show in the status only after the
        // flush.
        out.flush();
        return out.status() == QTextStream::Ok;
    });
    if (!written)
        throw tr("Could not write trace to file");
    // Reached only after a successful write; a failure leaves the remembered path and comments as
    // they were.
    m_filePath = path;
    m_comments = comments;
}

void cTrace::analyseRange(double lo, double hi)
{
    // Needs two points and an ascending range inside the trace, in the current units. Otherwise
    // m_fit keeps its earlier numbers.
    if (m_count < 2 || !(lo >= m_firstX && hi <= m_lastX && lo < hi))
        return;
    const double c = plot::kReciprocalScale;
    const bool reciprocal = m_unitsX != 0;
    const bool linear = m_unitsY != 0;
    // The ends are kept in display units for the results, since lo and hi may be converted to raw
    // units next.
    const double fitMin = lo;
    const double fitMax = hi;
    if (reciprocal) {
        lo = c / lo;
        hi = c / hi;
        if (lo > hi)
            std::swap(lo, hi);
    }

    // With raw x 10, 20, 30, 40, 50 and a range of 15 to 35, f is 0 and g moves from 2 to 3, so n
    // is 4 and the stretch becomes 15, 20, 30, 35.
    const int f = findRawIndex(lo);
    int g = findRawIndex(hi);
    if (hi > m_rawX[g] && g != m_count - 1)
        ++g;
    const int n = g - f + 1;
    // The stretch: the interpolated ends and the raw points between them.
    QVector<double> xs(n);
    QVector<double> ys(n);
    xs[0] = lo;
    ys[0] = rawValueBetween(f, lo);
    for (int k = 1; k < n - 1; ++k) {
        xs[k] = m_rawX[f + k];
        ys[k] = m_rawY[f + k];
    }
    xs[n - 1] = hi;
    // Interpolation needs the left neighbour, and g is the point at or right of hi, hence g - 1.
    ys[n - 1] = rawValueBetween(g - 1, hi);

    // The points are raw, but the line is fitted in the current units, so its coefficients fit the
    // displayed x.
    auto fitX = [&](double x) { return reciprocal ? c / x : x; };
    auto fitY = [&](double y) { return linear ? y : toDb(y); };

    double sx = 0, sy = 0, sxx = 0, sxy = 0, sRaw = 0;
    double minRaw = ys[0], minRawX = xs[0], maxRaw = ys[0], maxRawX = xs[0];
    for (int k = 0; k < n; ++k) {
        const double X = fitX(xs[k]);
        const double Y = fitY(ys[k]);
        sx += X;
        sy += Y;
        sxx += X * X;
        sxy += X * Y;
        // The raw values are averaged and converted afterwards. For 1 and 0.01 the mean 0.505 is
        // about -2.97 dB, while the mean of the two dB values would be -10.
        sRaw += ys[k];
        if (ys[k] < minRaw) {
            minRaw = ys[k];
            minRawX = xs[k];
        }
        if (ys[k] > maxRaw) {
            maxRaw = ys[k];
            maxRawX = xs[k];
        }
    }
    const double N = n;
    // The least-squares equations with both signs turned. For (1, 3), (2, 5), (3, 7), d is 36 - 42
    // = -6, alpha (90 - 102) / -6 = 2 and beta (204 - 210) / -6 = 1.
    const double d = sx * sx - N * sxx;
    const double alpha = (sy * sx - N * sxy) / d;
    const double beta = (sxy * sx - sy * sxx) / d;

    double ePos = 0, eNeg = 0, see = 0;
    for (int k = 0; k < n; ++k) {
        const double e = fitY(ys[k]) - (alpha * fitX(xs[k]) + beta);
        // The first point sets both extremes, so they come from real residuals and not from the
        // starting 0.
        if (k == 0 || e > ePos)
            ePos = e;
        if (k == 0 || e < eNeg)
            eNeg = e;
        see += e * e;
    }

    auto levelLikeAverage = [&](double v) { return linear ? std::max(0.0, v) : toDb(v); };

    cFitData& fit = *m_fit;
    fit.setMinX(fitMin);
    fit.setMaxX(fitMax);
    fit.setAlpha(alpha);
    fit.setBeta(beta);
    fit.setGamma(0);
    fit.setMaxPositiveError(ePos);
    fit.setMaxNegativeError(eNeg);
    fit.setP2PError(ePos - eNeg);
    fit.setMaxError(std::fabs(ePos) > std::fabs(eNeg) ? ePos : eNeg);
    // Divides by one less than the number of points, the interpolated ends included.
    fit.setStdDev(std::sqrt(see / (N - 1)));
    fit.setAverage(levelLikeAverage(sRaw / N));
    fit.setMinValueY(levelLikeAverage(minRaw));
    fit.setMinValueX(fitX(minRawX));
    fit.setMaxValueY(linear ? maxRaw : toDb(maxRaw));
    fit.setMaxValueX(fitX(maxRawX));
    double slope = (fitMax - fitMin) * alpha;
    if (slope < 0 && m_unitsY == 1)
        slope = 0;
    // The y of the line at both ends, from which cRangeMarker draws its slope line.
    fit.setSlope(slope, alpha * fitMin + beta, alpha * fitMax + beta);
}

void cTrace::setName(QString name)
{
    m_name = name;
}

void cTrace::setColor(QColor colour)
{
    // Seen at the next drawPath that is given a fully transparent colour; the path need not be
    // rebuilt.
    m_color = colour;
}

void cTrace::setThickness(int thickness)
{
    // Used by drawPath when its width argument is 0.
    m_thickness = thickness;
}

void cTrace::setDrawMe(bool drawMe)
{
    m_drawMe = drawMe;
}

void cTrace::setIsRelative(bool pValue)
{
    m_isRelative = pValue;
}

void cTrace::clearAnalysis()
{
    // Empties each text in place, so the number of entries stays the same; m_fit is not touched.
    for (QString& s : m_analysis)
        s.clear();
}
