/*
 * Shows an image's claddings, particles and scratches as text in three tables. The constructor
 * gives each table its columns and fillTables writes the cells in that same order, so the two must
 * change together. The fills share one template that writes rows while sorting is off. The cells
 * hold formatted text and no pointer to a record, so the tables stay as they are until the next
 * fill or clearTables.
 */
#include "ReportsWin.h"

#include "FeatureRecords.h"
#include "Globals.h"
#include "ResultFormat.h"
#include "talImage.h"
#include "Theme.h"
#include "ui_ReportsWin.h"

#include <QDebug>
#include <QHeaderView>
#include <QPixmap>
#include <QTableWidget>

namespace {

void setUpTable(QTableWidget* table, const QStringList& headers)
{
    table->setStyleSheet(QString(Theme::kReportsTable).arg(g_font12.pointSize()));
    // The count has to come first: labels are only put on columns that already exist.
    table->setColumnCount(headers.size());
    table->setHorizontalHeaderLabels(headers);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    table->resizeColumnsToContents();
}

// A cell that can be neither selected, edited nor enabled.
void setCell(QTableWidget* table, int row, int column, const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::NoItemFlags);
    // The table takes ownership of the item and deletes the one it replaces.
    table->setItem(row, column, item);
}

// Six significant digits without trailing zeros: 12.50 gives "12.5" and 1234567 gives
// "1.23457e+06".
QString number(double value)
{
    return QString::number(value, 'g', 6);
}

// Fills a table with sorting off, so that rows keep their indices, then sorts
// it by the header's present sort column.
template <typename T, typename Fill>
void fillTable(QTableWidget* table, const QList<T>& records, Fill fillRow)
{
    table->setSortingEnabled(false);
    table->setRowCount(records.size());
    for (int row = 0; row < records.size(); ++row)
        fillRow(row, records.at(row));
    table->resizeColumnsToContents();
    table->setSortingEnabled(true);
}

} // namespace

ReportsWin::ReportsWin(QWidget* parent)
    : QWidget(parent)
    , m_ui(new Ui::ReportsWin)
{
    m_ui->setupUi(this);
    setWindowFlags(Qt::CustomizeWindowHint | Qt::WindowStaysOnTopHint);
    setStyleSheet(Theme::kDarkWindow);

    setUpTable(m_ui->claddingTableWid, {tr("Feature ID")});
    setUpTable(m_ui->particleTableWid,
               {tr("Feature ID"), tr("Cladding ID"), tr("Type"), tr("Zone Name"), tr("Area (um)"),
                tr("Diameter (um)"), tr("CenterX"), tr("CenterY")});
    setUpTable(m_ui->scratchTableWid,
               {tr("Feature ID"), tr("Cladding ID"), tr("Zone Name"), tr("Length (um)")});

    m_ui->backBtn->setOffImage(QPixmap(":/Cancel"));
    connect(m_ui->backBtn, &QAbstractButton::clicked, this, &ReportsWin::closeWindow);
}

ReportsWin::~ReportsWin()
{
    delete m_ui;
}

void ReportsWin::fillTables(talImage* image)
{
    const QList<ZH_Cladding*> claddings = image ? image->claddings : QList<ZH_Cladding*>();
    const QList<ZH_FullParticle*> particles =
        image ? image->allParticles() : QList<ZH_FullParticle*>();
    const QList<ZH_FullScratch*> scratches =
        image ? image->allScratches() : QList<ZH_FullScratch*>();

    QTableWidget* table = m_ui->claddingTableWid;
    // The lambda copies the table pointer, so pointing the variable at the next table below does
    // not affect it.
    fillTable(table, claddings, [table](int row, const ZH_Cladding* cladding) {
        setCell(table, row, 0, ResultFormat::featureIdText(cladding->head.featureId));
    });

    table = m_ui->particleTableWid;
    fillTable(table, particles, [table](int row, const ZH_FullParticle* full) {
        // Each record must point at a particle; the pointer is followed without a check. The
        // scratch rows below ask the same of their records.
        const ZH_Particle& p = *full->particle;
        qDebug() << "particle type" << p.Type << "zoneName" << full->zoneName;
        setCell(table, row, 0, ResultFormat::featureIdText(p.head.featureId));
        setCell(table, row, 1, ResultFormat::featureIdText(p.head.parentId));
        // A type outside the name list is named "Unknown".
        setCell(table, row, 2, ResultFormat::particleTypeName(p.Type));
        setCell(table, row, 3, full->zoneName);
        setCell(table, row, 4, number(p.AreaUM2));
        setCell(table, row, 5, number(p.DiameterUM));
        setCell(table, row, 6, number(p.circleX));
        setCell(table, row, 7, number(p.circleY));
    });

    table = m_ui->scratchTableWid;
    fillTable(table, scratches, [table](int row, const ZH_FullScratch* full) {
        const ZH_Scratch& s = *full->scratch;
        setCell(table, row, 0, ResultFormat::featureIdText(s.head.featureId));
        setCell(table, row, 1, ResultFormat::featureIdText(s.head.parentId));
        setCell(table, row, 2, full->zoneName);
        setCell(table, row, 3, number(s.LengthUM));
    });
}

void ReportsWin::clearTables()
{
    for (QTableWidget* table :
         {m_ui->claddingTableWid, m_ui->particleTableWid, m_ui->scratchTableWid}) {
        // The row count is read once, as the number of removals; row 0 is taken out each time and
        // the next row moves up into its place. Columns and headers stay for the next fill.
        for (int n = table->rowCount(); n > 0; --n)
            table->removeRow(0);
    }
}

void ReportsWin::closeWindow()
{
    emit sigCloseWin();
    close();
}
