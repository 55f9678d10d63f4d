// The result tables of the current image: its defects are placed in zones
// and judged by the verdict module (by the profile's limits in local mode,
// by the companion instrument's flags in client mode), and that verdict
// fills the fibre, zone and defect tables. Clicks in
// the tables highlight a defect, zoom to a fibre or switch to a fibre's image.

#include "MainWindow.h"

#include "ConfigWin.h"
#include "EventWait.h"
#include "Globals.h"
#include "InspectionVerdict.h"
#include "JsonParser.h"
#include "RavlinAPI.h"
#include "ResultMetadata.h"
#include "XmlParser.h"
#include "snapshotView.h"
#include "talCheckBox.h"
#include "talImage.h"
#include "talListWidget.h"
#include "Theme.h"

#include <QDebug>
#include <QTableWidget>
#include <QTableWidgetItem>

namespace {

// Turns the current image's defects into tables and handles the clicks on them. setDefectZones
// sorts particles and scratches into zones, which has to happen before setResultTables has them
// judged. That verdict is kept in openImages, fills the zone table and is written back into the
// image's zones. Table items carry the number of their record in WhatsThisRole, and the click
// slots read it back to find the defect, recolour it and redraw. generateFibreResultFiles judges
// anew and writes separate files for each fibre.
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

// Stores the row in WhatsThisRole, because the visible row stops matching the record once the user
// sorts the table. The item belongs to the caller until a table takes it over.
QTableWidgetItem* MainWindow::makeTextItem(QString text, int row)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    item->setData(Qt::WhatsThisRole, row);
    return item;
}

// Stores the value as a number rather than as text, so that sorting the column puts 9 before 10.
// As text, "10" would come first.
QTableWidgetItem* MainWindow::makeNumberItem(float value, int row)
{
    auto* item = new QTableWidgetItem;
    item->setData(Qt::DisplayRole, value);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    item->setData(Qt::WhatsThisRole, row);
    return item;
}

// Gives the image's particles and scratches their zones and draws the zones if asked. An image
// without zones is left untouched. The placing at the end happens whether or not anything is
// drawn, because the verdict depends on it.
void MainWindow::setDefectZones(bool drawZones)
{
    if (!currentImage)
        return;
    const QList<InspectionZone> zones = currentImage->zones;
    if (zones.isEmpty())
        return;
    const int nm = int(currentImage->nmPerPixel);
    const QList<ZH_Cladding*> claddings = currentImage->claddings;
    // Only the first fibre's diameter is recorded, also for an image with several fibres.
    if (!claddings.isEmpty())
        g_inspectionResult.setHoleDiameterUM(claddings.first()->diameterUm);
    if (drawZones) {
        // The second view gets the zones only while it shows this same image. Otherwise they would
        // be drawn over another picture.
        const bool second = isSecondViewSameImage();
        for (const ZH_Cladding* c : claddings)
            for (const InspectionZone& z : zones) {
                if (mainView)
                    mainView->addZone(z, c, nm);
                if (second)
                    secondView->addZone(z, c, nm);
            }
    }
    zh::verdict::placeInZones(claddings, currentImage->allParticles(), currentImage->allScratches(), zones, nm);
}

