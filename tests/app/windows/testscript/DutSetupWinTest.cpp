// The test script set-up page: its form and the close that announces itself
// while the page is still shown.

#include "DutSetupWin.h"
#include "talButton.h"

#include <QLabel>
#include <QtTest>

class DutSetupWinTest : public QObject
{
    Q_OBJECT

private slots:
    void construction();
    void closeEmitsBeforeHiding();
};

void DutSetupWinTest::construction()
{
    DutSetupWin w;
    QCOMPARE(w.objectName(), QString("DutSetupWin"));
    QCOMPARE(w.windowTitle(), QString("Form"));
    QCOMPARE(w.size(), QSize(1024, 768));
    QVERIFY(w.windowFlags() & Qt::WindowStaysOnTopHint);
    auto* label = w.findChild<QLabel*>("label");
    QVERIFY(label);
    QCOMPARE(label->text(), QString("Test Script Setup"));
    QCOMPARE(label->font().pointSize(), 14);
    QVERIFY(label->font().bold());
    auto* close = w.findChild<talButton*>("closeBtn");
    // The pointer is tested first, so a missing button fails the check instead of being
    // dereferenced.
    QVERIFY(close && !close->offImage().isNull());
    QCOMPARE(close->geometry(), QRect(20, 20, 71, 61));
}

void DutSetupWinTest::closeEmitsBeforeHiding()
{
    DutSetupWin w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QList<bool> visibleAtSignal;
    // A lambda connected without a context object runs directly inside the emission, so it samples
    // the visibility at that very moment and not after the click has finished.
    connect(&w, &DutSetupWin::sigCloseWin, [&] { visibleAtSignal << w.isVisible(); });
    w.findChild<talButton*>("closeBtn")->click();
    // Comparing the whole list checks the count as well: a second emission would give two entries,
    // and an emission after hiding would give false.
    QCOMPARE(visibleAtSignal, QList<bool>{true});
    QVERIFY(!w.isVisible());
}

QTEST_MAIN(DutSetupWinTest)
#include "DutSetupWinTest.moc"
