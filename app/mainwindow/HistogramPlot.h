#pragma once
// The histogram of the current image: a plot over a trace set of its own,
// in a holder widget that no dock shows. It builds its widgets (build),
// holds them as a form (widgets) and shows an image's histogram as the
// plot's first trace.

#include <memory>

class MainWindow;
class QObject;
class QWidget;
class cTraces;
class talFastPlot;
class talImage;

class HistogramPlot
{
public:
    HistogramPlot();
    ~HistogramPlot();
    HistogramPlot(const HistogramPlot&) = delete;
    HistogramPlot& operator=(const HistogramPlot&) = delete;

    struct Widgets {
        cTraces* histogramTraces = nullptr;   // a child of the trace parent
        QWidget* histogramHolder = nullptr;   // owned here
        talFastPlot* histogramPlot = nullptr; // in the holder
    };
    Widgets& widgets() { return m_widgets; }
    const Widgets& widgets() const { return m_widgets; }

    // The trace set (a child of traceParent, which outlives this), the
    // holder and the plot.
    void build(QObject& traceParent);
    // A trace added to the set reaches the window's slotTraceAdded.
    void connectSignals(MainWindow& window) const;

    // The image's histogram as the plot's first trace with its crosshairs;
    // no image (or one without a histogram) empties it.
    void show(const talImage* image);
    // The plot takes in its traces' data again.
    void traceAdded();

private:
    Widgets m_widgets;
    std::unique_ptr<QWidget> m_holder;
};
