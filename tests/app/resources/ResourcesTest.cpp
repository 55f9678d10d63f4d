// The compiled-in pictures are there without any initialisation call, and
// the check box's own default paths stay empty.

#include <QFile>
#include <QPixmap>
#include <QtTest>

class ResourcesTest : public QObject
{
    Q_OBJECT

private slots:
    void picturesLoad_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QSize>("size");
        QTest::newRow("Checked") << ":/Checked" << QSize(24, 24);
        QTest::newRow("unChecked") << ":/unChecked" << QSize(24, 24);
        QTest::newRow("Play") << ":/Play" << QSize(25, 25);
        QTest::newRow("Cancel") << ":/Cancel" << QSize(48, 48);
        QTest::newRow("BackArrowIcon") << ":/BackArrowIcon" << QSize(48, 48);
        QTest::newRow("ClipBoard") << ":/ClipBoard" << QSize(32, 32);
        QTest::newRow("glintraxIcon") << ":/glintraxIcon" << QSize(64, 64);
        QTest::newRow("Disconnect") << ":/Disconnect" << QSize(320, 240);
        QTest::newRow("ReConnect") << ":/ReConnect" << QSize(320, 240);
    }

    void picturesLoad()
    {
        QFETCH(QString, path);
        QFETCH(QSize, size);
        QVERIFY2(QFile::exists(path), qPrintable(path));
        const QPixmap pixmap(path);
        QVERIFY2(!pixmap.isNull(), qPrintable(path));
        QCOMPARE(pixmap.size(), size);
    }

    void checkBoxDefaultsAreAbsent()
    {
        QVERIFY(!QFile::exists(":/checkBoxOn"));
        QVERIFY(!QFile::exists(":/checkBoxOff"));
    }
};

QTEST_MAIN(ResourcesTest)
#include "ResourcesTest.moc"
