/*
 * Stores an image's analysis results and drawings and manages their lifetime. Both constructors go
 * through init(), which creates the histogram, the two layers and an empty overlay renderer that
 * other methods then use. Claddings are sorted as they are added, while particles and scratches
 * are filed under their parent id and looked up by zone with inZone(). Replaced renderers wait in
 * m_retiredRenderers until clearAnalysis() deletes them with the results.
 */
#include "talImage.h"

#include "ImageLayer.h"
#include "cTrace.h"

#include <QCoreApplication>
#include <QDebug>
#include <QGraphicsItem>
#include <QRandomGenerator>
#include <QSvgRenderer>

namespace {
// Centres whose y values differ by at most this many pixels share a row.
constexpr double kRowTolerance = 75.0;

// Walks the whole map and compares key and zone name, so the cost grows with all records, not just
// those of one cladding.
template <typename Record>
QList<Record*> inZone(const QMultiMap<QString, Record*>& map, const QString& claddingId,
                      const QString& zoneName)
{
    QList<Record*> found;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        if (it.key() == claddingId && it.value()->zoneName == zoneName)
            found << it.value();
    return found;
}

void registerImageMetaType()
{
    qRegisterMetaType<talImage*>("talImage*");
}
}

// Runs when the application object is constructed, so talImage* is known by name before queued
// signals carry it.
Q_COREAPP_STARTUP_FUNCTION(registerImageMetaType)

talImage::talImage(QImage image, QString name)
{
    init(image, name);
}

talImage::talImage(QString path)
{
    init(QImage(path), path);
}

void talImage::init(const QImage& image, const QString& name)
{
    histogram = new cTrace;
    histogram->setName(makeTraceName());
    layers[0] = new ImageLayer(image, name);
    layers[1] = new ImageLayer(image, name);
    overlay = new QSvgRenderer;
}

talImage::~talImage()
{
    clearSelectedCladdings();
    // Needs the layers, so it comes before their deletion. It can leave a new empty renderer in
    // overlay, which the next line deletes.
    clearAnalysis(true);
    delete overlay;
    delete layers[0];
    delete layers[1];
    delete histogram;
}

void talImage::addCladding(ZH_Cladding* cladding)
{
    if (!cladding)
        return;
    // Reading order: rows from top to bottom, left to right within a row.
    int position = claddings.size();
    const double nx = cladding->centerX;
    const double ny = cladding->centerY;
    // Starts at the end and steps back once for each cladding that belongs after the new one. With
    // (100, 100) and (300, 110) stored, (200, 105) starts at 2, shares their row, passes only the
    // second and lands at 1. On equal x in a row the new one goes behind.
    for (const ZH_Cladding* q : qAsConst(claddings)) {
        const double qx = q->centerX;
        const double qy = q->centerY;
        const bool sameRow = ny == qy || (qy - kRowTolerance <= ny && ny <= qy + kRowTolerance);
        if (sameRow ? qx > nx : qy > ny)
            --position;
    }
    claddings.insert(position, cladding);
}

QString talImage::parentKey(const ZH_FeatureHead& head)
{
    // The explicit length means parentId needs no terminating null.
    return QString::fromLatin1(head.parentId, ZH_FEATURE_ID_LEN);
}

void talImage::addParticle(ZH_FullParticle* particle)
{
    // Without the inner record there is no parent id to file it under, so the wrapper is deleted
    // at once and the caller must not use it again.
    if (particle && particle->particle)
        particles.insert(parentKey(particle->particle->head), particle);
    else
        delete particle;
}

void talImage::addScratch(ZH_FullScratch* scratch)
{
    if (scratch && scratch->scratch)
        scratches.insert(parentKey(scratch->scratch->head), scratch);
    else
        delete scratch;
}

void talImage::addSelectedCladding(ZH_Cladding* cladding)
{
    // This list and claddings each delete what they hold, so one pointer must not be in both.
    if (cladding)
        selectedCladdings.append(cladding);
}

void talImage::addZone(InspectionZone zone)
{
    zones.append(zone);
}

