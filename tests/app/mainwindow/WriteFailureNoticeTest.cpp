// The notice of files that could not be written, without a window: its
// list (each file once, eight named, the rest counted), the full disk it
// keeps saying once met, and a fresh start after it is dismissed.

#include "WriteFailureNotice.h"
#include "talMessageBox.h"

#include <QApplication>
#include <QLabel>
#include <QtTest>

namespace {

QString shownText(const WriteFailureNotice& notice)
{
    QStringList texts;
    if (notice.box())
        for (QLabel* label : notice.box()->findChildren<QLabel*>())
            texts << label->text();
    return texts.join('\n');
}

QString file(int i) { return QString("/data/cache/face%1.png").arg(i); }

} // namespace

class WriteFailureNoticeTest : public QObject
{
    Q_OBJECT
private slots:
    void namesEightFilesAndCountsTheRest_data()
    {
        QTest::addColumn<int>("files");
        QTest::addColumn<int>("named");
        QTest::addColumn<QString>("more");
        QTest::newRow("one") << 1 << 1 << QString();
        QTest::newRow("eight") << 8 << 8 << QString();
        QTest::newRow("nine") << 9 << 8 << QString("and 1 more");
        QTest::newRow("twelve") << 12 << 8 << QString("and 4 more");
    }
    void namesEightFilesAndCountsTheRest()
    {
        QFETCH(int, files);
        QFETCH(int, named);
        QFETCH(QString, more);
        WriteFailureNotice notice;
        for (int i = 1; i <= files; ++i) {
            notice.add(file(i), false);
            notice.add(file(1), false);  // a file that fails again is listed once
        }
        QCOMPARE(notice.files().size(), files);
        QVERIFY(notice.box() && notice.box()->isVisible());
        const QString text = shownText(notice);
        QVERIFY(text.contains("File not written"));
        for (int i = 1; i <= files; ++i)
            QCOMPARE(text.contains(file(i)), i <= named);
        QCOMPARE(text.contains(" more"), !more.isEmpty());
        if (!more.isEmpty())
            QVERIFY2(text.contains(more), qPrintable(text));
        QVERIFY(text.contains("An earlier file of the same name is kept as it was."));
    }

    void aFullDiskIsToldUntilTheNoticeGoes()
    {
        WriteFailureNotice notice;
        notice.add(file(1), false);
        talMessageBox* box = notice.box();
        notice.add(file(2), true);
        // A later failure for another reason keeps the full disk in view,
        // in the same box.
        notice.add(file(3), false);
        QCOMPARE(notice.box(), box);
        QVERIFY(notice.diskFull());
        QVERIFY(shownText(notice).contains("Disk full"));
        QVERIFY(shownText(notice).contains("The disk is full. These files could not be written:"));

        // The operator's OK: the box goes, the list and the full disk with it.
        emit box->sigAccepted();
        QVERIFY(!notice.box());
        QVERIFY(notice.files().isEmpty());
        QVERIFY(!notice.diskFull());
        notice.add(file(4), false);
        QCOMPARE(notice.files(), QStringList{file(4)});
        const QString text = shownText(notice);
        QVERIFY(text.contains("File not written") && !text.contains("Disk full"));
        QVERIFY(!text.contains(file(1)));
    }
};

QTEST_MAIN(WriteFailureNoticeTest)
#include "WriteFailureNoticeTest.moc"
