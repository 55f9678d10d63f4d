// The images of the main window: their metadata, showing an image in the
// views, the result files of an analysis and saving images.

#include "MainWindow.h"

#include "ConfigWin.h"
#include "FileNames.h"
#include "EventWait.h"
#include "Globals.h"
#include "IE_Thread.h"
#include "ImageLayer.h"
#include "InspectionResult.h"
#include "JsonParser.h"
#include "MetaDataWin.h"
#include "MC_Thread.h"
#include "MotorControlWin.h"
#include "MyGLWidget.h"
#include "RavlinAPI.h"
#include "ReportsWin.h"
#include "ResultMetadata.h"
#include "Theme.h"
#include "XmlParser.h"
#include "cTrace.h"
#include "snapshotScene.h"
#include "talCheckBox.h"
#include "talImage.h"
#include "talListWidget.h"
#include "talSlider.h"
#include "snapshotView.h"
#include "WholeFile.h"
#include "zhDriver.h"

#include <QAbstractButton>
#include <QAction>
#include <QBuffer>
#include <QApplication>
#include <QDateTime>
#include <QCheckBox>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidgetItem>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QXmlStreamReader>

#include <cstdio>
#include <utility>

namespace {

constexpr int kMicroscopeType = 10001;

// The metadata's light channels (0 centre, 1 north, 2 inner, 3 east, 4 outer,
// 5 south, 6 outer, 7 west) as the controller's ring groups (1 centre,
// 2 west, 3 inner, 4 north, 5 and 7 outer, 6 east, 8 south).
constexpr int kRingGroupOfChannel[8] = {1, 4, 3, 6, 5, 8, 7, 2};

// A null pointer from the driver gives a null QString, so the results of its version calls can be
// passed in without a check at each call. The bytes are read as Latin-1.
QString fromLibrary(const char* text) { return text ? QString::fromLatin1(text) : QString(); }

// Splitting gives at least one part, so last() is defined even for an empty path. A path without a
// slash comes back whole, and one that ends in a slash gives an empty name.
QString lastPart(const QString& path) { return path.split('/').last(); }

// Raw ".HI"/".LO" files larger than this many pixels are refused.
constexpr qint64 kMaxRawPixels = 64LL * 1024 * 1024;

// The folder of a file as an absolute path with a closing slash: "/data/a/b.png" gives "/data/a/".
QString folderOf(const QString& path)
{
    QString folder = QFileInfo(path).absolutePath();
    // QFileInfo leaves the closing slash off except for a root folder, where a second one would
    // double it.
    if (!folder.endsWith('/'))
        folder += '/';
    return folder;
}

// The save dialog as the desktop the program was designed on gives it: a
// name typed without an ending gets the filter's first ending before the
// dialog takes it (so its question about replacing a file asks about the
// file that will be written). Qt's own dialog keeps the bare name (its
// default suffix is skipped whenever the folder's path holds a dot): the
// file then gets no ending, and the open dialog's filter never shows it.
class SaveFileDialog : public QFileDialog
{
public:
    SaveFileDialog(QWidget* parent, const QString& title, const QString& folder, const QString& filter,
                   QString ending)
        : QFileDialog(parent, title, folder, filter), m_ending(std::move(ending))
    {
        // accept() edits the name field of Qt's own dialog. The desktop's native dialog has no
        // such child widget, and the ending would then not be added.
        setOption(QFileDialog::DontUseNativeDialog);
        setAcceptMode(QFileDialog::AcceptSave);
    }

