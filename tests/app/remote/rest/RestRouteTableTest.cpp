// The routes the program's REST listener serves against the paths its API
// must serve (the companion instrument's own API, which other programs
// drive through this one): every path of the table reaches its endpoint
// through the routing layer's own slot lookup, and the listener serves no
// route the table does not list. A route slot renamed, dropped or shadowed
// by an earlier one fails here.

#include "RESTRequest.h"
#include "talListener.h"

#include <QMetaMethod>
#include <QSet>
#include <QtTest>

namespace {

struct ApiRoute {
    const char* method;  // the routing layer's method name
    const char* path;    // as clients write it
    const char* slot;    // the endpoint that serves it
};

// The API, in the listener's declaration order.
const ApiRoute kApi[] = {
    {"HTTP_GET", "/", "http_get_"},
    {"HTTP_GET", "/apex/mscope/v1/state", "http_get_apex_mscope_v1_state"},
    {"HTTP_POST", "/apex/mscope/v1/test/start", "http_post_apex_mscope_v1_test_start"},
    {"HTTP_GET", "/apex/mscope/v1/test/run", "http_get_apex_mscope_v1_test_run"},
    {"HTTP_GET", "/apex/mscope/v1/test/result", "http_get_apex_mscope_v1_test_result"},
    {"HTTP_GET", "/apex/mscope/v1/config/tips/attached", "http_get_apex_mscope_v1_config_tips_attached"},
    {"HTTP_GET", "/apex/mscope/v1/config/profiles/selected", "http_get_apex_mscope_v1_config_profiles_selected"},
    {"HTTP_PUT", "/apex/mscope/v1/config/profiles/selected", "http_put_apex_mscope_v1_config_profiles_selected"},
    {"HTTP_GET", "/apex/mscope/v1/config/profiles/filtered", "http_get_apex_mscope_v1_config_profiles_filtered"},
    {"HTTP_GET", "/apex/mscope/v1/config/connectorLayouts/selected",
     "http_get_apex_mscope_v1_config_connectorlayouts_selected"},
    {"HTTP_PUT", "/apex/mscope/v1/config/connectorLayouts/selected",
     "http_put_apex_mscope_v1_config_connectorlayouts_selected"},
    {"HTTP_GET", "/apex/mscope/v1/config/connectorLayouts/filtered",
     "http_get_apex_mscope_v1_config_connectorlayouts_filtered"},
    {"HTTP_GET", "/apex/mscope/v1/test/info", "http_get_apex_mscope_v1_test_info"},
    {"HTTP_PUT", "/apex/mscope/v1/test/info", "http_put_apex_mscope_v1_test_info"},
    {"HTTP_POST", "/apex/mscope/v1/test/info", "http_post_apex_mscope_v1_test_info"},
    {"HTTP_POST", "/apex/mscope/v1/test/clear", "http_post_apex_mscope_v1_test_clear"},
    {"HTTP_PUT", "/apex/mscope/v1/pan/absolute", "http_put_apex_mscope_v1_pan_absolute"},
    {"HTTP_GET", "/apex/mscope/v1/pan/absolute", "http_get_apex_mscope_v1_pan_absolute"},
    {"HTTP_PUT", "/apex/mscope/v1/focus/absolute", "http_put_apex_mscope_v1_focus_absolute"},
    {"HTTP_GET", "/apex/mscope/v1/focus/absolute", "http_get_apex_mscope_v1_focus_absolute"},
    {"HTTP_POST", "/apex/mscope/v1/focus/auto", "http_post_apex_mscope_v1_focus_auto"},
    {"HTTP_GET", "/idn", "http_get_idn"},
};

// The route slots the listener class declares itself, in declaration order.
QStringList servedRoutes()
{
    const QMetaObject& meta = talListener::staticMetaObject;
    QStringList names;
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        const QMetaMethod method = meta.method(i);
        if (method.methodSignature().endsWith("(RESTRequest*)"))
            names << QString::fromLatin1(method.name());
    }
    return names;
}

} // namespace

class RestRouteTableTest : public QObject
{
    Q_OBJECT
private slots:
    void everyApiPathReachesItsEndpoint_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("slot");
        for (const ApiRoute& route : kApi)
            QTest::addRow("%s %s", route.method, route.path)
                << QByteArray(route.method) << QString(route.path) << QString(route.slot);
    }
    void everyApiPathReachesItsEndpoint()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QString, slot);
        const QMetaMethod route = RESTRequest::routeOf(&talListener::staticMetaObject, method, path);
        QVERIFY2(route.isValid(), qPrintable(QString("%1 %2 is not served").arg(method, path)));
        QCOMPARE(QString::fromLatin1(route.name()), slot);
    }

    void theListenerServesExactlyTheApi()
    {
        QStringList listed;
        for (const ApiRoute& route : kApi)
            listed << route.slot;
        const QStringList served = servedRoutes();
        QStringList missing, extra;
        for (const QString& slot : listed)
            if (!served.contains(slot))
                missing << slot;
        for (const QString& slot : served)
            if (!listed.contains(slot))
                extra << slot;
        QVERIFY2(missing.isEmpty(), qPrintable("not served: " + missing.join(", ")));
        QVERIFY2(extra.isEmpty(), qPrintable("served but not in the API: " + extra.join(", ")));
        // Declaration order decides between two matching slots.
        QCOMPARE(served, listed);
    }

    void pathsOutsideTheApiFindNoEndpoint_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::newRow("trailing slash") << QByteArray("HTTP_GET") << "/apex/mscope/v1/state/";
        QTest::newRow("other method") << QByteArray("HTTP_DELETE") << "/apex/mscope/v1/state";
        QTest::newRow("head") << QByteArray("HTTP_HEAD") << "/apex/mscope/v1/state";
        QTest::newRow("unknown path") << QByteArray("HTTP_GET") << "/apex/mscope/v1/nothing";
        QTest::newRow("no method name") << QByteArray() << "/apex/mscope/v1/state";
    }
    void pathsOutsideTheApiFindNoEndpoint()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QVERIFY(!RESTRequest::routeOf(&talListener::staticMetaObject, method, path).isValid());
    }
};

QTEST_MAIN(RestRouteTableTest)
#include "RestRouteTableTest.moc"
