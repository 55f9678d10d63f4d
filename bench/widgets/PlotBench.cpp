// Speed of rebuilding the plot's back buffer with one dense trace: a
// 1,000,000-point trace on a plot 800 pixels wide, with the min/max
// decimation of the trace path on and off. Runs offscreen.
#include "cTrace.h"
#include "cTraces.h"
#include "talFastPlot.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <cmath>
#include <vector>

namespace {

void BM_RenderBufferMillionPoints(benchmark::State& state)
{
    const int n = 1000000;
    std::vector<double> x(n), y(n);
    for (int i = 0; i < n; ++i) {
        x[i] = 256.0 * i / (n - 1);
        y[i] = 1000.0 * std::sin(i * 0.001) + 1100 + (i % 97);
    }
    cTraces traces;
    traces.addTrace(1, new cTrace("bench", Qt::white, n, x.data(), y.data(), 0, 1), false, false);
    talFastPlot plot(&traces, false);
    plot.resize(800, 400);
    plot.setDrawMaxMin(state.range(0) != 0);
    plot.findData();
    for (auto _ : state)
        plot.renderBuffer();
    state.SetLabel(state.range(0) ? "min/max, 800 px" : "plain, 800 px");
}
BENCHMARK(BM_RenderBufferMillionPoints)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
