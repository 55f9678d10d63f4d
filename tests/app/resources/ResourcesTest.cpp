// The compiled-in pictures are there without any initialisation call, and
// the check box's own default paths stay empty.

#include <QFile>
#include <QPixmap>
#include <QtTest>

// Qt Test calls picturesLoad() once for each row of picturesLoad_data(), so a missing or wrong
// picture is reported under its row name and the other rows still run.
class ResourcesTest : public QObject
{
    Q_OBJECT

private slots:
    void picturesLoad_data()
    {
        // The column names and types must match the QFETCH lines in picturesLoad(), or the fetch
        // fails at run time.
        QTest::addColumn<QString>("path");
        QTest::addColumn<QSize>("size");
        // Resource paths are case sensitive, so "Checked" and "unChecked" have to be written
        // exactly as they were compiled in.
        QTest::newRow("Checked") << ":/Checked" << QSize(24, 24);
        QTest::newRow("unChecked") << ":/unChecked" << QSize(24, 24);
        QTest::newRow("Play") << ":/Play" << QSize(25, 25);
        QTest::newRow("Cancel") << ":/Cancel" << QSize(48, 48);
        QTest::newRow("BackArrowIcon") << ":/BackArrowIcon" << QSize(48, 48);
        QTest::newRow("ClipBoard") << ":/ClipBoard" << QSize(32, 32);
        QTest::newRow("glintraxIcon") << ":/glintraxIcon" << QSize(64, 64);
        QTest::newRow("Disconnect") << ":/Disconnect" << QSize(320, 240);
        QTest::newRow("ReConnect") << ":/ReConnect" << QSize(320, 240);
        QTest::newRow("BackArrowIconLit") << ":/BackArrowIconLit" << QSize(64, 64);
        QTest::newRow("BackArrowDown") << ":/BackArrowDown" << QSize(48, 48);
        QTest::newRow("IconBack32") << ":/IconBack32" << QSize(32, 32);
        QTest::newRow("IconEnter32") << ":/IconEnter32" << QSize(32, 32);
        QTest::newRow("StartRXMode") << ":/StartRXMode" << QSize(48, 48);
        QTest::newRow("StartConfiguration") << ":/StartConfiguration" << QSize(48, 48);
        QTest::newRow("StartDUTMode") << ":/StartDUTMode" << QSize(48, 48);
        QTest::newRow("Reports") << ":/Reports" << QSize(48, 48);
        QTest::newRow("StartDatabase") << ":/StartDatabase" << QSize(48, 48);
        QTest::newRow("StartProfile") << ":/StartProfile" << QSize(48, 48);
        QTest::newRow("StartMotorControl") << ":/StartMotorControl" << QSize(48, 48);
        QTest::newRow("StartAccessMode") << ":/StartAccessMode" << QSize(48, 48);
        QTest::newRow("GxApexSplash") << ":/GxApexSplash" << QSize(1200, 650);
    }

    void picturesLoad()
    {
        QFETCH(QString, path);
        QFETCH(QSize, size);
        // The existence check comes first to tell a path that is not compiled in from a picture
        // that is there but cannot be decoded, which gives a null pixmap below.
        QVERIFY2(QFile::exists(path), qPrintable(path));
        const QPixmap pixmap(path);
        QVERIFY2(!pixmap.isNull(), qPrintable(path));
        QCOMPARE(pixmap.size(), size);
    }

    // Adding a resource under either name makes this test fail.
    void checkBoxDefaultsAreAbsent()
    {
        QVERIFY(!QFile::exists(":/checkBoxOn"));
        QVERIFY(!QFile::exists(":/checkBoxOff"));
    }
};

// A QPixmap needs a running GUI application, which this macro creates before it runs the tests.
QTEST_MAIN(ResourcesTest)
#include "ResourcesTest.moc"
