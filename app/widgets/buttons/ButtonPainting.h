#pragma once
// Small drawing steps shared by the self-painted buttons.

class QPainter;
class QWidget;

// The keyboard-focus mark: a white dotted one-pixel frame along the edge.
void drawFocusFrame(QPainter& painter, const QWidget* widget);
