/*
 * Stands in for image analysis in the engine's tests. Each stub analyser notes the name of the
 * call it receives and then runs the script the test has set, which may add records to the list
 * and whose return value goes back to the engine. StubEngine puts three such analysers into an
 * engine, and CallbackLog gathers the batches that reach the result callback.
 */
#include "StubAnalysis.h"

#include <memory>

using namespace zh::engine;

int StubAnalysis::setImageData(const ZH_Image&)
{
    ++imagesSet;
    calls.push_back("setImageData");
    return imageResult;
}

int StubAnalysis::findHoles(int, const ZH_AnalysisSettings* s, ResultList& list, int)
{
    calls.push_back("findHoles");
    return onFind ? onFind(*this, s, list) : 0;
}

int StubAnalysis::findHolesLM(int, const ZH_ArraySettings* s, ResultList& list, int)
{
    calls.push_back("findHolesLM");
    // Shares onFind with findHoles by passing on the settings nested in the array settings; only
    // the entry in calls tells the two apart.
    return onFind ? onFind(*this, &s->settings, list) : 0;
}

int StubAnalysis::analyzeFerrule(int, const ZH_AnalysisSettings* s, ResultList& list)
{
    calls.push_back("analyzeFerrule");
    return onFerrule ? onFerrule(*this, s, list) : 0;
}

int StubAnalysis::analyzeCladding(int, const ZH_AnalysisSettings* s, ResultList& list)
{
    calls.push_back("analyzeCladding");
    return onCladding ? onCladding(*this, s, list) : 0;
}

ZH_AnalysisSettings defaultSettings(float x, float y)
{
    ZH_AnalysisSettings s{};
    s.dirtSensitivity = s.chipSensitivity = s.ferruleSensitivity = s.scratchSensitivity = 0.5f;
    s.coreDiameterUm = 9;
    s.claddingDiameterUm = 125;
    s.outerZoneDiameterUm = 250;
    s.zoneLimitUm = 999;
    s.centerX = x;
    s.centerY = y;
    s.scratchDetection = 1;
    return s;
}

ZH_Cladding* makeCladding(float x, float y, float diameterUm, float nmPerPixel)
{
    ZH_Cladding* c = newCladding();
    c->centerX = x;
    c->centerY = y;
    c->diameterUm = diameterUm;
    // Micrometres to nanometres, then to pixels: 125 x 1000 / 450 is about 277.8.
    c->diameterPix = diameterUm * 1000.0f / nmPerPixel;
    return c;
}

ZH_Particle* makeParticle(float x, float y)
{
    ZH_Particle* p = newParticle();
    p->circleX = x;
    p->circleY = y;
    return p;
}

ZH_Scratch* makeScratch(float x1, float y1, float x2, float y2)
{
    ZH_Scratch* s = newScratch();
    s->beginX = x1;
    s->beginY = y1;
    s->endX = x2;
    s->endY = y2;
    return s;
}

CallbackLog& CallbackLog::get()
{
    static CallbackLog log;
    return log;
}

void CallbackLog::callback(ZH_FeatureHead** records, uint32_t count)
{
    get().batches.emplace_back(records, records + count);
}

StubEngine::StubEngine()
{
    // The analysers are the stubs only: the engine's own are not built.
    engine = ZHFiberInspector::instance(true);
    engine->locMode = 4;
    engine->ferruleMode = 1;
    auto l = std::make_unique<StubAnalysis>();
    auto f = std::make_unique<StubAnalysis>();
    auto c = std::make_unique<StubAnalysis>();
    // The bare pointers are taken before the moves below empty the unique_ptrs; they don't own the
    // stubs.
    loc = l.get();
    ferrule = f.get();
    cladding = c.get();
    engine->setAnalyser(4, std::move(l));
    engine->setAnalyser(1, std::move(f));
    engine->setAnalyser(2, std::move(c));
    engine->claddingMode = 2;
    CallbackLog::get().clear();
}

StubEngine::~StubEngine()
{
    closeAnalyser(engine);
    CallbackLog::get().clear();
}
