// The entry overlay and the protocol by which an owner window drives it:
// where the overlay and its entry widget go, which entry widget it hosts,
// and that a confirmed entry reaches the owner once before the overlay
// closes while a cancelled one never does.

#include "EntryProtocol.h"
#include "wAnimatedDialog.h"
#include "wKeyboard.h"
#include "wKeypad.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Entry widgets removed from the overlay go when control is back in the
// event loop.
void flushDeletes()
{
    // A test body runs on without returning to the event loop, so objects given to deleteLater()
    // would outlive the checks. The event type has to be named: ordinary event processing at the
    // same loop level leaves deferred deletes queued.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Every place the overlay took, in order.
class GeometryRecorder : public QObject
{
public:
    // Recording starts here, so the place the widget had before is not in the list. The widget is
    // watched, not owned.
    explicit GeometryRecorder(QWidget* widget)
        : m_widget(widget)
    {
        widget->installEventFilter(this);
    }
    QList<QRect> geometries;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // One setGeometry() can send both a move and a resize. If geometry() is the same for both,
        // the second adds nothing; a later return to an earlier place is recorded again.
        if (event->type() == QEvent::Move || event->type() == QEvent::Resize)
            if (geometries.isEmpty() || geometries.last() != m_widget->geometry())
                geometries << m_widget->geometry();
        // The event goes on to the widget, so watching does not change how it behaves.
        return false;
    }

private:
    QWidget* m_widget;
};

