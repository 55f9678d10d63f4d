#pragma once
// A test on the companion instrument as the main window runs it: starting
// it, one image per end face of the result with the instrument's zones,
// cladding, defects and scratches, the files of the result, the verdict, the
// errors, and the REST API's view of it (the endpoint object, the release of
// a waiting test run).
//
// The main window keeps the slots of the flow and forwards them here; the
// file names of the last result keep their names as the main window's
// members (references into this flow's state).

#include "FeatureRecords.h"
#include "RavlinAPI.h"
#include "RestListenerHost.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class MainWindow;
class RESTRequestListener;

class RemoteTestFlow
{
public:
    explicit RemoteTestFlow(MainWindow& window);
    ~RemoteTestFlow();
    RemoteTestFlow(const RemoteTestFlow&) = delete;
    RemoteTestFlow& operator=(const RemoteTestFlow&) = delete;

    // The instrument model's and the instrument client's signals of the
    // flow to the main window's slots (both modes; they never fire in local
    // mode).
    void connectSignals();

    // The REST side: the endpoint object of the REST thread (made on that
    // thread) and what it reads of the window.
    RESTRequestListener* createRestListener();
    // The remote test ended: a waiting GET test/run is released with its
    // result (empty errorText) or with that error, which a later GET
    // test/result also serves. Nothing is released when none waits.
    void releaseRemoteTestWait(const QString& errorText);
    // GET test/result: the error of a failed last test, else getTestResult.
    RestTestResult restTestResult();
    // The stored result rewritten with the saved file names and the report.
    QByteArray getTestResult();

    // The instrument-client branches of slotStartTest and
    // slotCaptureAnalyzeImage.
    void startRemoteTest();
    void captureAnalyzeRemote();
    // The verdict banner cleared and the file names of the last result
    // forgotten.
    void clearRemoteResult();

    // One end face of the result; index counts from 1.
    void endFace(RavlinAPI::EndFace* endFace, int index);
    void addParticle(Particle* defect, ZH_Cladding* cladding, QList<ZH_Point> points);
    void addScratch(Scratch* scratch, ZH_Cladding* cladding, float nmPerPixel);
    void addZone(const RavlinAPI::zoneDefinition& zone);
    // Tables, files, verdict, release.
    void showResults();
    // Report jobs for the last remote result; the path of the report file
    // posted (per fibre: the first end face's), empty when none was posted.
    QString generateReports();
    // "Load File Set": shows a saved remote result; writes no result file
    // or report, sends nothing to the instrument and releases nothing.
    void loadResultFile(const QString& path);
    // The error banner for an error code or text, and the release.
    void errorResult(const QString& code);

    // File names of the last remote result, by end face, its base name and
    // folder, and the report file posted for it (empty: none).
    QStringList& fibreImageNames() { return m_fibreImageNames; }
    QStringList& lowMagImageNames() { return m_lowMagImageNames; }
    QStringList& overlayImageNames() { return m_overlayImageNames; }
    QString& testBaseName() { return m_testBaseName; }
    QString& endFaceFolder() { return m_endFaceFolder; }
    QString& reportPath() { return m_reportPath; }

private:
    MainWindow& w;
    QStringList m_fibreImageNames;
    QStringList m_lowMagImageNames;
    QStringList m_overlayImageNames;
    QString m_testBaseName;
    QString m_endFaceFolder;
    QString m_reportPath;
    // The connector picture's file of the result being shown (written once).
    QString m_connectorImageName;
    // A remote test runs from its start to its result or error; the error
    // that ended the last one (empty after a result).
    bool m_active = false;
    QString m_error;
    // Size of the fibre image being shown.
    int m_captureWidth = 0;
    int m_captureHeight = 0;
    std::unique_ptr<RestListenerHost> m_restHost;
};
