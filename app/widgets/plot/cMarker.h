#pragma once
// One annotation of a plot in data coordinates: a point symbol, a line or a
// box, with an optional text. A coordinate equal to the lowest double means
// the plot's left (x) or bottom (y) edge, the highest double its right or
// top edge.

#include <QObject>
#include <QString>

class cMarker : public QObject
{
    Q_OBJECT
public:
    enum eMarkerType { markerTypeMarker = 0, markerTypeLine = 1, markerTypeBox = 2, markerTypeZoom = 3 };
    Q_ENUM(eMarkerType)
    enum eMarkerStyle {
        markerStyleNone = 0,
        markerStyleCircle = 1,
        markerStyleMax = 2,
        markerStyleMin = 3,
        markerStyleLeft = 4,
        markerStyleRight = 5,
        markerStyleUp = 6,
        markerStyleDown = 7,
        markerStyleSquare = 8,
        markerStyleCross = 9
    };
    Q_ENUM(eMarkerStyle)
    enum eMarkerTextLocation {
        markerTextDefault = 0,
        markerTextTopLeft = 1,
        markerTextTop = 2,
        markerTextTopRight = 3,
        markerTextLeft = 4,
        markerTextMiddle = 5,
        markerTextRight = 6,
        markerTextBottomLeft = 7,
        markerTextBottom = 8,
        markerTextBottomRight = 9
    };
    Q_ENUM(eMarkerTextLocation)

    cMarker(int type, int style, bool filled, int thickness, double x1, double y1, double x2,
            double y2, int textLocation, const QString& text);

    int type() const { return m_type; }
    int style() const { return m_style; }
    int textLocation() const { return m_textLocation; }
    QString text() const { return m_text; }
    double x1() const { return m_x1; }
    double y1() const { return m_y1; }
    double x2() const { return m_x2; }
    double y2() const { return m_y2; }
    int thickness() const { return m_thickness; }
    bool filled() const { return m_filled; }

private:
    int m_type;
    int m_style;
    int m_textLocation;
    QString m_text;
    double m_x1;
    double m_y1;
    double m_x2;
    double m_y2;
    int m_thickness;
    bool m_filled;
};
