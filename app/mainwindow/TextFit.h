#pragma once
// Keeps a text button's text whole: its minimum size follows its text, icon
// and font (also after a style sheet changes the font), so that a crowded
// layout squeezes it no further than that.

class QPushButton;

void keepTextWhole(QPushButton* button);
