#pragma once
// What the operator is told of reports: the reports of a "Print Report"
// press, announced together once every one of them is in (reports made
// automatically after a test are not announced), and, once a run, that no
// report is written while no template is loaded.

#include <QString>
#include <QStringList>

class ReportAnnouncer
{
public:
    // "Print Report" was pressed: its reports are to be announced, none is
    // in yet.
    void beginPrint()
    {
        m_printPending = true;
        m_printed.clear();
    }
    // The press's reports are still to be announced (the window's
    // `reportPrintPending`).
    bool& printPending() { return m_printPending; }
    // The per-fibre reports of the press written so far (the window's
    // `printedReports`).
    QStringList& printedReports() { return m_printed; }

    // A report was not written for want of a template: true the first time
    // (the operator is to be told), false after that.
    bool takeNotWrittenNotice()
    {
        if (m_notWrittenShown)
            return false;
        m_notWrittenShown = true;
        return true;
    }
    // The notice could not be shown (another box was up): the next report
    // not written tells it.
    void notWrittenNoticeDropped() { m_notWrittenShown = false; }

private:
    bool m_printPending = false;
    QStringList m_printed;
    bool m_notWrittenShown = false;
};
