// The metadata table: splitting entries at the first blank, looking values
// up, the clipboard text and clearing.

#include "MetaDataWin.h"
#include "talButton.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

namespace {

// Null when the table is missing; construction() checks that once, the other tests use the result
// directly.
QTableWidget* tableOf(MetaDataWin& w)
{
    return w.findChild<QTableWidget*>("metaDataTableWid");
}

QString clipboardAfterCopy(MetaDataWin& w)
{
    // The clipboard belongs to the whole process and outlives a window, so a known text goes in
    // first. A button that copied nothing would then give back "left over" instead of an empty
    // string that looks right.
    QApplication::clipboard()->setText("left over");
    w.findChild<QPushButton*>("clipBoardBtn")->click();
    return QApplication::clipboard()->text(QClipboard::Clipboard);
}

} // namespace

class MetaDataWinTest : public QObject
{
    Q_OBJECT

private slots:
    void construction();
    void entriesSplitAtTheFirstBlank_data();
    void entriesSplitAtTheFirstBlank();
    void getValueIsExactAndTakesTheFirstRow();
    void clipboardTextOfTwoRows();
    void laterCallsReplaceRowsAndAddLines();
    void clearEmptiesTableAndClipboard();
    void backButtonHides();
};

void MetaDataWinTest::construction()
{
    MetaDataWin w;
    QTableWidget* table = tableOf(w);
    QVERIFY(table);
    QCOMPARE(w.objectName(), QString("MetaDataWin"));
    QCOMPARE(w.windowTitle(), QString("EXIF"));
    QVERIFY(w.windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(!w.windowIcon().isNull());
    QCOMPARE(table->columnCount(), 2);
    QCOMPARE(table->horizontalHeaderItem(0)->text(), QString("Property"));
    QCOMPARE(table->horizontalHeaderItem(1)->text(), QString("Value"));
    QVERIFY(table->verticalHeader()->isHidden());
    auto* back = w.findChild<talButton*>("backBtn");
    // A null off image would mean that the button's picture did not load.
    QVERIFY(back && !back->offImage().isNull());
    QCOMPARE(back->focusPolicy(), Qt::NoFocus);
    QVERIFY(!w.findChild<QPushButton*>("clipBoardBtn")->icon().isNull());
}

void MetaDataWinTest::entriesSplitAtTheFirstBlank_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("property");
    QTest::addColumn<QString>("value");
    QTest::newRow("magnification") << "Xmp.jyr.Magnification HIGH" << "Xmp.jyr.Magnification"
                                   << "HIGH";
    // Only the first blank separates: the double blank and the trailing one belong to the value
    // and must come back unchanged.
    QTest::newRow("blanks in value") << "Xmp.jyr.Notes two  words and more "
                                     << "Xmp.jyr.Notes" << "two  words and more ";
    // A trailing blank and no blank at all give the same result: the property without a blank and
    // an empty value.
    QTest::newRow("blank then nothing") << "Xmp.jyr.DUTSN " << "Xmp.jyr.DUTSN" << "";
    QTest::newRow("no blank") << "Exif.Image.XResolution" << "Exif.Image.XResolution" << "";
}

void MetaDataWinTest::entriesSplitAtTheFirstBlank()
{
    QFETCH(QString, entry);
    QFETCH(QString, property);
    QFETCH(QString, value);
    MetaDataWin w;
    w.setMetaData({entry});
    QTableWidget* table = tableOf(w);
    QCOMPARE(table->rowCount(), 1);
    QCOMPARE(table->item(0, 0)->text(), property);
    QCOMPARE(table->item(0, 1)->text(), value);
    // The lookup takes the property as split off, so for "Xmp.jyr.DUTSN " the key has no trailing
    // blank.
    QCOMPARE(w.getValue(property), value);
    // Selectable, not editable.
    QVERIFY(table->item(0, 1)->flags() & Qt::ItemIsSelectable);
    QVERIFY(!(table->item(0, 1)->flags() & Qt::ItemIsEditable));
}

void MetaDataWinTest::getValueIsExactAndTakesTheFirstRow()
{
    MetaDataWin w;
    w.setMetaData({"Xmp.jyr.Magnification HIGH", "Xmp.jyr.Gain 2", "Xmp.jyr.Gain 3"});
    QCOMPARE(w.getValue("Xmp.jyr.Magnification"), QString("HIGH"));
    // Upper and lower case count in the lookup, and a miss gives an empty string, the same answer
    // as a property with no value.
    QCOMPARE(w.getValue("xmp.jyr.magnification"), QString());
    QCOMPARE(w.getValue("Xmp.jyr.MAGNIFICATION"), QString());
    // Both Gain rows are in the table; the search stops at the first, so 2 comes back and not 3.
    QCOMPARE(w.getValue("Xmp.jyr.Gain"), QString("2"));
    // The start of a property name does not match, although each row here begins with it.
    QCOMPARE(w.getValue("Xmp.jyr"), QString());
}

void MetaDataWinTest::clipboardTextOfTwoRows()
{
    MetaDataWin w;
    w.setMetaData({"Xmp.jyr.Magnification HIGH", "Xmp.jyr.Notes a b"});
    // Each row becomes property, tab, value and newline, the last row included.
    QCOMPARE(clipboardAfterCopy(w),
             QString("Xmp.jyr.Magnification\tHIGH\nXmp.jyr.Notes\ta b\n"));
}

void MetaDataWinTest::laterCallsReplaceRowsAndAddLines()
{
    MetaDataWin w;
    w.setMetaData({"A 1", "B 2"});
    w.setMetaData({"C 3"});
    // The table holds the latest call's entries alone: two rows, then one, leaves one row and no
    // "A" to find.
    QCOMPARE(tableOf(w)->rowCount(), 1);
    QCOMPARE(w.getValue("A"), QString());
    QCOMPARE(w.getValue("C"), QString("3"));
    // Without a clear in between the clipboard text keeps growing.
    QCOMPARE(clipboardAfterCopy(w), QString("A\t1\nB\t2\nC\t3\n"));
}

void MetaDataWinTest::clearEmptiesTableAndClipboard()
{
    MetaDataWin w;
    w.setMetaData({"Xmp.jyr.Magnification LOW", "Xmp.jyr.Gain 2"});
    w.clear();
    QCOMPARE(tableOf(w)->rowCount(), 0);
    QCOMPARE(w.getValue("Xmp.jyr.Magnification"), QString());
    // An empty result proves two things: clear() dropped the collected text, and the click
    // replaced "left over" with nothing.
    QCOMPARE(clipboardAfterCopy(w), QString());
    w.setMetaData({"X 1"});
    // Collecting starts afresh after clear(); the two entries from before must not come back in
    // front of X.
    QCOMPARE(clipboardAfterCopy(w), QString("X\t1\n"));
}

void MetaDataWinTest::backButtonHides()
{
    MetaDataWin w;
    w.setMetaData({"X 1"});
    w.show();
    // The window has to be on screen first, otherwise the isVisible() check after the click would
    // hold without the button doing anything.
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.findChild<talButton*>("backBtn")->click();
    QVERIFY(!w.isVisible());
    // Hiding is not clearing: the entries can still be looked up.
    QCOMPARE(w.getValue("X"), QString("1"));
}

QTEST_MAIN(MetaDataWinTest)
#include "MetaDataWinTest.moc"
