/*
 * Builds the thumbnail list and hands its pointer out through the widgets struct.
 */
#include "ImageListPanel.h"

#include "talListWidget.h"

void ImageListPanel::build(bool clientMode)
{
    // The list gets no parent here, so the layout or dock that takes it in becomes its owner.
    auto* list = new talListWidget(clientMode);
    list->setLayoutDirection(Qt::LeftToRight);
    list->setViewMode(QListView::IconMode);
    list->setAcceptDrops(false);
    list->setDragEnabled(false);
    list->setDragDropMode(QAbstractItemView::NoDragDrop);
    list->setIconSize(QSize(95, 85));
    list->setResizeMode(QListView::Adjust);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSpacing(2);
    m_widgets.imageListWidget = list;
}
