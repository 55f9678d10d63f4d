#pragma once
// The serial switch-over watcher: started when the link to the companion
// instrument drops, it sends the serial switch command again and again
// (pausing 1 s after a failed send) until the USB network adapter is
// present, then announces the switch-over and ends. It touches no other
// object; the main window hears it through its signal only.
//
// It can be stopped: an interruption request (requestInterruption, or
// stopWatching, which also waits) ends the loop between its steps and
// within its pauses, so a program that closes while the adapter never
// appears is not held up.

#include <QThread>

class ComPort_Thread : public QThread
{
    Q_OBJECT
public:
    explicit ComPort_Thread(QObject* parent = nullptr);
    // Stops a running watcher and waits for it.
    ~ComPort_Thread() override;

    // Asks a running watcher to stop and waits until it has ended.
    void stopWatching();

signals:
    void sigComPortSwitchOver();

protected:
    void run() override;
};
