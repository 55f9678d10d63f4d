/*
 * Takes the overlay through one entry: openOverlay() makes it emit sigDialogOpened(), the owner
 * answers with showOverlay() and placeEntry(), and closeOverlay() ends it.
 */
#include "EntryProtocol.h"

#include "Theme.h"
#include "wAnimatedDialog.h"
#include "wEntryWidget.h"

namespace EntryProtocol {

void openOverlay(wAnimatedDialog* overlay, const QWidget* owner)
{
    overlay->setAnimation(owner->frameGeometry(), kOverlayGeometry, kOverlayDurationMs);
    overlay->raise();
    overlay->openDialog();
}

void showOverlay(wAnimatedDialog* overlay)
{
    // Changing a window flag hides the widget, so show() has to come after it.
    overlay->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    overlay->setStyleSheet(Theme::kEntryOverlay);
    overlay->show();
}

void placeEntry(wAnimatedDialog* overlay, wEntryWidget* entry)
{
    // The entry needs its final size by now: 800 wide in a 1920 wide overlay gives x = 560.
    overlay->addWidget((overlay->width() - entry->width()) / 2, (overlay->height() - entry->height()) / 2, entry);
    QObject::connect(entry, &wEntryWidget::sigClose, overlay, &wAnimatedDialog::closeDialog);
}

void closeOverlay(wAnimatedDialog* overlay, QWidget* owner)
{
    overlay->removeWidget();
    overlay->hide();
    owner->setEnabled(true);
}

} // namespace EntryProtocol
