#pragma once
// The key handling shared by the program's image buttons and switches: they
// are pressed by Return or Enter only (never by the space bar), and the arrow
// keys walk the focus chain so that a window can be run from a keypad.

#include <functional>

class QAbstractButton;
class QKeyEvent;

// Return and Enter accept the event and give a 120 ms animated click. When
// moveFocus is set, Left and Up call it with false (previous widget), Right
// and Down with true (next widget); every other key is ignored, so that it
// travels on to the parent. moveFocus stands for the button's protected
// focusPreviousChild() / focusNextChild().
void handleButtonKey(QAbstractButton* button, QKeyEvent* event,
                     const std::function<void(bool next)>& moveFocus);
