#include "RESTRequest.h"

#include "QHttpRequest.h"
#include "QHttpResponse.h"
#include "RESTRequestListener.h"

#include <QDebug>
#include <QHash>
#include <QMetaMethod>
#include <QRegularExpression>
#include <QVector>

namespace {

struct Route {
    QRegularExpression pattern;
    QMetaMethod method;
};

// The route slots of a listener class with their patterns, in declaration
// order; made once per class (on the REST thread, the only one routing).
const QVector<Route>& routesOf(const QMetaObject* meta)
{
    thread_local QHash<const QMetaObject*, QVector<Route>> cache;
    auto found = cache.find(meta);
    if (found != cache.end())
        return *found;
    QVector<Route> routes;
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (!method.methodSignature().endsWith("(RESTRequest*)"))
            continue;
        QString pattern = QString::fromLatin1(method.name());
        pattern.replace("STAR", "*");
        routes.append({QRegularExpression(QRegularExpression::wildcardToRegularExpression(pattern)), method});
    }
    return *cache.insert(meta, routes);
}

} // namespace

RESTRequest::RESTRequest(QHttpRequest* request, QHttpResponse* response, RESTRequestListener* listener,
                         QObject* parent)
    : QObject(parent), m_request(request), m_response(response), m_listener(listener)
{
    request->storeBody();
    connect(request, &QHttpRequest::end, this, &RESTRequest::finished);
    connect(request, &QObject::destroyed, this, &QObject::deleteLater);
}

RESTRequest::~RESTRequest()
{
    // The request is this call's: it goes with it.
    if (m_request)
        m_request->deleteLater();
}

QByteArray RESTRequest::getBody() const { return m_request ? m_request->body() : QByteArray(); }

QByteArray RESTRequest::routeKey(const QByteArray& methodName, const QString& path)
{
    // "http_get" + "_apex_mscope_v1_state": the path's leading "/" becomes
    // the "_" between method and path.
    QString p = path;
    p.remove('-');
    p.replace('/', '_');
    p.replace('.', '_');
    return (methodName + p.toLatin1()).toLower();
}

QMetaMethod RESTRequest::routeOf(const QMetaObject* meta, const QByteArray& methodName, const QString& path)
{
    if (!meta || methodName.isEmpty())
        return QMetaMethod();
    const QString key = QString::fromLatin1(routeKey(methodName, path));
    for (const Route& route : routesOf(meta))
        if (route.pattern.match(key).hasMatch())
            return route.method;
    return QMetaMethod();
}

void RESTRequest::finished()
{
    if (m_answered || !m_request)
        return;
    m_answered = true;
    // A request cut short (its peer went, or it was refused or timed out)
    // reaches no route: a part of a body must not act as the whole.
    if (!m_request->successful()) {
        deleteLater();
        return;
    }
    const QString path = m_request->path();
    m_result.status = 404;
    m_result.body = "Can not find " + path.toLatin1();

    const QMetaMethod route = routeOf(m_listener->metaObject(), HttpMethods::name(m_request->method()), path);
    if (route.isValid()) {
        qDebug().noquote() << "finished(): " + QString::fromLatin1(route.name());
        route.invoke(m_listener, Qt::DirectConnection, Q_ARG(RESTRequest*, this));
    }

    if (m_response) {
        m_response->setHeader("Content-Type", "application/json");
        m_response->writeHead(m_result.status);
        m_response->end(m_result.body);
    }
    deleteLater();
}
