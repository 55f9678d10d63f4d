/*
 * Gathers a request's body from its own data signal, on demand.
 */
#include "QHttpRequest.h"

QHttpRequest::QHttpRequest(QHttpConnection* connection, QObject* parent)
    : QObject(parent), m_connection(connection)
{
}

QHttpRequest::~QHttpRequest() = default;

void QHttpRequest::storeBody()
{
    // Unique: a second call must not append each chunk twice.
    connect(this, &QHttpRequest::data, this, &QHttpRequest::appendBody, Qt::UniqueConnection);
}

void QHttpRequest::appendBody(const QByteArray& body) { m_body.append(body); }
