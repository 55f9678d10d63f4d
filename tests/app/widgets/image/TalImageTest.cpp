/*
 * Checks what a talImage owns and in which order it keeps its contents: two image layers, an SVG
 * overlay, a histogram, and the claddings, particles, scratches and zones of an analysis. Small
 * builders make heap objects and hand them to the image, which frees them. Drawings that count
 * their own deletion, and the renderers' destroyed signals, show when that happens. Drawings go to
 * the layer that currentLayer selects, so tests switch it between calls. Log text is caught by a
 * process-wide message handler, which has to be put back afterwards.
 */
#include "ImageLayer.h"
#include "cTrace.h"
#include "talImage.h"

#include <gtest/gtest.h>

#include <QGraphicsRectItem>
#include <QSvgRenderer>

#include <cstring>
#include <vector>

namespace {

const QByteArray kSvg = "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>"
                        "<rect width='5' height='5'/></svg>";

// A drawing that counts its own deletion.
struct CountedItem : QGraphicsRectItem {
    // The counter must outlive the item, since the destructor writes to it.
    explicit CountedItem(int* deleted) : m_deleted(deleted) {}
    ~CountedItem() override { ++*m_deleted; }
    int* m_deleted;
};

// Global because a Qt message handler is a plain function and cannot capture a local list.
QStringList g_log;
void captureLog(QtMsgType, const QMessageLogContext&, const QString& text)
{
    g_log << text;
}

// Starts from freshCladding() so that everything but the centre has its default. The caller owns
// the result until an image takes it.
ZH_Cladding* cladding(float x, float y)
{
    auto* c = new ZH_Cladding(freshCladding());
    c->centerX = x;
    c->centerY = y;
    return c;
}

void setParent(ZH_FeatureHead& head, const char* parent)
{
    // Copies a fixed number of bytes and does not look for a terminator, so the string must be at
    // least ZH_FEATURE_ID_LEN long. Shorter ids are padded with blanks by the caller.
    std::memcpy(head.parentId, parent, ZH_FEATURE_ID_LEN);
}

// The points run along the diagonal: with points = 3 they begin (0, 0), (1, 1) and (2, 2). By
// default there are none.
ZH_FullParticle* particle(const char* parent, const QString& zone, int points = 0)
{
    auto* p = new ZH_FullParticle;
    setParent(p->particle->head, parent);
    p->zoneName = zone;
    for (int i = 0; i < points; ++i)
        p->points << ZH_Point{i, i, 100u};
    return p;
}

ZH_FullScratch* scratch(const char* parent, const QString& zone)
{
    auto* s = new ZH_FullScratch;
    setParent(s->scratch->head, parent);
    s->zoneName = zone;
    return s;
}

QImage picture()
{
    QImage image(40, 30, QImage::Format_Grayscale8);
    // A QImage made from a size has undefined pixels, so it is filled to make comparisons
    // repeatable.
    image.fill(77);
    return image;
}

InspectionZone zone(const QString& name)
{
    InspectionZone z;
    z.setDefaults();
    // Set after the defaults, so that this name is the one that stands.
    z.setZoneName(name);
    return z;
}

} // namespace

TEST(TalImage, NewImageHasTwoLayersAnEmptyHistogramAndAnEmptyOverlay)
{
    talImage image(picture(), "face.png");
    for (ImageLayer* layer : image.layers) {
        EXPECT_EQ(layer->name, "face.png");
        EXPECT_EQ(layer->image->size(), QSize(40, 30));
        EXPECT_TRUE(layer->drawItems.isEmpty());
    }
    // The layers hold separate QImage objects, so each can be freed on its own.
    EXPECT_NE(image.layers[0]->image, image.layers[1]->image);
    EXPECT_EQ(image.nmPerPixel, 450.0f);
    EXPECT_FALSE(image.overlayVisible);
    EXPECT_FALSE(image.failed);
    EXPECT_EQ(image.currentLayer, 0);
    EXPECT_FALSE(image.verdictColor.isValid());
    EXPECT_TRUE(image.remoteImage.isNull());
    ASSERT_NE(image.overlay, nullptr);
    // An image without an overlay still has a renderer, an invalid one, so code can ask isValid()
    // without testing for null.
    EXPECT_FALSE(image.overlay->isValid());
    EXPECT_EQ(image.histogram->count(), 0);
    // exactMatch() covers the whole string: twelve letters or digits and nothing else.
    EXPECT_TRUE(QRegExp("[A-Za-z0-9]{12}").exactMatch(image.histogram->name()));
    EXPECT_NE(talImage::makeTraceName(), talImage::makeTraceName());
}