// No motion: the overlay was at the start, then at the end geometry, and
// nowhere between. (The offscreen platform later nudges a window whose
// frame would leave the screen by the frame's margin of 2 pixels.)
void verifyNoIntermediatePlaces(const GeometryRecorder& recorder, const QRect& start)
{
    const QRect end = EntryProtocol::kOverlayGeometry;
    for (const QRect& r : recorder.geometries) {
        // The distance is |dx| + |dy|, so a nudge of 2 pixels on both axes gives 4 and passes. The
        // size has no such tolerance.
        const QPoint offset = r.topLeft() - end.topLeft();
        // A failure returns from this helper alone; the calling test is marked failed but carries
        // on.
        QVERIFY2(r == start || (r.size() == end.size() && offset.manhattanLength() <= 4),
                 qPrintable(QString("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height())));
    }
}

}  // namespace

// An owner window as the protocol's users are: mode 1 edits a host address
// on the keyboard, mode 2 a port on the keypad, mode 3 a hidden log-in.
class EntryOwner : public QWidget
{
    Q_OBJECT

public:
    // The owner has no parent, so parentWidget() is null here and the overlay becomes a top-level
    // window of its own.
    EntryOwner()
    {
        setGeometry(100, 100, 400, 300);
        m_overlay = EntryProtocol::createOverlay(parentWidget(), this);
    }
    // With no Qt parent, the overlay would not be deleted along with the owner, so it is done by
    // hand. An entry widget still hosted goes with it as its child.
    ~EntryOwner() override { delete m_overlay; }

    // The mode must be set before the overlay opens, because slotDialogOpened() runs before this
    // call returns and picks the entry widget by it.
    void openEntry(int mode)
    {
        m_entryMode = mode;
        EntryProtocol::openOverlay(m_overlay, this);
    }

    wAnimatedDialog* m_overlay;
    // 0 means no entry is in progress; slotDialogClosed() puts it back, so tests read it to learn
    // whether closing reached the owner.
    int m_entryMode = 0;
    QString m_value = "127.0.0.1";
    QStringList m_calls;  // setter calls, with whether the overlay was open then
    // The overlay becomes its parent once it is hosted, so the owner does not delete it.
    wEntryWidget* m_entry = nullptr;

public slots:
    // Builds a new entry widget from m_value on each opening, which is why text left behind by a
    // cancelled entry does not come back.
    void slotDialogOpened()
    {
        EntryProtocol::showOverlay(m_overlay);
        if (m_entryMode == 1) {
            auto* keyboard = new wKeyboard("Enter Host address", m_value);
            keyboard->setValidationMode(wKeyboard::validateIPAddress);
            m_entry = keyboard;
        } else if (m_entryMode == 2) {
            m_entry = new wKeypad("Enter Port Number", m_value);
        } else if (m_entryMode == 3) {
            auto* keyboard = new wKeyboard("Enter Password", m_value);
            keyboard->setPasswordMode();
            m_entry = keyboard;
        } else {
            // With any other mode the overlay stays without an entry widget.
            return;
        }
        // From here a confirmed text arrives through setValue(), and the overlay holds the widget.
        EntryProtocol::hostEntry(m_overlay, m_entry, this, &EntryOwner::setValue);
    }

    void slotDialogClosed()
    {
        EntryProtocol::closeOverlay(m_overlay, this);
        m_entryMode = 0;
    }

    void setValue(QString value)
    {
        m_calls << QString("%1 open=%2").arg(value).arg(m_overlay->isVisible());
        m_value = value;
    }
};

// Each test builds its own overlay or owner, so no state passes from one to the next. A slot
// ending in _data supplies the rows for the slot of the same name.
class EntryOverlayTest : public QObject
{
    Q_OBJECT

private slots:
    void construction();
    void openingIsImmediate();
    void openingStartsWithoutAnEntryWidget();
    void secondWidgetReplacesTheFirst();
    void closingKeepsTheEntryWidget();
    void ownerOpensAKeyboardOrAKeypad_data();
    void ownerOpensAKeyboardOrAKeypad();
    void confirmedEntryReachesTheOwnerOnce_data();
    void confirmedEntryReachesTheOwnerOnce();
    void cancelledEntryLeavesTheValue_data();
    void cancelledEntryLeavesTheValue();
    void refusedEntryKeepsTheOverlayOpen();
};

void EntryOverlayTest::construction()
{
    wAnimatedDialog overlay;
    // Qt picks the colour group by the window's state, so all three must hold the translucent grey
    // or the overlay would change its look when it loses activation.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        QCOMPARE(overlay.palette().brush(group, QPalette::Window).color(), QColor(66, 66, 66, 192));
    QVERIFY(overlay.autoFillBackground());
    QVERIFY(!overlay.isOpen());
    QVERIFY(!overlay.entryWidget());
    QCOMPARE(overlay.easingCurveOpen().type(), QEasingCurve::InOutCirc);
    QCOMPARE(overlay.easingCurveClose().type(), QEasingCurve::InOutCirc);
    overlay.setEasingCurveOpen(QEasingCurve::Linear);
    QCOMPARE(overlay.easingCurveOpen().type(), QEasingCurve::Linear);
}

void EntryOverlayTest::openingIsImmediate()
{
    wAnimatedDialog overlay;
    GeometryRecorder recorder(&overlay);
    QSignalSpy opened(&overlay, SIGNAL(sigDialogOpened()));
    const QRect start(100, 100, 400, 300);
    // Setting the animation already moves the hidden overlay to the start place; it does not show
    // it.
    overlay.setAnimation(start, EntryProtocol::kOverlayGeometry, 500);
    QVERIFY(overlay.isHidden());
    QCOMPARE(overlay.geometry(), start);
    // The duration is stored and can be read back, though opening does not wait for it.
    QCOMPARE(overlay.duration(), 500);

    overlay.openDialog();
    QVERIFY(overlay.isVisible());
    QVERIFY(overlay.isOpen());
    QCOMPARE(opened.size(), 1);
    // Written out as numbers, so that a change to kOverlayGeometry is noticed here.
    QCOMPARE(overlay.geometry(), QRect(0, 0, 1920, 1061));
    // Longer than the stored duration: nothing moved on the way.
    QTest::qWait(700);
    // Just the size is compared after the wait, since the platform may have shifted the window by
    // then.
    QCOMPARE(overlay.size(), QSize(1920, 1061));
    verifyNoIntermediatePlaces(recorder, start);

    QSignalSpy closed(&overlay, SIGNAL(sigDialogClosed()));
    overlay.closeDialog();
    QVERIFY(overlay.isHidden());
    QVERIFY(!overlay.isOpen());
    QCOMPARE(closed.size(), 1);

    // slotDialogOpened() only marks the overlay open and announces it.
    overlay.slotDialogOpened();
    QVERIFY(overlay.isOpen());
    QVERIFY(overlay.isHidden());
    // The same spy counted the first opening, so the slot alone brings it from 1 to 2.
    QCOMPARE(opened.size(), 2);
}

void EntryOverlayTest::openingStartsWithoutAnEntryWidget()
{
    wAnimatedDialog overlay;
    QPointer<QWidget> old = new QWidget;
    overlay.addWidget(5, 6, old);
    QCOMPARE(overlay.entryWidget(), old.data());
    QCOMPARE(old->parentWidget(), &overlay);
    QCOMPARE(old->pos(), QPoint(5, 6));

    // Starts false, so the test also fails when the signal does not come at all.
    bool goneBeforeSignal = false;
    // The lambda runs inside openDialog() and sees the state an owner's slot would see. The old
    // widget may be deleted already or just hidden with its deletion pending; both count as gone.
    connect(&overlay, &wAnimatedDialog::sigDialogOpened,
            [&] { goneBeforeSignal = !overlay.entryWidget() && (!old || old->isHidden()); });
    overlay.openDialog();
    QVERIFY(goneBeforeSignal);
    flushDeletes();
    QVERIFY(!old);
}

void EntryOverlayTest::secondWidgetReplacesTheFirst()
{
    wAnimatedDialog overlay;
    overlay.setAnimation(QRect(), EntryProtocol::kOverlayGeometry, 500);
    overlay.openDialog();
    QPointer<QWidget> first = new QLineEdit;
    QPointer<QWidget> second = new QLineEdit;
    overlay.addWidget(1, 1, first);
    overlay.addWidget(2, 2, second);
    flushDeletes();
    QVERIFY(!first);
    QVERIFY(second);
    QCOMPARE(overlay.entryWidget(), second.data());
    // Qt does not show a child added to a parent that is already visible, so this proves that
    // addWidget() shows it.
    QVERIFY(second->isVisible());
    overlay.removeWidget();
    QVERIFY(!overlay.entryWidget());
    flushDeletes();
    QVERIFY(!second);
    overlay.removeWidget();  // nothing left to remove
}

void EntryOverlayTest::closingKeepsTheEntryWidget()
{
    wAnimatedDialog overlay;
    overlay.openDialog();
    QPointer<QWidget> entry = new QWidget;
    overlay.addWidget(0, 0, entry);
    overlay.closeDialog();
    flushDeletes();
    // Pending deletes were flushed first, so the widget is really kept and not merely waiting to
    // go. Closing through the owner differs: there the overlay ends up empty.
    QVERIFY(entry);
    QCOMPARE(overlay.entryWidget(), entry.data());
    // Opened again without a removal, it still starts with no entry widget.
    overlay.openDialog();
    flushDeletes();
    QVERIFY(!entry);
    QVERIFY(!overlay.entryWidget());
}

void EntryOverlayTest::ownerOpensAKeyboardOrAKeypad_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QPoint>("place");
    // This place centres the 1051 by 540 keyboard in the 1920 by 1061 overlay: (1920 - 1051) / 2 =
    // 434 and (1061 - 540) / 2 = 260, both rounded down.
    QTest::newRow("keyboard") << 1 << "wKeyboard" << QPoint(434, 260);
    QTest::newRow("keypad") << 2 << "wKeypad" << QPoint(749, 300);
}

void EntryOverlayTest::ownerOpensAKeyboardOrAKeypad()
{
    QFETCH(int, mode);
    QFETCH(QString, kind);
    QFETCH(QPoint, place);
    EntryOwner owner;
    owner.show();
    wAnimatedDialog* overlay = owner.m_overlay;
    QVERIFY(overlay->isHidden());
    QVERIFY(!overlay->parentWidget());
    GeometryRecorder recorder(overlay);

    owner.openEntry(mode);
    QVERIFY(overlay->isVisible());
    QCOMPARE(overlay->endGeometry(), QRect(0, 0, 1920, 1061));
    QCOMPARE(overlay->size(), QSize(1920, 1061));
    // The start is the owner's frame, window decoration included, and not its inner geometry.
    QCOMPARE(overlay->startGeometry(), owner.frameGeometry());
    QCOMPARE(overlay->duration(), 500);
    QVERIFY(overlay->windowFlags() & Qt::WindowStaysOnTopHint);
    QCOMPARE(overlay->styleSheet(), QString("QPushButton { background-color: #424242; color: #f0f0f0 }"));

    QWidget* entry = overlay->entryWidget();
    QVERIFY(entry);
    QCOMPARE(QString(entry->metaObject()->className()), kind);
    QCOMPARE(entry->parentWidget(), overlay);
    QCOMPARE(entry->pos(), place);
    QVERIFY(entry->isVisible());
    // Both kinds of entry widget name their field txtValue, so one lookup serves every row.
    auto* field = entry->findChild<QLineEdit*>("txtValue");
    QCOMPARE(field->text(), QString("127.0.0.1"));
    QVERIFY(QTest::qWaitForWindowActive(overlay));
    // Focus arrives with window activation, which is asynchronous, hence the wait above and the
    // retry here.
    QTRY_VERIFY(field->hasFocus());
    verifyNoIntermediatePlaces(recorder, owner.frameGeometry());
}

void EntryOverlayTest::confirmedEntryReachesTheOwnerOnce_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("enterKey");
    QTest::newRow("keyboard Enter key") << 1 << "pbEnter";
    QTest::newRow("keypad Return key") << 2 << "pbReturn";
    // An empty key name makes the test press Return in the field instead of clicking a button.
    QTest::newRow("keyboard Return in the field") << 1 << "";
    QTest::newRow("hidden entry") << 3 << "pbEnter";
}

