/*
 * Picks the overlay out of Qt's top-level widgets by run-time type; hidden widgets are listed too,
 * so a closed but undeleted one counts.
 */
#include "EntryOverlayFinder.h"

#include "wAnimatedDialog.h"

#include <QApplication>

wAnimatedDialog* overlayOf()
{
    wAnimatedDialog* found = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* overlay = qobject_cast<wAnimatedDialog*>(w)) {
            if (found)
                qFatal("more than one overlay");
            found = overlay;
        }
    return found;
}
