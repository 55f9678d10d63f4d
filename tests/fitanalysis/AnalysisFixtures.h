// End faces with dark spots for the analysers' tests, and an engine whose
// locating slot lists the faces' claddings.
#pragma once
#include "FitTestSupport.h"
#include "StubAnalysis.h"

#include <initializer_list>
#include <memory>
#include <vector>

// One fibre and the dark 8 um spot on its cladding, dx and dy micrometres
// from its centre.
struct SpotFibre {
    double x, y;
    double dxUm, dyUm;
    double claddingUm = 125.0;
};

struct SpotFace {
    zh::sim::Scene scene;
    std::vector<SpotFibre> fibres;
    std::vector<uint8_t> pixels;
    SpotFace(int width, int height, std::initializer_list<SpotFibre> list);
    ZH_Image image() { return {static_cast<float>(scene.nmPerPixel), scene.width, scene.height, 8, pixels.data()}; }
    // The spot's centre, pixels.
    double spotX(size_t i) const { return fibres[i].x + scene.umToPx(fibres[i].dxUm); }
    double spotY(size_t i) const { return fibres[i].y + scene.umToPx(fibres[i].dyUm); }
    // Settings for the analysis of fibre i, as the main program makes them.
    ZH_AnalysisSettings settings(size_t i) const;
};

// A fresh engine whose locating slot (4) is a stub analyser and whose slot
// claddingMode holds the given cladding analyser; ferrule mode 1.
struct LocatedEngine {
    ZHFiberInspector* engine;
    StubAnalysis* locator;
};
LocatedEngine engineWithStubLocator(int claddingMode, std::unique_ptr<ZHFiberAnalysis> cladding);

// Twelve fibres (4 x 3 at 250 um pitch) in the middle of a width x height
// face at 450 nm per pixel, six dark and bright spots around each, rendered.
SpotFace twelveFibres(int width, int height);

// An engine with the asynchronous analyser of the given workers and the
// twelve fibres' claddings found, ready to analyse them all at once.
struct TwelveFibreRun {
    LocatedEngine e;
    SpotFace face;
    std::vector<ZH_AnalysisSettings> settings;
    TwelveFibreRun(int workers, int width, int height);
    ~TwelveFibreRun();
    int analyse();
    // A new asynchronous analyser of the given workers in place of the one
    // there, the claddings found again.
    void useWorkers(int workers);
};

// A locating analyser that lists the face's claddings where they are drawn.
StubAnalysis::Script listCladdings(const SpotFace& face);

// The records of one type among the callback's batches.
std::vector<ZH_FeatureHead*> delivered(int type);

// Threads of this process.
int threadCount();
