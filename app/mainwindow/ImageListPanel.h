#pragma once
// The image list of the main window ("Images" dock): one thumbnail per open
// image, locked (Delete removes nothing) in instrument-client mode. The main
// window's createImageList calls build().

class talListWidget;

class ImageListPanel
{
public:
    struct Widgets {
        talListWidget* imageListWidget = nullptr;
    };
    Widgets& widgets() { return m_widgets; }
    const Widgets& widgets() const { return m_widgets; }

    // The list in icon mode, single selection, no dragging; locked in
    // instrument-client mode.
    void build(bool clientMode);

private:
    Widgets m_widgets;
};
