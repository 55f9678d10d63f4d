/*
 * Splits text entries into the property and value cells of a two-column table and keeps the same
 * pairs as text for the clipboard. setMetaData fills both the table and m_clipboardText; getValue
 * searches the table, while copyToClipboard uses only the stored text. Because setMetaData appends
 * to that text, clear has to run first when the clipboard should hold the new entries alone.
 */
#include "MetaDataWin.h"

#include "Theme.h"
#include "ui_MetaDataWin.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QIcon>
#include <QPixmap>
#include <QTableWidget>

namespace {

// Selectable, not editable.
QTableWidgetItem* newItem(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return item;
}

} // namespace

MetaDataWin::MetaDataWin(QWidget* parent)
    : QWidget(parent)
    , m_ui(new Ui::MetaDataWin)
{
    m_ui->setupUi(this);
    setWindowFlags(Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint
                   | Qt::WindowStaysOnTopHint);
    setWindowIcon(QIcon(":/glintraxIcon"));
    setStyleSheet(Theme::kDarkWindow);

    QTableWidget* table = m_ui->metaDataTableWid;
    table->setStyleSheet(QString(Theme::kMetaDataTable).arg(14));
    table->setColumnCount(2);
    table->setHorizontalHeaderLabels({tr("Property"), tr("Value")});
    table->verticalHeader()->hide();

    m_ui->backBtn->setOffImage(QPixmap(":/BackArrowIcon"));
    m_ui->backBtn->setFocusPolicy(Qt::NoFocus);
    m_ui->clipBoardBtn->setIcon(QIcon(":/ClipBoard"));

    connect(m_ui->backBtn, &QAbstractButton::clicked, this, &MetaDataWin::closeWindow);
    connect(m_ui->clipBoardBtn, &QAbstractButton::clicked, this, &MetaDataWin::copyToClipboard);
}

MetaDataWin::~MetaDataWin()
{
    delete m_ui;
}

void MetaDataWin::setMetaData(const QStringList& entries)
{
    QTableWidget* table = m_ui->metaDataTableWid;
    table->setRowCount(entries.size());
    for (int row = 0; row < entries.size(); ++row) {
        const QString& entry = entries.at(row);
        // Only the first blank separates: "Exif.Model My Camera 5" gives the property "Exif.Model"
        // and the value "My Camera 5". An entry without a blank becomes a property with an empty
        // value.
        const int blank = entry.indexOf(' ');
        const QString property = blank < 0 ? entry : entry.left(blank);
        const QString value = blank < 0 ? QString() : entry.mid(blank + 1);
        // setItem hands the item to the table, which deletes the one it replaces.
        table->setItem(row, 0, newItem(property));
        table->setItem(row, 1, newItem(value));
        m_clipboardText += property + '\t' + value + '\n';
    }
    table->resizeColumnsToContents();
}

// A linear search through the cells, so it finds only what the last setMetaData put there; the
// comparison respects case.
QString MetaDataWin::getValue(const QString& property) const
{
    const QTableWidget* table = m_ui->metaDataTableWid;
    for (int row = 0; row < table->rowCount(); ++row) {
        const QTableWidgetItem* key = table->item(row, 0);
        if (key && key->text() == property) {
            const QTableWidgetItem* value = table->item(row, 1);
            return value ? value->text() : QString();
        }
    }
    return QString();
}

void MetaDataWin::clear()
{
    m_clipboardText.clear();
    QTableWidget* table = m_ui->metaDataTableWid;
    // Removing row 0 as often as there are rows deletes the items but leaves the columns and their
    // headings.
    for (int n = table->rowCount(); n > 0; --n)
        table->removeRow(0);
}

void MetaDataWin::closeWindow()
{
    close();
}

void MetaDataWin::copyToClipboard()
{
    QApplication::clipboard()->setText(m_clipboardText, QClipboard::Clipboard);
}
