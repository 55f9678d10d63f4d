/*
 * Fills the main window's status bar with labels of fixed width and keeps their pointers in
 * Widgets for later updates. widgets().statusbar has to be set before build(), which uses it at
 * once. The mode decides whether the bar ends with the link icon and asset or with the clock, so
 * showTime() finds a label only in local mode.
 */
#include "StatusBarItems.h"

#include "Globals.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>

namespace {

constexpr int kPathLabelMargin = 450;

QLabel* fixedWidthLabel(const QString& text, int width)
{
    auto* label = new QLabel(text);
    label->setFixedWidth(width);
    return label;
}

} // namespace

void StatusBarItems::build(bool clientMode, QObject* timerOwner)
{
    Widgets& ui = m_widgets;
    ui.fpsLabel = fixedWidthLabel(tr("FPS: 0"), 100);
    ui.statusbar->addWidget(ui.fpsLabel);

    const QScreen* screen = QGuiApplication::primaryScreen();
    const int available = screen ? screen->availableGeometry().width() : 0;
    // A screen 1920 wide leaves 1920 - 450 = 1470 pixels; a narrow or absent screen gives 0
    // instead of a negative width.
    ui.pathLabel = fixedWidthLabel(QString(), qMax(0, available - kPathLabelMargin));
    ui.statusbar->addWidget(ui.pathLabel);

    ui.versionLabel = fixedWidthLabel(QString("Version: %1").arg(g_softwareVersion), 100);
    ui.statusbar->addWidget(ui.versionLabel);

    if (clientMode) {
        auto* link = new QWidget;
        auto* layout = new QHBoxLayout(link);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        ui.linkIconLabel = fixedWidthLabel(QString(), 25);
        ui.linkIconLabel->setPixmap(QPixmap(":/Disconnected"));
        ui.linkIconLabel->setToolTip(tr("Disconnected"));
        ui.assetLabel = fixedWidthLabel(QString(), 200);
        layout->addWidget(ui.linkIconLabel);
        layout->addWidget(ui.assetLabel);
        ui.statusbar->addWidget(link);
        m_height = ui.statusbar->height();
        return;
    }

    ui.clockLabel = fixedWidthLabel(QString(), 150);
    ui.statusbar->addWidget(ui.clockLabel);
    // Only made here: the caller has to connect and start it, and timerOwner deletes it.
    ui.clockTimer = new QTimer(timerOwner);
}

void StatusBarItems::showTime(const QString& format)
{
    if (m_widgets.clockLabel)
        m_widgets.clockLabel->setText(QDateTime::currentDateTime().toString(format));
}