    // Completes the typed name first and then hands over to QFileDialog, whose checks read the
    // field again and so see the completed name.
    void accept() override
    {
        // "fileNameEdit" is the object name Qt gives the field inside its dialog. Should it not be
        // found, the dialog accepts the name as typed.
        if (auto* name = findChild<QLineEdit*>("fileNameEdit")) {
            // Just the last part of the typed path is tested for a dot, so a dot in a folder name
            // does not count as an ending. With the ending "png", "scan" becomes "scan.png", while
            // "scan.v2" stays as it is.
            const QString typed = name->text().trimmed();
            if (!typed.isEmpty() && !QFileInfo(typed).fileName().contains('.'))
                name->setText(typed + '.' + m_ending);
        }
        QFileDialog::accept();
    }

private:
    QString m_ending;
};

// Empty when nothing was chosen.
QString askSaveFileName(QWidget* parent, const QString& title, const QString& folder, const QString& filter,
                        const QString& ending)
{
    SaveFileDialog dialog(parent, title, folder, filter, ending);
    // A cancelled dialog and an accepted one without a selection both give the empty string, which
    // the callers take as the sign to stop.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

} // namespace

// Gathers the present state of widgets, motor window and driver into one plain value.
// writeImageEXIF takes it before the file work starts, so that work needs no widget and may run on
// another thread.
ImageAcquisition MainWindow::imageAcquisition()
{
    ImageAcquisition a;
    // Magnification 0 counts as high, and so does a missing motor window. openThisImage treats the
    // value 1 as low.
    a.highMagnification = !motorControlWin || motorControlWin->getMagnification() == 0;
    a.instrumentTest = _analysisState == 6;
    a.axialLightChecked = instrumentControls.widgets().axialLightBtn && instrumentControls.widgets().axialLightBtn->isChecked();
    a.snapshotRole = snapshotRole;
    a.highExposure = instrumentControls.cameraValues().exposureHighMag;
    a.highGain = instrumentControls.cameraValues().gainHighMag;
    a.secondExposure = instrumentControls.cameraValues().secondExposure;
    a.secondGain = instrumentControls.cameraValues().secondGain;
    a.lowExposure = exposureLowMag;
    a.lowGain = gainLowMag;
    // The lights in force: the high-magnification axial power the motor
    // window keeps and the last level its worker sent to each ring group.
    if (motorControlWin) {
        a.axialLevel = motorControlWin->axialPower10x;
        // kRingGroupOfChannel counts groups from 1 and ringValue from 0, hence the minus one:
        // channel 1 has group 4 and reads ringValue[3]; channel 7 has group 2 and reads
        // ringValue[1]. Without a worker the light levels keep the values the struct started with.
        if (MC_Thread* worker = motorControlWin->motorWorker)
            for (int channel = 0; channel < 8; ++channel)
                a.lightLevels[channel] = worker->ringValue[size_t(kRingGroupOfChannel[channel] - 1)];
    }
    a.nmPerPixel = currentImage ? currentImage->nmPerPixel : 0.0f;
    a.guiVersion = g_softwareVersion;
    // Without a driver the versions, the temperature and the motor positions keep the values the
    // struct started with.
    if (g_driver) {
        a.engineVersion = fromLibrary(g_driver->getAnalyserVersion());
        a.cameraLibVersion = fromLibrary(g_driver->getCameraVersion());
        a.motorLibVersion = fromLibrary(g_driver->getMotorControlVersion());
        a.focusLibVersion = fromLibrary(g_driver->getFocusControlVersion());
        a.cameraTemperature = g_driver->getCameraTemperature();
        a.motorX = g_driver->getPanPosition();
        a.motorY = g_driver->getScanPosition();
        a.motorZ = g_driver->getFocusPosition();
    }
    if (motorControlWin)
        a.controllerIdentification = motorControlWin->controllerIdn;
    a.instrumentSerialNumber = chassisSerialNumber;
    a.instrumentPartNumber = chassisPartNumber;
    a.cameraInfo = cameraInfo;
    // The line fields are picked by position, and the positions do not follow the order of the
    // struct: 0 is the customer, 2 the part number, 3 the serial number. Field 1 is not taken
    // here, though generateResultFiles does write it. Moving a line in the form means changing the
    // numbers in both methods.
    a.customer = fieldText(dut.lineField(0));
    a.serialNumber = fieldText(dut.lineField(3));
    a.partNumber = fieldText(dut.lineField(2));
    a.connectorFiberPort = fieldText(dut.lineField(4));
    a.station = fieldText(dut.lineField(5));
    a.notes = dut.notesField() ? dut.notesField()->toPlainText() : QString();
    a.frameWidth = frameWidth;
    a.frameHeight = frameHeight;
    return a;
}

bool MainWindow::writeImageEXIF(QString path)
{
    // The values of this moment; the file work runs off this thread while
    // a test holds it busy.
    const ImageAcquisition acquisition = imageAcquisition();
    // Path and values are captured by reference. That holds because the call hands back the result
    // of the work itself, so it cannot return before the work has ended.
    return zh::EventWait::runElsewhereWhenBusy<bool>(
        [&path, &acquisition] { return writeImageMetadata(path, acquisition); });
}

// Returns whether the file holds an XMP block, which is not the same as whether a scale was found.
// openThisImage falls back to a default scale when the answer is false.
bool MainWindow::readImageEXIF(QString path)
{
    const ImageMetadataContents contents = readImageMetadata(path);
    // Both parsers get the same scale, since addImageRecord and generateResultFiles read it from
    // them later. A file without a scale leaves the values they had.
    if (contents.hasScale) {
        if (xmlParser)
            xmlParser->nmPerPixel = contents.nmPerPixel;
        if (jsonParser)
            jsonParser->nmPerPixel = contents.nmPerPixel;
    }
    // Cleared first, so that an image without metadata does not leave the lines of the previous
    // one in the window.
    if (metaDataWin) {
        metaDataWin->clear();
        if (!contents.lines.isEmpty())
            metaDataWin->setMetaData(contents.lines);
    }
    return contents.hasXmp;
}

void MainWindow::copyImageEXIF(QString source, QString target)
{
    copyImageMetadata(source, target);
}

// Brings one image into the views, into g_resultMetadata and, in local mode, into the engine
// thread. Called by setCurrentImage after it has set currentImage and the scale, because the
// second view is filled from currentImage and not from the arguments.
void MainWindow::showImage(QImage image, QString path, float nmPerPixel)
{
    qDebug() << "showImage" << path;
    // A null image asks for the file at the path. When that cannot be read either, the image stays
    // null and the steps below run with it.
    if (image.isNull())
        image.load(path);
    if (mainView)
        mainView->setImage(image, false);
    // The second view shows layer 1 of the current image, the layer setBackgroundImage fills, and
    // not the image passed in.
    if (secondView && currentImage)
        secondView->setImage(*currentImage->layers[1]->image, false);
    if (miniMapView)
        miniMapView->setImage(image, false);
    if (centralArea.widgets().glWidget)
        centralArea.widgets().glWidget->setImage(image);
    if (statusItems.widgets().pathLabel)
        statusItems.widgets().pathLabel->setText(QString(path).remove(lastPart(path)));
    setResultMetadata(path, image);

    for (talSlider* slider :
         {centralArea.widgets().xRotationSlider, centralArea.widgets().yRotationSlider,
          centralArea.widgets().zRotationSlider, centralArea.widgets().zoomSlider, centralArea.widgets().heightSlider})
        if (slider)
            slider->setValue(0);
    if (centralArea.widgets().glWidget)
        centralArea.widgets().glWidget->resetView();

    if (g_instrumentClientMode) {
        // A received end face is written once; showing it again leaves the
        // file as it is.
        if (!QFileInfo::exists(path))
            zh::files::saveImageWhole(image, path, "PNG", 75);
    } else if (g_ieThread && !g_ieThread->invokeInitializeImage(image, path, nmPerPixel)) {
        // The engine thread did not take the image. The views already show it, but the file's
        // metadata is not read, so the scale and the metadata window stay as they were.
        return;
    }
    // Showing is read-only: the metadata was written when the image was
    // captured or saved; the metadata window shows it.
    readImageEXIF(path);
}

// Fills the global g_resultMetadata for the image now shown; generateResultFiles copies it when an
// analysis or a Save As writes its files. Showing another image overwrites these values.
void MainWindow::setResultMetadata(QString path, QImage image)
{
    const QString name = lastPart(path);
    g_resultMetadata.setVersion(g_softwareVersion);
    g_resultMetadata.setMicroscopeType(kMicroscopeType);
    g_resultMetadata.setImageName(name);
    // Cutting the name's length off the end keeps the closing slash: "/data/a/b.png" has 13
    // characters and "b.png" 5, so the first 8 remain, "/data/a/".
    g_resultMetadata.setImagePath(path.left(path.size() - name.size()));
    g_resultMetadata.setImageWidth(image.width());
    g_resultMetadata.setImageHeight(image.height());
    // Showing an image presets the verdict to "FAIL". Result files written before anything else
    // sets it carry that value.
    g_resultMetadata.setIec61300("FAIL");
    g_resultMetadata.setLibName("ZHImageEngine");
    g_resultMetadata.setLibVersion(g_driver ? fromLibrary(g_driver->getAnalyserVersion()) : QString());
}

// Writes the XML and JSON results the configuration asks for. basePath comes without an ending,
// since ".xml" and ".json" are appended to it; resultFileOfImage finds the files again by that
// shared base name.
void MainWindow::generateResultFiles(QString basePath)
{
    // The local list hides the member of the same name, hence this->dut. The order of the five
    // fields, 0 to 4, is the order in which both writers receive them.
    const QStringList dut = {fieldText(this->dut.lineField(0)), fieldText(this->dut.lineField(1)),
                             fieldText(this->dut.lineField(2)), fieldText(this->dut.lineField(3)),
                             fieldText(this->dut.lineField(4))};
    if (!currentImage || !configWin)
        return;
    // A format is written when it is switched on and its parser exists; with neither there is
    // nothing to do.
    const bool xml = configWin->isGenerateXml() && xmlParser;
    const bool json = configWin->isGenerateJson() && jsonParser;
    if (!xml && !json)
        return;
    // Everything the files hold is taken now; the records stay with the
    // image, whose controls are off while a test holds this thread busy and
    // the writes run off it.
    const ResultMetadata metadata = g_resultMetadata;
    const float xmlScale = xml ? xmlParser->nmPerPixel : 0.0f;
    const float jsonScale = json ? jsonParser->nmPerPixel : 0.0f;
    // The lists are copies, but the particles, scratches and claddings in them are pointers to
    // records the image owns. The image must therefore not be closed or analysed anew before the
    // writes have ended.
    const QList<ZH_FullParticle*> particles = currentImage->allParticles();
    const QList<ZH_FullScratch*> scratches = currentImage->allScratches();
    const QList<ZH_Cladding*> claddings = currentImage->claddings;
    const QList<InspectionZone> zones = currentImage->zones;
    // The lambda reports true whatever the writers returned, so a file that could not be written
    // shows in the log and does not reach the caller.
    zh::EventWait::runElsewhereWhenBusy<bool>([&] {
        if (xml) {
            const bool ok = XmlParser::writeFile(basePath + ".xml", metadata, xmlScale, particles, scratches,
                                                 claddings, zones, dut);
            qDebug() << "wrote xml file" << ok;
        }
        if (json) {
            const bool ok = JsonParser::writeFile(basePath + ".json", metadata, jsonScale, particles, scratches,
                                                  claddings, zones, dut);
            qDebug() << "wrote json file" << ok;
        }
        return true;
    });
}

// Chooses the encoder by the ending, whatever its case: "a.PNG" gives "PNG" and "a.jpeg" gives
// "JPG". Every other name, also one without an ending, is written as TIF.
QString MainWindow::imageFormatForPath(const QString& path)
{
    const QString lower = path.toLower();
    if (lower.endsWith(".png"))
        return "PNG";
    if (lower.endsWith(".jpg") || lower.endsWith(".jpeg"))
        return "JPG";
    if (lower.endsWith(".bmp"))
        return "BMP";
    return "TIF";
}

bool MainWindow::saveImageFile(QImage image, QString path)
{
    // Kept in a variable of its own because the lambda passes constData() on, and that pointer is
    // valid just as long as the byte array lives.
    const QByteArray format = imageFormatForPath(path).toLatin1();
    // While a test holds this thread busy, the encode and the write run off
    // it (the image is a copy of its own).
    return zh::EventWait::runElsewhereWhenBusy<bool>(
        [&image, &path, &format] { return zh::files::saveImageWhole(image, path, format.constData(), 100); });
}

QString MainWindow::imageDialogFolder() const
{
    return openImages.saveFolderOr(g_cacheDir);
}

// Adds the entry of the list widget; addImageRecord adds the matching record to imageList. The two
// are used as a pair, in this order, because the code finds an image by its row: row n of the
// widget is imageList[n].
void MainWindow::addImageListItem(QImage image, QString path)
{
    if (!imagesPanel.widgets().imageListWidget)
        return;
    // Without a picture in hand the icon is made from the file at the path.
    const QIcon icon = image.isNull() ? QIcon(path) : QIcon(QPixmap::fromImage(image));
    auto* item = new QListWidgetItem(icon, lastPart(path));
    item->setSizeHint(QSize(100, 100));
    imagesPanel.widgets().imageListWidget->addItem(item);
    // Set after addItem, so that the count includes the new entry: the first image reads "1". The
    // number replaces the file name the item was created with.
    item->setText(QString::number(imagesPanel.widgets().imageListWidget->count()));
    // Makes the new row the current one, which is the index saveAsImage and loadThisImage pass to
    // setCurrentImage. Its record is not in imageList yet; setCurrentImage returns without effect
    // for a row that has none.
    imagesPanel.widgets().imageListWidget->setCurrentItem(item);
}

// Creates the record for the row added last. The list holds plain pointers, and the records are
// deleted in slotCloseCurrentImage and slotListItemsDeleted.
void MainWindow::addImageRecord(QImage image, QString path)
{
    auto* record = image.isNull() ? new talImage(path) : new talImage(image.copy(), path);
    // The record takes over the scale the parser holds at this moment, so the scale has to be set
    // before the image is added, as openThisImage and convertBurrowerImageToPNG do.
    if (jsonParser)
        record->nmPerPixel = jsonParser->nmPerPixel;
    // Taken from the record and not from the argument, which is null when the record loaded the
    // file itself.
    const QImage layerImage = *record->layers[record->currentLayer]->image;
    // Counting the pixels of a camera frame takes a while: off this thread
    // while a test holds it busy (the count reads only its own copy).
    const int bins = histogramBins;
    const QVector<double> counts = zh::EventWait::runElsewhereWhenBusy<QVector<double>>(
        [this, &layerImage, bins] { return computeHistogram(layerImage, bins); });
    cTrace trace(record->histogram->name(), QColor(Qt::white), histogramBins, histogramX, counts.constData(), 0, 0);
    record->setHistogram(&trace);
    imageList.append(record);
}

// Writes the layer now selected back to its own file, in place. With setBackgroundImage's layer 1
// selected, that is the background's file and not the first layer's.
void MainWindow::saveImage()
{
    if (!currentImage)
        return;
    ImageLayer* layer = currentImage->layers[currentImage->currentLayer];
    const QString path = layer->name;
    qDebug() << "saveImage" << path;
    // A layer without a name, or whose file is gone, has nothing to be written back to, so the
    // question for a new name takes over.
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        saveAsImage();
        return;
    }
    // The layer's own picture goes to its own file; the file's metadata is
    // kept (taken over from the old file before the new one replaces it,
    // whole).
    QBuffer encoded;
    // Encoded in memory first: if the encoder fails, the method ends while the old file is still
    // untouched.
    encoded.open(QIODevice::WriteOnly);
    if (!layer->image->save(&encoded, imageFormatForPath(path).toLatin1().constData(), 100))
        return;
    // Puts the metadata of the file on disk into the newly encoded bytes, so it has to run before
    // that file is replaced. An empty result ends the save and leaves the old file in place.
    const QByteArray bytes = withImageMetadataOf(path, encoded.data());
    if (bytes.isEmpty())
        return;
    // Read before the write, since the file that replaces the old one need not have its
    // permissions; they are put back once the write has succeeded.
    const QFile::Permissions permissions = QFile::permissions(path);
    if (zh::files::writeFileWhole(path, bytes))
        QFile::setPermissions(path, permissions);
}

