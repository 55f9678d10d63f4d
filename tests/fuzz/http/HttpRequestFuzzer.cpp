// Arbitrary bytes through one connection's request path: the parser's
// callbacks, header and URL handling, the body limit, the REST routing and
// the route key, in up to three reads.

#include "QHttpConnection.h"
#include "QHttpRequest.h"
#include "QHttpResponse.h"
#include "QHttpServer.h"
#include "RESTRequest.h"
#include "RESTRequestListener.h"
#include "RESTServer.h"

#include <QCoreApplication>
#include <QTcpSocket>

#include <cstdint>
#include <cstring>

namespace {

// Feeds each fuzz input to a new, never connected QHttpConnection whose newRequest signal goes to
// a RESTServer with this listener registered. The application, HTTP server and REST server are
// built once and shared by later inputs; only the connection is replaced.
class Listener : public RESTRequestListener
{
    Q_OBJECT
public:
    Listener() : RESTRequestListener("/apex") {}
public slots:
    void http_get_apex_mscope_v1_state(RESTRequest* r)
    {
        r->result().status = 200;
        r->result().body = r->getBody();
    }
    void http_put_apex_STAR(RESTRequest* r)
    {
        r->result().status = 200;
        r->result().body = "{}";
    }
};

void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

struct World
{
    World()
    {
        // Static because QCoreApplication keeps references to argc and argv for its whole life.
        static int argc = 1;
        static char name[] = "fuzz";
        static char* argv[] = {name, nullptr};
        qInstallMessageHandler(quiet);
        app = new QCoreApplication(argc, argv);
        server = new QHttpServer;
        rest = new RESTServer;
        rest->addListener(new Listener);
    }
    QCoreApplication* app;
    QHttpServer* server;
    RESTServer* rest;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static World world;
    auto* connection = new QHttpConnection(new QTcpSocket, world.server);
    QObject::connect(connection, &QHttpConnection::newRequest, world.rest, &RESTServer::newRequest);
    // The first two bytes choose where the input is cut into reads.
    size_t cut1 = size, cut2 = size;
    if (size >= 2) {
        // The remainder is at most size - 2, so cut1 lies in 2..size. With size 10 and first bytes
        // 20 and 9, cut1 = 2 + 20 % 9 = 4 and cut2 = 4 + 9 % 7 = 6, giving reads of 2, 2 and 4
        // bytes.
        cut1 = 2 + data[0] % (size - 1);
        // The + 1 keeps the divisor above zero when cut1 equals size.
        cut2 = cut1 + data[1] % (size - cut1 + 1);
        if (cut1 > size)
            cut1 = size;
        if (cut2 > size)
            cut2 = size;
        connection->feed(QByteArray(reinterpret_cast<const char*>(data) + 2, int(cut1 - 2)));
        connection->feed(QByteArray(reinterpret_cast<const char*>(data) + cut1, int(cut2 - cut1)));
        connection->feed(QByteArray(reinterpret_cast<const char*>(data) + cut2, int(size - cut2)));
    } else {
        connection->feed(QByteArray(reinterpret_cast<const char*>(data), int(size)));
    }
    delete connection;
    // No event loop runs here, so deleteLater objects go only when asked for by type.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::sendPostedEvents();
    // Catches deletions requested by the events just delivered.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}

#include "HttpRequestFuzzer.moc"
