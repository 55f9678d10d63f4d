/*
 * Checks the graphics items drawn over an image: their pen, their hit area, their bounds and what
 * they paint. The circle is tested through a scene, whose point lookup relies on the item's shape,
 * while the pixel item is asked directly and painted into a QImage. The shape constants are pinned
 * to fixed numbers as well.
 */
#include "GraphicsCircleItem.h"
#include "GraphicsLineItem.h"
#include "GraphicsPixelItem.h"
#include "gShape.h"

#include <gtest/gtest.h>

#include <QGraphicsBlurEffect>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QStyleOptionGraphicsItem>

TEST(OverlayItems, ShapeKindsKeepTheirValues)
{
    // Fixed numbers are compared here so that inserting or reordering a kind fails the test
    // instead of silently shifting the values after it.
    EXPECT_EQ(shapeNone, 0);
    EXPECT_EQ(shapeLine, 4);
    EXPECT_EQ(shapeParticle, 6);
    EXPECT_EQ(shapeScratch, 9);
    EXPECT_EQ(shapeZone, 13);
    EXPECT_EQ(shapeSvg, 15);
}

TEST(OverlayItems, EveryItemDrawsWithTheCommonPen)
{
    GraphicsCircleItem circle(0, 0, 10, Qt::red, 3);
    GraphicsLineItem line(QLineF(0, 0, 5, 5), Qt::green, 2);
    for (const QPen& pen : {circle.pen(), line.pen()}) {
        EXPECT_EQ(pen.style(), Qt::SolidLine);
        EXPECT_EQ(pen.capStyle(), Qt::SquareCap);
        EXPECT_EQ(pen.joinStyle(), Qt::BevelJoin);
        EXPECT_EQ(pen.brush().style(), Qt::SolidPattern);
    }
    EXPECT_EQ(circle.pen().color(), QColor(Qt::red));
    EXPECT_EQ(circle.pen().width(), 3);
    EXPECT_EQ(line.pen().width(), 2);
    EXPECT_EQ(line.line(), QLineF(0, 0, 5, 5));
    EXPECT_TRUE(circle.acceptHoverEvents());
    EXPECT_TRUE(line.acceptHoverEvents());
    EXPECT_EQ(circle.type(), QGraphicsEllipseItem::Type);
    EXPECT_EQ(line.type(), QGraphicsLineItem::Type);
}

TEST(OverlayItems, CircleHitsOnItsLineOnly)
{
    QGraphicsScene scene;
    // The arguments are left, top and diameter, so this ring has its centre at (150, 250) and a
    // radius of 50. The scene owns the item once it is added.
    auto* circle = new GraphicsCircleItem(100, 200, 100, Qt::red, 1);
    scene.addItem(circle);
    EXPECT_EQ(circle->rect(), QRectF(100, 200, 100, 100));
    EXPECT_TRUE(scene.items(QPointF(150, 200)).contains(circle)); // top of the ring
    EXPECT_TRUE(scene.items(QPointF(200, 250)).contains(circle)); // right
    EXPECT_FALSE(scene.items(QPointF(150, 250)).contains(circle)); // centre
    // The point lies 3 below the top of the ring, while a pen of width 1 reaches only half a unit
    // to each side of the line.
    EXPECT_FALSE(scene.items(QPointF(150, 203)).contains(circle)); // just inside
}

TEST(OverlayItems, PixelItemBoundsReachFromTheSmallestToTheLargestPixel)
{
    // Coordinates lose their fraction first, then the size is largest minus smallest: 15.7 and
    // 10.2 become 15 and 10, giving width 5. A single point would give size 0, so it gets 1 by 1.
    const struct {
        QVector<QPointF> points;
        QRectF bounds;
    } cases[] = {
        {{{10, 20}, {15, 22}}, {10, 20, 5, 2}},
        {{{7, 9}}, {7, 9, 1, 1}},
        {{{15.7, 22.9}, {10.2, 20.5}}, {10, 20, 5, 2}},
        {{{3, 4}, {3, 9}, {1, 9}}, {1, 4, 2, 5}},
    };
    for (const auto& c : cases) {
        GraphicsPixelItem item(c.points, Qt::red, 1);
        EXPECT_EQ(item.boundingRect(), c.bounds) << c.points.size();
    }
    GraphicsPixelItem empty({}, Qt::red, 1);
    EXPECT_TRUE(empty.boundingRect().isEmpty());
    EXPECT_TRUE(empty.shape().isEmpty());
}

TEST(OverlayItems, PixelItemPaintsItsPointsOnlyWithABlur)
{
    GraphicsPixelItem item({{2, 5}, {20, 5}}, Qt::red, 1);
    auto* blur = qobject_cast<QGraphicsBlurEffect*>(item.graphicsEffect());
    ASSERT_NE(blur, nullptr);
    EXPECT_EQ(blur->blurRadius(), 3);

    QImage image(32, 12, QImage::Format_ARGB32);
    image.fill(Qt::black);
    {
        // Calling paint directly bypasses the blur effect, so the points keep their exact colour.
        // The inner block ends the painter before the image is read.
        QPainter painter(&image);
        QStyleOptionGraphicsItem option;
        item.paint(&painter, &option);
    }
    EXPECT_EQ(image.pixelColor(2, 5), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(20, 5), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(11, 5), QColor(Qt::black)); // no line between them
    // The shape is the stroked polygon through the points, in their order.
    EXPECT_TRUE(item.shape().contains(QPointF(11, 5)));

    GraphicsPixelItem empty({}, Qt::red, 1);
    QImage untouched = image;
    {
        QPainter painter(&image);
        QStyleOptionGraphicsItem option;
        empty.paint(&painter, &option);
    }
    EXPECT_EQ(image, untouched);
}
