#pragma once
// The report worker: turns a local inspection or a companion-instrument test
// into a PDF or HTML document made from a report template. It lives on a
// thread of its own; the main window posts requests through the invoke
// operations, which copy on the calling thread what the report needs, so the
// worker never touches the image record, the instrument model or the form.

#include "ReportData.h"

#include <QByteArray>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>

class DutFieldsServices;
class RavlinAPI;
class talImage;

class cReports : public QObject {
    Q_OBJECT
public:
    explicit cReports(QObject* parent = nullptr);

    // 1 PDF, any other value HTML; set from the GUI thread, read at each
    // report.
    void setOutputMode(int mode) { m_outputMode.store(mode); }
    int outputMode() const { return m_outputMode.load(); }

    // Where the device-under-test texts come from; without one, the main
    // window (g_mainWindow) when it provides them, else empty texts.
    void setDutFields(DutFieldsServices* fields) { m_dutFields = fields; }

    // Post a request to the worker's thread (queued); the copies are taken
    // here, on the caller's thread.
    // firstFibre: the connector's number of the image's first fibre.
    void invokeGenerateReport(talImage* image, QString imagePath, QString outputBase, int firstFibre = 1);
    // The report of one fibre of the image: its cladding at that index of the
    // image's claddings, shown as the connector's fibre fibreNumber.
    void invokeGenerateFibreReport(talImage* image, QString imagePath, QString outputBase, int cladding,
                                   int fibreNumber);
    void invokeGenerateRavlinReport(RavlinAPI* api, QStringList lowMagImages,
                                    QStringList highMagImages, QString outputBase,
                                    QString templateName, QString logoPath, bool perFiber,
                                    int fiber);

    // PDF (output mode 1, A4, high resolution) or UTF-8 HTML; true only when
    // the file was written whole with content.
    bool writeReport(const QString& html, const QString& path);

    // True once a template with content is loaded; a report that fills a
    // template is not written without one. Read from any thread.
    bool hasTemplate() const { return m_hasTemplate.load(); }

public slots:
    // Loads "%1/templates/%2" under the program folder; a file that does not
    // open keeps the previous template.
    void slotTemplateChanged(QString name);

    // The local report; true when it was written. The image form reads the
    // record on the calling thread.
    bool slotGenerateReport(talImage* image, QString imagePath, QString outputBase);
    bool slotGenerateReport(LocalReportData request);

    // The instrument report, announced by sigReportPrinted. The model form
    // reads the model on the calling thread.
    void slotGenerateRavlinReport(RavlinAPI* api, QStringList lowMagImages,
                                  QStringList highMagImages, QString outputBase,
                                  QString templateName, QString logoPath, bool perFiber,
                                  int fiber);
    void slotGenerateRavlinReport(InstrumentReportData request);

signals:
    // The written instrument report's path; empty when it was not written.
    void sigReportPrinted(QString path);
    // A report that needs the template was asked for while none is loaded:
    // nothing was written at path.
    void sigReportNotWritten(QString path);

private:
    DutTexts dutTexts() const;
    QString outputPath(const QString& outputBase) const;

    bool refusedWithoutTemplate(const QString& path);

    std::atomic<int> m_outputMode{1};
    QByteArray m_template;
    std::atomic<bool> m_hasTemplate{false};
    QMutex m_requestLock;
    DutFieldsServices* m_dutFields = nullptr;
};
