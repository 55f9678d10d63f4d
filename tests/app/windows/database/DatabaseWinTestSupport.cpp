/*
 * Gives the database window tests a recorder for Qt log messages, shortcuts to named child widgets
 * and a way to type into the entry overlay. The recorder works through one file-wide pointer,
 * which its constructor sets and its destructor clears, so a test should keep one instance alive
 * at a time. The widget lookups go through part(), which ends the run when a name is missing,
 * whereas the overlay getters return null while nothing is hosted.
 */
#include "DatabaseWinTestSupport.h"

#include "DataBaseSetup.h"
#include "DatabaseWin.h"
#include "wAnimatedDialog.h"
#include "wEntryWidget.h"
#include "wMetroPanel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

namespace {
LogCapture* g_capture = nullptr;

void capture(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (!g_capture)
        return;
    g_capture->lines << text;
    // Debug and info messages land in lines alone; warnings and criticals land in both lists.
    if (type == QtWarningMsg || type == QtCriticalMsg)
        g_capture->warnings << text;
}
} // namespace

LogCapture::LogCapture()
{
    g_capture = this;
    previous_ = qInstallMessageHandler(capture);
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(previous_);
    g_capture = nullptr;
}

bool LogCapture::contains(const QString& text) const
{
    for (const QString& line : lines)
        if (line.contains(text))
            return true;
    return false;
}

wMetroPanel* tile(DataBaseSetup& setup, const char* name)
{
    return part<wMetroPanel>(&setup, name);
}

QAbstractButton* button(QObject& window, const char* name)
{
    return part<QAbstractButton>(&window, name);
}

QComboBox* combo(DataBaseSetup& setup, const char* name)
{
    return part<QComboBox>(&setup, name);
}

QLabel* useLabel(DatabaseWin& win)
{
    return part<QLabel>(&win, "lblDBuse");
}

wEntryWidget* entryOf()
{
    wAnimatedDialog* overlay = overlayOf();
    return overlay ? qobject_cast<wEntryWidget*>(overlay->entryWidget()) : nullptr;
}

QLineEdit* entryField()
{
    wEntryWidget* entry = entryOf();
    return entry ? entry->findChild<QLineEdit*>("txtValue") : nullptr;
}

bool enterThroughTile(DataBaseSetup& setup, const char* tileName, const QString& text)
{
    QTest::mouseClick(tile(setup, tileName), Qt::LeftButton);
    QLineEdit* field = entryField();
    if (!field)
        qFatal("no entry opened for %s", tileName);
    field->selectAll();
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
    // A taken value both hides the overlay and leaves it without an entry widget, so a refused one
    // shows up as false.
    return !overlayOf()->isVisible() && entryOf() == nullptr;
}

QString dots(int count)
{
    return QString(count, QChar(0x25CF));
}

void useOwnKeyFolder()
{
    // Static, so the folder outlives this call and stays in place while the variable points at it.
    static QTemporaryDir keys;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(keys.path()));
}
