#pragma once
// What the window keeps of its open images beside the image list: the
// folder the file dialogs start in (that of the last image or file set
// opened or saved), the images whose result was read back from their
// result files rather than analysed, the verdict of the current image, and
// whether the current image is the instrument's full-screen snapshot
// (instrument-client mode: "Save As" then saves that snapshot).

#include "InspectionVerdict.h"

#include <QSet>
#include <QString>

class talImage;

class OpenImages
{
public:
    // ---- the dialogs' folder
    // folder ends with "/"; it stays until the next open or save.
    void setSaveFolder(const QString& folder) { m_saveFolder = folder; }
    const QString& saveFolder() const { return m_saveFolder; }
    // The last save folder, or fallback while there is none.
    QString saveFolderOr(const QString& fallback) const { return m_saveFolder.isEmpty() ? fallback : m_saveFolder; }

    // ---- results read back from their files
    void markStoredResult(const talImage* image) { m_storedResults.insert(image); }
    // The image is analysed again or closed.
    void forgetStoredResult(const talImage* image) { m_storedResults.remove(image); }
    bool showsStoredResult(const talImage* image) const { return m_storedResults.contains(image); }

    // ---- the current image
    // As the result tables last judged it.
    void setCurrentVerdict(const zh::verdict::InspectionVerdict& verdict) { m_currentVerdict = verdict; }
    const zh::verdict::InspectionVerdict& currentVerdict() const { return m_currentVerdict; }
    // Set by the instrument's full-screen snapshot, cleared when another
    // image becomes current.
    void setFullScreenSnapshotPending(bool pending) { m_fullScreenSnapshotPending = pending; }
    bool fullScreenSnapshotPending() const { return m_fullScreenSnapshotPending; }

private:
    QString m_saveFolder;
    QSet<const talImage*> m_storedResults;
    zh::verdict::InspectionVerdict m_currentVerdict;
    bool m_fullScreenSnapshotPending = false;
};
