// Sizes of the main window that follow the screen, on a 1920 x 1080 screen.

#include "Globals.h"
#include "MainWindow.h"
#include "MainWindowTestSupport.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QtTest>

class MainWindowScreenTest : public QObject
{
    Q_OBJECT
private slots:
    void pathLabelLeavesRoomForTheOtherStatusItems_data();
    void pathLabelLeavesRoomForTheOtherStatusItems();
};

void MainWindowScreenTest::pathLabelLeavesRoomForTheOtherStatusItems_data()
{
    QTest::addColumn<bool>("clientMode");
    QTest::newRow("local") << false;
    QTest::newRow("instrument client") << true;
}

void MainWindowScreenTest::pathLabelLeavesRoomForTheOtherStatusItems()
{
    QFETCH(bool, clientMode);
    useFreeWindowPorts();
    QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry().width(), 1920);
    g_instrumentClientMode = clientMode;
    MainWindow w;
    QCOMPARE(w.pathLabel->width(), 1470);
    QCOMPARE(w.pathLabel->minimumWidth(), 1470);
    QCOMPARE(w.pathLabel->maximumWidth(), 1470);
}

QTEST_MAIN(MainWindowScreenTest)
#include "MainWindowScreenTest.moc"