void EntryOverlayTest::confirmedEntryReachesTheOwnerOnce()
{
    QFETCH(int, mode);
    QFETCH(QString, enterKey);
    EntryOwner owner;
    owner.show();
    owner.openEntry(mode);
    // A guarded pointer, because confirming the entry gets this widget deleted and the end of the
    // test checks for that.
    QPointer<QWidget> entry = owner.m_overlay->entryWidget();
    auto* field = entry->findChild<QLineEdit*>("txtValue");
    field->setText("127.0.0.7");
    if (enterKey.isEmpty())
        QTest::keyClick(field, Qt::Key_Return);
    else
        QTest::mouseClick(entry->findChild<QPushButton*>(enterKey), Qt::LeftButton);

    // Comparing the whole list proves one call, with this value, while the overlay was still open.
    QCOMPARE(owner.m_calls, QStringList{"127.0.0.7 open=1"});
    QCOMPARE(owner.m_value, QString("127.0.0.7"));
    QVERIFY(owner.m_overlay->isHidden());
    QVERIFY(!owner.m_overlay->entryWidget());
    QCOMPARE(owner.m_entryMode, 0);
    QVERIFY(owner.isEnabled());
    flushDeletes();
    QVERIFY(!entry);
}

void EntryOverlayTest::cancelledEntryLeavesTheValue_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("escape");
    QTest::newRow("keyboard close key") << 1 << false;
    QTest::newRow("keyboard Escape") << 1 << true;
    QTest::newRow("keypad close key") << 2 << false;
    QTest::newRow("keypad Escape") << 2 << true;
}

