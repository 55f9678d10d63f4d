/*
 * Shows an image's histogram as trace 0 of a plot. build() has to come first: until then the other
 * methods find null pointers and do nothing, so connectSignals() called too early connects
 * nothing.
 */
#include "HistogramPlot.h"

#include "MainWindow.h"
#include "Theme.h"
#include "cTrace.h"
#include "cTraces.h"
#include "talFastPlot.h"
#include "talImage.h"

#include <QVBoxLayout>
#include <QWidget>

HistogramPlot::HistogramPlot() = default;
// Destroying m_holder deletes a QWidget, which needs the complete type included here.
HistogramPlot::~HistogramPlot() = default;

void HistogramPlot::build(QObject& traceParent)
{
    // The traces belong to traceParent, the plot to the holder and the holder to m_holder.
    m_widgets.histogramTraces = new cTraces(&traceParent);
    m_holder = std::make_unique<QWidget>();
    m_widgets.histogramHolder = m_holder.get();
    m_holder->setStyleSheet(Theme::histogramHolder());
    auto* holderLayout = new QVBoxLayout(m_holder.get());
    m_widgets.histogramPlot = new talFastPlot(m_widgets.histogramTraces, false);
    holderLayout->addWidget(m_widgets.histogramPlot);
}

void HistogramPlot::connectSignals(MainWindow& window) const
{
    if (m_widgets.histogramTraces)
        QObject::connect(m_widgets.histogramTraces, &cTraces::sigTraceAdded, &window, &MainWindow::slotTraceAdded);
}

void HistogramPlot::show(const talImage* image)
{
    talFastPlot* plot = m_widgets.histogramPlot;
    if (!plot || !plot->traces())
        return;
    cTraces* traces = plot->traces();
    // Clearing first means that a null image, or one without a histogram, leaves no old curve
    // behind.
    traces->clearTrace(0);
    if (image && image->histogram) {
        auto* trace = new cTrace;
        trace->copyFrom(*image->histogram);
        traces->addTrace(0, trace, false, true);
    }
    // Depends on the image alone: one without a histogram still gets crosshairs.
    plot->setShowCrosshairs(image != nullptr);
}

void HistogramPlot::traceAdded()
{
    if (m_widgets.histogramPlot)
        m_widgets.histogramPlot->findData();
}