void talImage::setSvgRenderer(QSvgRenderer* renderer)
{
    if (renderer == overlay)
        return;
    if (overlay)
        m_retiredRenderers.append(overlay);
    // A renderer that comes back into use must leave the retired list, or the next clean-up would
    // delete the current overlay. Setting A, B, then A again leaves only B retired.
    m_retiredRenderers.removeAll(renderer);
    overlay = renderer;
}

void talImage::deleteRetiredRenderers()
{
    qDeleteAll(m_retiredRenderers);
    m_retiredRenderers.clear();
}

void talImage::setHistogram(cTrace* trace)
{
    if (trace)
        histogram->copyFrom(*trace);
}

void talImage::setImage(QImage* image)
{
    // Null becomes an empty image, because image is dereferenced below.
    if (!image)
        image = new QImage;
    // Passing layer 0's own picture again must not delete it; layer 1 is still refreshed from it.
    if (image != layers[0]->image) {
        delete layers[0]->image;
        layers[0]->image = image;
    }
    delete layers[1]->image;
    layers[1]->image = new QImage(image->copy());
}

QList<ZH_FullParticle*> talImage::particlesInZone(QString claddingId, QString zoneName) const
{
    return inZone(particles, claddingId, zoneName);
}

QList<ZH_FullScratch*> talImage::scratchesInZone(QString claddingId, QString zoneName) const
{
    return inZone(scratches, claddingId, zoneName);
}

QList<ZH_FullParticle*> talImage::allParticles() const
{
    return particles.values();
}

QList<ZH_FullScratch*> talImage::allScratches() const
{
    return scratches.values();
}

void talImage::clearAnalysis(bool clearDrawings)
{
    clearCladdings();
    // A record deletes its engine-record copy (and its points) with itself.
    qDeleteAll(particles);
    particles.clear();
    qDeleteAll(scratches);
    scratches.clear();
    deleteRetiredRenderers();
    // An overlay set to null stays null; otherwise a new empty renderer takes its place.
    if (overlay) {
        delete overlay;
        overlay = new QSvgRenderer;
    }
    zones.clear();
    if (clearDrawings) {
        layers[0]->clearDrawItems();
        layers[1]->clearDrawItems();
    }
}

void talImage::clearCladdings()
{
    qDeleteAll(claddings);
    claddings.clear();
}

void talImage::clearSelectedCladdings()
{
    qDeleteAll(selectedCladdings);
    selectedCladdings.clear();
}

ImageLayer* talImage::drawLayer() const
{
    // Any value other than 1 selects layer 0, so the index stays within the array.
    return layers[currentLayer == 1 ? 1 : 0];
}

void talImage::addDrawItem(gShape kind, QGraphicsItem* item)
{
    if (!item)
        return;
    ImageLayer* layer = drawLayer();
    // The same item stored twice under one kind would be deleted twice by clearDrawItems().
    if (!layer->drawItems.contains(kind, item))
        layer->drawItems.insert(kind, item);
}

void talImage::removeDrawItem(gShape kind, QGraphicsItem* item)
{
    const int removed = drawLayer()->drawItems.remove(kind, item);
    qDebug() << "number items deleted" << removed;
    delete item;
}

void talImage::updateDrawItem(gShape kind, QGraphicsItem* oldItem, QGraphicsItem* newItem)
{
    qDebug() << "updateDrawItem() item selected" << (newItem && newItem->isSelected());
    ImageLayer* layer = drawLayer();
    layer->drawItems.remove(kind, oldItem);
    if (newItem && !layer->drawItems.contains(kind, newItem))
        layer->drawItems.insert(kind, newItem);
    // The same item given as old and new stays: it is stored again.
    if (oldItem != newItem)
        delete oldItem;
}

QString talImage::makeTraceName()
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString name;
    name.reserve(12);
    // 62 is the alphabet's length without its terminating null (26 + 26 + 10) and must change with
    // it.
    for (int i = 0; i < 12; ++i)
        name += QLatin1Char(alphabet[QRandomGenerator::global()->generate() % 62]);
    return name;
}
