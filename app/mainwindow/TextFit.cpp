/*
 * Derives a push button's minimum size from its text, icon and font, so that a layout cannot
 * squeeze it below that. keepTextWhole() measures once and leaves an event filter on the button
 * that measures again when the font or style changes.
 */
#include "TextFit.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPushButton>
#include <QStyle>

namespace {

constexpr int kMinimumSide = 25;

void fit(QPushButton* button)
{
    if (button->text().isEmpty())
        return;
    QStyle* style = button->style();
    const int frame = style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
    const int margin = style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
    const QFontMetrics metrics(button->font());
    const QSize text = metrics.size(Qt::TextShowMnemonic, button->text());
    const bool icon = !button->icon().isNull();
    // Text 80 wide, an icon of 16, frame 2 and margin 6 give 80 + 20 + 4 + 6 = 110.
    const int width = text.width() + (icon ? button->iconSize().width() + 4 : 0) + 2 * frame + margin;
    const int height = qMax(text.height(), icon ? button->iconSize().height() : 0) + 2 * frame;
    // A larger minimum set by the builder stays.
    button->setMinimumWidth(qMax(button->minimumWidth(), qMax(kMinimumSide, width)));
    button->setMinimumHeight(qMax(button->minimumHeight(), qMax(kMinimumSide, height)));
}

class TextFitFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::FontChange:
        case QEvent::StyleChange:
        case QEvent::Polish:
            if (auto* button = qobject_cast<QPushButton*>(watched))
                fit(button);
            break;
        default:
            break;
        }
        // The button still has to handle the event itself; the filter only watches.
        return false;
    }
};

} // namespace

void keepTextWhole(QPushButton* button)
{
    if (!button)
        return;
    fit(button);
    // The filter is the button's child and is deleted with it. Each call installs another one, so
    // call this once per button.
    button->installEventFilter(new TextFitFilter(button));
}
