#pragma once
// Instrument-client mode: the panel and status-bar controls that follow the
// companion instrument (profiles, connector layouts, tip, test information,
// pan and focus), the link state and its recovery through the serial
// switch-over watcher, the state word of the REST API, and the instrument
// settings window with its diagnostics download and firmware upgrade.
//
// The controls are the main window's (its builders make them); the main
// window keeps the slots and forwards them here, and the connections reach
// those slots. What the instrument reports is told apart from what the REST
// API asks by the caller (fromInstrument).

#include "ComPort_Thread.h"

#include <QList>
#include <QString>
#include <QStringList>

class MainWindow;
class QObject;
class QSlider;

class InstrumentLinkPanel
{
public:
    explicit InstrumentLinkPanel(MainWindow& window);
    InstrumentLinkPanel(const InstrumentLinkPanel&) = delete;
    InstrumentLinkPanel& operator=(const InstrumentLinkPanel&) = delete;

    // The connections of the instrument model, the instrument client, the
    // watcher, the settings window and the panel controls that exist (each
    // made once, however often this runs).
    void connectSignals();

    // "disconnected", "testing", "tip", "error", "tested" or "idle".
    QString testState() const;

    void setProfiles(const QStringList& names, const QStringList& indices);
    void setConnectors(const QStringList& names, const QStringList& indices);
    void showSelectedProfile(const QString& name);
    void showSelectedConnector(const QString& name);
    void selectProfile(int row);
    void selectConnector(int row);
    void tipChanged(const QString& partNumber);
    void setTestInfo(const QStringList& fields);
    void clearTestInfo();

    void enableState(bool ready);
    void assetInfo(const QString& model, const QString& serialNo, const QString& swVersion);
    void linkChanged(bool connected);
    void comPortSwitchOver();

    void showPanPosition(int steps, bool fromInstrument);
    void showFocusPosition(int steps, bool fromInstrument);
    void setPanRange(int minimum, int maximum, bool fromInstrument);
    void movePan(int steps);
    void moveFocus(int steps);

    void showMicroscope(bool show);
    void microscopeWinClosed();
    void startDiagnostics();
    void diagnosticsDownloaded();
    void startUpgrade();

    // The instrument's index of the entry in each row of the profile and
    // connector combo boxes.
    QList<int>& profileIndexList() { return m_profileIndexList; }
    QList<int>& connectorIndexList() { return m_connectorIndexList; }
    // The link to the instrument as last reported (down until the first
    // report).
    bool& linkUp() { return m_linkUp; }
    // The serial switch-over watcher.
    ComPort_Thread& comPortThread() { return m_comPortThread; }

    // The instrument's address as the settings give it ("host:port").
    void setAddress(const QString& address) { m_address = address; }
    // After useAddress, with "http://" in front.
    const QString& address() const { return m_address; }
    // Instrument-client mode: the instrument client is given the address
    // with "http://" in front; the host part as the settings give it is
    // returned (the stream's host).
    QString useAddress();

private:
    // Empty verdict banner on the background colour.
    void clearVerdictBanner();
    // While the link is down the instrument is asked again, one request at
    // a time.
    void scheduleRetry();
    void showLinkLost();
    // Shows a position read back (not sent back) or sets one asked through
    // the REST API (the slider's own change moves the instrument).
    void showSliderPosition(QSlider* slider, void (MainWindow::*move)(int), int steps, bool fromInstrument);

    MainWindow& w;
    QString m_address;
    QList<int> m_profileIndexList;
    QList<int> m_connectorIndexList;
    bool m_linkUp = false;
    // A retry is pending until its pause has passed.
    bool m_retryPending = false;
    ComPort_Thread m_comPortThread;
};
