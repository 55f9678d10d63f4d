#pragma once
// The application settings window: report options, cache clean-up, REST
// detail level, view colours, font size, date format, language and the
// network-drive mapping. Its controls are the preferences themselves; the
// main window reads them through the getters, and eleven of them are kept
// in "setting.conf" (readSettings at start, writeSettings on every close).

#include <QColor>
#include <QFont>
#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

class QPushButton;
class wAnimatedDialog;

namespace Ui {
class ConfigWin;
}

// The drive letters offered for network mappings, "D:" to "Z:".
extern const QStringList g_driveLetters;

class ConfigWin : public QWidget
{
    Q_OBJECT

public:
    explicit ConfigWin(bool clientMode, QWidget* parent = nullptr);
    ~ConfigWin() override;

    bool isPerFiberReport() const;
    QString getTemplateName() const;
    bool isDefectOverlay() const;
    bool isGenerateReports() const;
    bool isClearImagesOnExit() const;
    bool isIncludeInspectionDetails() const;
    bool isGenerateXml() const;
    bool isGenerateJson() const;
    QColor getCrosshairColor() const;
    QColor getROIColor() const;
    QString getDateTimeFormat() const;
    // The companion instrument's address: "192.168.66.1", or
    // $ZH_INSTRUMENT_ADDRESS when it is set.
    QString getMapPath() const;

    // The point size used by the style sheet (0 or less is ignored); shown
    // from the next applyStyleSheet().
    void setFontPointSize(int size);
    void applyStyleSheet();
    void setLogoFile(QString path);

    void readSettings();
    void writeSettings();

    // Runs program with each argument passed as one argument (no command
    // interpreter), at most 30 s with the busy cursor shown; its standard
    // output as UTF-8 text (empty when it could not be started).
    QString runCommand(const QString& program, const QStringList& arguments);

    // The full path of the report logo (the instrument report uses it).
    QString logoFileName;

signals:
    void sigFontSizeChanged(int index);
    void sigSetReportformat(bool html);
    void sigTemplateChanged(QString name);
    void sigLanguageChanged(QString baseName);
    void sigCrosshairColorChange();
    void sigROIColorChange();
    void sigContinuousAutoFocus(bool on);
    void sigSetDateTimeFormat(QString format);
    void sigCloseWin();

public slots:
    void closeWindow();
    void slotGetCrosshairColor();
    void slotGetROIColor();
    void slotLogoSelection();
    void slotLanguageChanged(QString text);
    void slotToggleReportSettings(bool on);
    void slotRefreshRemoteDrives();
    void slotMapVolume();
    void slotUnMapVolume();
    void slotSendTestFile();

private:
    void fillTemplates();
    void fillLanguages();
    void pickColour(QPushButton* button, void (ConfigWin::*changeSignal)());

    QPointer<wAnimatedDialog> m_overlay;
    Ui::ConfigWin* ui;
    int m_entryMode = 0;
    bool m_clientMode;
    QFont m_font;
    QString m_mapPath;
    QHash<QString, QString> m_languageFiles;  // display name -> base name
    QHash<QString, QString> m_driveFolders;   // listed root path -> folder
};
