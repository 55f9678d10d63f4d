// Drawing the current image's analysis over it: claddings, particles,
// scratches and zone circles (or the companion instrument's SVG overlay),
// then the operator's drawings of both layers. Only adds items: callers
// clear the views' overlays first.

#include "MainWindow.h"

#include "ImageLayer.h"
#include "cTrace.h"
#include "cTraces.h"
#include "talFastPlot.h"
#include "snapshotScene.h"
#include "snapshotView.h"
#include "talImage.h"
#include "talListWidget.h"

#include <QDebug>
#include <QSvgRenderer>

void MainWindow::createOverlay(bool updateTable)
{
    qDebug() << "createOverlay";
    if (imageList.isEmpty() || !currentImage)
        return;
    const QList<snapshotView*> views = analysisViews();
    bool drawZones = false;

    QSvgRenderer* svg = currentImage->overlay;
    const bool useSvg = svg && svg->isValid() &&
                        (svg->viewBox().width() != currentImage->overlayWidth ||
                         svg->viewBox().height() != currentImage->overlayHeight);
    if (useSvg) {
        for (snapshotView* view : views)
            view->addSvgOverlay(svg);
    } else {
        const QList<ZH_FullParticle*> particles = currentImage->allParticles();
        qDebug() << "particles count" << particles.size();
        const QList<ZH_FullScratch*> scratches = currentImage->allScratches();
        qDebug() << "scratches count" << scratches.size();
        for (snapshotView* view : views) {
            for (const ZH_FullParticle* p : particles)
                view->addParticle(*p);
            for (const ZH_FullScratch* s : scratches)
                view->addScratch(*s);
            for (const ZH_Cladding* c : qAsConst(currentImage->claddings))
                view->addCladding(*c);
        }
        drawZones = true;
    }

    setDefectZones(drawZones);
    if (updateTable)
        setResultTables();

    // The operator's drawings: layer 0 on the main view, layer 1 on the
    // second. The views delete what they store, so each gets copies; the
    // image keeps its own items. Regions of interest come back as
    // rectangles.
    static const gShape kinds[] = {shapeScribble, shapeRectangle, shapeROI, shapeCircle, shapeLine, shapeText};
    const int layerBefore = currentImage->currentLayer;
    snapshotView* layerViews[2] = {mainView, secondView};
    for (int layer = 0; layer < 2; ++layer) {
        currentImage->currentLayer = layer;
        snapshotView* view = layerViews[layer];
        if (!view)
            continue;
        const QMultiMap<gShape, QGraphicsItem*>& items = currentImage->layers[layer]->drawItems;
        for (gShape kind : kinds) {
            const gShape given = kind == shapeROI ? shapeRectangle : kind;
            for (auto it = items.constFind(kind); it != items.cend() && it.key() == kind; ++it)
                if (QGraphicsItem* copy = snapshotScene::copyOfItem(kind, it.value()))
                    view->addDrawItem(given, copy);
        }
    }
    currentImage->currentLayer = layerBefore;
}

void MainWindow::showHistogram(talImage* image)
{
    histogram.show(image);
}
