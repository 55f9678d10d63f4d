#pragma once
// The band of a zoom-to-rectangle drag: a top-level translucent rectangle in
// screen coordinates, filled blue at a quarter opacity.

#include <QRubberBand>

class RubberBand : public QRubberBand
{
public:
    RubberBand();
    ~RubberBand() override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
