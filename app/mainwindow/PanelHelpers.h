#pragma once
// Small helpers of the dock panels' builders: a row of widgets side by
// side, and a combo box of the panels' kind with its entries.

#include "talComboBox.h"

#include <QHBoxLayout>
#include <QStringList>

#include <initializer_list>

inline QHBoxLayout* panelRow(std::initializer_list<QWidget*> widgets)
{
    auto* layout = new QHBoxLayout;
    for (QWidget* w : widgets)
        layout->addWidget(w);
    return layout;
}

inline talComboBox* panelComboBox(const QStringList& items = {})
{
    auto* combo = new talComboBox;
    combo->addItems(items);
    return combo;
}