TEST(TalImage, ImageFromAFileOrFromAPathThatDoesNotLoad)
{
    // Writes into the working directory, which must be writable. Without the file the checks on
    // loading would mean nothing, so the test stops here.
    ASSERT_TRUE(picture().save("face.png"));
    talImage loaded("face.png");
    EXPECT_EQ(loaded.layers[1]->image->size(), QSize(40, 30));
    EXPECT_EQ(loaded.layers[0]->name, "face.png");
    talImage missing("nothing-here.png");
    // A failed load leaves both layers with an image object that is null inside, not with a null
    // pointer.
    EXPECT_TRUE(missing.layers[0]->image->isNull());
    EXPECT_TRUE(missing.layers[1]->image->isNull());
}

TEST(TalImage, CladdingsAreKeptInReadingOrder)
{
    using Points = std::vector<std::pair<float, float>>;
    // Centres whose y differs by at most 75 share a row and are ordered by x; otherwise the
    // smaller y goes first. In the first case 100 and 120 share a row, so x = 100 goes before x =
    // 500, and 460 and 480 make the next row. The cases at 75 and 75.5 pin the limit from below
    // and from above.
    const struct {
        const char* what;
        Points arriving;
        Points stored;
    } cases[] = {
        {"two rows", {{500, 100}, {100, 120}, {300, 480}, {100, 460}},
         {{100, 120}, {500, 100}, {100, 460}, {300, 480}}},
        {"75 apart share a row", {{100, 100}, {50, 175}}, {{50, 175}, {100, 100}}},
        {"75.5 apart do not", {{100, 100}, {50, 175.5}}, {{100, 100}, {50, 175.5}}},
        {"75 above shares a row", {{100, 100}, {150, 25}}, {{100, 100}, {150, 25}}},
        {"75.5 above comes first", {{100, 100}, {150, 24.5}}, {{150, 24.5}, {100, 100}}},
        {"equal centres: the new one after", {{10, 10}, {10, 10}, {5, 10}}, {{5, 10}, {10, 10}, {10, 10}}},
    };
    for (const auto& c : cases) {
        talImage image(picture(), "x");
        std::vector<ZH_Cladding*> made;
        for (const auto& p : c.arriving) {
            // The pointers are kept in order of arrival to tell equal centres apart later; the
            // image owns the objects.
            made.push_back(cladding(p.first, p.second));
            image.addCladding(made.back());
        }
        // Stops on a wrong size, because the loop below indexes by the expected one.
        ASSERT_EQ(image.claddings.size(), int(c.stored.size())) << c.what;
        for (size_t i = 0; i < c.stored.size(); ++i) {
            EXPECT_EQ(image.claddings[int(i)]->centerX, c.stored[i].first) << c.what << " " << i;
            EXPECT_EQ(image.claddings[int(i)]->centerY, c.stored[i].second) << c.what << " " << i;
        }
        // Coordinates cannot show which of two equal claddings came first, so the pointers are
        // compared. (5, 10) takes index 0 and the two equal ones follow in order of arrival.
        if (std::string(c.what).rfind("equal", 0) == 0) {
            EXPECT_EQ(image.claddings[2], made[1]); // the second (10, 10) went after the first
        }
    }
}

