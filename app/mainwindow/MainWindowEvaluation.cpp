// Pass/fail of the current image: every particle and scratch goes into one
// zone of the profile, the counts per fibre and zone are held against the
// zone's limits (local mode) or the companion instrument's flags (client
// mode), and the outcome fills the fibre, zone and defect tables. Clicks in
// the tables highlight a defect, zoom to a fibre or switch to a fibre's image.

#include "MainWindow.h"

#include "Globals.h"
#include "RavlinAPI.h"
#include "snapshotView.h"
#include "talCheckBox.h"
#include "talImage.h"
#include "talListWidget.h"

#include <QDebug>
#include <QTableWidget>
#include <QTableWidgetItem>

namespace {

QString claddingId(const ZH_Cladding& cladding)
{
    return QString::fromLatin1(cladding.head.featureId, ZH_FEATURE_ID_LEN);
}

bool inCircle(double x, double y, double centerX, double centerY, double diameter)
{
    const double dx = x - centerX;
    const double dy = y - centerY;
    const double r = diameter / 2.0;
    return dx * dx + dy * dy <= r * r;
}

QString verdictText(bool failed) { return failed ? QStringLiteral("FAIL") : QStringLiteral("PASS"); }

// Removes the rows one by one from the top.
void removeRows(QTableWidget* table)
{
    if (!table)
        return;
    while (table->rowCount() > 0)
        table->removeRow(0);
}

QString diameterText(double um) { return QString::number(um, 'g'); }

} // namespace

QTableWidgetItem* MainWindow::makeTextItem(QString text, int row)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    item->setData(Qt::WhatsThisRole, row);
    return item;
}

QTableWidgetItem* MainWindow::makeNumberItem(float value, int row)
{
    auto* item = new QTableWidgetItem;
    item->setData(Qt::DisplayRole, value);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    item->setData(Qt::WhatsThisRole, row);
    return item;
}

void MainWindow::setDefectZones(bool drawZones)
{
    if (!currentImage)
        return;
    const QList<InspectionZone> zones = currentImage->zones;
    if (zones.isEmpty())
        return;
    const int nm = int(currentImage->nmPerPixel);
    const bool second = drawZones && isSecondViewSameImage();
    bool first = true;
    for (const ZH_Cladding* c : qAsConst(currentImage->claddings)) {
        const QString id = claddingId(*c);
        const QList<ZH_FullParticle*> particles = currentImage->particles.values(id);
        const QList<ZH_FullScratch*> scratches = currentImage->scratches.values(id);
        if (first) {
            g_inspectionResult.setHoleDiameterUM(c->diameterUm);
            first = false;
        }
        for (const InspectionZone& z : zones) {
            if (drawZones) {
                if (mainView)
                    mainView->addZone(z, c, nm);
                if (second)
                    secondView->addZone(z, c, nm);
            }
            if (nm <= 0)
                continue;
            const double d = z.OuterDiameterUM * 1000.0 / nm;
            for (ZH_FullParticle* p : particles) {
                if (!p->zoneName.isEmpty() || talImage::parentKey(p->particle->head) != id)
                    continue;
                for (const ZH_Point& point : qAsConst(p->points))
                    if (inCircle(point.x, point.y, c->centerX, c->centerY, d)) {
                        p->zoneName = z.ZoneName;
                        break;
                    }
            }
            for (ZH_FullScratch* s : scratches) {
                if (!s->zoneName.isEmpty() || talImage::parentKey(s->scratch->head) != id)
                    continue;
                const ZH_Scratch& r = *s->scratch;
                if (inCircle(r.beginX, r.beginY, c->centerX, c->centerY, d) ||
                    inCircle(r.endX, r.endY, c->centerX, c->centerY, d))
                    s->zoneName = z.ZoneName;
            }
        }
    }
}