// Client mode writes just the picture. Local mode also makes the saved file a new entry of the
// image list and selects it, with its result files and metadata already beside or in it.
void MainWindow::saveAsImage()
{
    const QString path =
        askSaveFileName(this, tr("Save Image"), imageDialogFolder(), tr("Image Files (*.png *.jpg *.bmp *.tif)"), "png");
    if (path.isEmpty())
        return;
    // The folder is remembered as soon as a name is chosen, whether or not the save succeeds.
    openImages.setSaveFolder(folderOf(path));
    qDebug() << "saveAsImage" << path;

    if (g_instrumentClientMode) {
        if (!currentImage)
            return;
        // Three sources, in order of precedence: the remote image while a full-screen snapshot is
        // pending, else a grab of the main view when the overlay is switched on, so that the
        // drawing is in the file, else the bare picture of the current layer.
        QImage image = *currentImage->layers[currentImage->currentLayer]->image;
        if (!currentImage->remoteImage.isNull() && openImages.fullScreenSnapshotPending())
            image = currentImage->remoteImage;
        else if (centralArea.widgets().overlayCheckBox && centralArea.widgets().overlayCheckBox->isChecked() &&
                 mainView)
            image = mainView->grab(mainView->mapFromScene(QRectF(image.rect())).boundingRect()).toImage();
        saveImageFile(image, path);
        return;
    }

    QImage image;
    // An active crop window takes precedence over the current image. slotAddNewImage sets isActive
    // when it opens that window.
    const bool crop = cropView && cropView->isActive;
    if (crop)
        image = cropView->image().convertToFormat(QImage::Format_Grayscale8);
    else if (currentImage)
        image = *currentImage->layers[currentImage->currentLayer]->image;
    // A failed write ends here: no list entry is made, and a crop window stays open so that its
    // picture can be saved again.
    if (image.isNull() || !saveImageFile(image, path))
        return;
    // An analysed image takes its result files along under the new name, so
    // that it opens again with its overlay (a crop has no result of its own).
    if (!crop && currentImage && !currentImage->claddings.isEmpty()) {
        // Cuts the ending with its dot to get the base name: "/a/x.png" has 8 characters, less 3
        // and 1 leaves "/a/x". This runs while currentImage is still the analysed image;
        // setCurrentImage at the end of the method switches to the new record.
        const QString suffix = QFileInfo(path).suffix();
        generateResultFiles(suffix.isEmpty() ? path : path.left(path.size() - suffix.size() - 1));
    }
    addImageListItem(image, path);
    addImageRecord(image, path);
    // Deleted after the save, when `image` holds a picture of its own. The pointer is set to null
    // because this method and slotAddNewImage test or delete it again.
    delete cropView;
    cropView = nullptr;
    // A saved crop is an image of the list like any other: it can be
    // analysed (the crop view had disabled Analyze).
    if (crop && instrumentControls.widgets().analyzeBtn)
        instrumentControls.widgets().analyzeBtn->setEnabled(true);
    // Before setCurrentImage, for two reasons: currentImage must still be the source, and when the
    // new image is shown its metadata is read from the new file.
    if (currentImage)
        copyImageEXIF(currentImage->layers[currentImage->currentLayer]->name, path);
    if (imagesPanel.widgets().imageListWidget)
        setCurrentImage(imagesPanel.widgets().imageListWidget->currentIndex());
}

