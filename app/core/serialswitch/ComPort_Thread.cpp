/*
 * Polls for the USB network adapter on its own thread, sending the switch command before each
 * search, and emits one signal when the adapter is there.
 */
#include "ComPort_Thread.h"

#include "SerialSwitch.h"

#include <QDebug>

ComPort_Thread::ComPort_Thread(QObject* parent) : QThread(parent) {}

// A QThread must not be destroyed while it runs, so the destructor waits.
ComPort_Thread::~ComPort_Thread() { stopWatching(); }

void ComPort_Thread::stopWatching()
{
    if (!isRunning())
        return;
    requestInterruption();
    wait();
}

void ComPort_Thread::run()
{
    qDebug() << "ComPort_Thread started";
    while (!isInterruptionRequested()) {
        if (!findComPorts())
            serialSwitchPause(1000);
        if (isInterruptionRequested())
            break;
        QString name, address;
        if (findRndisAdapter(name, address)) {
            qDebug().noquote() << "ComPort_Thread: adapter" << name << address;
            emit sigComPortSwitchOver();
            return;
        }
    }
    qDebug() << "ComPort_Thread stopped before the adapter appeared";
}
