#pragma once
// An image button with an optional text, border and pressed-text indent. It
// draws one of four images by its state; an image never set is not drawn.

#include <QAbstractButton>
#include <QPixmap>

class talButton : public QAbstractButton
{
    Q_OBJECT
    Q_PROPERTY(QPixmap onImage READ onImage WRITE setOnImage)
    Q_PROPERTY(QPixmap offImage READ offImage WRITE setOffImage)
    Q_PROPERTY(QPixmap downImage READ downImage WRITE setDownImage)
    Q_PROPERTY(QPixmap greyImage READ greyImage WRITE setGreyImage)
    Q_PROPERTY(bool hasBorder READ hasBorder WRITE setHasBorder)
    Q_PROPERTY(bool indentText READ indentText WRITE setIndentText)

public:
    explicit talButton(QWidget* parent = nullptr);

    QPixmap onImage() const { return m_onImage; }
    QPixmap offImage() const { return m_offImage; }
    QPixmap downImage() const { return m_downImage; }
    QPixmap greyImage() const { return m_greyImage; }
    bool hasBorder() const { return m_hasBorder; }
    bool indentText() const { return m_indentText; }

public slots:
    // None of the setters repaints: the new value shows at the next paint.
    void setOnImage(const QPixmap& image);
    void setOffImage(const QPixmap& image);
    void setDownImage(const QPixmap& image);
    void setGreyImage(const QPixmap& image);
    void setHasBorder(bool on);
    void setIndentText(bool on);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPixmap m_onImage;
    QPixmap m_offImage;
    QPixmap m_downImage;
    QPixmap m_greyImage;
    bool m_hasBorder = false;
    bool m_indentText = false;
};