TEST(TalImage, ParticlesAndScratchesAreGroupedByParentNewestFirst)
{
    talImage image(picture(), "x");
    ZH_FullParticle* a1 = particle("AAAAAAAAAAAA", "Core");
    ZH_FullParticle* b1 = particle("BBBBBBBBBBBB", "Core");
    ZH_FullParticle* a2 = particle("AAAAAAAAAAAA", "Core");
    ZH_FullParticle* a3 = particle("AAAAAAAAAAAA", "Cladding");
    // A parent id of blanks is an id like the others and can be looked up.
    ZH_FullParticle* none = particle("            ", "Core");
    for (ZH_FullParticle* p : {b1, a1, a2, a3, none})
        image.addParticle(p);
    // a2 was added after a1 and so comes first.
    EXPECT_EQ(image.particlesInZone("AAAAAAAAAAAA", "Core"), (QList<ZH_FullParticle*>{a2, a1}));
    EXPECT_EQ(image.particlesInZone("AAAAAAAAAAAA", "Cladding"), QList<ZH_FullParticle*>{a3});
    EXPECT_EQ(image.particlesInZone("            ", "Core"), QList<ZH_FullParticle*>{none});
    // Ids and zone names are compared case-sensitively.
    EXPECT_TRUE(image.particlesInZone("aaaaaaaaaaaa", "Core").isEmpty());
    EXPECT_TRUE(image.particlesInZone("AAAAAAAAAAAA", "core").isEmpty());
    // One character short: an id has to match in full, not as a prefix.
    EXPECT_TRUE(image.particlesInZone("AAAAAAAAAAA", "Core").isEmpty());
    // This is the reverse of arrival but also the order of the parent ids, blank before A before
    // B. The scratches below tell the two apart.
    EXPECT_EQ(image.allParticles(), (QList<ZH_FullParticle*>{none, a3, a2, a1, b1}));

    ZH_FullScratch* s1 = scratch("BBBBBBBBBBBB", "Core");
    ZH_FullScratch* s2 = scratch("AAAAAAAAAAAA", "Core");
    ZH_FullScratch* s3 = scratch("BBBBBBBBBBBB", "Core");
    for (ZH_FullScratch* s : {s1, s2, s3})
        image.addScratch(s);
    EXPECT_EQ(image.scratchesInZone("BBBBBBBBBBBB", "Core"), (QList<ZH_FullScratch*>{s3, s1}));
    EXPECT_TRUE(image.scratchesInZone("bBBBBBBBBBBB", "Core").isEmpty());
    // Plain reverse arrival would give s3, s2, s1. Parent A comes before B instead, and within B
    // the newer s3 precedes s1.
    EXPECT_EQ(image.allScratches(), (QList<ZH_FullScratch*>{s2, s3, s1}));
}

TEST(TalImage, DrawItemsGoToTheCurrentLayerOncePerPair)
{
    qInstallMessageHandler(captureLog);
    int deleted = 0;
    {
        // The inner block ends the image's life before the last count is checked.
        talImage image(picture(), "x");
        auto* rect = new CountedItem(&deleted);
        image.addDrawItem(shapeRectangle, rect);
        image.addDrawItem(shapeRectangle, rect);
        EXPECT_EQ(image.layers[0]->drawItems.size(), 1);
        image.addDrawItem(shapeROI, rect); // another kind is another pair
        EXPECT_EQ(image.layers[0]->drawItems.size(), 2);
        // Taken out of the layer directly, without deleting it. Otherwise deleting rect under
        // shapeRectangle would leave the shapeROI entry pointing at a freed item.
        image.layers[0]->drawItems.remove(shapeROI, rect);

        image.currentLayer = 1;
        auto* line = new CountedItem(&deleted);
        image.addDrawItem(shapeLine, line);
        EXPECT_EQ(image.layers[1]->drawItems.values(shapeLine), QList<QGraphicsItem*>{line});

        // Removing an item that is not stored still deletes it.
        g_log.clear();
        image.removeDrawItem(shapeLine, new CountedItem(&deleted));
        // The number logged is that of stored pairs removed, not of items freed: here 0, while the
        // deletion count still goes up to 1.
        EXPECT_EQ(g_log, QStringList{"number items deleted 0"});
        EXPECT_EQ(deleted, 1);
        image.removeDrawItem(shapeLine, line);
        EXPECT_EQ(g_log.last(), "number items deleted 1");
        EXPECT_EQ(deleted, 2);
        EXPECT_TRUE(image.layers[1]->drawItems.isEmpty());

        // Updating replaces the old item by the new one and deletes the old.
        image.currentLayer = 0;
        auto* moved = new CountedItem(&deleted);
        g_log.clear();
        image.updateDrawItem(shapeRectangle, rect, moved);
        EXPECT_EQ(g_log, QStringList{"updateDrawItem() item selected false"});
        EXPECT_EQ(deleted, 3);
        EXPECT_EQ(image.layers[0]->drawItems.values(shapeRectangle), QList<QGraphicsItem*>{moved});
        // With old and new the same object, deleting the old one would free what the layer still
        // holds.
        image.updateDrawItem(shapeRectangle, moved, moved); // same item: kept
        EXPECT_EQ(deleted, 3);
        EXPECT_EQ(image.layers[0]->drawItems.size(), 1);
    }
    // The four are the item that was not stored, line, rect and moved.
    EXPECT_EQ(deleted, 4); // the destructor took the last drawing
    // A null handler restores Qt's default, so later tests do not write into g_log.
    qInstallMessageHandler(nullptr);
}

