/*
 * Builds scenes and parameters for the fit engine tests and turns a scene into a loaded context. A
 * scene starts without fibres in endFace, gains them through addFibre and is rendered only in
 * loadScene, so later changes to it do not reach the context.
 */
#include "FitTestSupport.h"

TestOwner::~TestOwner()
{
    // The list owns its records, so a test that frees one early must also take it out.
    for (ZH_FeatureHead* r : list)
        zh::engine::freeRecord(r);
}

zh::sim::Scene endFace(int width, int height, double nmPerPixel)
{
    zh::sim::Scene s;
    s.width = width;
    s.height = height;
    s.nmPerPixel = nmPerPixel;
    s.ferruleGrey = 150;
    s.opticsBlurPx = 1.2;
    s.noiseSigma = 2.0;
    s.seed = 7;
    return s;
}

void addFibre(zh::sim::Scene& scene, double x, double y)
{
    zh::sim::SceneFibre f;
    f.x = x;
    f.y = y;
    f.claddingGrey = 90;
    f.coreGrey = 100;
    scene.fibres.push_back(f);
}

FitParams defaultFitParams(float cx, float cy)
{
    FitParams p{};
    p.dirtSensitivity = p.chipSensitivity = p.ferruleSensitivity = p.scratchSensitivity = 0.5f;
    p.coreDiameterUm = 9.0f;
    p.claddingDiameterUm = 125.0f;
    p.outerZoneDiameterUm = 250.0f;
    p.zoneLimitUm = 999.0f;
    p.fixed = 999;
    p.fibreType = 1;
    p.curveType = 128;
    p.centerX = cx;
    p.centerY = cy;
    return p;
}

ContextPtr loadScene(const zh::sim::Scene& scene, TestOwner& owner, int capacity)
{
    ContextPtr context(fitCreateContext(capacity > 0 ? capacity : scene.width * scene.height));
    if (!context)
        return context;
    context->owner = &owner;
    owner.nmPerPixel = static_cast<float>(scene.nmPerPixel);
    const std::vector<uint8_t> pixels = zh::sim::render(scene);
    FitPlane head{scene.width, scene.height, static_cast<float>(scene.nmPerPixel), -1};
    // Only 1 means loaded; otherwise the reset frees the context and the caller gets null.
    if (fitLoadImage(context.get(), &head, pixels.data()) != 1)
        context.reset();
    return context;
}
