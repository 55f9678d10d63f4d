// The main window's images: metadata written and read back (by the exiv2
// tool as well), saving by file ending, the save dialogs, result files,
// raw ".HI" files, the image list and the current image, and the view tools.

#include "ConfigWin.h"
#include "Exiv2Tool.h"
#include "Globals.h"
#include "ImageLayer.h"
#include "JsonParser.h"
#include "MC_Thread.h"
#include "MainWindow.h"
#include "MainWindowTestSupport.h"
#include "MetaDataWin.h"
#include "MotorControlWin.h"
#include "ReportsWin.h"
#include "ResultMetadata.h"
#include "XmlParser.h"
#include "GraphicsLineItem.h"
#include "snapshotScene.h"
#include "snapshotView.h"
#include "talCheckBox.h"
#include "talImage.h"
#include "talListWidget.h"
#include "talMessageBox.h"

#include <QAction>
#include <QCheckBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFileDialog>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// The window with its views sized and two device-under-test fields filled.
struct Harness
{
    // Made in the constructor's body, not in its initialiser list, because the mode flag has to be
    // set first.
    std::unique_ptr<MainWindow> w;
    Harness(bool clientMode = false)
    {
        // A global that outlives the harness, so it is set on each construction; a test in client
        // mode would otherwise pass its mode on to the next one.
        g_instrumentClientMode = clientMode;
        w = std::make_unique<MainWindow>();
        for (snapshotView* view : {w->mainView, w->secondView, w->cameraView, w->lowMagView, w->miniMapView})
            view->resize(400, 400);
        // Field 5 comes back as the station name "Bench 1", and "MPO/3" in field 4 as fibre number
        // 3. Tests on metadata and file names rely on both values.
        w->dut.lineField(5)->setText("Bench 1");
        w->dut.lineField(4)->setText("MPO/3");
    }
    // Writes the worker's value directly, so a test can choose the magnification with no
    // controller connected.
    void setMagnification(ZH_MotorMagnification m) { w->motorControlWin->motorWorker->magnification = m; }
};

// Resolves a name against the working directory. The tests share that folder, so a file left by
// one is visible to the others.
QString absolute(const QString& name) { return QDir::current().absoluteFilePath(name); }

