#include "DockWidget.h"

#include <QEvent>
#include <QWheelEvent>

namespace {
QString dockStyleSheet(const QColor& titleColour, const QFont& font)
{
    return QString("QDockWidget { font: bold; font-size: %2px; color: white } "
                   "QDockWidget::title { background-color: %1; border: 1px solid black; "
                   "border-radius: 4px; text-align: left center } "
                   "QDockWidget::title:hover { background: %1; }")
        .arg(titleColour.name())
        .arg(font.pointSize());
}
}

DockWidget::DockWidget(const QString& title, const QColor& titleColour, const QFont& font, bool dockable,
                       QWidget* parent)
    : QDockWidget(parent)
    , m_titleColour(titleColour)
{
    setWindowTitle(title);
    setStyleSheet(dockStyleSheet(m_titleColour, font));
    setAllowedAreas(Qt::AllDockWidgetAreas);
    if (!dockable)
        setFeatures(QDockWidget::NoDockWidgetFeatures);
    m_opacity = 1.0;
    installEventFilter(this);
    connect(this, &QDockWidget::topLevelChanged, this, &DockWidget::slotTopLevelChanged);
}

void DockWidget::setTitleFont(const QFont& font)
{
    setStyleSheet(dockStyleSheet(m_titleColour, font));
}

bool DockWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != this)
        return false;
    switch (event->type()) {
    case QEvent::Close:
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
