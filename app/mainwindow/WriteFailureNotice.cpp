#include "WriteFailureNotice.h"

#include "talMessageBox.h"

#include <QCoreApplication>
#include <QDir>

namespace {

// The most file names the notice lists; the rest are counted.
constexpr int kListedFiles = 8;

} // namespace

WriteFailureNotice::~WriteFailureNotice()
{
    delete m_box;
}

void WriteFailureNotice::add(const QString& path, bool diskFull)
{
    if (!m_files.contains(path))
        m_files.append(path);
    m_diskFull = m_diskFull || diskFull;

    QStringList names;
    for (const QString& file : m_files.mid(0, kListedFiles))
        names.append(QDir::toNativeSeparators(file));
    if (m_files.size() > kListedFiles)
        names.append(QCoreApplication::translate("MainWindow", "and %n more", nullptr,
                                                 m_files.size() - kListedFiles));
    const QString title = m_diskFull ? QCoreApplication::translate("MainWindow", "Disk full")
                                     : QCoreApplication::translate("MainWindow", "File not written");
    const QString text =
        (m_diskFull ? QCoreApplication::translate("MainWindow", "The disk is full. These files could not be written:")
                    : QCoreApplication::translate("MainWindow", "These files could not be written:"))
        + "\n" + names.join('\n') + "\n"
        + QCoreApplication::translate("MainWindow", "An earlier file of the same name is kept as it was.");

    // One notice: while it is on screen, later files join its list.
    if (!m_box) {
        m_box = new talMessageBox(nullptr);
        QObject::connect(m_box, &talMessageBox::sigAccepted, m_box, [this] { dismiss(); });
    }
    m_box->showMessage(title, text, talMessageBox::buttonsOk, false);
    m_box->raise();
}

void WriteFailureNotice::dismiss()
{
    m_files.clear();
    m_diskFull = false;
    if (m_box) {
        m_box->close();
        // Deleted once control has left it: this may run from its own signal.
        m_box->deleteLater();
        m_box = nullptr;
    }
}