// Writes a plain grey PNG without any metadata and returns its absolute path, creating missing
// folders on the way. An existing file of that name is replaced.
QString writePng(const QString& name, int grey = 90, QSize size = QSize(40, 30))
{
    QImage image(size, QImage::Format_Grayscale8);
    image.fill(grey);
    const QString path = absolute(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    image.save(path, "PNG");
    return path;
}

// Hashes the whole file, metadata included, so equal digests mean that nothing in it was
// rewritten.
QByteArray digest(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Answers the next file dialog: records its title and folder, then chooses
// file (or cancels when file is empty).
void answerFileDialog(QString file, QString* title, QString* folder)
{
    // The values are captured by copy because the dialog opens after this function has returned.
    // The title and folder pointers, if given, must stay valid until then.
    answerNextDialog<QFileDialog>([=](QFileDialog* dialog) {
        if (title)
            *title = dialog->windowTitle();
        if (folder)
            *folder = dialog->directory().absolutePath();
        // Title and folder are recorded before this point, so a cancelled dialog reports them too.
        if (file.isEmpty()) {
            dialog->reject();
            return;
        }
        // Typed into the name field, as the operator would.
        if (auto* name = dialog->findChild<QLineEdit*>("fileNameEdit"))
            name->setText(file);
        else
            dialog->selectFile(file);
        // accept() is protected in QFileDialog, so it is called by name through the meta-object
        // system.
        QMetaObject::invokeMethod(dialog, "accept");
    });
}

// Opens img0.png, img1.png and so on with grey values 0, 10, 20. The image passed is null, so the
// pixels have to come from the file, and the grey tells which image ended up where.
void openImages(Harness& h, int count)
{
    for (int i = 0; i < count; ++i)
        h.w->openThisImage(QImage(), writePng(QString("img%1.png").arg(i), 10 * i));
}

// Builds a raw file: a 14-byte header, then the pixels. Width, height and scale are stored low
// byte first, so 0xC2, 0x01 is 0x01C2, or 450. The pixel count is a separate argument, which lets
// a test make it disagree with the size.
QByteArray rawFile(int width, int height, quint8 scaleLow, quint8 scaleHigh, int pixelBytes)
{
    QByteArray bytes(14, '\0');
    bytes[2] = char(width & 0xff);
    bytes[3] = char(width >> 8);
    bytes[4] = char(height & 0xff);
    bytes[5] = char(height >> 8);
    bytes[8] = char(scaleLow);
    bytes[9] = char(scaleHigh);
    // The pixel values run 0, 30, 60 and so on. Eight bytes end at 210; from the tenth byte on,
    // the value would pass 255 and wrap.
    for (int i = 0; i < pixelBytes; ++i)
        bytes.append(char(i * 30));
    return bytes;
}

// The file is closed, and its content flushed, when the local QFile goes out of scope, so the
// caller can read it at once.
QString writeFile(const QString& name, const QByteArray& bytes)
{
    QFile f(absolute(name));
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return f.fileName();
}

// The part of the scene that the view shows. Mapping the viewport gives a polygon, hence the
// bounding rectangle.
QRectF visibleArea(snapshotView* view)
{
    return view->mapToScene(view->viewport()->rect()).boundingRect();
}

} // namespace

// Each test works on its own window, while the cache folder, the working directory and the global
// settings are shared by all. Most tests queue the answer to a dialog first and then call the
// method that opens it, because a modal dialog blocks until it is answered.
class MainWindowImagesTest : public QObject
{
    Q_OBJECT
private slots:
    // Runs before each test and row, so the cache folder exists even if something removed it.
    // mkpath() is content with a folder that is already there.
    void init() { QDir().mkpath(g_cacheDir); }

    void filesThatCannotBeWrittenAreNamedInOneNotice()
    {
        Harness h;
        QImage image(20, 10, QImage::Format_Grayscale8);
        image.fill(7);
        // Folders that are not there.
        QVERIFY(!h.w->saveImageFile(image, absolute("taken/face.png")));
        // A second failure from another folder, before the event loop has run, so that both names
        // have to be gathered in one notice.
        QVERIFY(!h.w->saveImageFile(image, absolute("gone/face.png")));
        // The notice appears from the event loop and not during saveImageFile(), so it has to be
        // waited for.
        QTRY_VERIFY(h.w->writeFailureNotice.box() && h.w->writeFailureNotice.box()->isVisible());
        talMessageBox* notice = h.w->writeFailureNotice.box();
        QTRY_COMPARE(h.w->writeFailureNotice.files().size(), 2);
        // The labels' texts are joined so that the check does not depend on which label holds
        // which file name.
        QStringList labels;
        for (QLabel* label : notice->findChildren<QLabel*>())
            labels << label->text();
        const QString all = labels.join('\n');
        QVERIFY2(all.contains(absolute("taken/face.png")) && all.contains(absolute("gone/face.png")), qPrintable(all));
        QVERIFY(all.contains("File not written"));
        // The same file again joins the notice, it is not named twice.
        QVERIFY(!h.w->saveImageFile(image, absolute("taken/face.png")));
        // Gives a queued update time to run. Without the wait, the unchanged count below could
        // simply mean that nothing had happened yet.
        QTest::qWait(20);
        QCOMPARE(h.w->writeFailureNotice.files().size(), 2);
        QCOMPARE(h.w->writeFailureNotice.box(), notice);
        // Write failures have a notice of their own and do not come up in the window's general
        // message box.
        QVERIFY(!h.w->messageBox || !h.w->messageBox->isVisible());

        // Dismissed, the next failure opens a fresh notice.
        emit notice->sigAccepted();
        // Accepting drops the box at once, so the notice pointer must not be used from here on.
        QVERIFY(!h.w->writeFailureNotice.box());
        QVERIFY(!h.w->saveImageFile(image, absolute("taken/face.png")));
        QTRY_VERIFY(h.w->writeFailureNotice.box() && h.w->writeFailureNotice.box()->isVisible());
        // The fresh notice starts with an empty list: gone/face.png from the first one is no
        // longer in it.
        QCOMPARE(h.w->writeFailureNotice.files(), QStringList{absolute("taken/face.png")});
    }

    void savedImageCarriesTheWindowsMetadata()
    {
        Harness h;
        h.setMagnification(ZH_MAGNIFICATION_HIGH);
        openImages(h, 1);
        // Set on the image itself, and expected back as 450 from the file and from both parsers.
        h.w->currentImage->nmPerPixel = 450.0f;
        h.w->frameWidth = 2448;
        h.w->frameHeight = 2048;
        h.w->motorControlWin->axialPower10x = 33;
        const QString path = h.w->currentImage->layers[0]->name;
        QVERIFY(h.w->writeImageEXIF(path));
        // Read with the exiv2 tool rather than the program's own reader, so an error shared by
        // writing and reading would still show. Each entry is a key, a space and the value.
        const QStringList xmp = exiv2Xmp(path);
        QVERIFY(xmp.contains("Xmp.jyr.Magnification HIGH"));
        QVERIFY(xmp.contains("Xmp.jyr.axial 33"));
        QVERIFY(xmp.contains("Xmp.jyr.nmPerPixel 450"));
        QVERIFY(xmp.contains("Xmp.jyr.StationName Bench 1"));
        QVERIFY(xmp.contains("Xmp.jyr.DUTFiberNumber 3"));
        QVERIFY(xmp.contains("Xmp.jyr.GUIVersion " + g_softwareVersion));

        // Reading back fills the metadata window and the readers' scale.
        h.w->xmlParser->nmPerPixel = 1.0f;
        // The parser's scale was set to 1 just before, so the 450 below can only come from the
        // file.
        QVERIFY(h.w->readImageEXIF(path));
        QCOMPARE(h.w->xmlParser->nmPerPixel, 450.0f);
        QCOMPARE(h.w->jsonParser->nmPerPixel, 450.0f);
        QCOMPARE(h.w->metaDataWin->getValue("Xmp.jyr.StationName"), QString("Bench 1"));
        // The resolution field carries the frame width of 2448, not the 40 pixels of the test
        // image.
        QCOMPARE(h.w->metaDataWin->getValue("Exif.Image.XResolution"), QString("2448"));
    }

    // Each row has its own file name, so no row can pass on a file that an earlier one left in the
    // shared folder.
    void formatFollowsTheEndingInAnyCase_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("format");
        QTest::newRow("png") << "a.png" << QByteArray("png");
        QTest::newRow("PNG") << "b.PNG" << QByteArray("png");
        QTest::newRow("jpeg") << "c.jpeg" << QByteArray("jpeg");
        QTest::newRow("jpg") << "d.jpg" << QByteArray("jpeg");
        QTest::newRow("bmp") << "e.bmp" << QByteArray("bmp");
        QTest::newRow("tif") << "f.tif" << QByteArray("tiff");
        QTest::newRow("tiff") << "g.tiff" << QByteArray("tiff");
    }
    void formatFollowsTheEndingInAnyCase()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, format);
        Harness h;
        QImage image(16, 8, QImage::Format_Grayscale8);
        image.fill(128);
        QVERIFY(h.w->saveImageFile(image, absolute(name)));
        QImageReader reader(absolute(name));
        // Makes the reader go by the file's first bytes. Going by the ending would report the
        // expected format even for wrongly encoded content.
        reader.setDecideFormatFromContent(true);
        QCOMPARE(reader.format(), format);
        QCOMPARE(reader.size(), QSize(16, 8));
    }

    void saveOfAGoneFileAsksAndTheNextDialogStartsThere()
    {
        Harness h;
        openImages(h, 1);
        const QString original = h.w->currentImage->layers[0]->name;
        // The image stays open while its file is gone, so saveImage() has no file to write back to
        // and asks for one.
        QFile::remove(original);
        QDir().mkpath(absolute("elsewhere"));
        QString title, folder;
        answerFileDialog(absolute("elsewhere/copy.png"), &title, &folder);
        h.w->saveImage();
        QCOMPARE(title, QString("Save Image"));
        // With nothing saved by dialog yet, the first one starts in the cache folder.
        QCOMPARE(QDir(folder).absolutePath(), QDir(g_cacheDir).absolutePath());
        QVERIFY(QFile::exists(absolute("elsewhere/copy.png")));
        // The copy joins the list as a second image beside the original. The rows are labelled
        // from 1, so the item at index 1 reads "2".
        QCOMPARE(h.w->imageList.size(), 2);
        QCOMPARE(h.w->imagesPanel.widgets().imageListWidget->count(), 2);
        QCOMPARE(h.w->imagesPanel.widgets().imageListWidget->item(1)->text(), QString("2"));

        // An empty file name cancels the dialog. Only its starting folder matters, which must now
        // be the one used for the last save.
        answerFileDialog(QString(), &title, &folder);
        h.w->saveAsImage();
        QCOMPARE(QDir(folder).absolutePath(), QDir(absolute("elsewhere")).absolutePath());
    }

    // A name typed without an ending is saved as a PNG under that name with
    // ".png", so that the Load dialog's filter shows it; a name with any
    // ending keeps it (and its format follows it).
    void saveAsNameWithoutEndingGetsPng()
    {
        Harness h;
        openImages(h, 1);
        answerFileDialog(absolute("plain"), nullptr, nullptr);
        h.w->saveAsImage();
        // The bare name must not be left behind as a second file next to plain.png.
        QVERIFY(!QFile::exists(absolute("plain")));
        QImageReader reader(absolute("plain.png"));
        reader.setDecideFormatFromContent(true);
        QCOMPARE(reader.format(), QByteArray("png"));
        QCOMPARE(h.w->imageList.size(), 2);

        answerFileDialog(absolute("kept.tif"), nullptr, nullptr);
        h.w->saveAsImage();
        QVERIFY(QFile::exists(absolute("kept.tif")));
        QVERIFY(!QFile::exists(absolute("kept.tif.png")));
    }

    void saveKeepsTheFilesMetadataAndWritesTheLayer()
    {
        Harness h;
        openImages(h, 1);
        const QString path = h.w->currentImage->layers[0]->name;
        QVERIFY(h.w->writeImageEXIF(path));
        const QStringList before = exiv2Xmp(path);
        QVERIFY(!before.isEmpty());
        // Only the pixels in memory change. The grey of 200 must reach the file while the metadata
        // already in it stays as it was.
        h.w->currentImage->layers[0]->image->fill(200);
        h.w->saveImage();
        QCOMPARE(exiv2Xmp(path), before);
        QCOMPARE(QImage(path).pixelColor(0, 0).red(), 200);
        // No temporary file may remain after a save. The names begin with a dot, so QDir::Hidden
        // is needed for the listing to find them.
        QVERIFY(QDir(QFileInfo(path).absolutePath()).entryList({".save-*"}, QDir::Files | QDir::Hidden).isEmpty());
    }

    void resultFilesFollowTheSettings()
    {
        Harness h;
        openImages(h, 1);
        // The boxes are private to the settings window and are found by object name. The pointers
        // are checked before use, as a renamed box would give null.
        auto* xml = h.w->configWin->findChild<talCheckBox*>("xmlChkBox");
        auto* json = h.w->configWin->findChild<talCheckBox*>("jsonChkBox");
        QVERIFY(xml && json);
        xml->setChecked(false);
        json->setChecked(false);
        // Takes a path without an ending and adds .xml and .json itself. The two runs use
        // different base names, so files from one cannot satisfy the checks of the other.
        h.w->generateResultFiles(absolute("off"));
        QVERIFY(!QFile::exists(absolute("off.xml")));
        QVERIFY(!QFile::exists(absolute("off.json")));
        xml->setChecked(true);
        json->setChecked(true);
        h.w->dut.lineField(0)->setText("Acme");
        h.w->generateResultFiles(absolute("on"));
        QVERIFY(QFile::exists(absolute("on.xml")));
        QVERIFY(QFile::exists(absolute("on.json")));
        QFile f(absolute("on.json"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll().contains("Acme"));
    }

    void makingAnEarlierImageCurrentRewritesNothing()
    {
        Harness h;
        openImages(h, 2);
        const QString first = h.w->imageList.at(0)->layers[0]->name;
        QVERIFY(h.w->writeImageEXIF(first));
        const QByteArray before = digest(first);
        // The file holds "Bench 1" while the form now says "Bench 7". If selecting the image wrote
        // the metadata again, the digest would change.
        h.w->dut.lineField(5)->setText("Bench 7");
        // Passes a model index, as a click on the first row of the list would.
        h.w->setCurrentImage(h.w->imagesPanel.widgets().imageListWidget->model()->index(0, 0));
        QCOMPARE(h.w->currentImage, h.w->imageList.at(0));
        QCOMPARE(digest(first), before);
        // The metadata window still shows the file's own values.
        QCOMPARE(h.w->metaDataWin->getValue("Xmp.jyr.StationName"), QString("Bench 1"));
    }

    void rawFileBecomesAGreyPngWithItsScale()
    {
        Harness h;
        // Four by two pixels need eight bytes, and exactly eight are given.
        const QString raw = writeFile("face.HI", rawFile(4, 2, 0xC2, 0x01, 8));
        const QString png = h.w->convertBurrowerImageToPNG(raw);
        QVERIFY(!png.isEmpty());
        QVERIFY(png.startsWith(g_cacheDir));
        // The station name from the form becomes the end of the file name.
        QVERIFY(png.endsWith("_Bench 1.png"));
        const QImage image(png);
        QCOMPARE(image.size(), QSize(4, 2));
        QVERIFY(image.isGrayscale());
        // Pixels are stored row by row: (1, 0) is byte 1 with the value 30, and (3, 1) is byte 1 *
        // 4 + 3 = 7 with the value 210.
        QCOMPARE(qGray(image.pixel(1, 0)), 30);
        QCOMPARE(qGray(image.pixel(3, 1)), 210);
        QCOMPARE(h.w->xmlParser->nmPerPixel, 450.0f);
        QCOMPARE(h.w->jsonParser->nmPerPixel, 450.0f);
        // A second conversion (in the same second, as a rule) keeps the first one's file.
        const QString again = h.w->convertBurrowerImageToPNG(raw);
        QVERIFY(!again.isEmpty());
        // The name has to be made unique even when a time in it would be the same for both
        // conversions.
        QVERIFY(again != png);
        QVERIFY(QFileInfo::exists(png));
        QVERIFY(QFileInfo::exists(again));
        // A station that names other folders stays one name in the cache.
        h.w->dut.lineField(5)->setText("../../x");
        const QString contained = h.w->convertBurrowerImageToPNG(raw);
        // The made-up file "a" puts the cache folder into the same absolute form as the result.
        // The folders must be equal, so the slashes and dots in the station name may lead neither
        // up nor down.
        QCOMPARE(QFileInfo(contained).absolutePath(), QFileInfo(g_cacheDir + "a").absolutePath());
    }

    // Each row breaks one rule. Four by two needs eight pixel bytes and the first row has seven;
    // the second cuts the header from 14 bytes to 10. The huge size means 65535 * 65535 =
    // 4294836225 pixels, which does not fit in a signed 32-bit int.
    void badRawFilesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("short pixels") << rawFile(4, 2, 0xC2, 0x01, 7);
        QTest::newRow("short header") << rawFile(4, 2, 0xC2, 0x01, 0).left(10);
        QTest::newRow("zero width") << rawFile(0, 2, 0xC2, 0x01, 8);
        QTest::newRow("zero height") << rawFile(4, 0, 0xC2, 0x01, 8);
        QTest::newRow("zero scale") << rawFile(4, 2, 0, 0, 8);
        QTest::newRow("huge") << rawFile(0xffff, 0xffff, 0xC2, 0x01, 8);
    }
    void badRawFilesAreRefused()
    {
        QFETCH(QByteArray, bytes);
        Harness h;
        // A known value, so that a refused file can be seen to leave the scale alone.
        h.w->xmlParser->nmPerPixel = 1.0f;
        // Counted before and after, because a refusal must not leave a partly written image in the
        // cache.
        const int cached = QDir(g_cacheDir).entryList(QDir::Files).size();
        QVERIFY(h.w->convertBurrowerImageToPNG(writeFile("bad.LO", bytes)).isEmpty());
        QVERIFY(h.w->convertBurrowerImageToPNG(absolute("missing.HI")).isEmpty());
        QCOMPARE(h.w->xmlParser->nmPerPixel, 1.0f);
        QCOMPARE(QDir(g_cacheDir).entryList(QDir::Files).size(), cached);
    }

    void deletingRowsKeepsListAndRecordsInStep()
    {
        Harness h;
        openImages(h, 5);
        // A copy of the list in its first order. Entries 1 and 3 may no longer point to live
        // images after the deletion, so the test compares pointers and does not follow them.
        QList<talImage*> records = h.w->imageList;
        // The list widget removes row 3, then row 1 (counted after the first removal).
        delete h.w->imagesPanel.widgets().imageListWidget->takeItem(3);
        delete h.w->imagesPanel.widgets().imageListWidget->takeItem(1);
        // Rows are given in the order they were removed. From 0 1 2 3 4, taking row 3 leaves 0 1 2
        // 4, and taking row 1 leaves 0 2 4. The widget's rows are already gone at this point; the
        // slot brings the records into line.
        h.w->slotListItemsDeleted({3, 1});
        QCOMPARE(h.w->imageList.size(), 3);
        QCOMPARE(h.w->imagesPanel.widgets().imageListWidget->count(), 3);
        QCOMPARE(h.w->imageList, (QList<talImage*>{records[0], records[2], records[4]}));
        QVERIFY(h.w->currentImage);
        // The current image has to be the record at the selected row, otherwise later actions
        // would work on a different image from the one marked in the list.
        QCOMPARE(h.w->currentImage, h.w->imageList.at(h.w->imagesPanel.widgets().imageListWidget->currentRow()));
    }

    void newTestClosesTheImagesInClientModeOnly_data()
    {
        QTest::addColumn<bool>("clientMode");
        QTest::addColumn<int>("left");
        QTest::newRow("client") << true << 0;
        QTest::newRow("local") << false << 3;
    }
    void newTestClosesTheImagesInClientModeOnly()
    {
        QFETCH(bool, clientMode);
        QFETCH(int, left);
        Harness h(clientMode);
        openImages(h, 3);
        h.w->dut.widgets().newTestBtn->click();
        QCOMPARE(h.w->imageList.size(), left);
        QCOMPARE(h.w->imagesPanel.widgets().imageListWidget->count(), left);
    }

    void fibreTypeShowsTheExposureOfTheMagnification()
    {
        Harness h;
        // Two clearly different exposures, so the text in the edit field tells which of them was
        // taken.
        h.w->exposureLowMag = 7000;
        h.w->claddingExposureHighMag = 1200;
        // The magnification is set before the slot is called, because the slot uses the value
        // found at that moment.
        h.setMagnification(ZH_MAGNIFICATION_HIGH);
        h.w->slotFiberTypeChanged("Simplex");
        QCOMPARE(h.w->instrumentControls.widgets().exposureEdit->text(), QString("1200"));
        h.setMagnification(ZH_MAGNIFICATION_LOW);
        h.w->slotFiberTypeChanged("MPO");
        QCOMPARE(h.w->instrumentControls.widgets().exposureEdit->text(), QString("7000"));
        // Low magnification with an MPO connector takes the widest range.
        QCOMPARE(h.w->instrumentControls.widgets().exposureSlider->maximum(), 200000);
    }

    void openingWithTheSecondViewActiveFillsLayerOne()
    {
        Harness h;
        openImages(h, 1);
        // Both flags are set by hand, so that exactly one view is active when the file is opened.
        h.w->mainView->isActive = false;
        h.w->secondView->isActive = true;
        const QString second = writePng("second.png", 222);
        answerFileDialog(second, nullptr, nullptr);
        h.w->openImage();
        // The file fills the second layer of the current image and adds neither a record nor a
        // row.
        QCOMPARE(h.w->imageList.size(), 1);
        QCOMPARE(h.w->imagesPanel.widgets().imageListWidget->count(), 1);
        QCOMPARE(h.w->currentImage->layers[1]->name, second);
        QCOMPARE(h.w->currentImage->currentLayer, 1);
        QCOMPARE(qGray(h.w->currentImage->layers[1]->image->pixel(0, 0)), 222);
        // The first layer keeps the grey 0 of img0.png, so the new pixels went to layer 1 alone.
        QCOMPARE(qGray(h.w->currentImage->layers[0]->image->pixel(0, 0)), 0);
        QCOMPARE(h.w->openImages.saveFolder(), QFileInfo(second).absolutePath() + "/");
    }

    void imageWithoutXmpGetsTheMagnificationsScale()
    {
        Harness h;
        h.setMagnification(ZH_MAGNIFICATION_LOW);
        // writePng() adds no metadata, so the scale has to follow from the magnification: 2250 at
        // low and 450 at high, a factor of five.
        h.w->openThisImage(QImage(), writePng("plain-low.png"));
        QCOMPARE(h.w->xmlParser->nmPerPixel, 2250.0f);
        QCOMPARE(h.w->jsonParser->nmPerPixel, 2250.0f);
        h.setMagnification(ZH_MAGNIFICATION_HIGH);
        h.w->openThisImage(QImage(), writePng("plain-high.png"));
        QCOMPARE(h.w->xmlParser->nmPerPixel, 450.0f);
    }

    void closingTheLastImageResetsTheWindow()
    {
        Harness h;
        openImages(h, 1);
        // Gives the metadata window something to show first; otherwise its emptiness at the end
        // would say nothing about closing.
        QVERIFY(h.w->writeImageEXIF(h.w->currentImage->layers[0]->name));
        h.w->readImageEXIF(h.w->currentImage->layers[0]->name);
        QVERIFY(!h.w->metaDataWin->getValue("Xmp.jyr.version").isEmpty());
        QVERIFY(h.w->viewTools.button(ViewTools::Fit)->isEnabled());
        h.w->slotCloseCurrentImage();
        QVERIFY(h.w->imageList.isEmpty());
        QCOMPARE(h.w->imagesPanel.widgets().imageListWidget->count(), 0);
        QVERIFY(!h.w->currentImage);
        QVERIFY(!h.w->viewTools.button(ViewTools::Fit)->isEnabled());
        QVERIFY(!h.w->viewTools.button(ViewTools::Line)->isEnabled());
        QVERIFY(h.w->metaDataWin->getValue("Xmp.jyr.version").isEmpty());
        QVERIFY(h.w->mainView->image().isNull());
    }

    // The controls after each step of working with opened images, and the
    // page shown: the image page of the main tab widget (whose page change
    // stops the live view, seen on the simulated microscope).
    void controlStatesFollowTheImageActions()
    {
        Harness h;
        // Starts on another tab, so that the move to tab 2 on loading can be seen.
        h.w->instrumentControls.widgets().cameraTabs->setCurrentIndex(0);
        // The expected enabled state of five controls, in the order in which the calls below list
        // them.
        struct State {
            bool list, analyze, profiles, metaData, saveAs;
        };
        // Compares the controls with the expected state and names the step in the message.
        // QVERIFY2 returns from the lambda only, so after a failure the test still goes on to the
        // next step.
        auto expect = [&](const char* step, State s) {
            const QString where = QString("after %1").arg(step);
            QVERIFY2(h.w->imagesPanel.widgets().imageListWidget->isEnabled() == s.list, qPrintable(where + ": list"));
            QVERIFY2(h.w->instrumentControls.widgets().analyzeBtn->isEnabled() == s.analyze, qPrintable(where + ": Analyze"));
            QVERIFY2(h.w->instrumentControls.widgets().profilesBtn->isEnabled() == s.profiles, qPrintable(where + ": profiles"));
            QVERIFY2(h.w->instrumentControls.widgets().metaDataBtn->isEnabled() == s.metaData, qPrintable(where + ": MetaData"));
            QVERIFY2(h.w->menus.widgets().saveAsAct->isEnabled() == s.saveAs, qPrintable(where + ": Save As"));
        };

        openImages(h, 2);
        expect("load", {true, true, true, true, true});
        QCOMPARE(h.w->instrumentControls.widgets().cameraTabs->currentIndex(), 2);
        QCOMPARE(h.w->centralArea.widgets().mainStack->currentIndex(), 1);
        QCOMPARE(h.w->centralArea.widgets().imageStack->currentIndex(), 0);

        h.w->slotCurrentChanged(1);
        expect("selecting row 1", {true, false, true, true, true});
        h.w->slotCurrentChanged(0);
        expect("selecting row 0", {true, true, true, true, true});

        // The size of 12 by 8 differs from the 40 by 30 of the opened images, which identifies the
        // crop later on.
        QImage region(12, 8, QImage::Format_Grayscale8);
        region.fill(40);
        h.w->slotAddNewImage(region);
        // While the crop is unsaved, Analyze stays off; saving it below turns Analyze on again.
        expect("a crop", {true, false, true, true, true});
        // Saved, the crop is an image of the list like the others.
        answerFileDialog(absolute("crop.png"), nullptr, nullptr);
        h.w->saveAsImage();
        // Saving ends the crop view and turns the crop into the third record of the list.
        QVERIFY(!h.w->cropView);
        QCOMPARE(h.w->imageList.size(), 3);
        QCOMPARE(h.w->currentImage->layers[0]->image->size(), QSize(12, 8));
        expect("saving the crop", {true, true, true, true, true});

        // An overlay file gives the result metadata the image's scale.
        h.w->currentImage->nmPerPixel = 812.0f;
        const QString overlay = absolute("overlay.json");
        // Writes a valid overlay file without any results, which is enough to see what loading one
        // does besides drawing.
        QVERIFY(h.w->jsonParser->writeFile(overlay, {}, {}, {}, {}, {"", "", "", "", ""}));
        // Set to 1 first, so that the 812 found after loading has to come from the image.
        g_resultMetadata.setNmPerPixel(1.0);
        h.w->loadOverlayFile(overlay);
        // QCOMPARE needs both sides to have the same type, hence the cast of the float.
        QCOMPARE(g_resultMetadata.nmPerPixel, double(h.w->currentImage->nmPerPixel));
        QVERIFY(h.w->centralArea.widgets().overlayCheckBox->isChecked());

        // Closing the last image empties every table, the results window's too.
        h.w->resultsPanel.widgets().zoneTable->setRowCount(2);
        h.w->resultsPanel.widgets().defectTable->setRowCount(3);
        h.w->reportsWin->fillTables(h.w->currentImage);
        // Gives each table of the results window a row, whatever fillTables() put there. A table
        // that closing the last image does not clear will then show.
        for (QTableWidget* table : h.w->reportsWin->findChildren<QTableWidget*>())
            table->setRowCount(1);
        h.w->slotCloseCurrentImage();
        expect("closing one of three", {true, true, true, true, true});
        h.w->slotCloseCurrentImage();
        h.w->slotCloseCurrentImage();
        // With no image left, the list, Analyze, the metadata button and Save As go off. The
        // profiles button stays on, as it does not depend on an image.
        expect("closing the last", {false, false, true, false, false});
        QCOMPARE(h.w->resultsPanel.widgets().zoneTable->rowCount(), 0);
        QCOMPARE(h.w->resultsPanel.widgets().defectTable->rowCount(), 0);
        for (QTableWidget* table : h.w->reportsWin->findChildren<QTableWidget*>())
            QCOMPARE(table->rowCount(), 0);
        QVERIFY(h.w->menus.widgets().loadAct->isEnabled());
    }

    void oneDrawingToolAtATime()
    {
        Harness h;
        h.w->setDrawCircle(true);
        QCOMPARE(h.w->mainView->drawMode, int(shapeCircle));
        // Starts the line tool without ending the circle tool first; the circle button has to be
        // released by this call.
        h.w->setDrawLine(true);
        QVERIFY(h.w->viewTools.button(ViewTools::Line)->isChecked());
        QVERIFY(!h.w->viewTools.button(ViewTools::Circle)->isChecked());
        QCOMPARE(h.w->mainView->drawMode, int(shapeLine));
        QCOMPARE(h.w->secondView->drawMode, int(shapeLine));
        h.w->setDrawLine(false);
        QVERIFY(!h.w->viewTools.button(ViewTools::Line)->isChecked());
        QCOMPARE(h.w->mainView->drawMode, int(shapeNone));
        QCOMPARE(h.w->secondView->drawMode, int(shapeNone));
    }

    void roiOffRemovesTheMainViewsRoiOnly()
    {
        Harness h;
        openImages(h, 1);
        // The second view needs an image of its own, as the test opened only one and that fills
        // the main view.
        h.w->secondView->setImage(QImage(*h.w->currentImage->layers[0]->image), false);
        for (snapshotView* v : {h.w->mainView, h.w->secondView})
            v->addDrawItem(shapeROI, new GraphicsLineItem(QLineF(0, 0, 5, 5), Qt::red, 1));
        // Switched on and then off, because the removal belongs to switching off. Each view holds
        // its own ROI item, as a graphics item can be in one scene only.
        h.w->setDrawROI(true);
        h.w->setDrawROI(false);
        QCOMPARE(h.w->mainView->imageScene()->drawings().count(shapeROI), 0);
        QCOMPARE(h.w->secondView->imageScene()->drawings().count(shapeROI), 1);
    }

    void zoomWindowEndsTheTextToolAndStaysConnectedOnce()
    {
        Harness h;
        // click() does nothing on a disabled button, and no image is open here to enable the
        // tools.
        h.w->setViewToolsEnabled(true);
        h.w->setDrawText(true);
        QVERIFY(h.w->viewTools.button(ViewTools::Text)->isChecked());
        QSignalSpy toggles(h.w->viewTools.button(ViewTools::ZoomRect), &QPushButton::toggled);
        h.w->viewTools.button(ViewTools::ZoomRect)->click();
        // One toggle per click. A handler that switched the button back and on again while ending
        // the text tool would give more.
        QCOMPARE(toggles.count(), 1);
        QVERIFY(!h.w->viewTools.button(ViewTools::Text)->isChecked());
        QVERIFY(h.w->viewTools.button(ViewTools::ZoomRect)->isChecked());
        // Exactly one connection is left.
        QVERIFY(disconnect(h.w->viewTools.button(ViewTools::ZoomRect), &QPushButton::toggled, h.w.get(),
                           &MainWindow::slotSetZoomRect));
        QVERIFY(!disconnect(h.w->viewTools.button(ViewTools::ZoomRect), &QPushButton::toggled, h.w.get(),
                            &MainWindow::slotSetZoomRect));
    }

    void zoomActsOnTheActiveView()
    {
        Harness h;
        openImages(h, 1);
        h.w->secondView->setImage(QImage(*h.w->currentImage->layers[0]->image), false);
        const QTransform mainBefore = h.w->mainView->transform();
        const QTransform secondBefore = h.w->secondView->transform();
        // Emitting the focus signal does what a click into the second view would do, without the
        // view being on the screen.
        emit h.w->secondView->sigWidgetFocus();
        QVERIFY(h.w->secondView->isActive);
        QVERIFY(!h.w->mainView->isActive);
        QCOMPARE(h.w->currentImage->currentLayer, 1);
        h.w->slotZoomIn();
        QCOMPARE(h.w->mainView->transform(), mainBefore);
        // m11 is the horizontal scale of the view, so a larger value means that it was zoomed in.
        QVERIFY(h.w->secondView->transform().m11() > secondBefore.m11());
        // Leaving the split screen hands the active role back to the main view, or the tools would
        // go on acting on a hidden one.
        h.w->showSplitScreen(false);
        QVERIFY(h.w->mainView->isActive);
        QVERIFY(!h.w->secondView->isActive);
    }

    void miniViewClickZoomsAroundThePoint()
    {
        Harness h;
        // Much larger than the area zoomed to, so the view can centre on (500, 400) without
        // meeting the image's edge.
        QImage big(2000, 2000, QImage::Format_Grayscale8);
        big.fill(50);
        h.w->centralArea.widgets().mainStack->setCurrentIndex(1);
        h.w->show();
        // The view gets its final size only once the window is on the screen, and the zoom is
        // fitted to that size.
        QVERIFY(QTest::qWaitForWindowExposed(h.w.get()));
        h.w->mainView->setImage(big, false);
        h.w->metaDataWin->setMetaData({"Xmp.jyr.Magnification HIGH"});
        h.w->slotClickedOnImage(QPointF(500, 400));
        const QRectF seen = visibleArea(h.w->mainView);
        // A square of 277.78 around the point, widened by 40 on the left and right and by 25 above
        // and below: 277.78 + 80 = 357.78 and 277.78 + 50 = 327.78. It begins at (321.11, 236.11),
        // which puts its centre back at (500, 400).
        const QRectF wanted(500 - 138.89 - 40, 400 - 138.89 - 25, 357.78, 327.78);
        QVERIFY2(seen.contains(wanted.adjusted(1, 1, -1, -1)), qPrintable(QString("%1 %2 %3 %4").arg(seen.x()).arg(seen.y()).arg(seen.width()).arg(seen.height())));
        QVERIFY(qAbs(seen.center().x() - wanted.center().x()) < 3);
        QVERIFY(qAbs(seen.center().y() - wanted.center().y()) < 3);
        // The view keeps its aspect: one side of the rectangle fills it.
        auto fits = [](const QRectF& seen, QSizeF wanted) {
            // The smaller ratio belongs to the side that fills the view. Close to 1 means a tight
            // fit; the limit of 1.2 leaves room for margins.
            return qMin(seen.width() / wanted.width(), seen.height() / wanted.height()) < 1.2;
        };
        QVERIFY(fits(seen, wanted.size()));

        // Low magnification takes the smaller square.
        h.w->metaDataWin->clear();
        h.w->metaDataWin->setMetaData({"Xmp.jyr.Magnification LOW"});
        h.w->slotClickedOnImage(QPointF(500, 400));
        // The wanted area is now 135.56 by 105.56. If the view had kept the larger area of before,
        // the smaller ratio would be at least 357.78 / 135.56, about 2.6, and the check would
        // fail.
        QVERIFY(fits(visibleArea(h.w->mainView), QSizeF(55.56 + 80, 55.56 + 50)));
    }

    void unknownCladdingLeavesTheView()
    {
        Harness h;
        openImages(h, 1);
        // The braces set all fields to zero, so only the ones filled in below matter. The object
        // is handed to the image and not deleted here.
        auto* cladding = new ZH_Cladding{};
        // Copies exactly 12 characters without a closing zero; setZoomRectangle() is given names
        // of the same length.
        memcpy(cladding->head.featureId, "ABCDEFGHIJKL", 12);
        cladding->centerX = 20;
        cladding->centerY = 15;
        cladding->diameterPix = 10;
        h.w->currentImage->addCladding(cladding);
        const QTransform before = h.w->mainView->transform();
        h.w->setZoomRectangle("ZZZZZZZZZZZZ");
        QCOMPARE(h.w->mainView->transform(), before);
        // The same call with the known name does move the view, which shows that the unchanged
        // view above came from the name and not from a zoom that does nothing.
        h.w->setZoomRectangle("ABCDEFGHIJKL");
        QVERIFY(h.w->mainView->transform() != before);
    }

    void reliefWaitMessageOnlyTheFirstTime()
    {
        Harness h;
        openImages(h, 1);
        // Counts the message boxes among all top-level widgets, hidden ones included, so a box
        // counts even if it has already been closed but not deleted.
        auto boxes = [] {
            int n = 0;
            for (QWidget* w : QApplication::topLevelWidgets())
                n += qobject_cast<talMessageBox*>(w) ? 1 : 0;
            return n;
        };
        // The window may own boxes already, so the checks look at the difference.
        const int before = boxes();
        h.w->show3DImage(true);
        QCOMPARE(boxes(), before + 1);
        // The flag belongs to the image and marks its relief as built. Showing it again then needs
        // no wait message.
        QVERIFY(h.w->currentImage->reliefLoaded);
        QCOMPARE(h.w->centralArea.widgets().imageStack->currentIndex(), 1);
        h.w->show3DImage(false);
        QCOMPARE(h.w->centralArea.widgets().imageStack->currentIndex(), 0);
        h.w->show3DImage(true);
        QCOMPARE(boxes(), before + 1);
    }

    // The relief is built on the GUI thread: its wait message is on the
    // screen (shown by the window system, painted) before the build begins,
    // not only queued to appear once the build is over, and offers no
    // button, since none could be pressed while the build runs.
    void reliefWaitMessageIsOnTheScreenWhileTheBuildRuns()
    {
        Harness h;
        openImages(h, 1);
        // Counts paint events that reach a message box, or a widget inside one, while its window
        // is exposed. A box that is merely queued to appear has no exposed window and is not
        // counted.
        struct ShownPaints : QObject {
            int count = 0;
            bool eventFilter(QObject* target, QEvent* event) override
            {
                auto* widget = qobject_cast<QWidget*>(target);
                if (event->type() == QEvent::Paint && widget && qobject_cast<talMessageBox*>(widget->window()) &&
                    widget->window()->windowHandle() && widget->window()->windowHandle()->isExposed())
                    ++count;
                // Returning false lets the event continue to its widget; the filter only watches.
                return false;
            }
        } paints;
        // Installed on the application, so it sees the events of a box that does not exist yet.
        qApp->installEventFilter(&paints);
        // Static, because the message handler below has to be a lambda without captures to become
        // a plain function pointer. The value -1 means that no build was seen.
        static int paintsAtBuild = -1;
        static int buttonsAtBuild = -1;
        static const ShownPaints* probe = nullptr;
        paintsAtBuild = buttonsAtBuild = -1;
        probe = &paints;
        static QtMessageHandler previous = nullptr;
        // The build runs inside one blocking call, so its log message is used as the moment to
        // take the readings. If the wording of that message changes, the count stays at -1 and the
        // test reports that no relief was built.
        previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& text) {
            if (text.startsWith("done initVertexes")) {
                paintsAtBuild = probe->count;
                buttonsAtBuild = 0;
                for (QWidget* top : QApplication::topLevelWidgets())
                    if (qobject_cast<talMessageBox*>(top) && top->isVisible())
                        for (QPushButton* b : top->findChildren<QPushButton*>())
                            buttonsAtBuild += b->isVisible() ? 1 : 0;
            }
            // Hands the message on to the handler installed before, so that the test's own log
            // output is not lost.
            previous(type, context, text);
        });
        h.w->show3DImage(true);
        // Handler and filter are removed before the checks, since a failed check returns at once
        // and would leave the handler pointing to a local object that is gone.
        qInstallMessageHandler(previous);
        qApp->removeEventFilter(&paints);
        QVERIFY2(paintsAtBuild >= 0, "no relief was built");
        QVERIFY2(paintsAtBuild > 0, "the wait message was not on the screen while the relief was built");
        QCOMPARE(buttonsAtBuild, 0);
    }

    // Setting the Overlay box quietly (opening an image, starting an
    // analysis) runs no overlay switch, and leaves the box's switch connected
    // once: a click afterwards switches the overlay exactly once.
    void overlayQuietChangeKeepsOneSwitch()
    {
        Harness h;
        openImages(h, 1);
        static int switches = 0;
        // Reset by assignment, because a static variable is initialised only once in the process.
        switches = 0;
        static QtMessageHandler previous = nullptr;
        // Counts the runs of the overlay switch by its log message, which has to keep beginning
        // with this text.
        previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& text) {
            if (text.startsWith("slotSetOverlay"))
                ++switches;
            previous(type, context, text);
        });
        const bool visible = h.w->currentImage->overlayVisible;
        // The first value changes the box for certain and the second changes it back. The last
        // leaves it checked, so that the first click below unchecks it and hides the overlay.
        for (bool checked : {!visible, visible, true}) {
            h.w->setOverlayCheckQuietly(checked);
            QCOMPARE(h.w->centralArea.widgets().overlayCheckBox->isChecked(), checked);
        }
        QCOMPARE(switches, 0);
        // The image's own flag must not follow the box during a quiet change.
        QCOMPARE(h.w->currentImage->overlayVisible, visible);
        h.w->centralArea.widgets().overlayCheckBox->click();
        // Two connections would give 2 here, and a lost one 0.
        QCOMPARE(switches, 1);
        QVERIFY(!h.w->currentImage->overlayVisible);
        h.w->centralArea.widgets().overlayCheckBox->click();
        QCOMPARE(switches, 2);
        QVERIFY(h.w->currentImage->overlayVisible);
        qInstallMessageHandler(previous);
    }

    void overlaySwitchAndPositionReadout()
    {
        Harness h;
        openImages(h, 1);
        h.w->slotSetOverlay(true);
        QVERIFY(h.w->currentImage->overlayVisible);
        // The readout writes to this label, so the test supplies one. The window is its parent and
        // deletes it.
        h.w->statusItems.widgets().positionLabel = new QLabel(h.w.get());
        h.w->showMouseCoords(QPointF(12.7, 3.2), qRgb(255, 255, 255));
        // The position is cut to whole pixels, 12.7 to 12 and 3.2 to 3, and the third number is
        // the grey value of the colour, 255 for white.
        QCOMPARE(h.w->statusItems.widgets().positionLabel->text(), QString("Position: (12,3,255)"));
        h.w->showMouseCoords(QPointF(1, 2), 0);
        QCOMPARE(h.w->statusItems.widgets().positionLabel->text(), QString("Position: (1,2,0)"));
        // One call has to reach both parsers, so that XML and JSON results use the same scale.
        // 812.5 has an exact float value, which makes the comparison exact.
        h.w->slotSetNMPP(812.5f);
        QCOMPARE(h.w->xmlParser->nmPerPixel, 812.5f);
        QCOMPARE(h.w->jsonParser->nmPerPixel, 812.5f);
    }
};

QTEST_MAIN(MainWindowImagesTest)
#include "MainWindowImagesTest.moc"
