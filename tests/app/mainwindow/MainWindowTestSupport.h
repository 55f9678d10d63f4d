#pragma once
// What the main window's tests share: a free loopback port, the window's own
// stream and REST ports on free ones, a window made in a chosen mode, the
// message boxes on screen and the answer to the next modal dialog.

#include "Globals.h"
#include "MainWindow.h"
#include "talMessageBox.h"

#include <QApplication>
#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QTcpServer>
#include <QTimer>

#include <functional>
#include <memory>

inline quint16 freePort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

// The stream server and the REST server of each window listen on ports no
// other test uses.
inline void useFreeWindowPorts()
{
    qputenv("ZH_STREAM_PORT", QByteArray::number(freePort()));
    qputenv("ZH_REST_PORT", QByteArray::number(freePort()));
}

inline std::unique_ptr<MainWindow> makeWindow(bool clientMode)
{
    g_instrumentClientMode = clientMode;
    return std::make_unique<MainWindow>();
}

// The message boxes on screen (top-level and visible).
inline QList<talMessageBox*> visibleBoxes()
{
    QList<talMessageBox*> boxes;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<talMessageBox*>(w); box && box->isVisible())
            boxes << box;
    return boxes;
}

// Answers the next modal dialog of type Dialog as the operator would: answer
// runs once that dialog is the active modal widget.
template <class Dialog>
inline void answerNextDialog(std::function<void(Dialog*)> answer)
{
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, answer] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        timer->stop();
        timer->deleteLater();
        answer(dialog);
    });
    timer->start();
}
