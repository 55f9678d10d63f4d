// The main window's analysis: zones assigned and judged, the result tables
// and their clicks, the overlay drawing, the plan of a multi-fibre
// connector, and whole runs through the image-engine worker over the
// scripted engine (records, picked claddings, completion, result files,
// banner, the multi-fibre chain).

#include "../core/WorkerTestSupport.h"
#include "BoardSimulator.h"
#include "ConfigWin.h"
#include "FeatureRecords.h"
#include "FileNames.h"
#include "Globals.h"
#include "IE_Thread.h"
#include "ImageLayer.h"
#include "MainWindow.h"
#include "MainWindowTestSupport.h"
#include "MC_Thread.h"
#include "MotorControlWin.h"
#include "ProfileWin.h"
#include "RavlinAPI.h"
#include "ScriptedEngine.h"
#include "cReports.h"
#include "cTrace.h"
#include "cTraces.h"
#include "talFastPlot.h"
#include "Startup.h"
#include "snapshotScene.h"
#include "snapshotView.h"
#include "talCheckBox.h"
#include "talImage.h"
#include "talListWidget.h"
#include "talMessageBox.h"
#include "zhDriver.h"

#include <QDir>
#include <QFileDialog>
#include <QToolButton>
#include <QGraphicsRectItem>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSvgRenderer>
#include <QTableWidget>
#include <QtTest>

#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>

namespace {

void setId(char* field, const QByteArray& id)
{
    std::memset(field, ' ', ZH_FEATURE_ID_LEN);
    std::memcpy(field, id.constData(), size_t(std::min(id.size(), ZH_FEATURE_ID_LEN)));
}

QString idText(const char* field) { return QString::fromLatin1(field, ZH_FEATURE_ID_LEN); }

ZH_Cladding cladding(const QByteArray& id, float x, float y, float diameterPix = 80.0f)
{
    ZH_Cladding c = freshCladding();
    setId(c.head.featureId, id);
    c.centerX = x;
    c.centerY = y;
    c.diameterPix = diameterPix;
    c.diameterUm = 125.0f;
    return c;
}

ZH_FullParticle* particle(const QByteArray& parent, QList<QPoint> outline, float area = 1.0f)
{
    auto* p = new ZH_FullParticle;
    setId(p->particle->head.parentId, parent);
    p->particle->Type = 0;
    p->particle->Passes = 1;
    p->particle->AreaUM2 = area;
    for (const QPoint& q : outline)
        p->points << ZH_Point{q.x(), q.y(), 0};
    return p;
}

ZH_FullScratch* scratch(const QByteArray& parent, QPointF begin, QPointF end)
{
    auto* s = new ZH_FullScratch;
    setId(s->scratch->head.parentId, parent);
    s->scratch->Polarity = 1;
    s->scratch->beginX = float(begin.x());
    s->scratch->beginY = float(begin.y());
    s->scratch->endX = float(end.x());
    s->scratch->endY = float(end.y());
    s->scratch->WidthUM = 2.0f;
    s->scratch->LengthUM = 40.0f;
    return s;
}

InspectionZone zone(const QString& name, double outer, int defectLimit, int scratchLimit = 0)
{
    InspectionZone z;
    z.setZoneName(name);
    z.setOuterDiameterUM(outer);
    z.setInnerDiameterUM(0);
    z.setDefectParticleCount(defectLimit);
    z.setScratchCount(scratchLimit);
    z.setColor(Qt::cyan);
    return z;
}

QString writePng(const QString& name, QSize size = QSize(400, 300), int grey = 90)
{
    QImage image(size, QImage::Format_Grayscale8);
    image.fill(grey);
    const QString path = QDir::current().absoluteFilePath(name);
    image.save(path, "PNG");
    return path;
}

// The log lines of the window, for the moves it asks of the motor window.
QStringList g_log;
QtMessageHandler g_previousHandler = nullptr;
void collect(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    g_log << text;
    if (g_previousHandler)
        g_previousHandler(type, context, text);
}

} // namespace

// The window with the snapshot stand-ins of the test sequence: each
// snapshot opens a new image, as a capture would.
class SequenceWindow : public MainWindow
{
    Q_OBJECT
public:
    int focusCalls = 0;
    int snapshots = 0;
    int failingSnapshot = 0;  // this snapshot (1-based) gets no frame
public slots:
    void slotAutoFocus() { ++focusCalls; }
    bool slotSnapShot()
    {
        if (++snapshots == failingSnapshot) {
            localSequence->abortCapture("Could not take an image");
            return false;
        }
        loadThisImage(QImage(), writePng(QString("snap%1.png").arg(snapshots)));
        return true;
    }
};

namespace {

// The window as the program makes it (views, image list, result tables,
// banner, "Analyze" button, settings and motor windows), with the main and
// second views given a size.
struct DriverScope
{
    zhDriver driver;
    DriverScope()
    {
        g_driver = &driver;
        g_microscope = &driver;
    }
    ~DriverScope()
    {
        g_driver = nullptr;
        g_microscope = nullptr;
    }
};

struct Harness
{
    DriverScope driverScope;  // outlives the window, which closes its devices
    std::unique_ptr<MainWindow> w;
    explicit Harness(bool clientMode = false, bool sequence = false)
    {
        g_instrumentClientMode = clientMode;
        w.reset(sequence ? new SequenceWindow : new MainWindow);
        for (snapshotView* view : {w->mainView, w->secondView, w->miniMapView})
            view->resize(400, 400);
        w->mainView->isActive = true;
        g_mainWindow = w.get();
    }
    ~Harness() { g_mainWindow = nullptr; }
    talImage* open(const QString& name, float nmPerPixel = 1000.0f)
    {
        w->loadThisImage(QImage(), writePng(name));
        w->currentImage->nmPerPixel = nmPerPixel;
        return w->currentImage;
    }
    SequenceWindow* sequence() const { return static_cast<SequenceWindow*>(w.get()); }
};

// The image-engine worker on its own thread over the scripted engine,
// through the harness's driver; made after the window, which it connects to.
struct Engine
{
    QThread thread;
    IE_Thread* worker = nullptr;
    Engine()
    {
        worker = new IE_Thread;
        worker->moveToThread(&thread);
        thread.start();
        g_ieThread = worker;
    }
    ~Engine()
    {
        zh::startup::stopWorkerThread(thread, [this] { worker->abandon(); });
        delete worker;
        g_ieThread = nullptr;
    }
};

// Delivers one engine particle of the cladding, outlined by the cladding's
// centre.
void deliverParticle(const ZH_Cladding& c, ZH_ResultCallback cb)
{
    ZH_Particle p = freshParticle();
    std::memcpy(p.head.parentId, c.head.featureId, ZH_FEATURE_ID_LEN);
    ZH_Point point{int(c.centerX), int(c.centerY), 0};
    p.pointCount = 1;
    p.points = &point;
    ZH_FeatureHead* batch[] = {&p.head};
    cb(batch, 1);
}

int overlayCount(snapshotView* view, gShape kind) { return view->imageScene()->overlays().count(kind); }

QString cell(QTableWidget* t, int row, int column)
{
    QTableWidgetItem* item = t->item(row, column);
    return item ? item->text() : QString("<none>");
}

} // namespace

