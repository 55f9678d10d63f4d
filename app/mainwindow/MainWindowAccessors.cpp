// Values that other threads read of the main window (the image-engine
// worker, the report worker, the REST endpoints). Widgets are read on the
// GUI thread only: a caller on another thread waits for a blocking queued
// call.

#include "MainWindow.h"

#include "ProfileWin.h"
#include "talImage.h"

#include <QLineEdit>
#include <QMetaObject>
#include <QTextEdit>
#include <QThread>

// Gives other threads the window's settings, image records and form texts. Each getter hands a
// small lambda to onGuiThread, which runs it at once if the caller is already on the window's
// thread, and otherwise posts it there and sleeps until it has run. Results come back by value,
// not as pointers to widgets or records. The window's thread must keep its event loop running and
// must not itself be waiting for the caller, or both stand still.
template <typename T, typename Read>
T MainWindow::onGuiThread(Read read) const
{
    // A blocking queued call to the caller's own thread would wait for itself for ever, so this
    // case reads directly.
    if (QThread::currentThread() == thread())
        return read();
    // The lambda may write to this local by reference because the call does not return before the
    // lambda has finished.
    T value{};
    // The call only reads; the context object must be non-const.
    QMetaObject::invokeMethod(
        const_cast<MainWindow*>(this), [&] { value = read(); }, Qt::BlockingQueuedConnection);
    return value;
}

float MainWindow::getCoreDiameter()
{
    return onGuiThread<float>([this] { return profileWin->getCoreDiameter(); });
}

float MainWindow::getCladdingDiameter()
{
    return onGuiThread<float>([this] { return profileWin->getCladdingDiameter(); });
}

float MainWindow::getMaxZoneDiameter()
{
    return onGuiThread<float>([this] { return profileWin->getMaxZoneDiameter(); });
}

float MainWindow::getDirtSensitivity()
{
    return onGuiThread<float>([this] { return profileWin->getDirtSensitivity(); });
}

float MainWindow::getChipSensitivity()
{
    return onGuiThread<float>([this] { return profileWin->getChipSensitivity(); });
}

float MainWindow::getFerruleSensitivity()
{
    return onGuiThread<float>([this] { return profileWin->getFerruleSensitivity(); });
}

float MainWindow::getScratchSensitivity()
{
    return onGuiThread<float>([this] { return profileWin->getScratchSensitivity(); });
}

bool MainWindow::isFindScratches()
{
    return onGuiThread<bool>([this] { return profileWin->isFindScratches(); });
}

bool MainWindow::isFindDarkScratches()
{
    return onGuiThread<bool>([this] { return profileWin->isFindDarkScratches(); });
}

MultiFibreLayout MainWindow::multiFibreLayout()
{
    // One call reads all five values, so they belong together; five separate calls could pair the
    // old column count with a new row count.
    return onGuiThread<MultiFibreLayout>([this] {
        MultiFibreLayout layout;
        layout.mpoColumns = mpoColumns;
        layout.mpoRows = mpoRows;
        layout.fiberHSpacingUM = fiberHSpacingUM;
        layout.fiberVSpacingUM = fiberVSpacingUM;
        layout.pinDiameterUM = pinDiameterUM;
        return layout;
    });
}

namespace {
// Every pointer in the list must be valid, as each one is dereferenced.
QList<ZH_Cladding> copies(const QList<ZH_Cladding*>& records)
{
    QList<ZH_Cladding> result;
    for (const ZH_Cladding* record : records)
        result.append(*record);
    return result;
}
} // namespace

// An empty list can mean no open image or an image without records.
QList<ZH_Cladding> MainWindow::currentCladdings()
{
    return onGuiThread<QList<ZH_Cladding>>(
        [this] { return currentImage ? copies(currentImage->claddings) : QList<ZH_Cladding>(); });
}

QList<ZH_Cladding> MainWindow::currentSelectedCladdings()
{
    return onGuiThread<QList<ZH_Cladding>>(
        [this] { return currentImage ? copies(currentImage->selectedCladdings) : QList<ZH_Cladding>(); });
}

// A null field reads as an empty text, the same as a field left blank.
QString MainWindow::fieldText(QLineEdit* field) const
{
    return onGuiThread<QString>([field] { return field ? field->text() : QString(); });
}

// The numbers 0 to 5 are positions in dut's line fields, so a change of order there must be
// repeated here.
QString MainWindow::getCustomer() const { return fieldText(dut.lineField(0)); }
QString MainWindow::getTesterID() const { return fieldText(dut.lineField(1)); }
QString MainWindow::getPartNumber() const { return fieldText(dut.lineField(2)); }
QString MainWindow::getSerialNumber() const { return fieldText(dut.lineField(3)); }
QString MainWindow::getConnectorFiberPort() const { return fieldText(dut.lineField(4)); }
QString MainWindow::getStation() const { return fieldText(dut.lineField(5)); }

QString MainWindow::getNotes() const
{
    return onGuiThread<QString>([this] { return dut.notesField() ? dut.notesField()->toPlainText() : QString(); });
}
