#pragma once
// The parts of the image stream as a client reads them: split by their
// Content-Length rather than by the markers.

#include <QByteArray>
#include <QList>

namespace zh::test {

struct Part
{
    QByteArray headers;
    QByteArray body;
};

// Splits a stream of parts by their Content-Length (what a client of this
// stream does when it reads the parts rather than the markers).
inline QList<Part> splitParts(QByteArray bytes, QByteArray* leading = nullptr)
{
    QList<Part> parts;
    const int first = bytes.indexOf("--boundary\r\n");
    if (first < 0)
        return parts;
    if (leading)
        *leading = bytes.left(first);
    bytes.remove(0, first);
    while (bytes.startsWith("--boundary\r\n")) {
        const int headEnd = bytes.indexOf("\r\n\r\n");
        if (headEnd < 0)
            break;
        Part p;
        p.headers = bytes.left(headEnd);
        const int at = p.headers.indexOf("Content-Length: ");
        if (at < 0)
            break;
        const int length = p.headers.mid(at + 16).toInt();
        if (bytes.size() < headEnd + 4 + length)
            break;
        p.body = bytes.mid(headEnd + 4, length);
        bytes.remove(0, headEnd + 4 + length);
        parts << p;
    }
    return parts;
}

} // namespace zh::test