// Rebuilds the tables and returns true when the current image fails. False can also mean that
// nothing was judged: there is no current image, or client mode has no end faces yet. In both
// cases the tables keep their earlier content.
bool MainWindow::setResultTables()
{
    if (!currentImage)
        return false;
    // In client mode this row also serves as the index of the end face in the remote result, so
    // the image list and the end faces must be in the same order.
    const int currentRow = imageListWidget ? imageListWidget->currentRow() : 0;

    // 1. The fibre table of the last remote result.
    if (g_instrumentClientMode) {
        if (!g_ravlinAPI || g_ravlinAPI->read(&RavlinAPI::endFaceCount) == 0)
            return false;
        if (fiberTable) {
            // The status texts are copied under the lock, so the table can be built without
            // holding it. A missing end face adds an empty text, which keeps the positions in step
            // with the images.
            const QList<QString> status = g_ravlinAPI->withLock([](const RavlinAPI& api) {
                QList<QString> texts;
                for (const auto& face : api.endFaces)
                    texts << (face ? face->status : QString());
                return texts;
            });
            fiberTable->clearContents();
            // Starts again from the two fixed columns, number and verdict. The zone columns are
            // appended below, and without this reset they would pile up with every call.
            fiberTable->setColumnCount(2);
            fiberTable->setRowCount(imageList.size());
            for (int i = 0; i < imageList.size(); ++i) {
                // The table has a row for every image, but the result may hold fewer end faces.
                // The rows beyond them stay empty.
                if (i >= status.size())
                    continue;
                const talImage* image = imageList.at(i);
                fiberTable->setItem(i, 0, makeTextItem(QString::number(i + 1), i));
                if (zh::verdict::instrumentFibreIgnored(status.at(i))) {
                    for (int column = 1; column < fiberTable->columnCount(); ++column)
                        fiberTable->setItem(i, column, makeTextItem("N/A", i));
                    continue;
                }
                fiberTable->setItem(i, 1, makeTextItem(verdictText(g_ravlinAPI->isFiberFail(i)), i));
                // The counts of the image's first fibre.
                const QList<ZH_Cladding*> first =
                    image->claddings.isEmpty() ? QList<ZH_Cladding*>() : QList<ZH_Cladding*>{image->claddings.first()};
                // Called without flags, because only the counts are used here. The verdict in
                // column 1 comes from the instrument itself.
                const zh::verdict::InspectionVerdict counted =
                    zh::verdict::judge(zh::verdict::Source::Instrument, first, image->allParticles(),
                                       image->allScratches(), image->zones);
                for (int j = 0; j < image->zones.size(); ++j) {
                    const InspectionZone& z = image->zones.at(j);
                    // The headers are made once, from the first image's zones, with two columns
                    // for each. Two zones give 2 + 2 * 2 = 6 columns.
                    if (i == 0) {
                        const int column = fiberTable->columnCount();
                        fiberTable->setColumnCount(column + 2);
                        fiberTable->setHorizontalHeaderItem(column, new QTableWidgetItem(QString("Defect %1").arg(z.ZoneName)));
                        fiberTable->setHorizontalHeaderItem(column + 1,
                                                            new QTableWidgetItem(QString("Scratch %1").arg(z.ZoneName)));
                    }
                    // Zone 0 takes columns 2 and 3, zone 1 takes 4 and 5. If a later image has a
                    // third zone but the table has six columns, that zone would need 6 and 7 and
                    // is skipped.
                    const int column = 2 + 2 * j;
                    if (counted.fibres.isEmpty() || column + 1 >= fiberTable->columnCount())
                        continue;
                    const zh::verdict::ZoneVerdict& v = counted.fibres.first().zones.at(j);
                    fiberTable->setItem(i, column, makeTextItem(QString::number(v.defects), i));
                    fiberTable->setItem(i, column + 1, makeTextItem(QString::number(v.scratches), i));
                }
            }
            fiberTable->resizeColumnsToContents();
            fiberTable->selectRow(currentRow);
        }
    }

    // 2. The zone table: one row per fibre and zone. A result read back
    // from its files carries each zone's verdict but not the limits it was
    // judged by: the verdict stands as written. Client mode: the
    // instrument's flags exist for the zones its end face has.
    const bool storedVerdict = !g_instrumentClientMode && openImages.showsStoredResult(currentImage);
    QVector<zh::verdict::InstrumentZoneFlags> flags;
    if (g_instrumentClientMode && g_ravlinAPI) {
        const int remoteZones = g_ravlinAPI->withLock([currentRow](const RavlinAPI& api) {
            // The row is -1 when nothing is selected in the list, and an end face may be null.
            // Both give zero zones and so no flags.
            const bool inside =
                currentRow >= 0 && currentRow < int(api.endFaces.size()) && api.endFaces[size_t(currentRow)];
            return inside ? api.endFaces[size_t(currentRow)]->zones.size() : 0;
        });
        for (int j = 0; j < remoteZones; ++j)
            flags << zh::verdict::InstrumentZoneFlags{g_ravlinAPI->zonePassesDefects(currentRow, j),
                                                      g_ravlinAPI->zonePassesScratches(currentRow, j)};
    }
    // Client mode is tested first. A stored result keeps its written verdict, and everything else
    // is judged by the profile's limits.
    const zh::verdict::Source source = g_instrumentClientMode ? zh::verdict::Source::Instrument
                                       : storedVerdict        ? zh::verdict::Source::Stored
                                                              : zh::verdict::Source::Limits;
    openImages.setCurrentVerdict(zh::verdict::judge(source, currentImage->claddings,
                                                    currentImage->allParticles(),
                                                    currentImage->allScratches(), currentImage->zones,
                                                    flags));
    if (zoneTable) {
        zoneTable->clearContents();
        // Relies on every fibre's verdict having one entry per zone of the image: 12 fibres with 3
        // zones give 36 rows.
        zoneTable->setRowCount(openImages.currentVerdict().fibres.size() * currentImage->zones.size());
        int row = 0;
        for (int i = 0; i < openImages.currentVerdict().fibres.size(); ++i) {
            const zh::verdict::FibreVerdict& fibreVerdict = openImages.currentVerdict().fibres.at(i);
            for (const zh::verdict::ZoneVerdict& z : fibreVerdict.zones) {
                // The position in this list is the column. Local mode collects eight cells: fibre,
                // zone, then count, limit and verdict for defects and again for scratches. Client
                // mode leaves out the fibre and the two limits, which makes five.
                QList<QTableWidgetItem*> cells;
                if (!g_instrumentClientMode) {
                    QTableWidgetItem* fibre = makeTextItem(QString::number(currentImage->firstFibre + i), row);
                    // Replaces the row number stored by makeTextItem with the fibre's id, which
                    // slotReportItemSelected passes on for zooming.
                    fibre->setWhatsThis(fibreVerdict.claddingId);
                    cells << fibre
                          << makeTextItem(QString("%1 (%2-%3)")
                                              .arg(z.zoneName, diameterText(z.innerDiameterUM),
                                                   diameterText(z.outerDiameterUM)),
                                          row);
                } else {
                    cells << makeTextItem(z.zoneName, row);
                }
                cells << makeTextItem(QString::number(z.defects), row);
                // The instrument sends flags and not limits, so client mode has no limit column.
                // For a stored result the column exists but reads "N/A".
                if (!g_instrumentClientMode)
                    cells << makeTextItem(storedVerdict ? QString("N/A")
                                                        : QString("Fail > %1 defects").arg(z.defectLimit),
                                          row);
                // Without the instrument's flags the verdict cells stay empty.
                cells << (z.judged ? makeTextItem(verdictText(z.defectsFail), row) : nullptr)
                      << makeTextItem(QString::number(z.scratches), row);
                if (!g_instrumentClientMode)
                    cells << makeTextItem(storedVerdict ? QString("N/A")
                                                        : QString("Fail > %1 scratches").arg(z.scratchLimit),
                                          row);
                cells << (z.judged ? makeTextItem(verdictText(z.scratchesFail), row) : nullptr);
                for (int column = 0; column < cells.size(); ++column) {
                    // A null entry stands for an empty cell. It keeps its place in the list so
                    // that the cells after it do not move one column to the left.
                    if (!cells.at(column))
                        continue;
                    // The table owns the items it is given. One that has no column would belong to
                    // nobody, so it is deleted.
                    if (column < zoneTable->columnCount())
                        zoneTable->setItem(row, column, cells.at(column));
                    else
                        delete cells.at(column);
                }
                ++row;
            }
        }
        zoneTable->resizeColumnsToContents();
    }

    // The zone records carry the verdict into the result files.
    openImages.currentVerdict().writeInto(currentImage->zones);

    // 3. The defect table: particles, then scratches.
    if (defectTable) {
        const QList<ZH_FullParticle*> particles = currentImage->allParticles();
        const QList<ZH_FullScratch*> scratches = currentImage->allScratches();
        defectTable->clearContents();
        // Must be off while the rows are filled. With sorting on, setting a cell could move its
        // row at once, and the remaining cells of that record would land in another row.
        defectTable->setSortingEnabled(false);
        // Particles take the first rows and scratches follow. With 5 particles and 3 scratches,
        // scratch 1 is stored as number 6. slotDefectItemSelected undoes this sum, so the order
        // must be the same in both places.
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
            // These six values fill columns 1 to 6. Columns 7 to 9 belong to scratches and get
            // "N/A", and the scratch rows below do the reverse.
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
            // Only the value 1 reads as "True"; any other value reads as "False".
            put(9, makeTextItem(s.IntersectsCore == 1 ? "True" : "False", r));
            ++r;
        }
        defectTable->resizeColumnsToContents();
        // Sorting may now reorder the rows. The stored numbers travel with the items, so clicks
        // still find the right record.
        defectTable->setSortingEnabled(true);
    }
    return openImages.currentVerdict().failed;
}

