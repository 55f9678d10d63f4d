#pragma once
// The status bar of the main window and what it shows: the frame rate, the
// folder of the shown image, the mouse position over an image, the version,
// and either the companion instrument's link icon and asset (client mode)
// or the clock (local mode). build() puts the labels on the base form's
// status bar; the main window's createStatusBar calls it and starts the
// clock.

#include <QCoreApplication>

class QLabel;
class QObject;
class QStatusBar;
class QTimer;

class StatusBarItems
{
    // Its texts are the main window's.
    Q_DECLARE_TR_FUNCTIONS(MainWindow)

public:
    struct Widgets {
        QStatusBar* statusbar = nullptr;  // the base form's
        QLabel* fpsLabel = nullptr;
        QLabel* pathLabel = nullptr;      // folder of the shown image
        QLabel* positionLabel = nullptr;  // "Position: (x,y,l)"
        QLabel* versionLabel = nullptr;
        QLabel* linkIconLabel = nullptr;  // client mode ":/Disconnected"
        QLabel* assetLabel = nullptr;     // client mode
        QLabel* clockLabel = nullptr;     // local mode
        QTimer* clockTimer = nullptr;     // local mode, ticks the clock
    };
    Widgets& widgets() { return m_widgets; }
    const Widgets& widgets() const { return m_widgets; }

    // The labels on widgets().statusbar: frame rate, path (the width the
    // screen leaves), version, then the link icon and the asset (client mode)
    // or the clock and its timer, made but not started, owned by timerOwner.
    void build(bool clientMode, QObject* timerOwner);
    // The clock shows this moment in format (nothing without a clock).
    void showTime(const QString& format);

    // Client mode: the bar's height once its labels are in (0 before).
    int height() const { return m_height; }
    void setHeight(int height) { m_height = height; }

private:
    Widgets m_widgets;
    int m_height = 0;
};
