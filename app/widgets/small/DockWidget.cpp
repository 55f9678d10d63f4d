/*
 * Filters the dock's own events: the constructor installs the object as its own filter, so
 * eventFilter sees closes and wheel turns before QDockWidget does and swallows both. The opacity
 * kept in m_opacity is passed to the window on each wheel turn.
 */
#include "DockWidget.h"

#include "Theme.h"

#include <QEvent>
#include <QWheelEvent>

namespace {
}

DockWidget::DockWidget(const QString& title, const QColor& titleColour, const QFont& font, bool dockable,
                       QWidget* parent)
    : QDockWidget(parent)
    , m_titleColour(titleColour)
{
    setWindowTitle(title);
    setStyleSheet(Theme::dockWidget(m_titleColour, font));
    setAllowedAreas(Qt::AllDockWidgetAreas);
    if (!dockable)
        setFeatures(QDockWidget::NoDockWidgetFeatures);
    m_opacity = 1.0;
    installEventFilter(this);
    connect(this, &QDockWidget::topLevelChanged, this, &DockWidget::slotTopLevelChanged);
}

void DockWidget::setTitleFont(const QFont& font)
{
    setStyleSheet(Theme::dockWidget(m_titleColour, font));
}

bool DockWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != this)
        return false;
    switch (event->type()) {
    case QEvent::Close:
        // A close event starts out accepted, and QWidget::close hides the widget unless it is
        // ignored; returning true alone would not stop it.
        event->ignore();
        return true;
    case QEvent::Wheel: {
        const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
        if (delta > 0) {
            if (m_opacity <= 1.0)
                m_opacity += 0.1;
        } else if (m_opacity >= 0.3) {
            m_opacity -= 0.1;
        }
        setWindowOpacity(m_opacity);
        return true;
    }
    default:
        return false;
    }
}

void DockWidget::slotTopLevelChanged(bool)
{
}