void MainWindow::saveTestResults()
{
    // In local mode the test is the image with its result files.
    if (!g_instrumentClientMode) {
        saveAsImage();
        return;
    }
    const QString folder = openImages.saveFolderOr(g_reportsDir);
    const QString path = askSaveFileName(this, tr("Save Test Results"), folder, tr("Test Report Files (*.json)"), "json");
    if (path.isEmpty() || !g_ravlinAPI)
        return;
    // The bytes go to the file as they were received, without being parsed and written anew.
    zh::files::writeFileWhole(path, g_ravlinAPI->resultJsonOriginal);
}

// ---- the image list and the current image

namespace {

// The image file a result file was written for: the name in its
// "imagefile" section (empty when it has none or cannot be read).
QString resultImageName(const QString& resultPath)
{
    // Tells which image a result file belongs to, so that resultFileOfImage can match files whose
    // base names differ.
    QFile file(resultPath);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    if (resultPath.endsWith(".json", Qt::CaseInsensitive)) {
        // A file that is not valid JSON, or lacks one of the sections, yields empty objects on the
        // way down and so an empty name.
        const QJsonObject metadata = QJsonDocument::fromJson(file.readAll()).object().value("metadata").toObject();
        return metadata.value("imagefile").toObject().value("name").toString();
    }
    QXmlStreamReader xml(&file);
    bool inImageFile = false;
    // atEnd() also becomes true after a parse error, so a damaged file ends the loop and gives the
    // empty name. A "name" element counts just inside "imagefile"; one that comes before it is
    // passed over, and the end of "imagefile" ends the search.
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("imagefile"))
            inImageFile = true;
        else if (xml.isEndElement() && xml.name() == QLatin1String("imagefile"))
            return QString();
        else if (inImageFile && xml.isStartElement() && xml.name() == QLatin1String("name"))
            return xml.readElementText();
    }
    return QString();
}

// The result files of an image beside it: those of the same base name, else
// the newest result file of its folder written for it.
QString resultFileOfImage(const QString& imagePath)
{
    const QFileInfo image(imagePath);
    // completeBaseName cuts the last ending alone: "a.b.png" looks for "a.b.json" and "a.b.xml".
    // That matches the base name saveAsImage passes to generateResultFiles.
    const QString base = image.absolutePath() + '/' + image.completeBaseName();
    // With both files present the JSON one is used, as it is tried first.
    for (const char* ending : {".json", ".xml"})
        if (QFileInfo::exists(base + ending))
            return base + ending;
    // QDir::Time sorts the newest first, so the first match below is the newest. Each candidate is
    // opened and read until one matches, which can take a while in a folder with many results.
    const QFileInfoList candidates =
        QDir(image.absolutePath()).entryInfoList({"*.json", "*.xml"}, QDir::Files, QDir::Time);
    for (const QFileInfo& candidate : candidates)
        if (resultImageName(candidate.absoluteFilePath()) == image.fileName())
            return candidate.absoluteFilePath();
    return QString();
}

