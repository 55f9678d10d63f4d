#pragma once
// Reaching the keys and the text field of an on-screen keyboard or keypad
// by their object names, and pressing a key with the mouse.

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace entrytest {

inline QPushButton* key(QWidget& entry, const QString& name)
{
    auto* button = entry.findChild<QPushButton*>(name);
    if (!button)
        qFatal("no key %s", qPrintable(name));
    return button;
}

inline QLineEdit* field(QWidget& entry)
{
    return entry.findChild<QLineEdit*>("txtValue");
}

inline void press(QWidget& entry, const QString& name)
{
    QTest::mouseClick(key(entry, name), Qt::LeftButton);
}

}  // namespace entrytest
