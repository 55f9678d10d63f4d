#pragma once
// A tab widget that announces each resize before it lays out its pages.

#include <QTabWidget>

class myTabWidget : public QTabWidget
{
    Q_OBJECT

public:
    explicit myTabWidget(QWidget* parent = nullptr);

signals:
    void sigResize();

protected:
    void resizeEvent(QResizeEvent* event) override;
};
