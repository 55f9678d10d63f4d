// The results tables filled from a per-image record: columns, number texts,
// type names, refilling, clearing, sorting and the back button.

#include "FeatureRecords.h"
#include "ReportsWin.h"
#include "ResultFormat.h"
#include "talButton.h"
#include "talImage.h"

#include <QHeaderView>
#include <QSignalSpy>
#include <QTableWidget>
#include <QtTest>

namespace {

// Looks the widgets up by object name and type, so a mismatch gives a null pointer. construction()
// checks all four; the other tests dereference them unchecked. The window keeps ownership, so a
// Tables must not outlive its window.
struct Tables
{
    explicit Tables(ReportsWin& w)
        : claddings(w.findChild<QTableWidget*>("claddingTableWid"))
        , particles(w.findChild<QTableWidget*>("particleTableWid"))
        , scratches(w.findChild<QTableWidget*>("scratchTableWid"))
        , back(w.findChild<talButton*>("backBtn"))
    {
    }
    QTableWidget *claddings, *particles, *scratches;
    talButton* back;
};

// Expects a header item in every column; a column without one would be a null dereference here,
// not an empty text.
QStringList headers(const QTableWidget* table)
{
    QStringList texts;
    for (int c = 0; c < table->columnCount(); ++c)
        texts << table->horizontalHeaderItem(c)->text();
    return texts;
}

QStringList row(const QTableWidget* table, int r)
{
    QStringList texts;
    for (int c = 0; c < table->columnCount(); ++c)
        texts << (table->item(r, c) ? table->item(r, c)->text() : QString("<none>"));
    return texts;
}

// Starts from freshCladding() and overrides just the id, centre and diameter. The tests pass the
// new record straight to addCladding() and never delete it themselves.
ZH_Cladding* cladding(const char* id, float x, float y)
{
    auto* c = new ZH_Cladding(freshCladding());
    ResultFormat::setFeatureId(c->head.featureId, id);
    c->centerX = x;
    c->centerY = y;
    c->diameterPix = 100;
    return c;
}

// The parent id ends up in the "Cladding ID" column, and type selects the text of the "Type"
// column. The nested particle record is written through at once, so it must exist as soon as the
// outer object is constructed.
ZH_FullParticle* particle(const char* id, const char* parent, int type, const QString& zone,
                          float area, float diameter, float x, float y)
{
    auto* p = new ZH_FullParticle;
    ResultFormat::setFeatureId(p->particle->head.featureId, id);
    ResultFormat::setFeatureId(p->particle->head.parentId, parent);
    p->particle->Type = type;
    p->particle->AreaUM2 = area;
    p->particle->DiameterUM = diameter;
    p->particle->circleX = x;
    p->particle->circleY = y;
    p->zoneName = zone;
    return p;
}

// Sets just what the scratch table shows: both ids, the zone and the length.
ZH_FullScratch* scratch(const char* id, const char* parent, const QString& zone, float length)
{
    auto* s = new ZH_FullScratch;
    ResultFormat::setFeatureId(s->scratch->head.featureId, id);
    ResultFormat::setFeatureId(s->scratch->head.parentId, parent);
    s->scratch->LengthUM = length;
    s->zoneName = zone;
    return s;
}

} // namespace

// Qt Test runs each private slot as a test in declaration order, and a slot ending in _data
// supplies the rows for its namesake. Each test builds its own window, so no table contents carry
// over.
class ReportsWinTest : public QObject
{
    Q_OBJECT

private slots:
    void construction();
    void fillsTheThreeTables();
    void particleTypeNames_data();
    void particleTypeNames();
    void secondFillingReplacesTheFirst();
    void imageWithoutRecords();
    void clearTablesAndSorting();
    void backButtonEmitsOnceAndCloses();
};

