#pragma once
// A main window in one mode, started in instrument mode (as the launcher's
// first tile leaves it), with helpers that read the docks' and View
// actions' states, and the two modes as test data.

#include "DockWidget.h"
#include "Globals.h"
#include "MainWindow.h"

#include <QAction>
#include <QtTest>

#include <memory>

struct Frame {
    std::unique_ptr<MainWindow> w;

    explicit Frame(bool clientMode)
    {
        g_instrumentClientMode = clientMode;
        w = std::make_unique<MainWindow>();
        w->slotSetInstrumentMode();
    }

    // The object names of the docks not hidden, in full-screen order.
    QString shownDocks() const
    {
        QStringList names;
        for (DockWidget* dock : w->dockPanels())
            if (!dock->isHidden())
                names << dock->objectName();
        return names.join(",");
    }
    QStringList checkedActions() const
    {
        QStringList texts;
        for (QAction* action : w->dockActions())
            if (action->isChecked())
                texts << action->text();
        return texts;
    }
};

// The data rows "local" and "instrument client" of a bool column "clientMode".
inline void addModeRows()
{
    QTest::addColumn<bool>("clientMode");
    QTest::newRow("local") << false;
    QTest::newRow("instrument client") << true;
}
