/*
 * Writes files through a temporary file and reports what goes wrong to the log and one listener.
 * The writer class carries the steps: open(), then writes or a producer on device(), then
 * commit(), which alone decides the outcome. Errors on the way are only recorded by fail(), and
 * the free functions wrap this sequence for bytes, producers and images. The listener and its lock
 * are shared by the whole process.
 */
#include "WholeFile.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMutex>
#include <QMutexLocker>
#include <QStorageInfo>

#include <cerrno>

namespace zh::files {

namespace {

QMutex& listenerLock()
{
    static QMutex lock;
    return lock;
}

std::function<void(const WriteFailure&)>& listenerSlot()
{
    static std::function<void(const WriteFailure&)> listener;
    return listener;
}

std::function<bool(const QString&, const QByteArray&)>& writerSeam()
{
    static std::function<bool(const QString&, const QByteArray&)> writer;
    return writer;
}

bool isDiskFull(const QString& path, const QString& reason)
{
    // Only the error text is at hand, so it is compared with the system's own texts for a full
    // disk and a used-up quota. Failing that, the volume counts as full only with exactly 0 bytes
    // available.
    if (reason == qt_error_string(ENOSPC) || reason == qt_error_string(EDQUOT))
        return true;
    const QStorageInfo storage(QFileInfo(path).absolutePath());
    return storage.isValid() && storage.isReady() && storage.bytesAvailable() == 0;
}

void notify(const QString& path, const QString& reason, bool diskFull)
{
    WriteFailure failure;
    failure.path = QDir::cleanPath(path);
    failure.reason = reason;
    failure.diskFull = diskFull;
    qWarning().noquote() << "cannot write" << failure.path << ":" << reason
                         << (failure.diskFull ? "(the disk is full)" : "");
    // Called under the lock, so that a listener being removed is never
    // called afterwards.
    QMutexLocker lock(&listenerLock());
    // The lock is not recursive and is held during the call, so a listener must not set a listener
    // or report another failure from inside it.
    if (listenerSlot())
        listenerSlot()(failure);
}

} // namespace

WholeFileWriter::WholeFileWriter(const QString& path) : path_(path), file_(path) {}

WholeFileWriter::~WholeFileWriter()
{
    if (file_.isOpen())
        file_.cancelWriting();
}

bool WholeFileWriter::open()
{
    // No file named (a folder, or a folder's path with no file name after
    // it: nothing selected) is no file that could not be kept.
    const QFileInfo info(path_);
    if (info.isDir() || info.fileName().isEmpty()) {
        qWarning().noquote() << "cannot write" << path_ << ": no file name";
        // With both flags set, a later commit() returns false at once and reports nothing.
        failed_ = done_ = true;
        return false;
    }
    if (!file_.open(QIODevice::WriteOnly)) {
        fail(file_.errorString());
        report();
        return false;
    }
    return true;
}

bool WholeFileWriter::write(const QByteArray& bytes)
{
    if (failed_ || !file_.isOpen())
        return false;
    if (file_.write(bytes) != bytes.size()) {
        fail(file_.errorString());
        return false;
    }
    return true;
}

QIODevice* WholeFileWriter::device()
{
    return &file_;
}

void WholeFileWriter::fail(const QString& reason)
{
    // The first reason stands, so a follow-on error cannot cover the cause.
    if (failed_)
        return;
    failed_ = true;
    reason_ = reason.isEmpty() ? QStringLiteral("the content could not be written") : reason;
    // Asked now, while the temporary file still takes its room.
    diskFull_ = isDiskFull(path_, reason_);
}

bool WholeFileWriter::commit()
{
    if (done_)
        return !failed_;
    done_ = true;
    // After a failed open() the report has already gone out, so none is sent here.
    if (!file_.isOpen())
        return false;
    // A small write waits in the device's buffer: the flush is where a full
    // disk shows, and commit() would rename the short file in place anyway.
    if (!failed_ && !file_.flush())
        fail(file_.errorString());
    // Catches a device error that a producer writing through device() did not pass on.
    if (!failed_ && file_.error() != QFileDevice::NoError)
        fail(file_.errorString());
    if (failed_) {
        file_.cancelWriting();
        file_.commit(); // removes the temporary file
        report();
        return false;
    }
    if (!file_.commit()) {
        fail(file_.errorString());
        report();
        return false;
    }
    return true;
}

void WholeFileWriter::report()
{
    notify(path_, reason_, diskFull_);
}

bool writeFileWhole(const QString& path, const QByteArray& bytes)
{
    // The replacement serves this overload only; producers and images go past it to the real
    // writer.
    if (writerSeam())
        return writerSeam()(path, bytes);
    WholeFileWriter writer(path);
    if (!writer.open())
        return false;
    // The result can be ignored: a short write marks the writer as failed and commit() returns
    // that.
    writer.write(bytes);
    return writer.commit();
}

bool writeFileWhole(const QString& path, const std::function<bool(QIODevice&)>& produce)
{
    WholeFileWriter writer(path);
    if (!writer.open())
        return false;
    if (!produce(*writer.device()))
        writer.fail(writer.device()->errorString());
    return writer.commit();
}

bool saveImageWhole(const QImage& image, const QString& path, const char* format, int quality)
{
    // A null image is logged but does not reach the listener.
    if (image.isNull()) {
        qWarning() << "cannot write" << path << "(no image)";
        return false;
    }
    return writeFileWhole(path, [&](QIODevice& device) { return image.save(&device, format, quality); });
}

void setWriteFailureListener(std::function<void(const WriteFailure&)> listener)
{
    QMutexLocker lock(&listenerLock());
    listenerSlot() = std::move(listener);
}

void reportWriteFailure(const QString& path, const QString& reason)
{
    notify(path, reason, isDiskFull(path, reason));
}

void setFileWriter(std::function<bool(const QString&, const QByteArray&)> writer)
{
    writerSeam() = std::move(writer);
}

} // namespace zh::files
