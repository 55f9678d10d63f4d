#pragma once
// How a window lets the operator type a value on screen. The owner keeps an
// overlay (wAnimatedDialog) and an entry mode (which value is being edited,
// 0 when none) and has the slots slotDialogOpened() and slotDialogClosed():
//
//   construction:      m_overlay = EntryProtocol::createOverlay(parent, this); mode 0
//   the value's button: set the mode; EntryProtocol::openOverlay(m_overlay, this)
//   slotDialogOpened(): EntryProtocol::showOverlay(m_overlay); make the
//                       keyboard or keypad for the mode (no parent);
//                       EntryProtocol::hostEntry(m_overlay, entry, this,
//                       SLOT(setter(QString)))
//   slotDialogClosed(): EntryProtocol::closeOverlay(m_overlay, this); mode 0
//
// A confirmed entry reaches the owner's setter once, before the overlay
// closes; a cancelled one only closes it.

#include <QRect>

class QObject;
class QWidget;
class wAnimatedDialog;
class wEntryWidget;

namespace EntryProtocol {

// Where the overlay covers the screen (a fixed rectangle, whatever the
// screen's size), and the stored duration of its opening.
inline const QRect kOverlayGeometry{0, 0, 1920, 1061};
constexpr int kOverlayDurationMs = 500;
// Reaches the entry widget's keys.
inline const char* const kOverlayStyleSheet = "QPushButton { background-color: #424242; color: #f0f0f0 }";

// A new overlay with parent (the owner's own parent widget, null for a
// top-level owner), its signals connected to the owner's slotDialogOpened()
// and slotDialogClosed(), raised and hidden.
wAnimatedDialog* createOverlay(QWidget* parent, QObject* owner);

// Opens the overlay over the screen, starting from the owner's frame.
void openOverlay(wAnimatedDialog* overlay, const QWidget* owner);

// Keeps the open overlay on top with the entry style sheet, shown.
void showOverlay(wAnimatedDialog* overlay);

// Hosts entry centred in the overlay, sends its text to the owner's
// setterSlot and its sigClose() to the overlay's closeDialog(), and gives
// its text field the focus.
void hostEntry(wAnimatedDialog* overlay, wEntryWidget* entry, QObject* owner, const char* setterSlot);

// Removes (deletes) the entry widget, hides the overlay and enables owner.
void closeOverlay(wAnimatedDialog* overlay, QWidget* owner);

} // namespace EntryProtocol
