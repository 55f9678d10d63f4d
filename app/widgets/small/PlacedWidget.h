#pragma once
// A widget of a form laid out by absolute geometry: made on its parent with
// its object name and place.

#include <QWidget>

template <typename W>
W* placedWidget(QWidget* parent, const char* name, int x, int y, int width, int height)
{
    auto* w = new W(parent);
    w->setObjectName(name);
    w->setGeometry(x, y, width, height);
    return w;
}
