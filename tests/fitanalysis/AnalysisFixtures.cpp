/*
 * Draws end faces with spots at known places and sets up an engine whose stub locator reports
 * claddings where they were drawn. Finding runs the stub's script, which fills the result list,
 * and analysing then works on those claddings with the analyser in the cladding slot. A
 * TwelveFibreRun finds in its constructor and after a change of workers, so analyse can follow
 * directly.
 */
#include "AnalysisFixtures.h"

#include "ZHFitAsyncAnalysis.h"

#include <cmath>
#include <filesystem>
#include <thread>

SpotFace::SpotFace(int width, int height, std::initializer_list<SpotFibre> list) : fibres(list)
{
    scene = endFace(width, height, 450.0);
    for (const SpotFibre& f : fibres) {
        addFibre(scene, f.x, f.y);
        scene.fibres.back().claddingUm = f.claddingUm;
        // Centres are pixels but offsets are micrometres, hence the conversion: at 450 nm per
        // pixel, 17.6 um is about 39.1 pixels.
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

LocatedEngine engineWithStubLocator(int claddingMode, std::unique_ptr<ZHFiberAnalysis> cladding)
{
    ZHFiberInspector* engine = ZHFiberInspector::instance(true);
    engine->locMode = 4;
    engine->claddingMode = claddingMode;
    engine->ferruleMode = 1;
    auto loc = std::make_unique<StubAnalysis>();
    // Taken before the move empties loc; the engine then owns the stub, so this pointer dies with
    // the slot's analyser.
    StubAnalysis* locator = loc.get();
    engine->setAnalyser(4, std::move(loc));
    engine->setAnalyser(claddingMode, std::move(cladding));
    return {engine, locator};
}

SpotFace twelveFibres(int width, int height)
{
    SpotFace face(width, height, {});
    zh::sim::SceneFibre prototype;
    prototype.claddingGrey = 90;
    prototype.coreGrey = 100;
    const size_t first = zh::sim::addFibreArray(face.scene, 4, 3, 250.0, width * 0.5, height * 0.5, 0.0, prototype);
    for (size_t i = first; i < face.scene.fibres.size(); ++i) {
        const auto& f = face.scene.fibres[i];
        face.fibres.push_back({f.x, f.y, 0.0, 0.0});
        for (int k = 0; k < 6; ++k) {
            // The radii run from 15 to 85 um: the first four centres fall inside the 62.5 um
            // cladding radius, the last two, at 71 and 85 um, outside. Adding i turns the pattern
            // from fibre to fibre.
            const double a = k * 1.05 + static_cast<double>(i), r = face.scene.umToPx(15.0 + 14.0 * k);
            face.scene.particles.push_back({f.x + r * std::cos(a), f.y + r * std::sin(a), 3.0 + k, k % 2 ? 200.0 : 30.0});
        }
    }
    face.pixels = zh::sim::render(face.scene);
    return face;
}

TwelveFibreRun::TwelveFibreRun(int workers, int width, int height)
    : e(engineWithStubLocator(3, std::make_unique<ZHFitAsyncAnalysis>(workers))), face(twelveFibres(width, height))
{
    e.locator->onFind = listCladdings(face);
    ZH_Image image = face.image();
    for (size_t i = 0; i < face.fibres.size(); ++i)
        settings.push_back(face.settings(i));
    findCladdings(e.engine, &image, 1, &settings[0], nullptr);
}

// Closing here ends the workers before the members, and with them the face's pixels, are
// destroyed.
TwelveFibreRun::~TwelveFibreRun() { closeAnalyser(e.engine); }

void TwelveFibreRun::useWorkers(int workers)
{
    // The new analyser has no image yet, so the find step is repeated; the settings still fit the
    // unchanged face.
    e.engine->setAnalyser(3, std::make_unique<ZHFitAsyncAnalysis>(workers));
    ZH_Image image = face.image();
    findCladdings(e.engine, &image, 1, &settings[0], nullptr);
}

int TwelveFibreRun::analyse()
{
    return analyseCladdings(e.engine, 1, settings.data(), static_cast<int>(settings.size()), nullptr);
}

StubAnalysis::Script listCladdings(const SpotFace& face)
{
    // Copied and captured by value, so the script stays valid after the face is gone.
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
    // One entry per live thread, the caller's included.
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator("/proc/self/task"))
        ++n;
    return n;
}
