/*
 * Separates the width the layout sees from the text: sizeHint and minimumSizeHint take only their
 * height from QLabel, while painting and the tool tip both go through shownText, so they agree on
 * whether the text is cut.
 */
#include "ElidedLabel.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QToolTip>

ElidedLabel::ElidedLabel(QWidget* parent)
    : QLabel(parent)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setRetainSizeWhenHidden(true);
    setSizePolicy(policy);
    setWordWrap(false);
}

void ElidedLabel::setRoom(int width)
{
    m_room = qMax(0, width);
    updateGeometry();
}

QSize ElidedLabel::sizeHint() const
{
    return QSize(m_room, QLabel::sizeHint().height());
}

QSize ElidedLabel::minimumSizeHint() const
{
    return QSize(0, QLabel::minimumSizeHint().height());
}

QString ElidedLabel::shownText() const
{
    // QLabel's default indent is -1, which must not widen the room: with contents 100 wide and
    // margin 2, 100 - 4 - 0 leaves 96.
    const int width = contentsRect().width() - 2 * margin() - qMax(0, indent());
    return fontMetrics().elidedText(text(), Qt::ElideRight, qMax(0, width));
}

void ElidedLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    drawFrame(&painter);
    const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    style()->drawItemText(&painter, area, int(alignment()) | Qt::TextSingleLine, palette(), isEnabled(),
                          shownText(), foregroundRole());
}

bool ElidedLabel::event(QEvent* event)
{
    // A tool tip set by the caller is left to QLabel; otherwise the full text appears only when it
    // is cut.
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        const auto* help = static_cast<QHelpEvent*>(event);
        if (shownText() != text())
            QToolTip::showText(help->globalPos(), text(), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QLabel::event(event);
}
