#pragma once
// Sends HTTP requests over one network access manager and reports every
// finished reply by one on_execution_finished signal carrying the worker;
// the receiver reads the outcome (response, errorType, errorText, method,
// url) while it handles the signal. A transfer that moves nothing for the
// time-out (3000 ms unless setTimeout changes it) is aborted and reported
// as cancelled. The worker never retries.

#include "HttpRequestParams.h"

#include <QObject>

class QNetworkAccessManager;
class QNetworkReply;

class HttpRequestWorker : public QObject
{
    Q_OBJECT

public:
    static constexpr int DefaultTimeoutMs = 3000;

    explicit HttpRequestWorker(QObject* parent = nullptr);

    // Transfer time-out of every later request, in milliseconds.
    void setTimeout(int milliseconds);

    // Builds and starts one request; returns at once. params gets the chosen
    // layout and, for Address, the URL with its query string.
    void sendRequest(HttpRequestParams& params);

    // One attribute of a multipart part header: name="plain" and, when the
    // value is empty or holds bytes the plain form cannot carry, the
    // extended form name*=utf-8''... as well.
    static QString encodeAttribute(const QString& name, const QString& value);

    QByteArray response;
    int errorType = 0; // QNetworkReply::NetworkError; 0 is no error
    QString errorText;
    QString method;
    QString url;
    QNetworkAccessManager* manager;

signals:
    void on_execution_finished(HttpRequestWorker* worker);

public slots:
    void on_manager_finished(QNetworkReply* reply);
};