// Two bytes, low one first: C2 01 gives 194 + 256 = 450. The quint8 casts keep bytes above 127
// from turning negative. The caller must make sure that offset + 1 lies within the array.
quint16 le16(const QByteArray& bytes, int offset)
{
    return quint16(quint8(bytes.at(offset))) | quint16(quint8(bytes.at(offset + 1))) << 8;
}

} // namespace

// Client mode loads a result set. Local mode has three ways: a raw file is converted to PNG and
// added, an image opened with the main view active becomes a new entry, and with the main view
// inactive it becomes the background of the current one.
void MainWindow::openImage()
{
    if (g_instrumentClientMode) {
        const QString path = QFileDialog::getOpenFileName(
            this, tr("Load File Set"), openImages.saveFolderOr(g_resultsDir), "*.json",
            nullptr, QFileDialog::DontUseNativeDialog);
        if (!path.isEmpty()) {
            loadRavlinResultFile(path);
            openImages.setSaveFolder(folderOf(path));
        }
        return;
    }
    const QString path = QFileDialog::getOpenFileName(this, tr("Load Image"), imageDialogFolder(),
                                                      tr("Image Files (*.png *.jpg *.bmp *.tif *.HI *.LO)"),
                                                      nullptr, QFileDialog::DontUseNativeDialog);
    if (path.isEmpty())
        return;
    // Override cursors are stacked, so each way out of this method needs its own restore.
    // openThisImage pushes and pops a second one inside this one.
    QApplication::setOverrideCursor(Qt::BusyCursor);
    if (path.endsWith(".HI") || path.endsWith(".LO")) {
        const QString png = convertBurrowerImageToPNG(path);
        if (png.isEmpty()) {
            QApplication::restoreOverrideCursor();
            return;
        }
        // Goes to loadThisImage directly, because the conversion has already set the scale from
        // the raw header. openThisImage would put a default in its place if the new PNG holds no
        // XMP block.
        loadThisImage(QImage(png), png);
    } else if (!mainView || mainView->isActive) {
        // Just the path is passed; loadThisImage reads the file.
        openThisImage(QImage(), path);
    } else {
        const QImage image(path);
        if (!image.isNull())
            setBackgroundImage(image, path);
    }
    QApplication::restoreOverrideCursor();
    openImages.setSaveFolder(folderOf(path));
}

// Reads a 14-byte header and one gray byte per pixel after it, and writes the picture as a PNG
// into the cache folder. Returns the PNG's path, or an empty string when the file is refused or
// the PNG cannot be written.
QString MainWindow::convertBurrowerImageToPNG(QString path)
{
    qDebug() << "convertBurrowerImageToPNG" << path;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray header = file.read(14);
    if (header.size() < 14) {
        qDebug() << "Unable to open file" << path << "(header short)";
        return QString();
    }
    // Width, height and scale lie in bytes 2-3, 4-5 and 8-9, low byte first. The length check
    // above covers these offsets.
    const int width = le16(header, 2);
    const int height = le16(header, 4);
    const int scale = le16(header, 8);
    if (width == 0 || height == 0 || scale == 0) {
        qDebug() << "Unable to open file" << path << "(width" << width << "height" << height << "scale" << scale
                 << ")";
        return QString();
    }
    // Widened before multiplying: two 16-bit sides can reach 65535 x 65535 = 4294836225, more than
    // an int holds. The limit is 67108864 pixels, so 8192 x 8192 is just accepted.
    const qint64 pixels = qint64(width) * height;
    if (pixels > kMaxRawPixels) {
        qDebug() << "Unable to open file" << path << "(" << pixels << "pixels)";
        return QString();
    }
    // Not more than the pixel bytes are read; whatever follows them in the file is ignored.
    const QByteArray data = file.read(pixels);
    if (data.size() < pixels) {
        qDebug() << "Unable to open file" << path << "(" << data.size() << "of" << pixels << "pixel bytes)";
        return QString();
    }
    // Set once the header and the pixels have been checked, so a file refused above leaves the
    // scale in force unchanged. addImageRecord then gives this scale to the new record.
    if (xmlParser)
        xmlParser->nmPerPixel = float(scale);
    if (jsonParser)
        jsonParser->nmPerPixel = float(scale);

    // The QImage uses the bytes of `data` without copying them. The row length is given explicitly
    // because the raw rows are unpadded, while QImage would otherwise expect rows aligned to 4
    // bytes: a width of 1001 would be read as 1004.
    QImage image(reinterpret_cast<const uchar*>(data.constData()), width, height, width,
                 QImage::Format_Grayscale8);
    const QString stem = g_cacheDir + QString("%1_%2").arg(QDateTime::currentDateTime().toString("yyyyMMddhhmmss"),
                                                           stationForName("Station"));
    const QString name = zh::files::freeFileName(stem, ".png");
    qDebug() << "convertBurrowerImageToPNG" << name;
    QDir().mkpath(g_cacheDir);
    // The copy owns its pixels and no longer depends on `data`.
    if (!saveImageFile(image.copy(), name))
        return QString();
    return name;
}

// Opens an image file together with its scale and its stored result. The order matters: scale
// first, then the record that takes it over, then the result, which needs the record as
// currentImage.
void MainWindow::openThisImage(QImage image, QString path)
{
    qDebug() << "openThisImage" << path;
    QApplication::setOverrideCursor(Qt::BusyCursor);
    // Without an XMP block the scale follows the magnification now set: 2250 nm per pixel for low,
    // 450 for high or without a motor window.
    if (!readImageEXIF(path)) {
        const bool low = motorControlWin && motorControlWin->getMagnification() == 1;
        const float scale = low ? 2250.0f : 450.0f;
        if (xmlParser)
            xmlParser->nmPerPixel = scale;
        if (jsonParser)
            jsonParser->nmPerPixel = scale;
    }
    loadThisImage(image, path);
    // setCurrentImage has just put a verdict frame on the views. The plain frame replaces it until
    // showStoredResult finds a result and colours it again.
    for (snapshotView* view : {mainView, secondView})
        if (view)
            view->setStyleSheet(Theme::kImageViewFrame);
    if (!g_instrumentClientMode)
        showStoredResult(path);
    QApplication::restoreOverrideCursor();
}