TEST(TalImage, ClearingAnalysisKeepsDrawingsAndPickedCladdingsUnlessAsked)
{
    int deleted = 0;
    talImage image(picture(), "x");
    image.addCladding(cladding(1, 2));
    image.addSelectedCladding(cladding(3, 4));
    image.addParticle(particle("AAAAAAAAAAAA", "Core", 5));
    image.addScratch(scratch("AAAAAAAAAAAA", "Core"));
    image.addZone(zone("Core"));
    auto* svg = new QSvgRenderer(kSvg);
    ASSERT_TRUE(svg->isValid());
    image.setSvgRenderer(svg);
    // One drawing goes to each layer, to show that clearing does not depend on currentLayer.
    image.addDrawItem(shapeText, new CountedItem(&deleted));
    image.currentLayer = 1;
    image.addDrawItem(shapeText, new CountedItem(&deleted));

    bool svgDeleted = false;
    QObject::connect(svg, &QObject::destroyed, [&] { svgDeleted = true; });
    image.clearAnalysis(false);
    EXPECT_TRUE(image.claddings.isEmpty());
    EXPECT_TRUE(image.particles.isEmpty());
    EXPECT_TRUE(image.scratches.isEmpty());
    EXPECT_TRUE(image.zones.isEmpty());
    // No event loop ran in between, so the renderer is deleted directly.
    EXPECT_TRUE(svgDeleted);
    // The deleted renderer is replaced by a new empty one, which keeps the overlay non-null.
    ASSERT_NE(image.overlay, nullptr);
    EXPECT_FALSE(image.overlay->isValid());
    EXPECT_EQ(image.selectedCladdings.size(), 1);
    EXPECT_EQ(image.layers[0]->drawItems.size() + image.layers[1]->drawItems.size(), 2);
    EXPECT_EQ(deleted, 0);

    image.clearAnalysis(true);
    EXPECT_EQ(deleted, 2);
    EXPECT_TRUE(image.layers[0]->drawItems.isEmpty());
    EXPECT_TRUE(image.layers[1]->drawItems.isEmpty());
    // Picked claddings survive even the full clearing; they have a call of their own.
    EXPECT_EQ(image.selectedCladdings.size(), 1);
    image.clearSelectedCladdings();
    EXPECT_TRUE(image.selectedCladdings.isEmpty());
}

// Setting a renderer does not delete the one before it. Replaced renderers, the initial empty one
// included, stay alive until clearAnalysis(), so a pointer taken earlier holds until then.
TEST(TalImage, ReplacedRendererLivesUntilTheAnalysisIsCleared)
{
    talImage image(picture(), "x");
    QSvgRenderer* empty = image.overlay;
    bool emptyDeleted = false;
    QObject::connect(empty, &QObject::destroyed, [&] { emptyDeleted = true; });
    auto* first = new QSvgRenderer(kSvg);
    auto* second = new QSvgRenderer(kSvg);
    bool firstDeleted = false;
    QObject::connect(first, &QObject::destroyed, [&] { firstDeleted = true; });
    image.setSvgRenderer(first);
    image.setSvgRenderer(second);
    EXPECT_EQ(image.overlay, second);
    EXPECT_FALSE(emptyDeleted);
    EXPECT_FALSE(firstDeleted);
    image.clearAnalysis(false);
    EXPECT_TRUE(emptyDeleted);
    EXPECT_TRUE(firstDeleted);
}

