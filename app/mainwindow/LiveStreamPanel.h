#pragma once
// The live stream panel of the main window: the companion instrument's
// stream view (the window's streamJpeg) with the pan and focus sliders and
// "AF". The main window's createStreamPanel calls build().

#include <QCoreApplication>

class MainWindow;
class QPushButton;
class QSlider;
class QWidget;

class LiveStreamPanel
{
    // Its texts are the main window's.
    Q_DECLARE_TR_FUNCTIONS(MainWindow)

public:
    struct Widgets {
        QWidget* streamPanel = nullptr;
        QSlider* panSlider = nullptr;
        QSlider* focusSlider = nullptr;
        QPushButton* afBtn = nullptr;
    };
    Widgets& widgets() { return m_widgets; }
    const Widgets& widgets() const { return m_widgets; }

    // The panel with the stream view (when there is one) above the pan
    // slider, the focus slider and "AF"; both sliders start disabled. The
    // controls come from the window's factories.
    void build(MainWindow& window, QWidget* streamView);

private:
    Widgets m_widgets;
};
