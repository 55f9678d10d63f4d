/*
 * Builds the results tabs around tables made by the window's factory, and empties those tables on
 * request. A table pointer stays null until build() has run, and the fibre table's stays null in
 * local mode, so clearTables() relies on the null check in removeRows().
 */
#include "ResultsPanel.h"

#include "MainWindow.h"
#include "myTabWidget.h"

#include <QHBoxLayout>
#include <QTableWidget>

namespace {

QWidget* tableTab(QTableWidget* table)
{
    auto* tab = new QWidget;
    auto* layout = new QHBoxLayout(tab);
    layout->setContentsMargins(0, 0, 0, 0);
    // Adding the table to the layout makes the tab its parent, so the tab deletes it.
    layout->addWidget(table);
    return tab;
}

// Removes the rows one by one from the top.
void removeRows(QTableWidget* table)
{
    if (!table)
        return;
    while (table->rowCount() > 0)
        table->removeRow(0);
}

} // namespace

void ResultsPanel::build(MainWindow& window, bool clientMode, const QStringList& zoneHeaders,
                         const QStringList& defectHeaders)
{
    Widgets& ui = m_widgets;
    ui.resultTabs = new myTabWidget;
    // Added first, so the connector tab has index 0 in client mode; in local mode index 0 is the
    // fibre tab.
    if (clientMode) {
        ui.fiberTable = window.createTable({"Fiber", "PASS/FAIL"});
        ui.resultTabs->addTab(tableTab(ui.fiberTable), tr("Connector"));
    }
    ui.zoneTable = window.createTable(zoneHeaders);
    ui.resultTabs->addTab(tableTab(ui.zoneTable), tr("Fiber"));
    ui.defectTable = window.createTable(defectHeaders);
    ui.resultTabs->addTab(tableTab(ui.defectTable), tr("Details"));
}

void ResultsPanel::clearTables()
{
    removeRows(m_widgets.zoneTable);
    removeRows(m_widgets.defectTable);
    removeRows(m_widgets.fiberTable);  // client mode only
}
