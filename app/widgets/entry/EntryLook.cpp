/*
 * Gives the on-screen entry forms their dark look and makes the widgets they have in common.
 * buildCommonParts() styles the entry widget first, then creates each child and passes it to the
 * matching style function. Colours of single widgets go through setRole(), which edits the
 * widget's current palette, so roles it is not given keep their brushes. No state is kept here:
 * sizes and positions come from the caller or are literals.
 */
#include "EntryLook.h"

#include "Globals.h"
#include "talButton.h"

#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace EntryLook {

QPalette darkPalette()
{
    QPalette pal;
    const QColor dark(0x30, 0x30, 0x30);
    // A QPalette holds separate brushes for each group, so each role is set three times. In the
    // disabled group Base and AlternateBase take the window colour, which makes a disabled field
    // blend into its surroundings.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = group == QPalette::Disabled;
        const QColor text = disabled ? QColor(24, 24, 24) : QColor(Qt::white);
        pal.setBrush(group, QPalette::Window, dark);
        pal.setBrush(group, QPalette::Button, dark);
        pal.setBrush(group, QPalette::WindowText, text);
        pal.setBrush(group, QPalette::Text, text);
        pal.setBrush(group, QPalette::ButtonText, text);
        pal.setBrush(group, QPalette::BrightText, QColor(Qt::white));
        pal.setBrush(group, QPalette::Base, disabled ? dark : QColor(Qt::black));
        pal.setBrush(group, QPalette::AlternateBase, disabled ? dark : QColor(24, 24, 24));
        pal.setBrush(group, QPalette::Shadow, QColor(Qt::black));
        pal.setBrush(group, QPalette::Light, QColor(72, 72, 72));
        pal.setBrush(group, QPalette::Midlight, QColor(60, 60, 60));
        pal.setBrush(group, QPalette::Dark, QColor(24, 24, 24));
        pal.setBrush(group, QPalette::Mid, QColor(32, 32, 32));
        pal.setBrush(group, QPalette::ToolTipBase, QColor(255, 255, 220));
        pal.setBrush(group, QPalette::ToolTipText, QColor(Qt::black));
    }
    return pal;
}

QFont pointFont(int pointSize)
{
    // Works on a copy, so the shared g_font12 keeps its own size.
    QFont f = g_font12;
    f.setPointSize(pointSize);
    return f;
}

void setRole(QWidget* widget, QPalette::ColorRole role, const QColor& normal, const QColor& disabled)
{
    // The edit is made on a copy and takes effect only through setPalette() below. Calls for
    // different roles add up, which styleField() relies on for Text and Base.
    QPalette pal = widget->palette();
    pal.setBrush(QPalette::Active, role, normal);
    pal.setBrush(QPalette::Inactive, role, normal);
    pal.setBrush(QPalette::Disabled, role, disabled);
    widget->setPalette(pal);
}

void styleEntry(QWidget* entry, QSize size, int pointSize)
{
    entry->resize(size);
    entry->setFont(pointFont(pointSize));
    entry->setPalette(darkPalette());
    entry->setFocusPolicy(Qt::StrongFocus);
    // A child widget does not paint its own background by default; without this the parent would
    // show between the keys.
    entry->setAutoFillBackground(true);
}

void styleBorder(QFrame* frame, const QRect& geometry)
{
    frame->setGeometry(geometry);
    frame->setFrameShape(QFrame::Box);
    frame->setFrameShadow(QFrame::Plain);
    frame->setLineWidth(2);
    // A Plain frame is drawn in the WindowText colour, so this is the role that colours the
    // border.
    setRole(frame, QPalette::WindowText, QColor(102, 102, 102), QColor(102, 102, 102));
}

void styleKey(QPushButton* key)
{
    // Pressing a key must not take the focus from the text field, where the typed text goes.
    key->setFocusPolicy(Qt::NoFocus);
    key->setAutoDefault(false);
    key->setFont(pointFont(14));
    setRole(key, QPalette::Button, QColor(66, 66, 66), QColor(66, 66, 66));
}

void setKeyIcon(QPushButton* key, const char* resource)
{
    key->setIcon(QIcon(QPixmap(resource)));
    key->setIconSize(QSize(32, 32));
}

void styleCloseKey(talButton* key, const QRect& geometry)
{
    key->setGeometry(geometry);
    key->setOffImage(QPixmap(":/BackArrowIcon"));
    key->setDownImage(QPixmap(":/BackArrowIconLit"));
    key->setIndentText(true);
}

void styleTitle(QLabel* title, const QRect& geometry, int pointSize)
{
    title->setGeometry(geometry);
    title->setFont(pointFont(pointSize));
    title->setWordWrap(true);
    setRole(title, QPalette::WindowText, Qt::white, QColor(121, 125, 121));
}

void styleField(QLineEdit* field, const QRect& geometry, int pointSize, QColor disabledBase)
{
    field->setGeometry(geometry);
    field->setFont(pointFont(pointSize));
    setRole(field, QPalette::Text, Qt::black, QColor(24, 24, 24));
    setRole(field, QPalette::Base, Qt::white, disabledBase);
}

void styleWarning(QLabel* warning, const QRect& geometry)
{
    warning->setGeometry(geometry);
    warning->setFont(pointFont(16));
    warning->setText("Error Message");
    warning->setAlignment(Qt::AlignCenter);
    warning->setWordWrap(true);
    // A label paints no background by itself; the Window colour set below shows only with this on.
    warning->setAutoFillBackground(true);
    setRole(warning, QPalette::Window, QColor(252, 175, 62), QColor(252, 175, 62));
    setRole(warning, QPalette::WindowText, Qt::black, Qt::black);
}

CommonParts buildCommonParts(QWidget* entry, const CommonLayout& layout)
{
    // Children created below inherit this font and palette, and their own style functions then
    // override parts of it.
    styleEntry(entry, layout.size, 12);
    CommonParts parts;
    // Created first, so it stacks beneath its later siblings. Above them, a frame as large as the
    // entry would catch their mouse clicks.
    parts.border = new QFrame(entry);
    parts.border->setObjectName("fraBorder");
    styleBorder(parts.border, QRect(QPoint(0, 0), layout.size));
    parts.close = new talButton(entry);
    parts.close->setObjectName("pbClose");
    styleCloseKey(parts.close, QRect(10, 10, 81, 81));
    parts.title = new QLabel(entry);
    parts.title->setObjectName("lblTitle");
    styleTitle(parts.title, layout.title, layout.titlePointSize);
    parts.field = new QLineEdit(entry);
    parts.field->setObjectName("txtValue");
    styleField(parts.field, layout.field, layout.fieldPointSize, layout.fieldDisabledBase);
    return parts;
}

} // namespace EntryLook
