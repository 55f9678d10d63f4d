#pragma once
// Files written whole: the new content goes into a temporary file beside the
// target, and only when every write took all its bytes and the last flush
// reached the disk is the temporary file renamed over the target. On any
// failure the temporary file is removed, so no empty or cut-off file is left
// and an older file of that name stays as it was.
//
// Every failure is also handed to one listener (the main window tells the
// operator which file could not be kept, and whether the disk is full).

#include <QByteArray>
#include <QSaveFile>
#include <QString>

#include <functional>

class QImage;
class QIODevice;

namespace zh::files {

// One failed whole-file write.
struct WriteFailure {
    QString path;        // the file that could not be written
    QString reason;      // the system's error text
    bool diskFull = false; // no space left on the file system of path
};

// A whole-file write in steps, for writers that produce their content in
// pieces or into a device (image writers, streams).
class WholeFileWriter
{
public:
    explicit WholeFileWriter(const QString& path);
    // An uncommitted write is cancelled: the target is left as it was.
    ~WholeFileWriter();
    WholeFileWriter(const WholeFileWriter&) = delete;
    WholeFileWriter& operator=(const WholeFileWriter&) = delete;

    // Opens the temporary file; false when path is a folder, its folder is
    // missing or the file cannot be made. A path that names no file (a
    // folder, or nothing after its last '/') is refused without a report.
    bool open();
    // Appends bytes; false when not all of them were taken (the write is
    // then lost: commit() fails).
    bool write(const QByteArray& bytes);
    // The device to stream into (valid after a successful open()). A
    // producer that fails marks it with fail().
    QIODevice* device();
    void fail(const QString& reason);
    // Flushes, checks that nothing failed and renames the temporary file
    // over the target. False, with the target untouched and the failure
    // reported, when anything failed.
    bool commit();

    QString errorString() const { return reason_; }

private:
    void report();

    QString path_;
    QSaveFile file_;
    bool failed_ = false;
    bool diskFull_ = false;
    bool done_ = false;
    QString reason_;
};

// bytes as the whole content of the file at path.
bool writeFileWhole(const QString& path, const QByteArray& bytes);

// The whole content of the file at path from produce, which writes into the
// device and returns false when it could not produce its content.
bool writeFileWhole(const QString& path, const std::function<bool(QIODevice&)>& produce);

// image written whole to path in format ("PNG", "JPG", ...) at quality.
bool saveImageWhole(const QImage& image, const QString& path, const char* format, int quality = -1);

// Called with every failed whole-file write, on the writing thread (it
// should only post the news); an empty function removes the listener, and
// once that returned the old listener is never called again. Failures are
// logged either way.
void setWriteFailureListener(std::function<void(const WriteFailure&)> listener);

// Reports a failed write of path made outside these helpers (a library that
// writes the file itself) to the log and the listener.
void reportWriteFailure(const QString& path, const QString& reason);

// Replaces the byte writer of writeFileWhole (tests show what a failed
// write does); an empty function restores the real writer.
void setFileWriter(std::function<bool(const QString& path, const QByteArray& bytes)> writer);

} // namespace zh::files