// Loads the result found beside the image and gives the image the look it has after an analysis:
// tables, overlay, and a red or green frame and list entry. Without a result file the tables stay
// empty and the frame plain.
void MainWindow::showStoredResult(const QString& imagePath)
{
    // The tables show the opened image's own result, or nothing.
    clearResultTables();
    if (!currentImage)
        return;
    const QString results = resultFileOfImage(imagePath);
    if (results.isEmpty())
        return;
    qDebug() << "showStoredResult" << results;
    loadOverlayFile(results);
    // The mark is kept by the image's address and dropped by forgetStoredResult, which the closing
    // methods call before they delete the image.
    openImages.markStoredResult(currentImage);
    setResultTables();
    // As after an analysis: an image without zones or claddings was not judged.
    const bool failed = openImages.currentVerdict().imageFails();
    // Kept in the record, because setCurrentImage takes the frame and the list colour from
    // verdictColor when the image is selected again.
    currentImage->failed = failed;
    currentImage->verdictColor = failed ? QColor(Qt::red) : QColor(Qt::green);
    for (snapshotView* view : {mainView, secondView})
        if (view)
            view->setStyleSheet(Theme::imageViewVerdictFrame(failed ? "red" : "green"));
    if (imagesPanel.widgets().imageListWidget && imagesPanel.widgets().imageListWidget->currentItem())
        imagesPanel.widgets().imageListWidget->currentItem()->setBackground(currentImage->verdictColor);
}

void MainWindow::loadThisImage(QImage image, QString path)
{
    qDebug() << "loadThisImage" << path;
    // An image without a path is not added at all, even when its picture is given.
    if (path.isEmpty())
        return;
    if (image.isNull())
        image.load(path);
    addImageListItem(image, path);
    addImageRecord(image, path);
    if (imagesPanel.widgets().imageListWidget) {
        // Called once both the list entry and the record exist; before that the row would lie past
        // the end of imageList and the call would do nothing.
        setCurrentImage(imagesPanel.widgets().imageListWidget->currentIndex());
        imagesPanel.widgets().imageListWidget->setEnabled(true);
    }
    // An opened image can be analysed like a captured one.
    for (QWidget* widget : {static_cast<QWidget*>(instrumentControls.widgets().analyzeBtn), static_cast<QWidget*>(instrumentControls.widgets().profilesBtn),
                            static_cast<QWidget*>(instrumentControls.widgets().metaDataBtn)})
        if (widget)
            widget->setEnabled(true);
    setFileControlsEnabled(true);
    setViewToolsEnabled(true);
}

// Compares the pictures and not their addresses; two equal images that do not share their data are
// compared pixel by pixel. True also means that both views exist, which slotCurrentMainChanged
// relies on when it uses them without a check.
bool MainWindow::isSecondViewSameImage() const
{
    return mainView && secondView && mainView->image() == secondView->image();
}

void MainWindow::setBackgroundImage(QImage image, QString path)
{
    if (image.isNull())
        return;
    if (secondView) {
        secondView->clearAll();
        secondView->setImage(image, false);
    }
    if (currentImage) {
        // From here on layer 1 is the current layer, so Save and Save As act on the background
        // until setCurrentImage sets the layer back to 0.
        currentImage->currentLayer = 1;
        ImageLayer* layer = currentImage->layers[1];
        *layer->image = image.copy();
        layer->name = path;
    }
    // Asked after the second view has its new picture. The small map follows the background unless
    // both views now show the same image; without a second view it follows too.
    if (miniMapView && !isSecondViewSameImage()) {
        miniMapView->clearAll();
        miniMapView->setImage(image, false);
    }
}

// Switches to the image of a row in a fixed order: the working claddings go back to the image
// being left, the pages change, the new image lends its own claddings and scale, and the views
// follow. currentImage must be null or a living record on entry, which is why the closing methods
// null it first.
void MainWindow::setCurrentImage(QModelIndex index)
{
    const int row = index.row();
    qDebug() << "current row" << row;
    // An invalid index has row -1 and ends here, as does a row whose record has not been appended
    // yet.
    if (row < 0 || row >= imageList.size())
        return;
    // True when a signal of the list widget led here, as opposed to the signals behind opening,
    // saving or closing an image.
    const bool fromList = imagesPanel.widgets().imageListWidget && sender() == imagesPanel.widgets().imageListWidget;

    openImages.setFullScreenSnapshotPending(false);
    for (snapshotView* view : {mainView, secondView})
        if (view) {
            view->clearOverlays(true);
            view->imageScene()->update();
        }
    // claddingList holds working copies for the current image, so changes made there are copied
    // back before the switch. Each side owns its objects, hence the new copies in both directions.
    // In analysis state 2 neither copying step runs.
    if (_analysisState != 2 && currentImage && !claddingList.isEmpty()) {
        currentImage->clearCladdings();
        for (ZH_Cladding* cladding : claddingList)
            currentImage->addCladding(new ZH_Cladding(*cladding));
    }
    deleteCladdingList();
    if (menus.widgets().threeDToolBtn)
        menus.widgets().threeDToolBtn->setChecked(false);
    // The image page comes with the main tab widget's image page, which
    // stops the live view behind it.
    if (instrumentControls.widgets().cameraTabs && instrumentControls.widgets().cameraTabs->count() > 2 && instrumentControls.widgets().cameraTabs->currentIndex() != 2)
        instrumentControls.widgets().cameraTabs->setCurrentIndex(2);
    if (centralArea.widgets().mainStack)
        centralArea.widgets().mainStack->setCurrentIndex(1);
    if (centralArea.widgets().imageStack)
        centralArea.widgets().imageStack->setCurrentIndex(0);

    // Set after the page change above, since slotCurrentMainChanged sets currentImage by itself
    // from the list's current row.
    currentImage = imageList.at(row);
    currentImage->currentLayer = 0;
    // New working copies of the image's own claddings; the list was emptied above. Selecting the
    // same image again loses nothing, as its copies were written back first.
    if (_analysisState != 2)
        for (ZH_Cladding* cladding : currentImage->claddings)
            claddingList.append(new ZH_Cladding(*cladding));

    // Parsers and inspection result must agree with the selected image. The result takes
    // micrometres: 450 nm per pixel becomes 0.45.
    const float nm = currentImage->nmPerPixel;
    if (xmlParser)
        xmlParser->nmPerPixel = nm;
    if (jsonParser)
        jsonParser->nmPerPixel = nm;
    g_inspectionResult.setUMPerPixel(nm / 1000.0);
    qDebug() << "nmpp" << nm;

    // An image whose colour is gray is not shown: the views are emptied, and showImage with its
    // metadata read and engine call is passed over.
    if (currentImage->verdictColor != QColor(Qt::gray)) {
        ImageLayer* layer = currentImage->layers[0];
        showImage(*layer->image, layer->name, nm);
    } else {
        for (snapshotView* view : {mainView, secondView})
            if (view)
                view->clearAll();
    }
    const QString colour = currentImage->verdictColor.name();
    for (snapshotView* view : {mainView, secondView}) {
        if (!view)
            continue;
        view->setOverlayFlag(currentImage->overlayVisible);
        view->setStyleSheet(Theme::imageViewVerdictFrame(colour));
        view->imageScene()->itemCount = row + 1;
        view->imageScene()->update();
    }
    if (mainView)
        mainView->setFocus();
    if (imagesPanel.widgets().imageListWidget && imagesPanel.widgets().imageListWidget->currentItem())
        imagesPanel.widgets().imageListWidget->currentItem()->setBackground(currentImage->verdictColor);

    if (g_instrumentClientMode && lowMagView) {
        lowMagView->setImage(currentImage->remoteImage, false);
        lowMagView->imageFile = currentImage->remoteImagePath;
    }
    showHistogram(currentImage);
    // Selecting in the list redraws the overlay here. When an image is opened, showStoredResult
    // draws it later through loadOverlayFile.
    if (fromList)
        createOverlay(true);

    setOverlayCheckQuietly(currentImage->overlayVisible);
    qDebug() << "setZoomRectangle";
    // The zoom on a cladding is carried over to the newly selected image, using its first
    // cladding. The id is read with its fixed length, not up to a terminator.
    if (mainView && mainView->zoomedToRect && !currentImage->claddings.isEmpty())
        setZoomRectangle(QString::fromLatin1(currentImage->claddings.first()->head.featureId, ZH_FEATURE_ID_LEN));
}

