#pragma once
// What an endpoint slot answers: status and body.

#include <QByteArray>
#include <QObject>

class RESTResult : public QObject
{
    Q_OBJECT
public:
    explicit RESTResult(QObject* parent = nullptr) : QObject(parent) {}
    int status = 0;
    QByteArray body;
};