bool MainWindow::setResultTables()
{
    if (!currentImage)
        return false;
    const int currentRow = imageListWidget ? imageListWidget->currentRow() : 0;

    // 1. The fibre table of the last remote result.
    if (g_instrumentClientMode) {
        if (!g_ravlinAPI || g_ravlinAPI->read(&RavlinAPI::endFaceCount) == 0)
            return false;
        if (fiberTable) {
            const QList<QString> status = g_ravlinAPI->withLock([](const RavlinAPI& api) {
                QList<QString> texts;
                for (const auto& face : api.endFaces)
                    texts << (face ? face->status : QString());
                return texts;
            });
            fiberTable->clearContents();
            fiberTable->setColumnCount(2);
            fiberTable->setRowCount(imageList.size());
            for (int i = 0; i < imageList.size(); ++i) {
                if (i >= status.size())
                    continue;
                const talImage* image = imageList.at(i);
                fiberTable->setItem(i, 0, makeTextItem(QString::number(i + 1), i));
                const bool ignored = status.at(i) == QLatin1String("ignored") || status.at(i).isEmpty();
                if (ignored) {
                    for (int column = 1; column < fiberTable->columnCount(); ++column)
                        fiberTable->setItem(i, column, makeTextItem("N/A", i));
                    continue;
                }
                fiberTable->setItem(i, 1, makeTextItem(verdictText(g_ravlinAPI->isFiberFail(i)), i));
                const QString id = image->claddings.isEmpty() ? QString() : claddingId(*image->claddings.first());
                for (int j = 0; j < image->zones.size(); ++j) {
                    const InspectionZone& z = image->zones.at(j);
                    if (i == 0) {
                        const int column = fiberTable->columnCount();
                        fiberTable->setColumnCount(column + 2);
                        fiberTable->setHorizontalHeaderItem(column, new QTableWidgetItem(QString("Defect %1").arg(z.ZoneName)));
                        fiberTable->setHorizontalHeaderItem(column + 1,
                                                            new QTableWidgetItem(QString("Scratch %1").arg(z.ZoneName)));
                    }
                    const int column = 2 + 2 * j;
                    if (id.isEmpty() || column + 1 >= fiberTable->columnCount())
                        continue;
                    fiberTable->setItem(i, column,
                                        makeTextItem(QString::number(image->particlesInZone(id, z.ZoneName).size()), i));
                    fiberTable->setItem(i, column + 1,
                                        makeTextItem(QString::number(image->scratchesInZone(id, z.ZoneName).size()), i));
                }
            }
            fiberTable->resizeColumnsToContents();
            fiberTable->selectRow(currentRow);
        }
    }

    // 2. The zone table: one row per fibre and zone.
    const QList<InspectionZone> zones = currentImage->zones;
    const QList<ZH_Cladding*> claddings = currentImage->claddings;
    QVector<bool> zoneFailsDefects(zones.size(), false);
    QVector<bool> zoneFailsScratches(zones.size(), false);
    bool failed = false;
    // A result read back from its files carries each zone's verdict but not
    // the limits it was judged by: the verdict stands as written.
    const bool storedVerdict = !g_instrumentClientMode && storedResultImages.contains(currentImage);
    if (zoneTable) {
        zoneTable->clearContents();
        zoneTable->setRowCount(claddings.size() * zones.size());
    }
    // Client mode: the instrument's flags exist for the zones its end face has.
    const int remoteZones = g_instrumentClientMode && g_ravlinAPI
                                ? g_ravlinAPI->withLock([currentRow](const RavlinAPI& api) {
                                      const bool inside = currentRow >= 0 && currentRow < int(api.endFaces.size()) &&
                                                          api.endFaces[size_t(currentRow)];
                                      return inside ? api.endFaces[size_t(currentRow)]->zones.size() : 0;
                                  })
                                : 0;
    int row = 0;
    for (int i = 0; i < claddings.size(); ++i) {
        const QString id = claddingId(*claddings.at(i));
        for (int j = 0; j < zones.size(); ++j, ++row) {
            const InspectionZone& z = zones.at(j);
            const int defects = currentImage->particlesInZone(id, z.ZoneName).size();
            const int scratches = currentImage->scratchesInZone(id, z.ZoneName).size();
            bool defectsFail = false;
            bool scratchesFail = false;
            const bool judged = !g_instrumentClientMode || j < remoteZones;
            if (g_instrumentClientMode) {
                if (judged) {
                    defectsFail = !g_ravlinAPI->zonePassesDefects(currentRow, j);
                    scratchesFail = !g_ravlinAPI->zonePassesScratches(currentRow, j);
                }
            } else if (storedVerdict) {
                defectsFail = !z.PassesDefects;
                scratchesFail = !z.PassesScratches;
            } else {
                defectsFail = defects > z.DefectParticleCount;
                scratchesFail = scratches > z.ScratchCount;
            }
            zoneFailsDefects[j] = zoneFailsDefects[j] || defectsFail;
            zoneFailsScratches[j] = zoneFailsScratches[j] || scratchesFail;
            failed = failed || defectsFail || scratchesFail;
            if (!zoneTable)
                continue;
            QList<QTableWidgetItem*> cells;
            if (!g_instrumentClientMode) {
                QTableWidgetItem* fibre = makeTextItem(QString::number(i + 1), row);
                fibre->setWhatsThis(id);
                cells << fibre
                      << makeTextItem(QString("%1 (%2-%3)")
                                          .arg(z.ZoneName, diameterText(z.InnerDiameterUM),
                                               diameterText(z.OuterDiameterUM)),
                                      row);
            } else {
                cells << makeTextItem(z.ZoneName, row);
            }
            cells << makeTextItem(QString::number(defects), row);
            if (!g_instrumentClientMode)
                cells << makeTextItem(storedVerdict ? QString("N/A")
                                                    : QString("Fail > %1 defects").arg(z.DefectParticleCount),
                                      row);
            // Without the instrument's flags the verdict cells stay empty.
            cells << (judged ? makeTextItem(verdictText(defectsFail), row) : nullptr)
                  << makeTextItem(QString::number(scratches), row);
            if (!g_instrumentClientMode)
                cells << makeTextItem(storedVerdict ? QString("N/A")
                                                    : QString("Fail > %1 scratches").arg(z.ScratchCount),
                                      row);
            cells << (judged ? makeTextItem(verdictText(scratchesFail), row) : nullptr);
            for (int column = 0; column < cells.size(); ++column) {
                if (!cells.at(column))
                    continue;
                if (column < zoneTable->columnCount())
                    zoneTable->setItem(row, column, cells.at(column));
                else
                    delete cells.at(column);
            }
        }
    }
    if (zoneTable)
        zoneTable->resizeColumnsToContents();

    // The zone records carry the verdict into the result files: a zone
    // passes when it passes for every fibre.
    if (!g_instrumentClientMode && !storedVerdict && !claddings.isEmpty())
        for (int j = 0; j < zones.size() && j < currentImage->zones.size(); ++j) {
            InspectionZone& z = currentImage->zones[j];
            z.setPassesDefects(!zoneFailsDefects[j]);
            z.setPassesScratches(!zoneFailsScratches[j]);
            z.setPasses(!zoneFailsDefects[j] && !zoneFailsScratches[j]);
        }

    // 3. The defect table: particles, then scratches.
    if (defectTable) {
        const QList<ZH_FullParticle*> particles = currentImage->allParticles();
        const QList<ZH_FullScratch*> scratches = currentImage->allScratches();
        defectTable->clearContents();
        defectTable->setSortingEnabled(false);
        defectTable->setRowCount(particles.size() + scratches.size());
        int r = 0;
        auto put = [this, &r](int column, QTableWidgetItem* item) {
            if (column < defectTable->columnCount())
                defectTable->setItem(r, column, item);
            else
                delete item;
        };
        for (const ZH_FullParticle* full : particles) {
            const ZH_Particle& p = *full->particle;
            put(0, makeTextItem(g_particleTypeNames.value(p.Type), r));
            const float values[] = {p.AreaUM2, p.DiameterUM, p.XCentroidUM, p.YCentroidUM, p.MinRadiusUM, p.MaxRadiusUM};
            for (int k = 0; k < 6; ++k)
                put(1 + k, makeNumberItem(values[k], r));
            for (int column = 7; column <= 9; ++column)
                put(column, makeTextItem("N/A", r));
            ++r;
        }
        for (const ZH_FullScratch* full : scratches) {
            const ZH_Scratch& s = *full->scratch;
            put(0, makeTextItem(QString("%1 Scratch").arg(g_scratchPolarityNames.value(s.Polarity)), r));
            for (int column = 1; column <= 6; ++column)
                put(column, makeTextItem("N/A", r));
            put(7, makeNumberItem(s.WidthUM, r));
            put(8, makeNumberItem(s.LengthUM, r));
            put(9, makeTextItem(s.IntersectsCore == 1 ? "True" : "False", r));
            ++r;
        }
        defectTable->resizeColumnsToContents();
        defectTable->setSortingEnabled(true);
    }
    return failed;
}

