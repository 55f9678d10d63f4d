#pragma once
// An image check box with its text to the right of the image.

#include <QAbstractButton>
#include <QPixmap>

class talCheckBox : public QAbstractButton
{
    Q_OBJECT
    Q_PROPERTY(QPixmap onImage READ onImage WRITE setOnImage)
    Q_PROPERTY(QPixmap offImage READ offImage WRITE setOffImage)
    Q_PROPERTY(QPixmap downImage READ downImage WRITE setDownImage)

public:
    explicit talCheckBox(QWidget* parent = nullptr);

    QPixmap onImage() const { return m_onImage; }
    QPixmap offImage() const { return m_offImage; }
    QPixmap downImage() const { return m_downImage; }

public slots:
    // Each setter repaints at once.
    void setOnImage(const QPixmap& image);
    void setOffImage(const QPixmap& image);
    void setDownImage(const QPixmap& image);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPixmap m_onImage;
    QPixmap m_offImage;
    QPixmap m_downImage;
};
