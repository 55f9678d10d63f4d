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
//                       &Owner::setter)
//   slotDialogClosed(): EntryProtocol::closeOverlay(m_overlay, this); mode 0
//
// A confirmed entry reaches the owner's setter once, before the overlay
// closes; a cancelled one only closes it.

#include "wAnimatedDialog.h"
#include "wEntryWidget.h"

#include <QObject>
#include <QRect>

class QWidget;

namespace EntryProtocol {

// Where the overlay covers the screen (a fixed rectangle, whatever the
// screen's size), and the stored duration of its opening.
inline const QRect kOverlayGeometry{0, 0, 1920, 1061};
constexpr int kOverlayDurationMs = 500;

// A new overlay with parent (the owner's own parent widget, null for a
// top-level owner), its signals connected to the owner's slotDialogOpened()
// and slotDialogClosed(), raised and hidden.
template <class Owner>
wAnimatedDialog* createOverlay(QWidget* parent, Owner* owner)
{
    auto* overlay = new wAnimatedDialog(parent);
    QObject::connect(overlay, &wAnimatedDialog::sigDialogOpened, owner, &Owner::slotDialogOpened);
    QObject::connect(overlay, &wAnimatedDialog::sigDialogClosed, owner, &Owner::slotDialogClosed);
    overlay->raise();
    overlay->hide();
    return overlay;
}

// Opens the overlay over the screen, starting from the owner's frame.
void openOverlay(wAnimatedDialog* overlay, const QWidget* owner);

// Keeps the open overlay on top with the entry style sheet, shown.
void showOverlay(wAnimatedDialog* overlay);

// Puts entry centred in the overlay and sends its sigClose() to the
// overlay's closeDialog() (the part of hostEntry without the owner).
void placeEntry(wAnimatedDialog* overlay, wEntryWidget* entry);

// Hosts entry centred in the overlay, sends its text to the owner's setter
// (a member function taking the text) and its sigClose() to the overlay's
// closeDialog(), and gives its text field the focus.
template <class Owner, class Setter>
void hostEntry(wAnimatedDialog* overlay, wEntryWidget* entry, Owner* owner, Setter setter)
{
    QObject::connect(entry, &wEntryWidget::sigTextEntered, owner, setter);
    placeEntry(overlay, entry);
    entry->setTextFocus();
}

// Removes (deletes) the entry widget, hides the overlay and enables owner.
void closeOverlay(wAnimatedDialog* overlay, QWidget* owner);

} // namespace EntryProtocol
