#pragma once
// The dark look that the on-screen keyboard and keypad share, applied by
// their forms.

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QRect>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class talButton;

namespace EntryLook {

// The entry widget's own palette: #303030 window and buttons, white text,
// (24,24,24) text when disabled.
QPalette darkPalette();
// The program's font (Arial) at a point size.
QFont pointFont(int pointSize);
// Sets one role: normal in the active and inactive groups, disabled in the
// disabled group.
void setRole(QWidget* widget, QPalette::ColorRole role, const QColor& normal, const QColor& disabled);

// The entry widget itself: dark palette, font, strong focus, filled.
void styleEntry(QWidget* entry, QSize size, int pointSize);
// A plain box of width 2 in (102,102,102).
void styleBorder(QFrame* frame, const QRect& geometry);
// A key never takes the focus, 14 pt on (66,66,66).
void styleKey(QPushButton* key);
// An icon of the resources at 32 x 32.
void setKeyIcon(QPushButton* key, const char* resource);
// The close key's pictures.
void styleCloseKey(talButton* key, const QRect& geometry);
// White title, (121,125,121) when disabled.
void styleTitle(QLabel* title, const QRect& geometry, int pointSize);
// Black on white, (24,24,24) on #303030 when disabled.
void styleField(QLineEdit* field, const QRect& geometry, int pointSize, QColor disabledBase);
// Black on orange, centred, 16 pt, "Error Message" until a warning.
void styleWarning(QLabel* warning, const QRect& geometry);

// What both entry forms hold besides their keys, made, named ("fraBorder",
// "pbClose", "lblTitle", "txtValue") and styled: the border over the whole
// entry widget, the close key at (10, 10), the title and the text field.
struct CommonParts
{
    QFrame* border;
    talButton* close;
    QLabel* title;
    QLineEdit* field;
};
struct CommonLayout
{
    QSize size;
    QRect title;
    int titlePointSize;
    QRect field;
    int fieldPointSize;
    QColor fieldDisabledBase;
};
CommonParts buildCommonParts(QWidget* entry, const CommonLayout& layout);

} // namespace EntryLook