void EntryOverlayTest::cancelledEntryLeavesTheValue()
{
    QFETCH(int, mode);
    QFETCH(bool, escape);
    EntryOwner owner;
    owner.show();
    owner.openEntry(mode);
    QWidget* entry = owner.m_overlay->entryWidget();
    auto* field = entry->findChild<QLineEdit*>("txtValue");
    // A valid address, so that in the keyboard rows it is the cancelling and not the validation
    // that keeps it from the owner.
    field->setText("1.2.3.4");
    if (escape)
        QTest::keyClick(field, Qt::Key_Escape);
    else
        QTest::mouseClick(entry->findChild<QWidget*>("pbClose"), Qt::LeftButton);
    QVERIFY(owner.m_calls.isEmpty());
    QCOMPARE(owner.m_value, QString("127.0.0.1"));
    QVERIFY(owner.m_overlay->isHidden());
    QVERIFY(!owner.m_overlay->entryWidget());
    QCOMPARE(owner.m_entryMode, 0);

    // The next opening starts from the owner's value again.
    owner.openEntry(mode);
    QCOMPARE(owner.m_overlay->entryWidget()->findChild<QLineEdit*>("txtValue")->text(), QString("127.0.0.1"));
}

void EntryOverlayTest::refusedEntryKeepsTheOverlayOpen()
{
    EntryOwner owner;
    owner.show();
    owner.openEntry(1);
    QWidget* entry = owner.m_overlay->entryWidget();
    // 300 is above 255, so the keyboard's address validation refuses it.
    entry->findChild<QLineEdit*>("txtValue")->setText("300.1.1.1");
    QTest::mouseClick(entry->findChild<QPushButton*>("pbEnter"), Qt::LeftButton);
    QVERIFY(owner.m_calls.isEmpty());
    QVERIFY(owner.m_overlay->isVisible());
    QCOMPARE(owner.m_overlay->entryWidget(), entry);
    // Still 1, so slotDialogClosed() has not run.
    QCOMPARE(owner.m_entryMode, 1);
}

QTEST_MAIN(EntryOverlayTest)
#include "EntryOverlayTest.moc"
