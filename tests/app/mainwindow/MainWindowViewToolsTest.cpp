// The main window's view tools on its own views: the mini-zoom rectangles
// that follow the camera, main and second views, the crosshair and the
// region-of-interest colours chosen in the settings window, and the 3D
// page's sliders with the relief view.

#include "ApplicationSettings.h"
#include "ConfigWin.h"
#include "GraphicsLineItem.h"
#include "ImageLayer.h"
#include "Globals.h"
#include "MainWindow.h"
#include "MainWindowTestSupport.h"
#include "MyGLWidget.h"
#include "ViewTestSupport.h"
#include "talCheckBox.h"
#include "talImage.h"
#include "talSlider.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QFile>
#include <QGraphicsRectItem>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QtTest>

#include <cstdlib>
#include <memory>

namespace {

std::unique_ptr<MainWindow> shownWindow(int page)
{
    auto w = makeWindow(false);
    w->mainStack->setCurrentIndex(page);
    w->show();
    if (!QTest::qWaitForWindowExposed(w.get()))
        return nullptr;
    return w;
}

QImage picture(int width, int height, int grey)
{
    QImage image(width, height, QImage::Format_Grayscale8);
    image.fill(grey);
    return image;
}

QRectF visibleArea(snapshotView* view)
{
    return view->mapToScene(view->viewport()->rect()).boundingRect();
}

// The mini-zoom rectangles the view shows.
QList<QRectF> miniRects(snapshotView* view)
{
    QList<QRectF> rects;
    for (QGraphicsItem* item : view->imageScene()->overlays().values(shapeMiniZoom))
        rects << static_cast<QGraphicsRectItem*>(item)->rect();
    return rects;
}

QList<QColor> lineColours(snapshotView* view)
{
    QList<QColor> colours;
    for (QGraphicsItem* item : view->imageScene()->drawings().values(shapeLine))
        colours << static_cast<GraphicsLineItem*>(item)->pen().color();
    return colours;
}

// Chooses colour in the next colour dialog, as the operator would.
void answerColourDialog(QColor colour)
{
    answerNextDialog<QColorDialog>([colour](QColorDialog* dialog) {
        dialog->setCurrentColor(colour);
        dialog->accept();
    });
}

} // namespace

