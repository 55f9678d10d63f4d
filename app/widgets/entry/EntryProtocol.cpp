#include "EntryProtocol.h"

#include "wAnimatedDialog.h"
#include "wEntryWidget.h"

namespace EntryProtocol {

wAnimatedDialog* createOverlay(QWidget* parent, QObject* owner)
{
    auto* overlay = new wAnimatedDialog(parent);
    QObject::connect(overlay, SIGNAL(sigDialogOpened()), owner, SLOT(slotDialogOpened()));
    QObject::connect(overlay, SIGNAL(sigDialogClosed()), owner, SLOT(slotDialogClosed()));
    overlay->raise();
    overlay->hide();
    return overlay;
}

void openOverlay(wAnimatedDialog* overlay, const QWidget* owner)
{
    overlay->setAnimation(owner->frameGeometry(), kOverlayGeometry, kOverlayDurationMs);
    overlay->raise();
    overlay->openDialog();
}

void showOverlay(wAnimatedDialog* overlay)
{
    overlay->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    overlay->setStyleSheet(kOverlayStyleSheet);
    overlay->show();
}

void hostEntry(wAnimatedDialog* overlay, wEntryWidget* entry, QObject* owner, const char* setterSlot)
{
    overlay->addWidget((overlay->width() - entry->width()) / 2, (overlay->height() - entry->height()) / 2, entry);
    QObject::connect(entry, SIGNAL(sigTextEntered(QString)), owner, setterSlot);
    QObject::connect(entry, SIGNAL(sigClose()), overlay, SLOT(closeDialog()));
    entry->setTextFocus();
}

void closeOverlay(wAnimatedDialog* overlay, QWidget* owner)
{
    overlay->removeWidget();
    overlay->hide();
    owner->setEnabled(true);
}

} // namespace EntryProtocol
