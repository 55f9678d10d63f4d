#pragma once
// The instrument client on a thread of its own, as the program runs it:
// started with the client moved onto it, ended with the client deleted on
// that thread (its network objects belong there).

#include "RavlinThread.h"

#include <QMetaObject>
#include <QThread>

inline QThread* startClientThread(RavlinThread* client)
{
    auto* thread = new QThread;
    client->moveToThread(thread);
    thread->start();
    return thread;
}

inline void endClientThread(RavlinThread*& client, QThread*& thread)
{
    RavlinThread* doomed = client;
    QMetaObject::invokeMethod(doomed, [doomed] { delete doomed; }, Qt::BlockingQueuedConnection);
    client = nullptr;
    thread->quit();
    thread->wait();
    delete thread;
    thread = nullptr;
}
