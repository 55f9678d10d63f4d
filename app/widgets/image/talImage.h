#pragma once
// One image open in the main window and everything found on it: the picture
// in two drawing layers (main view and second view) with the operator's
// drawings, the grey-value histogram, the zones, the claddings in reading
// order, the claddings the operator picked, the particles and scratches
// keyed by the id of the cladding they lie in, and the companion
// instrument's overlay, picture and verdict.
//
// The image owns every record, item, trace and renderer it holds and
// deletes them in clearAnalysis, the other clearing operations and its
// destructor. GUI thread only.

#include "FeatureRecords.h"
#include "InspectionZone.h"
#include "gShape.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QMetaType>
#include <QMultiMap>
#include <QString>

class ImageLayer;
class QGraphicsItem;
class QSvgRenderer;
class cTrace;

class talImage
{
public:
    // Both layers get a copy of the picture and the name.
    talImage(QImage image, QString name);
    // Both layers load the picture from path (null when it does not load)
    // and are named by it.
    explicit talImage(QString path);
    ~talImage();
    talImage(const talImage&) = delete;
    talImage& operator=(const talImage&) = delete;

    // Records: the image takes ownership of each one.
    void addCladding(ZH_Cladding* cladding);
    void addParticle(ZH_FullParticle* particle);
    void addScratch(ZH_FullScratch* scratch);
    void addSelectedCladding(ZH_Cladding* cladding);
    void addZone(InspectionZone zone);

    // The renderer becomes the overlay and belongs to the image. The one it
    // replaces may still be shown by a view: it is kept until the next
    // clearAnalysis or the destructor.
    void setSvgRenderer(QSvgRenderer* renderer);
    // Copies the trace into the image's own histogram; the caller keeps it.
    void setHistogram(cTrace* trace);
    // Layer 0 takes ownership of the picture, layer 1 gets a deep copy.
    void setImage(QImage* image);

    // Records whose parent id (12 characters) and zone name equal the given
    // ones, case-sensitively, in key order; the image keeps ownership.
    QList<ZH_FullParticle*> particlesInZone(QString claddingId, QString zoneName) const;
    QList<ZH_FullScratch*> scratchesInZone(QString claddingId, QString zoneName) const;
    QList<ZH_FullParticle*> allParticles() const;
    QList<ZH_FullScratch*> allScratches() const;

    // Claddings, particles, scratches, the overlay (replaced by an empty
    // renderer) and the zones; with clearDrawings the draw items of both
    // layers too. The picked claddings stay.
    void clearAnalysis(bool clearDrawings);
    void clearCladdings();
    void clearSelectedCladdings();

    // Drawing lists of the layer currentLayer selects; the layer owns the
    // items it holds.
    void addDrawItem(gShape kind, QGraphicsItem* item);
    void removeDrawItem(gShape kind, QGraphicsItem* item);
    void updateDrawItem(gShape kind, QGraphicsItem* oldItem, QGraphicsItem* newItem);

    // 12 random letters and digits: the name of a histogram trace.
    static QString makeTraceName();

    // The key under which a particle or scratch is stored.
    static QString parentKey(const ZH_FeatureHead& head);

    float nmPerPixel = 450.0f;
    bool overlayVisible = false;
    bool reliefLoaded = false;
    bool failed = false;
    // The connector's number of the image's first fibre: the fields of view
    // of a multi-fibre connector after the first carry the count on.
    int firstFibre = 1;
    cTrace* histogram;
    ImageLayer* layers[2];
    int32_t currentLayer = 0;
    int32_t overlayWidth = 0;
    int32_t overlayHeight = 0;
    QList<InspectionZone> zones;
    QList<ZH_Cladding*> claddings;
    QList<ZH_Cladding*> selectedCladdings;
    QMultiMap<QString, ZH_FullParticle*> particles;
    QMultiMap<QString, ZH_FullScratch*> scratches;
    QSvgRenderer* overlay;
    QImage remoteImage;
    QString remoteImagePath;
    QColor verdictColor;

private:
    void init(const QImage& image, const QString& name);
    ImageLayer* drawLayer() const;
    void deleteRetiredRenderers();

    QList<QSvgRenderer*> m_retiredRenderers;
};

Q_DECLARE_METATYPE(talImage*)
