#pragma once
// The metadata window: the Exif and XMP entries of the image on screen as a
// table of property and value, which it copies to the clipboard as
// tab-separated lines; the main window also looks single values up in it.
// It reads no files itself. GUI thread only.

#include <QString>
#include <QStringList>
#include <QWidget>

namespace Ui {
class MetaDataWin;
}

class MetaDataWin : public QWidget
{
    Q_OBJECT

public:
    explicit MetaDataWin(QWidget* parent = nullptr);
    ~MetaDataWin() override;

    // One row per entry, replacing the rows of an earlier call: the text
    // before the first blank is the property, all after it the value. Each
    // row is also appended to the clipboard text, which only clear empties.
    void setMetaData(const QStringList& entries);
    // The value of the first row whose property equals property exactly;
    // empty when there is none.
    QString getValue(const QString& property) const;
    // No rows and an empty clipboard text.
    void clear();

public slots:
    void closeWindow();
    // Puts the clipboard text on the system clipboard.
    void copyToClipboard();

private:
    Ui::MetaDataWin* m_ui;
    QString m_clipboardText;
};
