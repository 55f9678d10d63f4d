#pragma once
// Answers the next modal dialog of type Dialog as the operator would: answer
// runs once that dialog is the active modal widget.

#include <QApplication>
#include <QObject>
#include <QTimer>

#include <functional>

template <class Dialog>
void answerNextDialog(std::function<void(Dialog*)> answer)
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
