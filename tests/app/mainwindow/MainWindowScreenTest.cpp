// Sizes of the main window that follow the screen, on a 1920 x 1080 screen,
// and the first view after the launcher: every control of every shown dock
// and of the view tool row inside the window, under no other dock, not cut
// by its panel and not squeezed below what its text needs.

#include "DockWidget.h"
#include "Globals.h"
#include "MainWindow.h"
#include "MainWindowTestSupport.h"
#include "talAnimateButton.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTabBar>
#include <QTextEdit>
#include <QtTest>

#include <filesystem>

namespace {

QRect inWindow(QWidget* widget, QWidget* window)
{
    return QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
}

QString nameOf(QWidget* w)
{
    QString text;
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        text = b->text();
    else if (auto* l = qobject_cast<QLabel*>(w))
        text = l->text();
    return QString("%1 \"%2\" (%3)").arg(w->metaObject()->className(), text.simplified(), w->objectName());
}

// The controls an operator reads or uses; the parts that belong to another
// control (a combo box's field, a spin box's editor, a tab bar's scroll
// buttons, scroll bars) count with their owner.
bool isControl(QWidget* w)
{
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (qobject_cast<QComboBox*>(p) || qobject_cast<QAbstractSpinBox*>(p) || qobject_cast<QTabBar*>(p))
            return false;
    if (qobject_cast<QScrollBar*>(w))
        return false;
    if (auto* l = qobject_cast<QLabel*>(w))
        return !l->text().isEmpty() || l->pixmap();
    return qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w)
           || qobject_cast<QTextEdit*>(w) || qobject_cast<QAbstractSlider*>(w) || qobject_cast<QTabBar*>(w)
           || qobject_cast<QHeaderView*>(w) || qobject_cast<QAbstractSpinBox*>(w);
}

// The viewport of the scroll area a control lies in, below area; null
// when it lies in none.
QWidget* scrollViewportOf(QWidget* control, QWidget* area)
{
    for (QWidget* p = control->parentWidget(); p && p != area; p = p->parentWidget())
        if (auto* scroll = qobject_cast<QAbstractScrollArea*>(p->parentWidget()); scroll && scroll->viewport() == p)
            return p;
    return nullptr;
}

// What is wrong with one control of a shown dock (or of the central area);
// empty when nothing is. A control inside a scroll area counts with the part
// its viewport shows: the rest is reached by scrolling.
QString fault(QWidget* control, QWidget* area, MainWindow& window, const QList<QDockWidget*>& docks)
{
    const QRect r = inWindow(control, &window);
    QWidget* viewport = scrollViewportOf(control, area);
    const QRect shown = viewport ? r & inWindow(viewport, &window) : r;
    if (shown.isEmpty())
        return QString();
    if (!window.rect().contains(shown))
        return "lies outside the window";
    for (QDockWidget* other : docks)
        if (other != area && other->isVisible() && other->geometry().intersects(shown))
            return QString("lies under the dock \"%1\"").arg(other->windowTitle());
    bool inside = viewport != nullptr; // below the viewport, in the scrolled content
    for (QWidget* p = control->parentWidget(); p && p != window.parentWidget(); p = p->parentWidget()) {
        if (p == viewport) {
            inside = false;
            continue;
        }
        if (!inWindow(p, &window).contains(inside ? r : shown))
            return QString("is cut by %1").arg(nameOf(p));
        if (p == area)
            break;
    }
    // A text that needs more room than the control has is cut: a label's
    // text with its margins, a button's text and icon inside the style's
    // button margin and frame.
    QSize need;
    if (auto* label = qobject_cast<QLabel*>(control); label && !label->wordWrap())
        need = label->minimumSizeHint();
    if (auto* button = qobject_cast<QAbstractButton*>(control); button && !button->text().isEmpty()) {
        const QFontMetrics metrics(button->font());
        const int frame = 2 * button->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button)
                          + button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
        const QSize text = metrics.size(Qt::TextShowMnemonic, button->text());
        const int icon = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
        need = QSize(text.width() + icon + frame, metrics.height());
    }
    if (need.isValid()) {
        if (control->width() < need.width() || control->height() < need.height())
            return QString("is squeezed to %1 x %2, its text needs %3 x %4")
                .arg(control->width())
                .arg(control->height())
                .arg(need.width())
                .arg(need.height());
    }
    if (auto* bar = qobject_cast<QTabBar*>(control))
        for (int i = 0; i < bar->count(); ++i)
            if (!bar->rect().contains(bar->tabRect(i)))
                return QString("cuts its tab \"%1\"").arg(bar->tabText(i));
    if (auto* header = qobject_cast<QHeaderView*>(control)) {
        if (header->orientation() == Qt::Horizontal && header->offset() != 0)
            return "is scrolled: its first sections are hidden";
        if (header->orientation() == Qt::Horizontal && header->height() < header->sizeHint().height())
            return "is lower than its labels";
    }
    return QString();
}

} // namespace

class MainWindowScreenTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void pathLabelLeavesRoomForTheOtherStatusItems_data();
    void pathLabelLeavesRoomForTheOtherStatusItems();
    void firstViewShowsEveryControl_data();
    void firstViewShowsEveryControl();
};

void MainWindowScreenTest::initTestCase()
{
    // The demo's program folder: its profiles, layouts and device files fill
    // the panels as the operator sees them.
    std::error_code error;
    std::filesystem::copy(PROGRAM_FOLDER, ".", std::filesystem::copy_options::recursive, error);
    QVERIFY(!error);
}

void MainWindowScreenTest::firstViewShowsEveryControl_data()
{
    QTest::addColumn<bool>("clientMode");
    QTest::addColumn<QString>("mode");
    QTest::newRow("local, DUT Mode") << false << "DUT";
    QTest::newRow("local, Instrument Mode") << false << "Instrument";
    // Escape, Configuration Setup, Profiles or Database leave the launcher
    // without a mode: both left docks shown, one above the other.
    QTest::newRow("local, no mode chosen") << false << "";
    QTest::newRow("instrument client, DUT Mode") << true << "DUT";
}

void MainWindowScreenTest::firstViewShowsEveryControl()
{
    QFETCH(bool, clientMode);
    QFETCH(QString, mode);
    const bool dutMode = mode == "DUT";
    useFreeWindowPorts();
    g_instrumentClientMode = clientMode;
    MainWindow w;
    // As the launcher's choice leaves it.
    w.showMaximized();
    if (dutMode)
        w.slotSetDUTMode();
    else if (mode == "Instrument")
        w.slotSetInstrumentMode();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTRY_COMPARE(w.size(), QGuiApplication::primaryScreen()->availableSize());
    QTest::qWait(200);

    const QList<QDockWidget*> docks = w.findChildren<QDockWidget*>();
    QStringList faults;
    int checked = 0;
    auto checkArea = [&](QWidget* area, const QString& areaName) {
        for (QWidget* control : area->findChildren<QWidget*>()) {
            if (!control->isVisible() || !isControl(control))
                continue;
            // A control of a dock nested in this one counts with that dock.
            QWidget* owner = control->parentWidget();
            while (owner && owner != area && !qobject_cast<QDockWidget*>(owner))
                owner = owner->parentWidget();
            if (owner != area)
                continue;
            ++checked;
            const QString f = fault(control, area, w, docks);
            if (!f.isEmpty())
                faults << QString("%1: %2 %3").arg(areaName, nameOf(control), f);
        }
    };
    for (QDockWidget* dock : docks)
        if (dock->isVisible())
            checkArea(dock, dock->windowTitle());
    checkArea(w.centralWidget(), "central area");
    QVERIFY(checked > 40);
    QVERIFY2(faults.isEmpty(), qPrintable("\n" + faults.join("\n")));

    const QWidget* panel = dutMode ? static_cast<QWidget*>(w.dockSet.widgets().dutDock)
                                   : static_cast<QWidget*>(w.dockSet.widgets().instrumentDock);
    QVERIFY(panel->isVisible());
    if (!clientMode && dutMode)
        QVERIFY(w.dut.widgets().startTestBtn->isVisible() && w.dut.widgets().startTestBtn->isEnabled());
    if (mode.isEmpty()) {
        // Both panels are there; the DUT panel's Start Test is reached by
        // scrolling it into view.
        QVERIFY(w.dockSet.widgets().instrumentDock->isVisible() && w.dockSet.widgets().dutDock->isVisible());
        QAbstractButton* start = w.dut.widgets().startTestBtn;
        w.dut.widgets().dutScroll->ensureWidgetVisible(start);
        QCOMPARE(fault(start, w.dockSet.widgets().dutDock, w, docks), QString());
        const QRect shown = inWindow(start, &w) & inWindow(w.dut.widgets().dutScroll->viewport(), &w);
        QCOMPARE(shown.size(), start->size());
    }
}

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
    QCOMPARE(w.statusItems.widgets().pathLabel->width(), 1470);
    QCOMPARE(w.statusItems.widgets().pathLabel->minimumWidth(), 1470);
    QCOMPARE(w.statusItems.widgets().pathLabel->maximumWidth(), 1470);
}

QTEST_MAIN(MainWindowScreenTest)
#include "MainWindowScreenTest.moc"
