/*
 * Takes the place of the main window: it files the records the worker hands over and logs the
 * calls in order, so that tests can compare whole sequences. A record slot notes its thread and
 * the log entry, then gives the record to the current image or deletes it when there is none. The
 * worker reads claddings back as copies, which stay valid after the image is closed.
 */
#include "RecordingMainWindow.h"

// The image owns the records in all four lists. Picked claddings are copies of their own, so
// nothing is deleted twice.
RecordedImage::~RecordedImage()
{
    qDeleteAll(claddings);
    qDeleteAll(selected);
    qDeleteAll(particles);
    qDeleteAll(scratches);
}

RecordingMainWindow::RecordingMainWindow() = default;
RecordingMainWindow::~RecordingMainWindow() = default;

QList<ZH_Cladding> RecordingMainWindow::currentCladdings()
{
    QList<ZH_Cladding> copies;
    if (current)
        for (const ZH_Cladding* c : current->claddings)
            copies.append(*c);
    return copies;
}

QList<ZH_Cladding> RecordingMainWindow::currentSelectedCladdings()
{
    QList<ZH_Cladding> copies;
    if (current)
        for (const ZH_Cladding* c : current->selected)
            copies.append(*c);
    return copies;
}

void RecordingMainWindow::closeCurrentImage()
{
    current.reset();
    log << "closed";
}

// Needs a current image and an index within its claddings.
void RecordingMainWindow::pick(int i)
{
    current->selected.append(new ZH_Cladding(*current->claddings.at(i)));
}

// Takes ownership. A cladding with exactly the same centre and pixel diameter as a filed one is a
// repeat and is deleted; ids are not compared.
void RecordingMainWindow::slotCladding(ZH_Cladding* cladding)
{
    slotThreads << QThread::currentThread();
    log << "cladding";
    bool known = false;
    if (current)
        for (const ZH_Cladding* c : current->claddings)
            known = known || (c->centerX == cladding->centerX && c->centerY == cladding->centerY &&
                              c->diameterPix == cladding->diameterPix);
    if (current && !known)
        current->claddings.append(cladding);
    else
        delete cladding;
}

void RecordingMainWindow::slotParticle(ZH_FullParticle* particle)
{
    slotThreads << QThread::currentThread();
    log << "particle";
    if (current)
        current->particles.append(particle);
    else
        delete particle;
    // Runs last because the callback may close the image, which deletes the particle just filed.
    if (onParticle)
        onParticle();
}

void RecordingMainWindow::slotScratch(ZH_FullScratch* scratch)
{
    slotThreads << QThread::currentThread();
    log << "scratch";
    if (current)
        current->scratches.append(scratch);
    else
        delete scratch;
}

bool RecordingMainWindow::slotShowMessageBox(QString title, QString text, int buttons, bool busy)
{
    slotThreads << QThread::currentThread();
    log << "message";
    messages << QString("%1|%2|%3|%4").arg(title, text).arg(buttons).arg(busy ? "true" : "false");
    return true;
}

void RecordingMainWindow::slotCloseMessageBox()
{
    log << "close message";
}

void RecordingMainWindow::slotAnalysisComplete(bool ok)
{
    slotThreads << QThread::currentThread();
    log << (ok ? "complete true" : "complete false");
}

void RecordingMainWindow::slotAnalysisTimer(int ms)
{
    slotThreads << QThread::currentThread();
    log << "timer";
    Q_UNUSED(ms);
}
