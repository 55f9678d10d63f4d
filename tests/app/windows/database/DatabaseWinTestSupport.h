#pragma once
// What the tests of the database windows share: the log lines, the parts of
// the windows found by name, and typing a value through the entry overlay.

#include "EntryOverlayFinder.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtMessageHandler>

class DataBaseSetup;
class DatabaseWin;
class QAbstractButton;
class QComboBox;
class QLabel;
class QLineEdit;
class wAnimatedDialog;
class wEntryWidget;
class wMetroPanel;

// Collects every log line while it lives (and passes nothing on).
class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    QStringList lines;
    QStringList warnings;
    bool contains(const QString& text) const; // any line holds the text

private:
    QtMessageHandler previous_;
};

template <typename T>
T* part(QObject* window, const char* name)
{
    T* found = window->findChild<T*>(name);
    if (!found)
        qFatal("no %s", name);
    return found;
}

wMetroPanel* tile(DataBaseSetup& setup, const char* name);
QAbstractButton* button(QObject& window, const char* name);
QComboBox* combo(DataBaseSetup& setup, const char* name);
QLabel* useLabel(DatabaseWin& win);

// What the overlay (EntryOverlayFinder.h) hosts.
wEntryWidget* entryOf();
QLineEdit* entryField();

// Opens the entry of a tile, types text into its field and presses Return.
// Returns whether the entry was taken (the overlay closed).
bool enterThroughTile(DataBaseSetup& setup, const char* tileName, const QString& text);

// One U+25CF per character.
QString dots(int count);

// A folder of its own for the user's key of the secret store, set before
// the first secret is protected.
void useOwnKeyFolder();
