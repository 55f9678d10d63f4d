// Rate at which the camera view takes live frames of the full camera size
// (3208 x 2200, 8-bit grey) with keepView: the image swap alone, and the
// swap followed by the repaint of the viewport that shows it.
#include "snapshotView.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdlib>
#include <vector>

namespace {

std::vector<QImage> liveFrames()
{
    std::vector<QImage> frames;
    for (int i = 0; i < 2; ++i) {
        QImage frame(3208, 2200, QImage::Format_Grayscale8);
        frame.fill(40 + 60 * i);
        frames.push_back(frame);
    }
    return frames;
}

void BM_LiveFrame(benchmark::State& state)
{
    const bool repaint = state.range(0) != 0;
    const std::vector<QImage> frames = liveFrames();
    snapshotView view;
    view.setObjectName("cameraSnapShotView");
    view.resize(1280, 880);
    view.show();
    QApplication::processEvents();
    view.setImage(frames[0], true); // fitted once, then kept
    size_t n = 0;
    for (auto _ : state) {
        view.setImage(frames[++n % frames.size()], true);
        if (repaint)
            view.viewport()->repaint();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
    state.SetLabel(repaint ? "frames/s with repaint" : "frames/s, image swap only");
}
BENCHMARK(BM_LiveFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