void MainWindow::clearResultTables()
{
    removeRows(zoneTable);
    removeRows(defectTable);
    if (g_instrumentClientMode)
        removeRows(fiberTable);
}

namespace {

// Particles red (blue when they failed by the engine's own mark), scratches
// green.
void resetDefectColours(talImage* image, const QColor& particle, const QColor& failedParticle,
                        const QColor& scratch)
{
    for (ZH_FullParticle* p : image->allParticles())
        p->color = p->particle->Passes != 0 ? particle : failedParticle;
    for (ZH_FullScratch* s : image->allScratches())
        s->color = scratch;
}

} // namespace

void MainWindow::slotDefectItemSelected(QTableWidgetItem* item)
{
    if (!item || !currentImage)
        return;
    const int k = item->data(Qt::WhatsThisRole).toInt();
    resetDefectColours(currentImage, particleColor, instrumentParticleColor, scratchColor);
    if (k != lastSelectedDefect) {
        const QList<ZH_FullParticle*> particles = currentImage->allParticles();
        const QList<ZH_FullScratch*> scratches = currentImage->allScratches();
        if (k >= 0 && k < particles.size())
            particles.at(k)->color = highlightColor;
        else if (k >= particles.size() && k - particles.size() < scratches.size())
            scratches.at(k - particles.size())->color = highlightColor;
        lastSelectedDefect = k;
    }
    redrawWithoutTables();
}

