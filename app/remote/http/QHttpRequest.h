#pragma once
// One HTTP request: method, URL, version, headers (names in lower case),
// the peer, and its body in chunks (kept when the user asks for it).

#include "HttpTypes.h"

#include <QByteArray>
#include <QObject>
#include <QUrl>

class QHttpConnection;

class QHttpRequest : public QObject
{
    Q_OBJECT
    Q_PROPERTY(HeaderHash headers READ headers)
    Q_PROPERTY(QString remoteAddress READ remoteAddress)
    Q_PROPERTY(quint16 remotePort READ remotePort)
    Q_PROPERTY(QString method READ methodString)
    Q_PROPERTY(QUrl url READ url)
    Q_PROPERTY(QString path READ path)
    Q_PROPERTY(QString httpVersion READ httpVersion)
public:
    explicit QHttpRequest(QHttpConnection* connection, QObject* parent = nullptr);
    ~QHttpRequest() override;

    const HeaderHash& headers() const { return m_headers; }
    QString header(const QString& field) const { return m_headers.value(field.toLower()); }
    QString remoteAddress() const { return m_remoteAddress; }
    quint16 remotePort() const { return m_remotePort; }
    int method() const { return m_method; }
    QString methodString() const { return QString::fromLatin1(HttpMethods::name(m_method)); }
    const QUrl& url() const { return m_url; }
    QString path() const { return m_url.path(); }
    QString httpVersion() const { return m_version; }
    const QByteArray& body() const { return m_body; }
    bool successful() const { return m_success; }

    // Keeps every body chunk that arrives from now on in body().
    void storeBody();

signals:
    void data(QByteArray data);
    void end();

private slots:
    void appendBody(const QByteArray& body);

private:
    friend class QHttpConnection;
    QHttpConnection* m_connection;
    HeaderHash m_headers;
    int m_method = HttpMethods::HTTP_GET;
    QUrl m_url{"http://localhost/"};
    QString m_version;
    QString m_remoteAddress;
    quint16 m_remotePort = 0;
    QByteArray m_body;
    bool m_success = false;
};
