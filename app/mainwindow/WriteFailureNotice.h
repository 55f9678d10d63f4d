#pragma once
// The notice of files that could not be written: one box, without parent,
// names every such file (the first eight, then how many more) until the
// operator dismisses it; once a full disk was met it says so. The list
// starts empty again when the notice goes.

#include <QString>
#include <QStringList>

class talMessageBox;

class WriteFailureNotice
{
public:
    WriteFailureNotice() = default;
    ~WriteFailureNotice();
    WriteFailureNotice(const WriteFailureNotice&) = delete;
    WriteFailureNotice& operator=(const WriteFailureNotice&) = delete;

    // A file could not be written: it joins the list (once), and the
    // notice shows the list on top.
    void add(const QString& path, bool diskFull);
    // The notice goes (the operator's OK, or the program's end) and the
    // list is emptied.
    void dismiss();

    // The box while the notice exists; null otherwise.
    talMessageBox* box() const { return m_box; }
    // The files named since the notice appeared, in the order they failed.
    const QStringList& files() const { return m_files; }
    bool diskFull() const { return m_diskFull; }

private:
    talMessageBox* m_box = nullptr;
    QStringList m_files;
    bool m_diskFull = false;
};
