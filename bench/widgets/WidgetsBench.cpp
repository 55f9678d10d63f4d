// Speed of the two hot paths of the plot and the image record: building the
// pixel path of a dense trace, and the zone look-up that walks every
// particle of an image.
#include "cTrace.h"
#include "talImage.h"

#include <benchmark/benchmark.h>

#include <QPainterPath>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Arg(1) runs the min/max path and Arg(0) the plain one, both over the same million points.
void BM_BuildPathMillionPoints(benchmark::State& state)
{
    const int n = 1000000;
    std::vector<double> x(n), y(n);
    for (int i = 0; i < n; ++i) {
        x[i] = i;
        y[i] = 1000.0 * std::sin(i * 0.001) + (i % 97);
    }
    cTrace trace("bench", Qt::white, n, x.data(), y.data(), 0, 1);
    const bool minMax = state.range(0) != 0;
    for (auto _ : state) {
        // 1,000,000 points over 800 columns put 1250 points in each column, the density the
        // min/max mode has to thin out.
        trace.buildPath(0, n, 800, 800.0 / n, 0, 0.2, 1200, minMax);
        benchmark::DoNotOptimize(trace.path()->elementCount());
    }
    state.SetLabel(minMax ? "min/max, 800 columns" : "plain");
}
BENCHMARK(BM_BuildPathMillionPoints)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_ParticlesInZone(benchmark::State& state)
{
    talImage image(QImage(64, 64, QImage::Format_Grayscale8), "bench");
    std::vector<QString> ids;
    for (int c = 0; c < 12; ++c) {
        auto* cladding = new ZH_Cladding(freshCladding());
        // The twelve centres form a grid of four columns and three rows: c = 7 lands at (300,
        // 100).
        cladding->centerX = 100.0f * (c % 4);
        cladding->centerY = 100.0f * (c / 4);
        ids.push_back(QString::fromLatin1(cladding->head.featureId, ZH_FEATURE_ID_LEN));
        image.addCladding(cladding);
    }
    const QStringList zones = {"Core", "Cladding", "Adhesive", "Contact"};
    for (int i = 0; i < 2000; ++i) {
        auto* p = new ZH_FullParticle;
        // Since 4 divides 12, each cladding index meets one zone name only: i = 5 and i = 17 both
        // give cladding 5 and "Cladding".
        const QByteArray id = ids[i % 12].toLatin1();
        // id has exactly ZH_FEATURE_ID_LEN bytes, because ids were taken at that length and
        // Latin-1 uses one byte per character.
        std::memcpy(p->particle->head.parentId, id.constData(), ZH_FEATURE_ID_LEN);
        p->zoneName = zones[i % zones.size()];
        image.addParticle(p);
    }
    int found = 0;
    for (auto _ : state) {
        for (const QString& id : ids)
            for (const QString& zone : zones)
                found += image.particlesInZone(id, zone).size();
    }
    benchmark::DoNotOptimize(found);
    state.SetLabel("12 claddings x 4 zones per iteration, 2000 particles");
    // The rate counts look-ups, 12 x 4 = 48 per iteration, not iterations.
    state.SetItemsProcessed(state.iterations() * 48);
}
BENCHMARK(BM_ParticlesInZone)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