void MainWindow::setOverlayCheckQuietly(bool checked)
{
    if (!centralArea.widgets().overlayCheckBox)
        return;
    // Blocks the box's signals until the end of this method, so that matching it to the image does
    // not count as a click by the operator.
    const QSignalBlocker quiet(centralArea.widgets().overlayCheckBox);
    centralArea.widgets().overlayCheckBox->setChecked(checked);
}

void MainWindow::openOverlayFile()
{
    const QString folder = QString("%1/overlay").arg(openImages.saveFolderOr(g_programDir));
    const QString path = QFileDialog::getOpenFileName(this, tr("Open Overlay File"), folder,
                                                      tr("Image Files (*.xml *.json)"), nullptr,
                                                      QFileDialog::DontUseNativeDialog);
    if (!path.isEmpty())
        loadOverlayFile(path);
}

void MainWindow::loadOverlayFile(QString path)
{
    qDebug() << "loadOverlayFile" << path;
    for (snapshotView* view : {mainView, secondView})
        if (view)
            view->clearOverlays(false);
    // Just ".xml" goes to the XML parser; any other ending is read as JSON.
    if (path.toLower().endsWith(".xml")) {
        if (xmlParser)
            xmlParser->readFile(path);
    } else if (jsonParser) {
        jsonParser->readFile(path);
    }
    // Set after the file has been read, so the scale of the current image is the one that stands
    // in the metadata.
    if (currentImage)
        g_resultMetadata.setNmPerPixel(currentImage->nmPerPixel);
    // The records drew themselves as they came: drawn once, by the redraw.
    for (snapshotView* view : {mainView, secondView})
        if (view)
            view->clearOverlays(false);
    for (snapshotView* view : {mainView, secondView})
        if (view)
            view->setOverlayFlag(true);
    createOverlay(false);
    qDebug() << "done createOverlay";
    setOverlayCheckQuietly(true);
    qDebug() << "done loadOverlayFile";
}

void MainWindow::slotAddNewImage(QImage image)
{
    for (snapshotView* view : {mainView, secondView})
        if (view)
            view->removeDrawItems(shapeROI);
    // There is one crop window at a time; a new selection discards the former one with its unsaved
    // picture.
    delete cropView;
    // A window of the main window's own, over the image page, so that the
    // tool bar's Save As stays in reach beside it.
    cropView = new snapshotView(false, this);
    cropView->setWindowFlags(Qt::Window);
    cropView->setObjectName("addSnapShotView");
    // saveAsImage recognises a crop to be saved by this flag.
    cropView->isActive = true;
    if (mainView && mainView->isVisible()) {
        // Half the size, moved by a quarter, puts the window over the middle of the main view: at
        // 800 pixels width it is 400 wide and has 200 on either side.
        cropView->resize(mainView->size() / 2);
        cropView->move(mainView->mapToGlobal(QPoint(mainView->width() / 4, mainView->height() / 4)));
    }
    cropView->setImage(image, false);
    cropView->show();
    if (menus.widgets().saveAsAct)
        menus.widgets().saveAsAct->setEnabled(true);
    // The crop is not in the image list yet; saveAsImage switches Analyze on again once it has
    // been saved.
    if (instrumentControls.widgets().analyzeBtn)
        instrumentControls.widgets().analyzeBtn->setEnabled(false);
    if (viewTools.button(ViewTools::Roi))
        viewTools.button(ViewTools::Roi)->setChecked(false);
}

void MainWindow::clearDisplays()
{
    for (snapshotView* view : {mainView, secondView}) {
        if (!view)
            continue;
        view->clearAll();
        if (!view->isMiniView())
            view->imageScene()->analysisTime = 0;
        view->imageScene()->itemCount = 0;
        view->imageScene()->update();
    }
    if (miniMapView)
        miniMapView->clearAll();
    if (lowMagView)
        lowMagView->clearAll();
    if (centralArea.widgets().glWidget)
        centralArea.widgets().glWidget->clearModel();
    // The working claddings are dropped without being copied back into currentImage, and an empty
    // list also keeps setCurrentImage from copying them into the next image.
    deleteCladdingList();
}

void MainWindow::closeAllImages()
{
    // The number is taken once at the start, so the loop ends even if a call should remove
    // nothing. Each call closes the current image and selects the next.
    for (int n = imageList.size(); n > 0; --n)
        slotCloseCurrentImage();
}