void MainWindow::slotScratchItemSelected(QTableWidgetItem* item)
{
    if (!item || !currentImage)
        return;
    const int k = item->data(Qt::WhatsThisRole).toInt();
    const QList<ZH_FullScratch*> scratches = currentImage->allScratches();
    for (int i = 0; i < scratches.size(); ++i) {
        if (i != k)
            scratches.at(i)->color = scratchColor;
        else
            scratches.at(i)->color = scratches.at(i)->color == highlightColor ? scratchColor : highlightColor;
    }
    redrawWithoutTables();
}

void MainWindow::redrawWithoutTables()
{
    const bool shown = overlayCheckBox && overlayCheckBox->isChecked();
    for (snapshotView* view : {mainView, secondView})
        if (view) {
            view->clearOverlays(false);
            view->setOverlayFlag(shown);
        }
    createOverlay(false);
}

void MainWindow::slotReportItemSelected(QTableWidgetItem* item)
{
    if (item)
        setZoomRectangle(item->whatsThis());
}

void MainWindow::slotSelectFiberImage(int row, int column)
{
    Q_UNUSED(column);
    if (!g_instrumentClientMode || !imageListWidget || row < 0 || row >= imageList.size())
        return;
    imageListWidget->setCurrentRow(row);
    setCurrentImage(imageListWidget->currentIndex());
    createOverlay(true);
}