void ReportsWinTest::construction()
{
    ReportsWin w;
    Tables t(w);
    QVERIFY(t.claddings && t.particles && t.scratches && t.back);
    QCOMPARE(w.objectName(), QString("ReportsWin"));
    QCOMPARE(w.windowTitle(), QString("Form"));
    QCOMPARE(w.size(), QSize(1024, 768));
    QVERIFY(w.windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(!t.back->offImage().isNull());
    QCOMPARE(t.particles->geometry(), QRect(40, 310, 951, 192));
    QCOMPARE(headers(t.claddings), QStringList{"Feature ID"});
    QCOMPARE(headers(t.particles),
             (QStringList{"Feature ID", "Cladding ID", "Type", "Zone Name", "Area (um)",
                          "Diameter (um)", "CenterX", "CenterY"}));
    QCOMPARE(headers(t.scratches),
             (QStringList{"Feature ID", "Cladding ID", "Zone Name", "Length (um)"}));
    QCOMPARE(t.particles->horizontalHeader()->sectionResizeMode(0), QHeaderView::Interactive);
    QVERIFY(t.particles->styleSheet().contains("font-size: 12pt"));
}

void ReportsWinTest::fillsTheThreeTables()
{
    // With a diameter of 100 and centres at x = 50 and x = 150, the two claddings fit side by side
    // in the 200 pixel wide image.
    talImage image(QImage(200, 200, QImage::Format_Grayscale8), "image");
    image.addCladding(cladding("CLAD00000001", 50, 50));
    image.addCladding(cladding("CLAD00000002", 150, 50));
    // The numbers exercise the formatting: 1234.5678 is rounded to six significant digits as
    // "1234.57", while 20.0 loses its decimals and becomes "20".
    image.addParticle(particle("PART00000001", "CLAD00000001", 1, "Core", 1234.5678f, 3.25f,
                               10.5f, 20.0f));
    image.addScratch(scratch("SCRA00000001", "CLAD00000002", "Cladding", 42.125f));
    ReportsWin w;
    Tables t(w);
    w.fillTables(&image);

    QCOMPARE(t.claddings->rowCount(), 2);
    QCOMPARE(row(t.claddings, 0), QStringList{"CLAD00000001"});
    QCOMPARE(row(t.claddings, 1), QStringList{"CLAD00000002"});
    QCOMPARE(t.particles->rowCount(), 1);
    QCOMPARE(row(t.particles, 0), (QStringList{"PART00000001", "CLAD00000001", "Chip", "Core",
                                               "1234.57", "3.25", "10.5", "20"}));
    QCOMPARE(t.scratches->rowCount(), 1);
    QCOMPARE(row(t.scratches, 0),
             (QStringList{"SCRA00000001", "CLAD00000002", "Cladding", "42.125"}));
    // Cells can be neither selected, edited nor enabled.
    for (QTableWidget* table : {t.claddings, t.particles, t.scratches})
        QCOMPARE(table->item(0, 0)->flags(), Qt::NoItemFlags);
    // Sorting must be on once filling has ended, so that the user can reorder the rows.
    QVERIFY(t.particles->isSortingEnabled());
}

// Types 0 and 1 have names of their own. Values 9, 10 and -1 must all give "Unknown", which covers
// an index past either end of the names.
void ReportsWinTest::particleTypeNames_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("name");
    QTest::newRow("dirt") << 0 << "Dirt";
    QTest::newRow("chip") << 1 << "Chip";
    QTest::newRow("not set") << 9 << "Unknown";
    QTest::newRow("above the list") << 10 << "Unknown";
    QTest::newRow("negative") << -1 << "Unknown";
}

void ReportsWinTest::particleTypeNames()
{
    QFETCH(int, type);
    QFETCH(QString, name);
    talImage image(QImage(10, 10, QImage::Format_Grayscale8), "image");
    image.addParticle(particle("PART00000001", "CLAD00000001", type, "Core", 1, 1, 1, 1));
    ReportsWin w;
    w.fillTables(&image);
    // The temporary Tables may go away after this statement, because the item belongs to the table
    // in w. Column 2 is "Type".
    QCOMPARE(Tables(w).particles->item(0, 2)->text(), name);
}