void MainWindow::slotCloseCurrentImage()
{
    clearDisplays();
    const int row = imagesPanel.widgets().imageListWidget ? imagesPanel.widgets().imageListWidget->currentRow() : -1;
    // The row is trusted just when its record is the current image; otherwise the record is looked
    // up by its address.
    if (row >= 0 && row < imageList.size() && imageList.at(row) == currentImage)
        imageList.removeAt(row);
    else
        imageList.removeAll(currentImage);
    // Before the delete: the address would otherwise stay marked and could later belong to a new
    // image.
    openImages.forgetStoredResult(currentImage);
    delete currentImage;
    // Null before refreshCurrentImage, as setCurrentImage would otherwise reach into the deleted
    // record.
    currentImage = nullptr;
    // takeItem hands the item to the caller, who has to delete it. The record left imageList
    // first, so list and widget match again from here on.
    if (imagesPanel.widgets().imageListWidget && row >= 0)
        delete imagesPanel.widgets().imageListWidget->takeItem(row);
    if (!g_instrumentClientMode && g_ieThread)
        g_ieThread->invokeDeleteImage();
    refreshCurrentImage();
}

void MainWindow::slotListItemsDeleted(QList<int> rows)
{
    clearDisplays();
    currentImage = nullptr;
    // Each removal moves the later records down, so the rows must come from the highest to the
    // lowest. With three images, {2, 0} removes the third and the first; {0, 2} would remove the
    // first and then find no row 2.
    for (int row : rows)
        if (row >= 0 && row < imageList.size()) {
            openImages.forgetStoredResult(imageList.at(row));
            delete imageList.takeAt(row);
        }
    if (!g_instrumentClientMode && g_ieThread)
        g_ieThread->invokeDeleteImage();
    refreshCurrentImage();
}

// Common end of both closing methods: selects what the list widget now has as current, or, when no
// image is left, empties the displays and switches off what needs an image.
void MainWindow::refreshCurrentImage()
{
    if (imagesPanel.widgets().imageListWidget && imagesPanel.widgets().imageListWidget->count() > 0) {
        qDebug() << "set current image" << imagesPanel.widgets().imageListWidget->currentRow();
        setCurrentImage(imagesPanel.widgets().imageListWidget->currentIndex());
        return;
    }
    clearDrawingTools();
    for (QWidget* widget : {static_cast<QWidget*>(imagesPanel.widgets().imageListWidget),
                            static_cast<QWidget*>(instrumentControls.widgets().analyzeBtn),
                            static_cast<QWidget*>(instrumentControls.widgets().metaDataBtn)})
        if (widget)
            widget->setEnabled(false);
    // This comes before the single buttons below: exit, load and profiles are switched on again
    // after it, because they must work without an image.
    setFileControlsEnabled(false);
    setViewToolsEnabled(false);
    if (instrumentControls.widgets().profilesBtn)
        instrumentControls.widgets().profilesBtn->setEnabled(true);
    if (menus.widgets().exitAct)
        menus.widgets().exitAct->setEnabled(true);
    // Client mode leaves this button as the calls above set it.
    if (menus.widgets().exitToolBtn && !g_instrumentClientMode)
        menus.widgets().exitToolBtn->setEnabled(true);
    if (menus.widgets().loadAct)
        menus.widgets().loadAct->setEnabled(true);
    if (menus.widgets().loadToolBtn)
        menus.widgets().loadToolBtn->setEnabled(true);
    if (statusItems.widgets().pathLabel)
        statusItems.widgets().pathLabel->clear();
    showHistogram(nullptr);
    clearResultTables();
    if (reportsWin)
        reportsWin->clearTables();
    if (metaDataWin)
        metaDataWin->clear();
    for (snapshotView* view : {mainView, secondView})
        if (view)
            view->setStyleSheet(Theme::kImageViewFrame);
}

// Pages 0 and 1 belong to the camera, the later ones to the images. The stream runs just on the
// camera pages, and the small map changes its source with them.
void MainWindow::slotCurrentMainChanged(int index)
{
    qDebug() << "slotCurrentMainChanged" << index;
    if (index < 0)
        return;
    if (index <= 1) {
        // The camera pages: the live view runs (at the decimation setting).
        if (cameraOpen) {
            // Stopped and started again so that the decimation changes while no frames arrive.
            stopStreaming();
            applyImageDecimation(decimationOn);
            startStreaming();
        } else if (miniMapView) {
            miniMapView->clearAll();
        }
        if (index == 0)
            setMotorControlFields();
        if (centralArea.widgets().mainStack)
            centralArea.widgets().mainStack->setCurrentIndex(0);
        return;
    }
    if (cameraOpen)
        stopStreaming();
    if (miniMapView)
        miniMapView->clearAll();
    if (cameraView)
        cameraView->fitPending = true;
    if (centralArea.widgets().mainStack)
        centralArea.widgets().mainStack->setCurrentIndex(1);
    qDebug() << "topStackWid 1";
    if (imagesPanel.widgets().imageListWidget && imagesPanel.widgets().imageListWidget->count() > 0) {
        const int row = imagesPanel.widgets().imageListWidget->currentRow();
        if (row >= 0 && row < imageList.size())
            currentImage = imageList.at(row);
        if (currentImage && miniMapView) {
            miniMapView->setImage(*currentImage->layers[currentImage->currentLayer]->image, false);
            // When both views show the same picture both update the zoom frame in the small map;
            // otherwise the active view alone does, if there is one.
            if (isSecondViewSameImage()) {
                mainView->updateMiniZoom();
                if (secondView->isVisible())
                    secondView->updateMiniZoom();
            } else if (snapshotView* view = activeView()) {
                view->updateMiniZoom();
            }
        }
    }
    showRefreshRate("0");
}

void MainWindow::slotCurrentChanged(int row)
{
    if (row < 0)
        return;
    // Analyze is offered for the first row alone.
    if (instrumentControls.widgets().analyzeBtn)
        instrumentControls.widgets().analyzeBtn->setEnabled(row == 0);
    if (mainView)
        mainView->setZoom(false);
    if (centralArea.widgets().overlayCheckBox && currentImage)
        centralArea.widgets().overlayCheckBox->setChecked(currentImage->overlayVisible);
    clearDrawingTools();
    // When this row is already the current one Qt sends no further change signal, so list and slot
    // cannot keep calling each other.
    if (imagesPanel.widgets().imageListWidget && row < imagesPanel.widgets().imageListWidget->count())
        imagesPanel.widgets().imageListWidget->setCurrentRow(row);
}