void MainWindow::clearResultTables()
{
    removeRows(zoneTable);
    removeRows(defectTable);
    // setResultTables fills the fibre table only in client mode, so only then is there anything to
    // remove.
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

// Highlights the clicked defect. All colours are reset first, so one defect at most stands out,
// and clicking the same one again just removes its highlight.
void MainWindow::slotDefectItemSelected(QTableWidgetItem* item)
{
    if (!item || !currentImage)
        return;
    const int k = item->data(Qt::WhatsThisRole).toInt();
    resetDefectColours(currentImage, Theme::particleColour(), Theme::instrumentParticleColour(),
                       Theme::scratchColour());
    if (k != lastSelectedDefect) {
        const QList<ZH_FullParticle*> particles = currentImage->allParticles();
        const QList<ZH_FullScratch*> scratches = currentImage->allScratches();
        // Numbers below the particle count are particles, the rest are scratches. With 5
        // particles, number 6 is scratch 6 - 5 = 1. The range tests cover a number that no longer
        // fits the current image's lists.
        if (k >= 0 && k < particles.size())
            particles.at(k)->color = Theme::highlightColour();
        else if (k >= particles.size() && k - particles.size() < scratches.size())
            scratches.at(k - particles.size())->color = Theme::highlightColour();
        lastSelectedDefect = k;
    }
    redrawWithoutTables();
}

// Here the stored number indexes the scratches directly, with no particles before them. The
// clicked scratch switches between highlighted and normal, the other scratches return to normal,
// and particle colours are left alone.
void MainWindow::slotScratchItemSelected(QTableWidgetItem* item)
{
    if (!item || !currentImage)
        return;
    const int k = item->data(Qt::WhatsThisRole).toInt();
    const QList<ZH_FullScratch*> scratches = currentImage->allScratches();
    for (int i = 0; i < scratches.size(); ++i) {
        if (i != k)
            scratches.at(i)->color = Theme::scratchColour();
        else
            scratches.at(i)->color =
                scratches.at(i)->color == Theme::highlightColour() ? Theme::scratchColour() : Theme::highlightColour();
    }
    redrawWithoutTables();
}

// The click slots change colours only in the records. The overlays have to be cleared and built
// again before the new colours show.
void MainWindow::redrawWithoutTables()
{
    // A missing checkbox counts as unchecked, so the overlay flag is then switched off in both
    // views.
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
    // The fibre cells of the zone table hold the fibre's id here, not a row number.
    if (item)
        setZoomRectangle(item->whatsThis());
}

void MainWindow::slotSelectFiberImage(int row, int column)
{
    Q_UNUSED(column);
    // Works only in client mode, where the fibre table has one row per image, so the table row can
    // be used as the list row.
    if (!g_instrumentClientMode || !imageListWidget || row < 0 || row >= imageList.size())
        return;
    // The list row must change first, because the next line takes the image from the list's
    // current index.
    imageListWidget->setCurrentRow(row);
    setCurrentImage(imageListWidget->currentIndex());
    createOverlay(true);
}

// ---- the result files of a multi-fibre image

void MainWindow::generateFibreResultFiles(const QString& basePath)
{
    // Without an image there is nothing to write, and without the settings window the wanted
    // formats are unknown.
    if (!currentImage || !configWin)
        return;
    const QStringList dut = {fieldText(customerEdit), fieldText(testerIdEdit), fieldText(partNumberEdit),
                             fieldText(serialNumberEdit), fieldText(connectorFiberPortEdit)};
    // A format is written only when it is switched on and its parser exists. The parser supplies
    // the scale, so the zero below is never used for writing.
    const bool xml = configWin->isGenerateXml() && xmlParser;
    const bool json = configWin->isGenerateJson() && jsonParser;
    const float xmlScale = xml ? xmlParser->nmPerPixel : 0.0f;
    const float jsonScale = json ? jsonParser->nmPerPixel : 0.0f;
    const QList<ZH_FullParticle*> particles = currentImage->allParticles();
    const QList<ZH_FullScratch*> scratches = currentImage->allScratches();
    // Each fibre judged by the profile's limits on its own.
    const zh::verdict::InspectionVerdict verdict = zh::verdict::judge(
        zh::verdict::Source::Limits, currentImage->claddings, particles, scratches, currentImage->zones);
    // The files of each fibre, all taken now (its records, its zones as it
    // passes them, its own verdict in the metadata) and written in fibre
    // order, off this thread while a test holds it busy.
    struct FibreFiles {
        // The path without its extension, shared by the fibre's XML and JSON file.
        QString base;
        // A copy for each fibre, so that setting one fibre's verdict changes neither the others
        // nor g_resultMetadata.
        ResultMetadata metadata;
        // These lists and the cladding point at the image's own records and do not own them. The
        // image must therefore stay alive until the files are written.
        QList<ZH_FullParticle*> particles;
        QList<ZH_FullScratch*> scratches;
        ZH_Cladding* cladding;
        QList<InspectionZone> zones;
    };
    QList<FibreFiles> fibres;
    // Bounded by both lists, because claddings and verdicts are paired by index.
    for (int i = 0; i < currentImage->claddings.size() && i < verdict.fibres.size(); ++i) {
        const zh::verdict::FibreVerdict& fibre = verdict.fibres.at(i);
        const QString& id = fibre.claddingId;
        // The number continues from the image's first fibre. With a base path of "scan" and
        // firstFibre 5, the second fibre gets "scan_fiber6". The zones are those judged for this
        // fibre, not the image's shared ones.
        FibreFiles files{QString("%1_fiber%2").arg(basePath).arg(currentImage->firstFibre + i), g_resultMetadata,
                         {}, {}, currentImage->claddings.at(i), fibre.judgedZones(currentImage->zones)};
        // A defect belongs to the fibre whose id its head names as parent. One that matches no
        // fibre ends up in none of the files.
        for (ZH_FullParticle* p : particles)
            if (p && p->particle && zh::verdict::parentId(p->particle->head) == id)
                files.particles << p;
        for (ZH_FullScratch* f : scratches)
            if (f && f->scratch && zh::verdict::parentId(f->scratch->head) == id)
                files.scratches << f;
        files.metadata.setIec61300(fibre.fails() ? "FAIL" : "PASS");
        fibres << files;
    }
    // The lambda refers to this method's local variables, so the call has to last until the
    // writing is done.
    zh::EventWait::runElsewhereWhenBusy<bool>([&] {
        for (const FibreFiles& f : qAsConst(fibres)) {
            if (xml) {
                // A failed write is only logged, and the files after it are still attempted.
                const bool ok = XmlParser::writeFile(f.base + ".xml", f.metadata, xmlScale, f.particles, f.scratches,
                                                     {f.cladding}, f.zones, dut);
                qDebug() << "wrote xml file" << ok;
            }
            if (json) {
                const bool ok = JsonParser::writeFile(f.base + ".json", f.metadata, jsonScale, f.particles,
                                                      f.scratches, {f.cladding}, f.zones, dut);
                qDebug() << "wrote json file" << ok;
            }
        }
        // Fills the bool the template asks for. It says nothing about the writes, and the caller
        // here does not use it.
        return true;
    });
}