// The first image has three particles and a cladding, the second one particle and no cladding. Old
// rows left behind would therefore show both where a table shrinks and where it must become empty.
void ReportsWinTest::secondFillingReplacesTheFirst()
{
    talImage first(QImage(10, 10, QImage::Format_Grayscale8), "first");
    for (const char* id : {"PART00000001", "PART00000002", "PART00000003"})
        first.addParticle(particle(id, "CLAD00000001", 0, "Core", 1, 1, 1, 1));
    first.addCladding(cladding("CLAD00000001", 5, 5));
    talImage second(QImage(10, 10, QImage::Format_Grayscale8), "second");
    // The parent CLAD00000009 is not in the image; the particle must be listed all the same.
    second.addParticle(particle("PART00000009", "CLAD00000009", 1, "Ferrule", 2, 2, 2, 2));
    ReportsWin w;
    Tables t(w);
    w.fillTables(&first);
    QCOMPARE(t.particles->rowCount(), 3);
    w.fillTables(&second);
    QCOMPARE(t.claddings->rowCount(), 0);
    QCOMPARE(t.particles->rowCount(), 1);
    QCOMPARE(t.particles->item(0, 0)->text(), QString("PART00000009"));
    QCOMPARE(t.particles->item(0, 3)->text(), QString("Ferrule"));
}

void ReportsWinTest::imageWithoutRecords()
{
    talImage image(QImage(10, 10, QImage::Format_Grayscale8), "empty");
    ReportsWin w;
    Tables t(w);
    w.fillTables(&image);
    QCOMPARE(t.particles->rowCount(), 0);
    // Without any records the eight columns and their header texts must still be there.
    QCOMPARE(t.particles->columnCount(), 8);
    QCOMPARE(headers(t.particles).size(), 8);
    QCOMPARE(t.particles->horizontalHeaderItem(7)->text(), QString("CenterY"));
    // A null image must be accepted too, leaving the cladding table without rows.
    w.fillTables(nullptr);
    QCOMPARE(t.claddings->rowCount(), 0);
}

void ReportsWinTest::clearTablesAndSorting()
{
    talImage image(QImage(10, 10, QImage::Format_Grayscale8), "image");
    // Insertion order and numeric order would both put 9 before 10, so finding "10" in row 0 shows
    // that the lengths were compared as text.
    image.addScratch(scratch("SCRA0000000B", "CLAD00000001", "Core", 9));
    image.addScratch(scratch("SCRA0000000A", "CLAD00000001", "Core", 10));
    ReportsWin w;
    Tables t(w);
    // Filled with sorting off, then sorted by the chosen column as text:
    // "10" before "9".
    t.scratches->sortByColumn(3, Qt::AscendingOrder);
    // The sort column was chosen while the table was empty and has to survive the filling.
    w.fillTables(&image);
    QCOMPARE(t.scratches->rowCount(), 2);
    QCOMPARE(t.scratches->item(0, 3)->text(), QString("10"));
    QCOMPARE(t.scratches->item(1, 3)->text(), QString("9"));
    // The id must have moved together with its length. If rows were sorted while their cells were
    // still being set, cells of different records could get mixed.
    QCOMPARE(t.scratches->item(1, 0)->text(), QString("SCRA0000000B"));

    w.clearTables();
    QCOMPARE(t.claddings->rowCount(), 0);
    QCOMPARE(t.particles->rowCount(), 0);
    QCOMPARE(t.scratches->rowCount(), 0);
    // Clearing drops the rows but keeps the columns.
    QCOMPARE(t.scratches->columnCount(), 4);
}

void ReportsWinTest::backButtonEmitsOnceAndCloses()
{
    ReportsWin w;
    QSignalSpy closed(&w, SIGNAL(sigCloseWin()));
    w.show();
    // Waits until the window is really on screen; otherwise the visibility check at the end would
    // prove nothing about closing.
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // click() runs the connected slots before it returns, so the signal count can be checked
    // without waiting.
    Tables(w).back->click();
    QCOMPARE(closed.count(), 1);
    QVERIFY(!w.isVisible());
}

// Supplies main() with a QApplication, which widgets need. The moc output is included below
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(ReportsWinTest)
#include "ReportsWinTest.moc"
