/*
 * Shows the instrument's frames in a label and passes them on to the image server. The client is
 * moved to a thread of its own, so its signals reach this widget and the ServerThread object
 * queued, on the GUI thread. startStreamJpeg() must be called before anything arrives; until then
 * the disconnected picture stays.
 */
#include "StreamJpeg.h"

#include "ServerThread.h"
#include "StreamThread.h"

#include <QDebug>
#include <QGridLayout>
#include <QLabel>
#include <QMetaObject>
#include <QMutexLocker>
#include <QThread>

StreamJpeg::StreamJpeg(QWidget* parent) : QWidget(parent)
{
    setObjectName("StreamJpeg");
    resize(325, 450);
    setWindowTitle("StreamJpeg");
    gridLayout = new QGridLayout(this);
    gridLayout->setObjectName("gridLayout");
    gridLayout->setContentsMargins(0, 0, 0, 0);
    lblImage = new QLabel(this);
    lblImage->setObjectName("lblImage");
    gridLayout->addWidget(lblImage, 0, 0);

    showPicture(":/Disconnect");

    m_client = new StreamThread;
    m_clientThread = new QThread;
    connect(m_client, &StreamThread::sigResultReady, this, &StreamJpeg::slotResultReady);
    connect(m_client, &StreamThread::sigDisplayError, this, &StreamJpeg::slotDisplayError);
    m_serverThread = new ServerThread;
    connect(m_client, &StreamThread::sigResultReady, m_serverThread, &ServerThread::slotResultReady);
    m_client->moveToThread(m_clientThread);
    m_serverThread->start(QThread::InheritPriority);
}

StreamJpeg::~StreamJpeg()
{
    m_serverThread->quit();
    m_serverThread->wait();
    delete m_serverThread;
    qDebug() << "delete serverThread";
    qDebug() << "stopStreamJpeg()";
    // The client's socket and timer belong to its thread: closed there.
    if (m_clientThread->isRunning()) {
        // A blocking call needs a running event loop on the other side: without the isRunning()
        // check, a view that was never started would wait here forever.
        StreamThread* client = m_client;
        QMetaObject::invokeMethod(m_client, [client] { client->shutdown(); }, Qt::BlockingQueuedConnection);
    }
    m_clientThread->quit();
    m_clientThread->wait();
    delete m_clientThread;
    qDebug() << "delete jpegThread";
    delete m_client;
    qDebug() << "delete streamThread";
}

void StreamJpeg::setHost(const QString& host) { m_client->host = host; }

void StreamJpeg::startStreamJpeg()
{
    qDebug() << "startStreamJpeg";
    m_clientThread->start(QThread::InheritPriority);
    QMutexLocker lock(&m_client->mutex);
    // Queued, so that the timer and socket are created on the client's thread once its event loop
    // runs.
    QMetaObject::invokeMethod(m_client, [client = m_client] { client->startStream(); }, Qt::QueuedConnection);
}

void StreamJpeg::showPicture(const QString& resource)
{
    lblImage->setPixmap(QPixmap(resource));
    lblImage->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
}

void StreamJpeg::slotResultReady(double rate, QPixmap frame)
{
    emit sigRefreshRate(StreamThread::rateText(rate));
    setMinimumSize(frame.size());
    // Fills the label and lets the overflow be cropped: a 640 by 480 frame in an 800 by 800 label
    // becomes about 1066 by 800.
    lblImage->setPixmap(frame.scaled(lblImage->size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
    // Keeps the pixmap's size from driving the layout.
    lblImage->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
}

void StreamJpeg::slotDisplayError(QString state)
{
    showPicture(state == "Disconnect" ? ":/Disconnect" : ":/ReConnect");
}