class MainWindowAnalysisTest : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        QDir().mkpath(g_cacheDir);
        scripted::setScript({});
    }

    // Counting by zone and the local verdict: one cladding at (200, 150),
    // 1000 nm per pixel (1 um is 1 pixel).
    void verdictTable()
    {
        struct Case {
            const char* name;
            QList<InspectionZone> zones;
            QList<QList<QPoint>> particles;
            QList<QLineF> scratches;
            QStringList counts;  // "zone:particles/scratches"
            bool fails;
        };
        const QPoint centre(200, 150);
        const QList<Case> cases = {
            {"limit 0, one particle", {zone("A", 100, 0)}, {{centre}}, {}, {"A:1/0"}, true},
            {"limit 3, three particles", {zone("A", 100, 3)}, {{centre}, {centre}, {centre}}, {}, {"A:3/0"}, false},
            {"limit 3, four particles",
             {zone("A", 100, 3)},
             {{centre}, {centre}, {centre}, {centre}},
             {},
             {"A:4/0"},
             true},
            // The first outline point inside the inner circle (r 10) decides,
            // though most of the particle lies in the ring.
            {"nested, inner first",
             {zone("core", 20, 5), zone("clad", 100, 5)},
             {{QPoint(240, 150), QPoint(230, 150), QPoint(208, 150)}, {QPoint(240, 150)}},
             {},
             {"core:1/0", "clad:1/0"},
             false},
            {"nested, outer first",
             {zone("clad", 100, 5), zone("core", 20, 5)},
             {{QPoint(240, 150), QPoint(208, 150)}, {centre}},
             {},
             {"clad:2/0", "core:0/0"},
             false},
            // Both ends outside every circle, the line crosses them all.
            {"scratch crossing", {zone("A", 100, 0, 0)}, {}, {QLineF(100, 150, 300, 150)}, {"A:0/0"}, false},
            {"scratch with one end inside", {zone("A", 100, 0, 0)}, {}, {QLineF(100, 150, 200, 150)}, {"A:0/1"}, true},
            {"outside every zone, no outline", {zone("A", 100, 0)}, {{QPoint(10, 10)}, {}}, {}, {"A:0/0"}, false},
            {"boundary included", {zone("A", 100, 0)}, {{QPoint(250, 150)}}, {}, {"A:1/0"}, true},
        };
        for (const Case& c : cases) {
            Harness h;
            talImage* image = h.open("verdict.png");
            image->addCladding(new ZH_Cladding(cladding("F1", 200, 150)));
            for (const InspectionZone& z : c.zones)
                image->addZone(z);
            for (const QList<QPoint>& outline : c.particles)
                image->addParticle(particle("F1", outline));
            for (const QLineF& l : c.scratches)
                image->addScratch(scratch("F1", l.p1(), l.p2()));
            QStringList counts;
            // Twice: a second assignment gives the same counts.
            for (int run = 0; run < 2; ++run) {
                h.w->setDefectZones(false);
                counts.clear();
                for (const InspectionZone& z : c.zones)
                    counts << QString("%1:%2/%3")
                                  .arg(z.ZoneName)
                                  .arg(image->particlesInZone(idText(image->claddings[0]->head.featureId), z.ZoneName).size())
                                  .arg(image->scratchesInZone(idText(image->claddings[0]->head.featureId), z.ZoneName).size());
                QVERIFY2(counts == c.counts, qPrintable(QString("%1: %2").arg(c.name, counts.join(' '))));
            }
            QVERIFY2(h.w->setResultTables() == c.fails, c.name);
            QCOMPARE(h.w->zoneTable->rowCount(), c.zones.size());
            QCOMPARE(cell(h.w->zoneTable, 0, 2), c.counts[0].section(':', 1).section('/', 0, 0));
        }
    }

    void zoneTableCellsAndNoZones()
    {
        Harness h;
        talImage* image = h.open("cells.png");
        image->addCladding(new ZH_Cladding(cladding("F1", 200, 150)));
        image->addCladding(new ZH_Cladding(cladding("F2", 300, 150)));
        InspectionZone a = zone("Core", 25.5, 0, 2);
        a.setInnerDiameterUM(0);
        image->addZone(a);
        image->addZone(zone("Cladding", 120, 1, 0));
        image->addParticle(particle("F2", {QPoint(300, 150)}));
        image->addScratch(scratch("F2", QPointF(300, 150), QPointF(390, 150)));
        h.w->setDefectZones(false);
        QVERIFY(h.w->setResultTables());

        QTableWidget* t = h.w->zoneTable;
        QCOMPARE(t->rowCount(), 4);
        const QStringList row2 = {"2", "Core (0-25.5)", "1", "Fail > 0 defects", "FAIL", "1", "Fail > 2 scratches",
                                  "PASS"};
        for (int column = 0; column < 8; ++column)
            QCOMPARE(cell(t, 2, column), row2[column]);
        QCOMPARE(cell(t, 3, 1), QString("Cladding (0-120)"));
        QCOMPARE(cell(t, 3, 4), QString("PASS"));
        QCOMPARE(t->item(2, 0)->whatsThis(), idText(image->claddings[1]->head.featureId));
        QCOMPARE(t->item(2, 1)->data(Qt::WhatsThisRole).toInt(), 2);
        QVERIFY(!(t->item(2, 1)->flags() & Qt::ItemIsEditable));
        // The zone records carry the verdict over all fibres.
        QCOMPARE(image->zones[0].PassesDefects, false);
        QCOMPARE(image->zones[0].PassesScratches, true);
        QCOMPARE(image->zones[0].Passes, false);
        QCOMPARE(image->zones[1].Passes, true);

        // Clicking a fibre cell zooms to that fibre; another cell does nothing.
        h.w->mainView->zoomedToRect = false;
        h.w->slotReportItemSelected(t->item(2, 3));
        QVERIFY(!h.w->mainView->zoomedToRect);
        h.w->slotReportItemSelected(t->item(2, 0));
        QVERIFY(h.w->mainView->zoomedToRect);

        // Without zones: no rows, and the image passes by the tables.
        image->zones.clear();
        QVERIFY(!h.w->setResultTables());
        QCOMPARE(t->rowCount(), 0);
    }

    void defectTableSortAndHighlight()
    {
        Harness h;
        talImage* image = h.open("defects.png");
        image->addCladding(new ZH_Cladding(cladding("F1", 200, 150)));
        for (float area : {10.0f, 2.5f, 33.0f, 9.0f})
            image->addParticle(particle("F1", {QPoint(200, 150)}, area));
        image->addScratch(scratch("F1", QPointF(10, 10), QPointF(20, 20)));
        h.w->setResultTables();
        QTableWidget* t = h.w->defectTable;
        QCOMPARE(t->rowCount(), 5);
        QCOMPARE(cell(t, 4, 0), QString("%1 Scratch").arg(g_scratchPolarityNames.value(1)));
        QCOMPARE(cell(t, 0, 0), g_particleTypeNames.value(0));
        QCOMPARE(cell(t, 4, 1), QString("N/A"));
        QCOMPARE(cell(t, 4, 9), QString("False"));

        t->sortItems(1, Qt::AscendingOrder);
        QStringList areas;
        for (int r = 0; r < 5; ++r)
            areas << cell(t, r, 1);
        QCOMPARE(areas, (QStringList{"2.5", "9", "10", "33", "N/A"}));

        // The index travels with its row: the row showing 33 names the
        // particle of area 33.
        const QList<ZH_FullParticle*> particles = image->allParticles();
        QTableWidgetItem* row33 = t->item(3, 1);
        const int k = row33->data(Qt::WhatsThisRole).toInt();
        QCOMPARE(particles[k]->particle->AreaUM2, 33.0f);

        const QColor highlight("#FF6F00");
        h.w->slotDefectItemSelected(row33);
        QCOMPARE(particles[k]->color, highlight);
        QVERIFY(overlayCount(h.w->mainView, shapeParticle) > 0);
        h.w->slotDefectItemSelected(row33);
        QVERIFY(particles[k]->color != highlight);
        h.w->slotDefectItemSelected(row33);
        QVERIFY(particles[k]->color != highlight);
        // Another row lights up, and the scratch row names the scratch.
        h.w->slotDefectItemSelected(t->item(4, 0));
        QCOMPARE(image->allScratches()[0]->color, highlight);
        QVERIFY(particles[k]->color != highlight);
        // The tables are left as they were.
        QCOMPARE(t->rowCount(), 5);

        // The scratch slot toggles its scratch.
        ZH_FullScratch* only = image->allScratches()[0];
        QTableWidgetItem first = *t->item(0, 0);
        first.setData(Qt::WhatsThisRole, 0);
        h.w->slotScratchItemSelected(&first);
        QVERIFY(only->color != highlight);
        h.w->slotScratchItemSelected(&first);
        QCOMPARE(only->color, highlight);
    }

    void clientFibreTable()
    {
        Harness h(true);
        RavlinAPI api;
        g_ravlinAPI = &api;
        const char* status[] = {"ignored", "fail"};
        for (const char* s : status) {
            auto face = std::make_unique<RavlinAPI::EndFace>();
            face->status = s;
            RavlinAPI::zoneDefinition z;
            z.name = "A";
            z.passesDefects = false;
            z.passesScratches = true;
            face->zones << z;
            api.endFaces.push_back(std::move(face));
        }
        api.endFaceCount = 2;
        for (int i = 0; i < 2; ++i) {
            talImage* image = h.open(QString("face%1.png").arg(i));
            image->addCladding(new ZH_Cladding(cladding("F1", 200, 150)));
            image->addZone(zone("A", 100, 0));
            image->addParticle(particle("F1", {QPoint(200, 150)}));
            h.w->setDefectZones(false);
        }
        QVERIFY(h.w->setResultTables());
        QTableWidget* f = h.w->fiberTable;
        QCOMPARE(f->rowCount(), 2);
        QCOMPARE(f->columnCount(), 2);  // the ignored first row adds no zone columns
        QCOMPARE(cell(f, 0, 0), QString("1"));
        QCOMPARE(cell(f, 0, 1), QString("N/A"));
        QCOMPARE(cell(f, 1, 1), QString("FAIL"));
        // The zone table of the current (second) end face: 5 columns, the
        // instrument's flags.
        QCOMPARE(h.w->zoneTable->columnCount(), 5);
        QCOMPARE(cell(h.w->zoneTable, 0, 0), QString("A"));
        QCOMPARE(cell(h.w->zoneTable, 0, 1), QString("1"));
        QCOMPARE(cell(h.w->zoneTable, 0, 2), QString("FAIL"));
        QCOMPARE(cell(h.w->zoneTable, 0, 4), QString("PASS"));

        // The display of a remote result (here a saved one) fills them too.
        h.w->clearResultTables();
        api.loadingSavedResult = true;
        h.w->showRavlinResults();
        QCOMPARE(f->rowCount(), 2);
        QCOMPARE(cell(f, 1, 1), QString("FAIL"));

        // A zone the end face does not have: counted, its verdicts left empty.
        h.w->currentImage->addZone(zone("B", 120, 0));
        h.w->setResultTables();
        QCOMPARE(cell(h.w->zoneTable, 1, 0), QString("B"));
        QCOMPARE(cell(h.w->zoneTable, 1, 2), QString("<none>"));
        QCOMPARE(cell(h.w->zoneTable, 1, 4), QString("<none>"));

        // A click on a fibre row makes its image current and fills the tables.
        h.w->slotSelectFiberImage(0, 1);
        QCOMPARE(h.w->currentImage, h.w->imageList.first());
        QCOMPARE(h.w->imageListWidget->currentRow(), 0);
        QCOMPARE(f->currentRow(), 0);

        // No end face: false at once, the tables untouched.
        api.endFaceCount = 0;
        QVERIFY(!h.w->setResultTables());
        QCOMPARE(f->rowCount(), 2);
        h.w->clearResultTables();
        QCOMPARE(f->rowCount(), 0);
        g_ravlinAPI = nullptr;
    }

    void planTable()
    {
        struct Case {
            int rows, columns;
            float v, h;
            QMap<int, float> moves;
        };
        // V 250 um: a pitch is 0.25 mm.
        const QList<Case> cases = {
            {1, 12, 250, 0, {{0, 0.75f}, {2, 1.5f}}},
            {6, 12, 250, 500, {{0, 0.75f}, {1, 0.25f}, {2, 1.5f}, {4, 2.0f}, {5, 1.5f}}},
            {1, 16, 250, 0, {{0, 1.25f}, {2, 1.5f}, {3, 1.5f}}},
            {2, 16, 250, 0, {{0, 1.25f}, {2, 1.5f}, {3, 1.5f}}},
            {1, 8, 250, 0, {{0, 0.25f}, {2, 1.5f}}},
            {2, 6, 250, 0, {{0, 0.0f}, {2, 0.0f}}},
            {1, 6, 250, 0, {{0, 0.0f}}},
            {1, 4, 250, 0, {{0, 0.0f}}},
        };
        Harness h;
        for (const Case& c : cases) {
            h.w->mpoRows = c.rows;
            h.w->mpoColumns = c.columns;
            h.w->fiberVSpacingUM = c.v;
            h.w->fiberHSpacingUM = c.h;
            h.w->planMpoMoves();
            const QString name = QString("%1 x %2").arg(c.rows).arg(c.columns);
            QCOMPARE(h.w->mpoMoves.size(), c.moves.size());
            int i = 0;
            for (auto it = c.moves.cbegin(); it != c.moves.cend(); ++it, ++i) {
                const QPointF move = h.w->mpoMoves.at(i);
                QVERIFY2(int(move.x()) == it.key(), qPrintable(name));
                QVERIFY2(std::abs(move.y() - it.value()) < 1e-6, qPrintable(QString("%1 step %2").arg(name).arg(it.key())));
            }
        }

        // Reading a layout plans its moves.
        QDir().mkpath(g_configDir);
        QFile layout(g_configDir + "plan_16.json");
        QVERIFY(layout.open(QIODevice::WriteOnly));
        layout.write(R"({"MPO_DUT": {"Type": "16F", "rows": 1, "columns": 16,
                         "Fibers": {"hSpacingUM": 0, "vSpacingUM": 250}}})");
        layout.close();
        h.w->readMPOFiber("plan_16.json");
        QCOMPARE(h.w->mpoMoves.size(), 3);
        QCOMPARE(h.w->mpoMoves.first(), QPointF(0, 1.25));
    }

    void createOverlayChoices()
    {
        // Nothing open: nothing drawn, no fault.
        {
            Harness h;
            h.w->createOverlay(true);
            QCOMPARE(h.w->mainView->imageScene()->overlays().size(), 0);
        }
        Harness h;
        talImage* image = h.open("overlay.png");
        image->addCladding(new ZH_Cladding(cladding("F1", 200, 150)));
        image->addZone(zone("A", 100, 0));
        image->addParticle(particle("F1", {QPoint(200, 150)}));
        image->addScratch(scratch("F1", QPointF(190, 150), QPointF(210, 150)));
        const QByteArray svg = "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 400 300' width='400' "
                               "height='300'><circle cx='10' cy='10' r='5'/></svg>";
        image->setSvgRenderer(new QSvgRenderer(svg));
        image->overlayWidth = 400;
        image->overlayHeight = 300;
        // A region of interest on layer 0, a line on layer 1.
        image->layers[0]->drawItems.insert(shapeROI, new QGraphicsRectItem(5, 5, 20, 20));
        image->layers[1]->drawItems.insert(shapeLine, new QGraphicsLineItem(0, 0, 30, 30));

        // The view box equals the recorded size: the image's own items.
        h.w->createOverlay(false);
        snapshotView* main = h.w->mainView;
        QCOMPARE(overlayCount(main, shapeSvg), 0);
        QCOMPARE(overlayCount(main, shapeParticle), 1);
        QCOMPARE(overlayCount(main, shapeScratch), 1);
        QCOMPARE(overlayCount(main, shapeCladding), 1);
        QCOMPARE(overlayCount(main, shapeZone), 1);
        QCOMPARE(main->imageScene()->drawings().count(shapeRectangle), 1);
        QCOMPARE(main->imageScene()->drawings().count(shapeROI), 0);
        QCOMPARE(h.w->zoneTable->rowCount(), 0);  // no table refill
        // The same image in the second view: the items there too.
        QCOMPARE(overlayCount(h.w->secondView, shapeParticle), 1);
        QCOMPARE(h.w->secondView->imageScene()->drawings().count(shapeLine), 1);
        QCOMPARE(image->currentLayer, 0);

        // Another image in the second view: analysis items only in the main
        // view, layer 1's drawings in the second.
        for (snapshotView* v : {h.w->mainView, h.w->secondView})
            v->clearOverlays(true);
        h.w->secondView->setImage(QImage(writePng("other.png", QSize(400, 300), 10)), false);
        image->overlayWidth = 100;  // the view box now differs: the SVG is drawn
        h.w->createOverlay(true);
        QCOMPARE(overlayCount(main, shapeSvg), 1);
        QCOMPARE(overlayCount(main, shapeParticle), 0);
        QCOMPARE(overlayCount(main, shapeZone), 0);
        QCOMPARE(h.w->secondView->imageScene()->overlays().size(), 0);
        QCOMPARE(h.w->secondView->imageScene()->drawings().count(shapeLine), 1);
        QCOMPARE(h.w->zoneTable->rowCount(), 1);
        // The views' copies went with the views; the image keeps its items.
        h.w->mainView->clearOverlays(true);
        QCOMPARE(image->layers[0]->drawItems.size(), 1);
    }

    // Picking an image in the list redraws it with tables; an overlay file
    // redraws without; closing the last image empties the tables.
    void listOverlayFileAndClose()
    {
        Harness h;
        h.w->configWin->findChild<talCheckBox*>("xmlChkBox")->setChecked(true);
        talImage* first = h.open("list1.png");
        first->addCladding(new ZH_Cladding(cladding("F1", 200, 150)));
        first->addZone(zone("A", 100, 0));
        first->addParticle(particle("F1", {QPoint(200, 150)}));
        h.w->setDefectZones(false);
        h.w->generateResultFiles(QDir::current().absoluteFilePath("list1"));
        h.open("list2.png");
        QCOMPARE(h.w->zoneTable->rowCount(), 0);

        cTraces* traces = h.w->histogram.widgets().histogramPlot->traces();
        const double xs[] = {0, 1, 2}, ys[] = {5, 6, 7};
        cTrace histogram("h", Qt::black, 3, xs, ys, 0, 0);
        first->setHistogram(&histogram);
        h.w->imageListWidget->setCurrentRow(0);
        emit h.w->imageListWidget->clicked(h.w->imageListWidget->currentIndex());
        QCOMPARE(h.w->currentImage, first);
        QCOMPARE(h.w->zoneTable->rowCount(), 1);
        QCOMPARE(h.w->defectTable->rowCount(), 1);
        QCOMPARE(overlayCount(h.w->mainView, shapeParticle), 1);
        QVERIFY(traces->trace(0));
        QCOMPARE(traces->trace(0)->count(), 3);
        QVERIFY(h.w->histogram.widgets().histogramPlot->showCrosshairs());

        // The second image with the first one's result file.
        h.w->imageListWidget->setCurrentRow(1);
        h.w->setCurrentImage(h.w->imageListWidget->currentIndex());
        h.w->clearResultTables();
        h.w->loadOverlayFile(QDir::current().absoluteFilePath("list1.xml"));
        QCOMPARE(h.w->currentImage->allParticles().size(), 1);
        QCOMPARE(overlayCount(h.w->mainView, shapeParticle), 1);
        QCOMPARE(overlayCount(h.w->mainView, shapeZone), 1);
        QCOMPARE(h.w->zoneTable->rowCount(), 0);

        h.w->setResultTables();
        QVERIFY(h.w->defectTable->rowCount() > 0);
        h.w->slotCloseCurrentImage();
        QVERIFY(h.w->zoneTable->rowCount() > 0);  // one image is still open
        h.w->slotCloseCurrentImage();
        QCOMPARE(h.w->imageList.size(), 0);
        QCOMPARE(h.w->zoneTable->rowCount(), 0);
        QCOMPARE(h.w->defectTable->rowCount(), 0);
        QVERIFY(!traces->trace(0));
        QVERIFY(!h.w->histogram.widgets().histogramPlot->showCrosshairs());
    }

    // Claddings picked by clicks: only claddings equal to a picked one are
    // added and analysed; the picks are gone after the run.
    void pickedCladdings()
    {
        Harness h;
        Engine e;
        const std::vector<ZH_Cladding> found = {cladding("C1", 100, 150), cladding("C2", 200, 150),
                                                cladding("C3", 300, 150)};
        scripted::Script s;
        s.claddings = {found[2], found[0], found[1]};  // delivered out of reading order
        s.analyse = [found](const scripted::Call& call, ZH_ResultCallback cb) {
            for (const ZH_Cladding& c : found)
                if (c.centerX == call.settings.centerX)
                    deliverParticle(c, cb);
        };
        scripted::setScript(s);
        h.w->fiberType = 2;
        talImage* image = h.open("picked.png", 450.0f);
        int atCompletion = -1;
        connect(e.worker, &IE_Thread::sigAnalysisComplete, h.w.get(),
                [&] { atCompletion = h.w->currentImage->allParticles().size(); });

        h.w->slotAnalyzeImage();
        QVERIFY(waitUntil([&] { return atCompletion >= 0; }));
        QStringList order;
        for (const ZH_Cladding* c : image->claddings)
            order << idText(c->head.featureId).trimmed();
        QCOMPARE(order, (QStringList{"C1", "C2", "C3"}));
        QCOMPARE(atCompletion, 3);

        // Pick the middle fibre: a yellow marker and one picked cladding.
        h.w->slotCheckWithinCladding(QPointF(210, 140));
        QCOMPARE(image->selectedCladdings.size(), 1);
        QCOMPARE(h.w->mainView->imageScene()->drawings().count(shapeCladdingMarker), 1);
        h.w->slotCheckWithinCladding(QPointF(150, 20));  // on no fibre
        QCOMPARE(image->selectedCladdings.size(), 1);

        scripted::setScript(s);  // resets the recorded calls
        atCompletion = -1;
        h.w->slotAnalyzeImage();
        QVERIFY(waitUntil([&] { return atCompletion >= 0; }));
        QCOMPARE(image->claddings.size(), 1);
        QCOMPARE(image->claddings[0]->centerX, 200.0f);
        const auto calls = scripted::calls();
        int analysed = 0;
        for (const auto& call : calls)
            if (call.name.rfind("analyseFiber", 0) == 0) {
                ++analysed;
                QCOMPARE(call.settings.centerX, 200.0f);
            }
        QCOMPARE(analysed, 1);
        QCOMPARE(atCompletion, 1);
        QVERIFY(image->selectedCladdings.isEmpty());
    }

    // An image stored earlier, opened as the operator opens one: Analyze is
    // offered and gives the verdict and its result files.
    void openedImageCanBeAnalysed()
    {
        Harness h;
        Engine e;
        h.w->configWin->findChild<talCheckBox*>("xmlChkBox")->setChecked(true);
        h.w->profileWin->zones = {zone("A", 100, 0)};
        const ZH_Cladding c = cladding("C1", 200, 150);
        scripted::Script s;
        s.claddings = {c};
        s.analyse = [=](const scripted::Call&, ZH_ResultCallback cb) { deliverParticle(c, cb); };
        scripted::setScript(s);
        h.w->fiberType = 1;
        h.w->stationEdit->setText("Opened");
        const QString stored = writePng("stored_10x.png");

        h.w->openThisImage(QImage(), stored);
        QVERIFY(h.w->instrumentControls.widgets().analyzeBtn->isEnabled());
        QVERIFY(h.w->instrumentControls.widgets().metaDataBtn->isEnabled());
        h.w->instrumentControls.widgets().analyzeBtn->click();
        QVERIFY(waitUntil([&] { return h.w->instrumentControls.widgets().analyzeBtn->isEnabled(); }));

        QCOMPARE(h.w->resultBanner->text(), QString("TEST FAIL"));
        QCOMPARE(cell(h.w->zoneTable, 0, 2), QString("1"));
        const QStringList files = QDir(g_cacheDir).entryList({"*_Opened.xml"});
        QCOMPARE(files.size(), 1);
        QFile xml(g_cacheDir + files[0]);
        QVERIFY(xml.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(xml.readAll()).contains("<iec61300>FAIL</iec61300>"));
    }

    // Two analyses within one second: the second set of result files takes
    // a name of its own, the first stays as it was written.
    void secondAnalysisInTheSameSecondKeepsTheFirstFiles()
    {
        Harness h;
        Engine e;
        h.w->configWin->findChild<talCheckBox*>("xmlChkBox")->setChecked(true);
        h.w->configWin->findChild<talCheckBox*>("jsonChkBox")->setChecked(true);
        h.w->profileWin->zones = {zone("A", 100, 0)};
        const ZH_Cladding c = cladding("C1", 200, 150);
        int particles = 1;
        scripted::Script s;
        s.claddings = {c};
        s.analyse = [&particles, c](const scripted::Call&, ZH_ResultCallback cb) {
            for (int i = 0; i < particles; ++i)
                deliverParticle(c, cb);
        };
        scripted::setScript(s);
        h.w->fiberType = 1;
        h.w->stationEdit->setText("Twice");
        h.w->openThisImage(QImage(), writePng("twice_10x.png"));

        // Both within the second that has just begun (on a slow machine the
        // second may have passed: then the names differ anyway, and still no
        // file may be lost).
        QVERIFY(waitUntil([] { return QTime::currentTime().msec() < 100; }, 2000));
        const QString second = QDateTime::currentDateTime().toString("yyyyMMddhhmmss");
        for (const char* verdict : {"FAIL", "PASS"}) {
            h.w->instrumentControls.widgets().analyzeBtn->click();
            QVERIFY(waitUntil([&] { return h.w->instrumentControls.widgets().analyzeBtn->isEnabled(); }));
            QCOMPARE(h.w->resultBanner->text(), QString("TEST %1").arg(verdict));
            particles = 0;
        }
        const bool oneSecond = QDateTime::currentDateTime().toString("yyyyMMddhhmmss") == second;

        for (const char* ending : {"xml", "json"}) {
            const QStringList files = QDir(g_cacheDir).entryList({QString("*_Twice*.%1").arg(ending)});
            if (oneSecond)
                QCOMPARE(files, QStringList({QString("%1_Twice.%2").arg(second, ending),
                                             QString("%1_Twice_2.%2").arg(second, ending)}));
            QCOMPARE(files.size(), 2);
            QStringList verdicts;
            for (const QString& name : files) {
                QFile file(g_cacheDir + name);
                QVERIFY(file.open(QIODevice::ReadOnly));
                static const QRegularExpression iec(R"(iec61300(>|": ")(PASS|FAIL))");
                verdicts << iec.match(QString::fromUtf8(file.readAll())).captured(2);
            }
            QCOMPARE(verdicts, QStringList({"FAIL", "PASS"}));
        }
    }

    // The tool bar's Save As in local mode: an analysed image under the
    // chosen name with its result files, which open again as its overlay;
    // then a crop, as an image of its own.
    void saveAsTakesTheImageWithItsResultsAndACrop()
    {
        Harness h;
        Engine e;
        // The automatic report as the operator gets it, from a template.
        QDir().mkpath(g_programDir + "/templates");
        QFile page(g_programDir + "/templates/saved.html");
        QVERIFY(page.open(QIODevice::WriteOnly | QIODevice::Truncate));
        page.write("<p>{%TableData%}</p>");
        page.close();
        QVERIFY(QMetaObject::invokeMethod(h.w->reportWorker, "slotTemplateChanged", Qt::BlockingQueuedConnection,
                                          Q_ARG(QString, "saved.html")));
        h.w->configWin->findChild<talCheckBox*>("jsonChkBox")->setChecked(true);
        h.w->profileWin->zones = {zone("A", 100, 0)};
        const ZH_Cladding c = cladding("C1", 200, 150);
        scripted::Script s;
        s.claddings = {c};
        s.analyse = [=](const scripted::Call&, ZH_ResultCallback cb) { deliverParticle(c, cb); };
        scripted::setScript(s);
        h.w->fiberType = 1;
        h.w->openThisImage(QImage(), writePng("analysed_10x.png"));
        h.w->instrumentControls.widgets().analyzeBtn->click();
        QVERIFY(waitUntil([&] { return h.w->instrumentControls.widgets().analyzeBtn->isEnabled(); }));
        const QString base = QDir::current().absoluteFilePath("kept/renamed");
        QDir().mkpath("kept");
        auto answer = [](const QString& file) {
            answerNextDialog<QFileDialog>([file](QFileDialog* dialog) {
                dialog->findChild<QLineEdit*>("fileNameEdit")->setText(file);
                QMetaObject::invokeMethod(dialog, "accept");
            });
        };

        QVERIFY(!h.w->saveAsToolBtn->isHidden());
        answer(base + ".png");
        h.w->saveAsToolBtn->click();
        QVERIFY(QFile::exists(base + ".png"));
        QVERIFY(QFile::exists(base + ".json"));
        QCOMPARE(h.w->imageList.size(), 2);
        // Opened again, it comes with its overlay and verdict.
        h.w->openThisImage(QImage(), base + ".png");
        QCOMPARE(h.w->currentImage->claddings.size(), 1);
        QCOMPARE(h.w->currentImage->allParticles().size(), 1);
        QVERIFY(h.w->currentImage->failed);

        // A crop of the view.
        QImage region(24, 10, QImage::Format_Grayscale8);
        region.fill(200);
        h.w->slotAddNewImage(region);
        answer(base + "-crop.png");
        h.w->saveAsToolBtn->click();
        QCOMPARE(QImage(base + "-crop.png").size(), QSize(24, 10));
        QVERIFY(!QFile::exists(base + "-crop.json"));
        QVERIFY(!h.w->cropView);
        QCOMPARE(h.w->imageList.size(), 4);
        QCOMPARE(h.w->currentImage->layers[0]->name, base + "-crop.png");
    }

    // Opening a stored image shows its own result: the result files written
    // for it beside it fill the tables and colour its thumbnail with the
    // verdict they hold (the files carry no limits to judge by again); an
    // image without any leaves the tables empty.
    void openedImageShowsItsOwnStoredResult()
    {
        Harness h;
        h.w->configWin->findChild<talCheckBox*>("jsonChkBox")->setChecked(true);
        h.w->stationEdit->setText("Stored");
        // One defect allowed: the one found passes.
        h.w->profileWin->zones = {zone("A", 100, 1)};
        const ZH_Cladding c = cladding("C1", 200, 150);
        const QString stored = g_cacheDir + "20260101120000_Stored_10x.png";
        {
            Engine e;
            scripted::Script s;
            s.claddings = {c};
            s.analyse = [=](const scripted::Call&, ZH_ResultCallback cb) { deliverParticle(c, cb); };
            scripted::setScript(s);
            h.w->fiberType = 1;
            QImage(writePng("stored.png")).save(stored);
            h.w->openThisImage(QImage(), stored);
            h.w->instrumentControls.widgets().analyzeBtn->click();
            QVERIFY(waitUntil([&] { return h.w->instrumentControls.widgets().analyzeBtn->isEnabled(); }));
            QVERIFY(h.w->zoneTable->rowCount() > 0);
        }
        // Another image with no result of its own: no rows of the last test.
        h.w->openThisImage(QImage(), writePng("plain.png"));
        QCOMPARE(h.w->zoneTable->rowCount(), 0);
        QCOMPARE(h.w->defectTable->rowCount(), 0);
        const QColor plain = h.w->imageListWidget->currentItem()->background().color();
        QVERIFY(plain != QColor(Qt::red) && plain != QColor(Qt::green));

        // The analysed image again: its result, named after it, is found.
        h.w->openThisImage(QImage(), stored);
        QCOMPARE(h.w->zoneTable->rowCount(), 1);
        QCOMPARE(cell(h.w->zoneTable, 0, 2), QString("1"));
        QCOMPARE(cell(h.w->zoneTable, 0, 3), QString("N/A"));
        QCOMPARE(cell(h.w->zoneTable, 0, 4), QString("PASS"));
        QCOMPARE(h.w->defectTable->rowCount(), 1);
        QVERIFY(!h.w->currentImage->failed);
        QCOMPARE(h.w->imageListWidget->currentItem()->background().color(), QColor(Qt::green));
        QVERIFY(h.w->mainView->styleSheet().contains("green"));
        // Picked again in the list, it keeps that verdict.
        emit h.w->imageListWidget->clicked(h.w->imageListWidget->currentIndex());
        QCOMPARE(cell(h.w->zoneTable, 0, 4), QString("PASS"));
    }

    // One run: controls off from the request to the completion, the result
    // files with the real verdict, the view borders and the banner.
    void runVerdictFilesAndBanner_data()
    {
        QTest::addColumn<int>("particles");
        QTest::addColumn<QString>("verdict");
        QTest::newRow("pass") << 0 << "PASS";
        QTest::newRow("fail") << 1 << "FAIL";
    }
    void runVerdictFilesAndBanner()
    {
        QFETCH(int, particles);
        QFETCH(QString, verdict);
        Harness h;
        Engine e;
        h.w->configWin->findChild<talCheckBox*>("xmlChkBox")->setChecked(true);
        h.w->configWin->findChild<talCheckBox*>("reportChkBox")->setChecked(true);
        cReports reports;  // on this thread: its requests run from the event loop
        reports.setOutputMode(0);
        QDir().mkpath(g_programDir + "/templates");
        QFile page(g_programDir + "/templates/verdict.html");
        QVERIFY(page.open(QIODevice::WriteOnly | QIODevice::Truncate));
        page.write("<p>{%TableData%}</p>");
        page.close();
        reports.slotTemplateChanged("verdict.html");
        h.w->reportWorker = &reports;
        h.w->stationEdit->setText("../Bench/" + verdict);
        h.w->profileWin->zones = {zone("A", 100, 0)};
        const ZH_Cladding c1 = cladding("C1", 100, 150);
        const ZH_Cladding c2 = cladding("C2", 300, 150);
        scripted::Script s;
        s.claddings = {c1, c2};
        s.analyse = [=](const scripted::Call& call, ZH_ResultCallback cb) {
            if (call.settings.centerX != c1.centerX)
                return;
            for (int i = 0; i < particles; ++i)
                deliverParticle(c1, cb);
        };
        scripted::setScript(s);
        h.w->fiberType = 2;
        h.w->_analysisState = 5;
        talImage* image = h.open("run.png", 450.0f);
        const QStringList before = QDir(g_cacheDir).entryList({"*.xml"});

        h.w->slotAnalyzeImage();
        QVERIFY(!h.w->imageListWidget->isEnabled());
        QVERIFY(!h.w->instrumentControls.widgets().analyzeBtn->isEnabled());
        QVERIFY(h.w->instrumentControls.widgets().analyzeBtn->isChecked());
        QVERIFY(waitUntil([&] { return h.w->instrumentControls.widgets().analyzeBtn->isEnabled(); }));
        QVERIFY(h.w->imageListWidget->isEnabled());
        QVERIFY(!h.w->instrumentControls.widgets().analyzeBtn->isChecked());

        QCOMPARE(image->failed, particles > 0);
        QCOMPARE(h.w->resultBanner->text(), QString("TEST %1").arg(verdict));
        QVERIFY(h.w->resultBanner->styleSheet().contains(particles ? "#FF3333" : "#42FF42"));
        QVERIFY(h.w->mainView->styleSheet().contains(particles ? "red" : "green"));
        QCOMPARE(h.w->imageListWidget->currentItem()->background().color(), QColor(particles ? Qt::red : Qt::green));
        QVERIFY(!h.w->testFailed);

        // The image of two fibres: the result file of the image, and one of
        // each fibre with its own verdict (the particles lie on the first).
        QStringList files = QDir(g_cacheDir).entryList({"*.xml"});
        for (const QString& f : before)
            files.removeAll(f);
        QCOMPARE(files.size(), 3);
        const QString station = "_" + zh::files::safeFileNameComponent("../Bench/" + verdict);
        QVERIFY2(files[0].endsWith(station + ".xml"), qPrintable(files[0]));
        QVERIFY2(files[1].endsWith(station + "_fiber1.xml"), qPrintable(files[1]));
        QVERIFY2(files[2].endsWith(station + "_fiber2.xml"), qPrintable(files[2]));
        QVERIFY(!files[0].contains(".."));
        for (int fibre = 1; fibre <= 2; ++fibre) {
            QFile file(g_cacheDir + files[fibre]);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QVERIFY(file.readAll().contains(
                QString("<iec61300>%1</iec61300>").arg(fibre == 1 ? verdict : QString("PASS")).toUtf8()));
        }
        // "Generate Reports Automatically": the view's picture beside the files.
        QString png = g_cacheDir + files[0];
        png.replace(".xml", ".png");
        QVERIFY(QImage(png).width() > 0);
        QString report = png;
        report.replace(".png", ".html");
        QVERIFY2(waitUntil([&] { return QFileInfo::exists(report); }),
                 qPrintable(report + " in " + QDir(g_cacheDir).entryList().join(' ')));
        QFile written(report);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QVERIFY(written.readAll().contains("<td>A (0-100)</td>"));
        h.w->reportWorker = nullptr;
        QFile xml(g_cacheDir + files[0]);
        QVERIFY(xml.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(xml.readAll());
        QVERIFY2(text.contains(QString("<iec61300>%1</iec61300>").arg(verdict)), qPrintable(text.left(2000)));
        QVERIFY(text.contains(QString("<Passes>%1</Passes>").arg(particles ? "false" : "true")));
    }

    // "Generate Reports Automatically" without a template: no report and no
    // picture for it, the result files as always, and the operator told once.
    void noReportWithoutATemplate()
    {
        Harness h;
        Engine e;
        h.w->configWin->findChild<talCheckBox*>("xmlChkBox")->setChecked(true);
        h.w->configWin->findChild<talCheckBox*>("reportChkBox")->setChecked(true);
        cReports reports;
        h.w->reportWorker = &reports;
        struct Release {
            MainWindow* w;
            ~Release() { w->reportWorker = nullptr; }  // the window does not own this one
        } release{h.w.get()};
        h.w->connectReportSignals();
        h.w->profileWin->zones = {zone("A", 100, 0)};
        scripted::Script s;
        s.claddings = {cladding("C1", 100, 150), cladding("C2", 300, 150)};
        s.analyse = [](const scripted::Call&, ZH_ResultCallback) {};
        scripted::setScript(s);
        h.w->fiberType = 2;
        h.w->_analysisState = 5;
        QDir(g_cacheDir).removeRecursively();
        QVERIFY(QDir().mkpath(g_cacheDir));
        for (int run = 0; run < 2; ++run) {
            h.open(QString("plain%1.png").arg(run), 450.0f);
            h.w->slotAnalyzeImage();
            QVERIFY(waitUntil([&] { return h.w->instrumentControls.widgets().analyzeBtn->isEnabled(); }));
            QTest::qWait(200);
            // (both runs may fall in one second and share the file name)
            QVERIFY(!QDir(g_cacheDir).entryList({"*.xml"}).isEmpty());
            QCOMPARE(QDir(g_cacheDir).entryList({"*.png", "*.pdf", "*.html"}), QStringList());
            if (run == 0) {
                QVERIFY(h.w->messageBox && h.w->messageBox->isVisible());
                QStringList texts;
                for (QLabel* label : h.w->messageBox->findChildren<QLabel*>())
                    texts << label->text();
                QVERIFY2(texts.join('|').contains("No report was written: no report template is loaded."),
                         qPrintable(texts.join('|')));
                h.w->slotCloseMessageBox();
            } else {
                QVERIFY(!h.w->messageBox || !h.w->messageBox->isVisible());
            }
        }
    }

    void refusalAndUnjudgedImage()
    {
        {
            // Deeper than 8 bits: refused before anything is queued.
            Harness h;
            Engine e;
            QImage colour(40, 30, QImage::Format_RGB32);
            colour.fill(Qt::darkCyan);
            const QString path = QDir::current().absoluteFilePath("colour.png");
            colour.save(path);
            h.w->loadThisImage(QImage(), path);
            h.w->instrumentControls.widgets().analyzeBtn->setChecked(true);
            h.w->slotAnalyzeImage();
            QVERIFY(h.w->messageBox);
            QStringList texts;
            for (QLabel* label : h.w->messageBox->findChildren<QLabel*>())
                texts << label->text();
            QVERIFY2(texts.contains("Cannot analyze image with depth greater than 8 bit."), qPrintable(texts.join('|')));
            QVERIFY(!h.w->instrumentControls.widgets().analyzeBtn->isChecked());
            QVERIFY(h.w->imageListWidget->isEnabled());
            QTest::qWait(50);
            QVERIFY(scripted::callNames().empty());
        }
        {
            // The engine refuses (the search failed): the image fails.
            Harness h;
            Engine e;
            scripted::Script s;
            s.searchResult = 2;
            scripted::setScript(s);
            talImage* image = h.open("refused.png", 450.0f);
            h.w->slotAnalyzeImage();
            QVERIFY(waitUntil([&] { return !h.w->resultBanner->text().isEmpty(); }));
            QCOMPARE(h.w->resultBanner->text(), QString("TEST FAIL"));
            QVERIFY(image->failed);
            QVERIFY(h.w->instrumentControls.widgets().analyzeBtn->isEnabled());
        }
        {
            // Claddings but no zones: not judged, so the error banner.
            Harness h;
            Engine e;
            scripted::Script s;
            s.claddings = {cladding("C1", 100, 150), cladding("C2", 300, 150)};
            scripted::setScript(s);
            h.w->profileWin->zones.clear();
            h.w->_analysisState = 5;
            talImage* image = h.open("nozones.png", 450.0f);
            h.w->slotAnalyzeImage();
            QVERIFY(waitUntil([&] { return !h.w->resultBanner->text().isEmpty(); }));
            QCOMPARE(h.w->resultBanner->text(), QString("Inspection Error\nCheck Configuration"));
            QVERIFY(h.w->resultBanner->styleSheet().contains("#FBBF00"));
            QVERIFY(image->failed);
            QCOMPARE(h.w->zoneTable->rowCount(), 0);
        }
    }

    // The two-exposure result replaces a captured single fibre's picture
    // and file; an image loaded from disk keeps its own.
    void twoExposureResult_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("engineResult");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("captured") << 5 << 0 << true;
        QTest::newRow("loaded from disk") << 1 << 0 << false;
        QTest::newRow("engine has none") << 5 << 3 << false;
    }
    void twoExposureResult()
    {
        QFETCH(int, state);
        QFETCH(int, engineResult);
        QFETCH(bool, replaced);
        Harness h;
        Engine e;
        scripted::Script s;
        s.claddings = {cladding("C1", 200, 150)};
        s.inputImageResult = engineResult;
        s.inputImageValue = 200;
        scripted::setScript(s);
        h.w->fiberType = 1;
        h.w->frameWidth = 400;
        h.w->frameHeight = 300;
        talImage* image = h.open("single.png", 450.0f);
        h.w->_analysisState = 5;
        if (state == 1) {
            h.w->instrumentControls.widgets().analyzeBtn->setEnabled(true);
            h.w->instrumentControls.widgets().analyzeBtn->click();  // the "Analyze" button: a loaded image's analysis
        } else {
            h.w->slotAnalyzeImage();
        }
        QCOMPARE(h.w->_analysisState, state);
        QVERIFY(waitUntil([&] { return h.w->instrumentControls.widgets().analyzeBtn->isEnabled(); }));
        const auto names = scripted::callNames();
        QCOMPARE(std::count(names.begin(), names.end(), "getInputImage") > 0, state != 1);
        const int expected = replaced ? 200 : 90;
        QCOMPARE(qGray(image->layers[0]->image->pixel(5, 5)), expected);
        QCOMPARE(qGray(QImage(image->layers[0]->name).pixel(5, 5)), expected);
    }

    // The chain of a multi-fibre test: each completion takes the next
    // snapshot, makes the next move and analyses; one banner at the end.
    // The first image fails, the later ones pass: the test fails.
    void multiFibreChain_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("firstStep");
        QTest::addColumn<int>("images");
        QTest::addColumn<QStringList>("moves");
        QTest::addColumn<int>("failingSnapshot");
        QTest::newRow("1 x 12") << 1 << 1 << 2 << QStringList{} << 0;
        QTest::newRow("6 x 12") << 6 << 2 << 4 << QStringList{"Scan UP 2", "Pan right :  1.5"} << 0;
        // The third field of view is not taken: two images judged, no move
        // after the failure, the test fails with the reason shown.
        QTest::newRow("6 x 12, snapshot lost") << 6 << 2 << 2 << QStringList{"Scan UP 2"} << 2;
    }
    void multiFibreChain()
    {
        QFETCH(int, rows);
        QFETCH(int, firstStep);
        QFETCH(int, images);
        QFETCH(QStringList, moves);
        QFETCH(int, failingSnapshot);
        Harness h(false, true);
        h.sequence()->failingSnapshot = failingSnapshot;
        Engine e;
        const ZH_Cladding c1 = cladding("C1", 100, 150);
        const ZH_Cladding c2 = cladding("C2", 300, 150);
        auto analyses = std::make_shared<std::atomic<int>>(0);
        scripted::Script s;
        s.claddings = {c1, c2};
        s.analyse = [=](const scripted::Call& call, ZH_ResultCallback cb) {
            if (call.settings.centerX == c1.centerX && (*analyses)++ == 0)
                deliverParticle(c1, cb);
        };
        scripted::setScript(s);
        h.w->profileWin->zones = {zone("A", 100, 0)};
        h.w->fiberType = 2;
        h.w->_analysisState = 5;
        h.w->mpoRows = rows;
        h.w->mpoColumns = 12;
        h.w->fiberVSpacingUM = 250;
        h.w->fiberHSpacingUM = 500;
        h.w->planMpoMoves();
        // As the capture leaves it after the first snapshot.
        h.w->mpoSequenceActive = true;
        h.w->mpoStep = firstStep;
        h.open("mpo1.png", 450.0f);

        g_log.clear();
        g_previousHandler = qInstallMessageHandler(collect);
        h.w->slotAnalyzeImage();
        const bool done = waitUntil([&] { return !h.w->resultBanner->text().isEmpty(); });
        qInstallMessageHandler(g_previousHandler);
        QVERIFY(done);
        QCOMPARE(h.sequence()->snapshots, failingSnapshot ? failingSnapshot : images - 1);
        QCOMPARE(h.sequence()->focusCalls, failingSnapshot ? failingSnapshot : images - 1);
        QCOMPARE(h.w->imageList.size(), images);
        QCOMPARE(g_log.count("slotAnalysisComplete (3)"), images);
        QCOMPARE(g_log.count("slotAnalyzeImage(2)"), images);
        QStringList made;
        for (const QString& line : g_log)
            if (line.startsWith("Pan ") || line.startsWith("Scan "))
                made << line;
        QCOMPARE(made, moves);
        QCOMPARE(h.w->resultBanner->text(), QString("TEST FAIL"));
        QVERIFY(h.w->imageList.first()->failed);
        QVERIFY(!h.w->imageList.last()->failed);
        QVERIFY(!h.w->mpoSequenceActive);
        if (failingSnapshot) {
            QVERIFY(h.w->messageBox);
            QStringList texts;
            for (QLabel* label : h.w->messageBox->findChildren<QLabel*>())
                texts << label->text();
            QVERIFY(texts.contains("Could not take an image"));
        }
        QVERIFY(!h.w->testFailed);
    }

    // The 6 x 12 chain against the board simulator over the real motion
    // controller library: the chain's own moves (scan up by 4H/1000, then pan
    // right by B) reach the board; a local test ends at low magnification.
    void multiFibreMovesOnTheBoard()
    {
        zh::sim::BoardOptions options;
        options.timeScale = 50;
        zh::sim::BoardSimulator board(options);
        QVERIFY(board.start(0));
        qputenv("ZH_CONTROLLER_ADDRESS", "127.0.0.1");
        qputenv("ZH_CONTROLLER_PORT", QByteArray::number(board.port()));
        Harness h(false, true);
        Engine e;
        MotorControlWin* motor = h.w->motorControlWin;
        motor->panCenterHighMag = 30.0f;
        motor->scanCenterHighMag = 0.5f;
        QSignalSpy connected(motor, &MotorControlWin::sigMotorConnected);
        motor->connectController();
        QTRY_COMPARE_WITH_TIMEOUT(connected.count(), 1, 30000);
        QVERIFY(motor->connected);
        auto settled = [&] {
            QMetaObject::invokeMethod(motor->motorWorker, [] {}, Qt::BlockingQueuedConnection);
            const zh::sim::BoardState state = board.state();
            return !state.axes[1].moving && !state.axes[2].moving && !state.magnificationMotorsMoving;
        };
        motor->slotMagTabChanged(0);
        QVERIFY(waitUntil([&] { return !board.state().mirrorIn && settled(); }, 30000));
        const double pan0 = board.state().axes[2].positionMm;
        const double scan0 = board.state().axes[1].positionMm;

        scripted::Script s;
        s.claddings = {cladding("C1", 100, 150), cladding("C2", 300, 150)};
        scripted::setScript(s);
        h.w->profileWin->zones = {zone("A", 100, 0)};
        h.w->fiberType = 2;
        h.w->_analysisState = 3;
        h.w->mpoRows = 6;
        h.w->mpoColumns = 12;
        h.w->fiberVSpacingUM = 250;
        h.w->fiberHSpacingUM = 250;
        h.w->planMpoMoves();
        h.w->mpoSequenceActive = true;
        h.w->mpoStep = 2;
        h.open("board1.png", 450.0f);
        h.w->slotAnalyzeImage();
        QVERIFY(waitUntil([&] { return !h.w->resultBanner->text().isEmpty(); }, 30000));
        QCOMPARE(h.w->resultBanner->text(), QString("TEST PASS"));
        QCOMPARE(h.w->imageList.size(), 4);
        QVERIFY(waitUntil(settled, 30000));
        QVERIFY2(std::abs(board.state().axes[2].positionMm - (pan0 + 1.5)) < 0.01,
                 qPrintable(QString::number(board.state().axes[2].positionMm)));
        QVERIFY2(std::abs(board.state().axes[1].positionMm - (scan0 + 1.0)) < 0.01,
                 qPrintable(QString::number(board.state().axes[1].positionMm)));
        QVERIFY(!board.state().mirrorIn);

        // A local test's last completion returns to low magnification.
        h.w->resultBanner->clear();
        h.w->_analysisState = 5;
        h.w->slotAnalyzeImage();
        QVERIFY(waitUntil([&] { return !h.w->resultBanner->text().isEmpty(); }, 30000));
        QVERIFY(waitUntil([&] { return board.state().mirrorIn && settled(); }, 30000));
        motor->closeConnection();
        board.stop();
    }
};

QTEST_MAIN(MainWindowAnalysisTest)
#include "MainWindowAnalysisTest.moc"
