#pragma once
// The live view of the companion instrument's stream: shows each frame, a
// picture while disconnected or reconnecting, reports the frame rate, and
// serves every frame again through the image stream server.

#include <QPixmap>
#include <QString>
#include <QWidget>

class QLabel;
class QGridLayout;
class QThread;
class ServerThread;
class StreamThread;

class StreamJpeg : public QWidget
{
    Q_OBJECT
public:
    explicit StreamJpeg(QWidget* parent = nullptr);
    ~StreamJpeg() override;

    void setHost(const QString& host);
    void startStreamJpeg();

    StreamThread* client() const { return m_client; }
    ServerThread* serverThread() const { return m_serverThread; }
    QLabel* imageLabel() const { return lblImage; }

signals:
    void sigRefreshRate(QString rate);

public slots:
    void slotResultReady(double rate, QPixmap frame);
    void slotDisplayError(QString state);

private:
    void showPicture(const QString& resource);

    QGridLayout* gridLayout = nullptr;
    QLabel* lblImage = nullptr;
    StreamThread* m_client = nullptr;
    QThread* m_clientThread = nullptr;
    ServerThread* m_serverThread = nullptr;
};