class MainWindowViewToolsTest : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    void cameraViewRectangleReachesMiniMapAndLowMag()
    {
        auto w = shownWindow(0);
        QVERIFY(w);
        w->cameraView->setImage(picture(800, 600, 90), false);
        w->lowMagView->setImage(picture(800, 600, 60), false);
        w->cameraView->zoomIn();
        w->cameraView->zoomIn();
        const QRectF seen = visibleArea(w->cameraView);
        QCOMPARE(miniRects(w->miniMapView), QList<QRectF>{seen});
        QCOMPARE(miniRects(w->lowMagView), QList<QRectF>{seen});
        // A new rectangle replaces the old one.
        w->cameraView->zoomOut();
        QCOMPARE(miniRects(w->miniMapView), QList<QRectF>{visibleArea(w->cameraView)});
    }

    void miniMapFollowsTheActiveViewOfTheSplitScreen()
    {
        auto w = shownWindow(1);
        QVERIFY(w);
        w->splitScreenBtn->setEnabled(true);
        QTest::mouseClick(w->splitScreenBtn, Qt::LeftButton);
        QVERIFY(w->secondView->isVisible());
        w->mainView->setImage(picture(800, 600, 90), false);
        w->secondView->setImage(picture(800, 600, 30), false);

        // The main view is active: its rectangle shows, the second view's not.
        w->mainView->zoomIn();
        const QRectF mainSeen = visibleArea(w->mainView);
        QCOMPARE(miniRects(w->miniMapView), QList<QRectF>{mainSeen});
        w->secondView->zoomIn();
        QCOMPARE(miniRects(w->miniMapView), QList<QRectF>{mainSeen});

        // Once the second view has the focus its rectangle shows too.
        emit w->secondView->sigWidgetFocus();
        QVERIFY(w->secondView->isActive);
        QVERIFY(!w->mainView->isActive);
        w->secondView->zoomIn();
        QCOMPARE(miniRects(w->miniMapView).size(), 2);
        QVERIFY(miniRects(w->miniMapView).contains(visibleArea(w->secondView)));

        // Leaving the split screen drops the second rectangle and makes the
        // main view active again.
        QTest::mouseClick(w->splitScreenBtn, Qt::LeftButton);
        QVERIFY(!w->secondView->isVisible());
        QVERIFY(w->mainView->isActive);
        QCOMPARE(miniRects(w->miniMapView), QList<QRectF>{mainSeen});
    }

    // The region of interest drawn with the ROI tool is cropped from the
    // view's own menu: the part arrives as a new image, and Save As puts it
    // into the list.
    void roiIsCroppedFromTheViewsMenu()
    {
        auto w = shownWindow(1);
        QVERIFY(w);
        const QString path = QDir::current().absoluteFilePath("roi-source.png");
        picture(400, 300, 90).save(path);
        w->openThisImage(QImage(), path);
        QVERIFY(w->roiBtn->isEnabled());
        QTest::mouseClick(w->roiBtn, Qt::LeftButton);
        QCOMPARE(w->mainView->drawMode, int(shapeROI));
        const QPoint from = w->mainView->mapFromScene(QPointF(40.5, 30.5));
        const QPoint to = w->mainView->mapFromScene(QPointF(141.5, 91.5));
        viewtest::drag(*w->mainView, from, to);
        QCOMPARE(w->mainView->imageScene()->drawings().count(shapeROI), 1);

        // The menu offers the crop only while a region is drawn.
        auto* crop = w->mainView->findChild<QAction*>("cropAction");
        QVERIFY(crop);
        viewtest::press(*w->mainView, from, Qt::NoModifier, Qt::RightButton);
        QVERIFY(crop->isVisible());
        crop->trigger();
        for (QMenu* menu : w->mainView->findChildren<QMenu*>())
            menu->hide();
        QVERIFY(w->cropView);
        const QSize size = w->cropView->image().size();
        QVERIFY2(std::abs(size.height() - 61) <= 1, qPrintable(QString::number(size.height())));
        QVERIFY2(size.width() >= 96 && size.width() <= 104 && size.width() % 4 == 0,
                 qPrintable(QString::number(size.width())));
        QCOMPARE(w->mainView->imageScene()->drawings().count(shapeROI), 0);
        QVERIFY(!w->roiBtn->isChecked());

        const QString saved = QDir::current().absoluteFilePath("roi-part.png");
        answerNextDialog<QFileDialog>([saved](QFileDialog* dialog) {
            dialog->findChild<QLineEdit*>("fileNameEdit")->setText(saved);
            QMetaObject::invokeMethod(dialog, "accept");
        });
        w->saveAsAct->trigger();
        QCOMPARE(w->imageList.size(), 2);
        QCOMPARE(w->imageList.last()->layers[0]->image->size(), size);
        QCOMPARE(QImage(saved).size(), size);

        viewtest::press(*w->mainView, from, Qt::NoModifier, Qt::RightButton);
        QVERIFY(!crop->isVisible());
        for (QMenu* menu : w->mainView->findChildren<QMenu*>())
            menu->hide();
    }

    void crosshairAndRoiTakeTheSettingsWindowsColours()
    {
        auto w = shownWindow(0);
        QVERIFY(w);
        w->cameraView->setImage(picture(400, 300, 90), false);
        // The camera tab's "Crosshair".
        w->instrumentControls.widgets().crosshairCheckBox->setChecked(true);
        QCOMPARE(lineColours(w->cameraView),
                 (QList<QColor>{w->configWin->getCrosshairColor(), w->configWin->getCrosshairColor()}));
        QList<QLineF> lines;
        for (QGraphicsItem* item : w->cameraView->imageScene()->drawings().values(shapeLine))
            lines << static_cast<GraphicsLineItem*>(item)->line();
        QVERIFY(lines.contains(QLineF(200, 0, 200, 300)));
        QVERIFY(lines.contains(QLineF(0, 150, 400, 150)));

        // A colour chosen in the settings window redraws the crosshair in it.
        answerColourDialog(Qt::green);
        w->configWin->slotGetCrosshairColor();
        QCOMPARE(lineColours(w->cameraView), (QList<QColor>{Qt::green, Qt::green}));
        // With the crosshair off, a new colour draws nothing.
        w->instrumentControls.widgets().crosshairCheckBox->setChecked(false);
        QVERIFY(lineColours(w->cameraView).isEmpty());
        answerColourDialog(Qt::yellow);
        w->configWin->slotGetCrosshairColor();
        QVERIFY(lineColours(w->cameraView).isEmpty());

        // The region of interest drawn in the camera and the main view takes
        // the colour chosen for it.
        answerColourDialog(Qt::magenta);
        w->configWin->slotGetROIColor();
        for (int page : {0, 1}) {
            w->mainStack->setCurrentIndex(page);
            snapshotView* view = page == 0 ? w->cameraView : w->mainView;
            view->setImage(picture(400, 300, 90), false);
            view->drawMode = shapeROI;
            viewtest::drag(*view, QPoint(20, 20), QPoint(80, 70));
            const QList<QGraphicsItem*> roi = view->imageScene()->drawings().values(shapeROI);
            QCOMPARE(roi.size(), 1);
            QCOMPARE(static_cast<QGraphicsRectItem*>(roi.first())->pen().color(), QColor(Qt::magenta));
        }
    }

    void savedRoiColourHoldsFromTheStart()
    {
        ApplicationSettings saved;
        saved.roiColor = "#00ff00";
        QDir().mkpath(g_settingsDir);
        QVERIFY(SettingsFile::write(SettingsFile::path(), saved));
        auto w = shownWindow(1);
        QVERIFY(w);
        QFile::remove(SettingsFile::path());
        w->mainView->setImage(picture(400, 300, 90), false);
        w->mainView->drawMode = shapeROI;
        viewtest::drag(*w->mainView, QPoint(20, 20), QPoint(80, 70));
        const QList<QGraphicsItem*> roi = w->mainView->imageScene()->drawings().values(shapeROI);
        QCOMPARE(roi.size(), 1);
        QCOMPARE(static_cast<QGraphicsRectItem*>(roi.first())->pen().color(), QColor("#00ff00"));
    }

    void reliefFollowsTheSlidersAndMovesThem()
    {
        g_instrumentClientMode = false;
        MainWindow w;
        MyGLWidget* relief = w.glWidget;
        w.xRotationSlider->setValue(100);
        w.yRotationSlider->setValue(-16);
        w.zRotationSlider->setValue(300);
        QCOMPARE(relief->xRotation(), 100);
        QCOMPARE(relief->yRotation(), MyGLWidget::normalizeAngle(-16));
        QCOMPARE(relief->zRotation(), 300);
        w.heightSlider->setValue(4);
        QCOMPARE(relief->heightLevelIndex(), 3);

        // The relief's own turns move the sliders.
        relief->setXRotation(200);
        relief->setZRotation(-40);
        QCOMPARE(w.xRotationSlider->value(), 200);
        QCOMPARE(w.zRotationSlider->value(), MyGLWidget::normalizeAngle(-40));

        // A wheel notch moves the zoom slider one step and zooms in; the
        // slider's first step counts from where it starts.
        QCOMPARE(w.zoomSlider->value(), -25);
        QCOMPARE(relief->zoomFactor(), 1.0);
        QWheelEvent up(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                       Qt::NoScrollPhase, false);
        QApplication::sendEvent(relief, &up);
        QCOMPARE(w.zoomSlider->value(), -24);
        QVERIFY(relief->zoomFactor() > 1.0);
        const double zoomedIn = relief->zoomFactor();
        QWheelEvent down(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                         Qt::NoScrollPhase, false);
        QApplication::sendEvent(relief, &down);
        QCOMPARE(w.zoomSlider->value(), -25);
        QVERIFY(relief->zoomFactor() < zoomedIn);
        QVERIFY(qAbs(relief->zoomFactor() - 1.0) < 1e-9);
    }
};

QTEST_MAIN(MainWindowViewToolsTest)
#include "MainWindowViewToolsTest.moc"
