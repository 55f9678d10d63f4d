#pragma once
// Shared pieces of the image-view tests: a shown view whose scene
// coordinates equal its viewport coordinates, and mouse, wheel and key
// events sent the way the window system delivers them.

#include "FeatureRecords.h"
#include "snapshotScene.h"
#include "snapshotView.h"

#include <QApplication>
#include <QGraphicsItem>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>

#include <memory>

namespace viewtest {

// A gradient picture, so that a crop shows where it was taken from.
inline QImage gradientImage(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, (x + y) % 256));
    }
    return image;
}

// A fresh cladding record at (x, y) with its diameter in pixels.
inline ZH_Cladding claddingAt(float x, float y, float diameterPix)
{
    ZH_Cladding cladding = freshCladding();
    cladding.centerX = x;
    cladding.centerY = y;
    cladding.diameterPix = diameterPix;
    return cladding;
}

// A shown view of 320 x 260 with a 200 x 150 picture at scale 1, the
// picture's top left at the viewport's top left.
inline std::unique_ptr<snapshotView> shownView(const QString& name = "mainSnapShotView", bool mini = false,
                                               bool live = false)
{
    auto view = std::make_unique<snapshotView>(mini);
    view->setObjectName(name);
    view->resize(320, 260);
    view->show();
    if (!QTest::qWaitForWindowExposed(view.get()))
        return nullptr;
    view->setImage(gradientImage(200, 150), live);
    view->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    view->resetTransform();
    return view;
}

inline void mouse(snapshotView& view, QEvent::Type type, QPoint pos, Qt::MouseButton button = Qt::LeftButton,
                  Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, QPointF(pos), QPointF(view.viewport()->mapToGlobal(pos)),
                      type == QEvent::MouseMove ? Qt::NoButton : button, buttons, modifiers);
    QApplication::sendEvent(view.viewport(), &event);
}

inline void press(snapshotView& view, QPoint pos, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                  Qt::MouseButton button = Qt::LeftButton)
{
    mouse(view, QEvent::MouseButtonPress, pos, button, modifiers);
}

inline void move(snapshotView& view, QPoint pos)
{
    mouse(view, QEvent::MouseMove, pos);
}

inline void release(snapshotView& view, QPoint pos, Qt::MouseButton button = Qt::LeftButton)
{
    mouse(view, QEvent::MouseButtonRelease, pos, button);
}

// A whole drag with the left button: press, a move half way, a move to the
// end with a repaint (the previews are built while painting), release.
inline void drag(snapshotView& view, QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    press(view, from, modifiers);
    move(view, (from + to) / 2);
    move(view, to);
    view.viewport()->repaint();
    release(view, to);
}

inline void wheel(snapshotView& view, QPoint pos, int delta)
{
    QWheelEvent event(QPointF(pos), QPointF(view.viewport()->mapToGlobal(pos)), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view.viewport(), &event);
}

inline void key(snapshotView& view, int code)
{
    QKeyEvent event(QEvent::KeyPress, code, Qt::NoModifier);
    QApplication::sendEvent(&view, &event);
}

// Items of the toolkit type T in the scene.
template <class T>
QList<T*> sceneItems(snapshotView& view)
{
    QList<T*> found;
    for (QGraphicsItem* item : view.imageScene()->items()) {
        if (item->type() == T::Type)
            found << static_cast<T*>(item);
    }
    return found;
}

} // namespace viewtest
