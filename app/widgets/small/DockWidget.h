#pragma once
// A dock panel of the main window: a bold title on a bar of the title
// colour, never closed, and the mouse wheel over it changes its opacity in
// steps of 0.1 (down to about 0.2) while it floats.

#include <QColor>
#include <QDockWidget>

class DockWidget : public QDockWidget
{
    Q_OBJECT

public:
    // A dock that is not dockable cannot be moved, floated or closed
    // through its title bar.
    DockWidget(const QString& title, const QColor& titleColour, const QFont& font, bool dockable,
               QWidget* parent = nullptr);

    // Rebuilds the style sheet with the title colour and the font's size.
    void setTitleFont(const QFont& font);

    double opacity() const { return m_opacity; }

signals:
    void sigClosed(bool);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void slotTopLevelChanged(bool floating);

private:
    QColor m_titleColour;
    double m_opacity = 1.0;
};
