#pragma once
// A small file system of the test's own: a tmpfs of a few pages mounted on a
// fresh folder (in the mount namespace that tests/run-with-own-mounts.sh gives
// the test process, so nobody else sees it), which fill() makes full, to
// the last byte. Unmounted when the object goes.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <sys/mount.h>
#include <cerrno>
#include <cstring>
#include <string>

class SmallFileSystem
{
public:
    explicit SmallFileSystem(const QString& folder = QDir::currentPath() + "/small-fs", int kilobytes = 256)
        : root_(QDir::cleanPath(folder))
    {
        QDir().mkpath(root_);
        const std::string options = "size=" + std::to_string(kilobytes) + "k,mode=0777";
        if (::mount("zh-test", QFile::encodeName(root_).constData(), "tmpfs", 0, options.c_str()) == 0)
            mounted_ = true;
        else
            error_ = QString::fromLocal8Bit(std::strerror(errno));
    }
    ~SmallFileSystem()
    {
        if (mounted_)
            ::umount2(QFile::encodeName(root_).constData(), MNT_DETACH);
    }
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    // False (with error() telling why) when the file system could not be
    // mounted: the test must fail then, not pass on the ordinary disk.
    bool mounted() const { return mounted_; }
    QString error() const { return error_; }
    QString root() const { return root_; }
    QString path(const QString& name) const { return root_ + "/" + name; }

    // Fills the file system with one hidden file until not a byte more fits.
    void fill()
    {
        QFile filler(path(".filler"));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
            return;
        const QByteArray page(4096, 'f');
        while (filler.write(page) == page.size()) {
        }
        while (filler.write("f", 1) == 1) {
        }
    }
    // Frees the space fill() took.
    void empty() { QFile::remove(path(".filler")); }

    // The files in folder (hidden ones too), without the filler.
    QStringList files(const QString& folder = QString()) const
    {
        QStringList names = QDir(folder.isEmpty() ? root_ : folder)
                                .entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
        names.removeAll(".filler");
        return names;
    }

private:
    QString root_;
    bool mounted_ = false;
    QString error_;
};
