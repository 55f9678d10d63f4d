/*
 * Stores its arguments unchecked; the class has no setters, so a changed annotation is built as a
 * new marker.
 */
#include "cMarker.h"

cMarker::cMarker(int type, int style, bool filled, int thickness, double x1, double y1, double x2,
                 double y2, int textLocation, const QString& text)
    : m_type(type),
      m_style(style),
      m_textLocation(textLocation),
      m_text(text),
      m_x1(x1),
      m_y1(y1),
      m_x2(x2),
      m_y2(y2),
      m_thickness(thickness),
      m_filled(filled)
{
}
