#include "AnalysisFixtures.h"

#include <filesystem>
#include <thread>

SpotFace::SpotFace(int width, int height, std::initializer_list<SpotFibre> list) : fibres(list)
{
    scene = endFace(width, height, 450.0);
    for (const SpotFibre& f : fibres) {
        addFibre(scene, f.x, f.y);
        scene.fibres.back().claddingUm = f.claddingUm;
        scene.particles.push_back({f.x + scene.umToPx(f.dxUm), f.y + scene.umToPx(f.dyUm), 8.0, 30});
    }
    pixels = zh::sim::render(scene);
}

ZH_AnalysisSettings SpotFace::settings(size_t i) const
{
    ZH_AnalysisSettings s = defaultSettings(static_cast<float>(fibres[i].x), static_cast<float>(fibres[i].y));
    s.claddingDiameterUm = static_cast<float>(fibres[i].claddingUm);
    return s;
}

StubAnalysis::Script listCladdings(const SpotFace& face)
{
    std::vector<SpotFibre> fibres = face.fibres;
    const float nm = static_cast<float>(face.scene.nmPerPixel);
    return [fibres, nm](StubAnalysis& a, const ZH_AnalysisSettings*, ResultList& list) {
        for (const SpotFibre& f : fibres)
            a.report(&makeCladding(float(f.x), float(f.y), float(f.claddingUm), nm)->head, list, nullptr);
        return 0;
    };
}

std::vector<ZH_FeatureHead*> delivered(int type)
{
    std::vector<ZH_FeatureHead*> out;
    for (auto& batch : CallbackLog::get().batches)
        for (ZH_FeatureHead* r : batch)
            if (r->featureType == type)
                out.push_back(r);
    return out;
}

int threadCount()
{
    // A sanitizer runtime starts a helper thread with the process's first
    // thread: one thread made and joined first keeps it out of the counts.
    static const bool settled = [] {
        std::thread([] {}).join();
        return true;
    }();
    (void)settled;
    int n = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator("/proc/self/task"))
        ++n;
    return n;
}