TEST(TalImage, SetImageAndHistogram)
{
    talImage image(picture(), "x");
    auto* next = new QImage(8, 6, QImage::Format_Grayscale8);
    next->fill(3);
    // Layer 0 takes over this very object, and layer 1 gets a copy with pixels of its own, as the
    // differing constBits() show.
    image.setImage(next);
    EXPECT_EQ(image.layers[0]->image, next);
    EXPECT_EQ(*image.layers[1]->image, *next);
    EXPECT_NE(image.layers[1]->image->constBits(), next->constBits());
    image.setImage(next); // the same picture again stays valid
    EXPECT_EQ(image.layers[0]->image->size(), QSize(8, 6));

    const double x[] = {0, 1, 2};
    const double y[] = {5, 6, 7};
    // On the stack, so the image must copy the trace and may not keep or delete this one.
    cTrace mine("hist", Qt::white, 3, x, y, 0, 0);
    image.setHistogram(&mine);
    EXPECT_NE(image.histogram, &mine);
    EXPECT_EQ(image.histogram->name(), "hist");
    EXPECT_EQ(image.histogram->y(), mine.y());
    EXPECT_EQ(image.histogram->color(), QColor(Qt::white));
}

TEST(TalImage, FullCycleOfCreateFillClearAndDelete)
{
    // Run under AddressSanitizer, this shows that the image frees exactly
    // what it owns.
    for (int round = 0; round < 3; ++round) {
        auto* image = new talImage(picture(), "cycle");
        int deleted = 0;
        for (int fill = 0; fill < 2; ++fill) {
            // Three rows of four, 100 apart and so beyond the row limit of 75; i = 6 gives (200,
            // 100).
            for (int i = 0; i < 12; ++i)
                image->addCladding(cladding(100.0f * (i % 4), 100.0f * (i / 4)));
            image->addSelectedCladding(cladding(5, 5));
            for (int i = 0; i < 40; ++i) {
                // Odd i goes to parent A, which makes 20 of the 40. The number of points grows
                // from 0 to 39, so empty particles are covered too.
                image->addParticle(particle(i % 2 ? "AAAAAAAAAAAA" : "BBBBBBBBBBBB", "Core", i));
                image->addScratch(scratch("AAAAAAAAAAAA", i % 3 ? "Core" : "Cladding"));
            }
            image->addZone(zone("Core"));
            image->setSvgRenderer(new QSvgRenderer(kSvg));
            // The first renderer is now a replaced one waiting to be freed by the clearing below.
            image->setSvgRenderer(new QSvgRenderer(kSvg));
            const double x[] = {0, 1};
            const double y[] = {1, 2};
            cTrace h("h", Qt::white, 2, x, y, 0, 0);
            image->setHistogram(&h);
            image->setImage(new QImage(picture()));
            // The first fill draws on layer 0 and the second on layer 1.
            image->currentLayer = fill;
            image->addDrawItem(shapeCircle, new CountedItem(&deleted));
            // The old item was not stored, yet it is deleted and the new one added. Each fill
            // therefore deletes one drawing and leaves two in its layer.
            image->updateDrawItem(shapeCircle, new CountedItem(&deleted), new CountedItem(&deleted));
            // Still 20 in the second fill, because the clearing at the end of the first removed
            // its particles.
            EXPECT_EQ(image->particlesInZone("AAAAAAAAAAAA", "Core").size(), 20);
            image->clearAnalysis(false);
            image->clearCladdings();
        }
        EXPECT_EQ(deleted, 2);
        delete image;
        // Two were deleted by the updates, and the destructor takes the four that remained, two in
        // each layer.
        EXPECT_EQ(deleted, 6);
    }
}
