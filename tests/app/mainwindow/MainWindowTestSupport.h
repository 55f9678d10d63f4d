#pragma once
// What the main window's tests share: a free loopback port, the window's own
// stream and REST ports on free ones, and a window made in a chosen mode.

#include "Globals.h"
#include "MainWindow.h"

#include <QByteArray>
#include <QHostAddress>
#include <QTcpServer>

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
