#pragma once
// The verdict banner under the Start Test button (a label the main window's
// DUT panel builds): what a local test or the companion instrument's last
// test came to, or why there is none. Its texts
// pass through tr() (context "VerdictBanner"); its colours and style sheets
// are the constant block at the top of VerdictBanner.cpp. sourceText() is
// the untranslated text, which the state word of the REST API reads, so
// that a translated program reports the same states.

#include "InspectionVerdict.h"

#include <QString>

class QLabel;

class VerdictBanner
{
public:
    // What the companion instrument's flow has to show.
    struct RemoteState {
        enum class Kind {
            Result,    // a test result: text is its status ("pass", "fail", ...)
            Error,     // an error code's or message's banner text (may be empty)
            LinkLost   // the link went down: text is the instrument's address
        };
        Kind kind = Kind::Result;
        QString text;

        static RemoteState result(const QString& status) { return {Kind::Result, status}; }
        static RemoteState error(const QString& text) { return {Kind::Error, text}; }
        static RemoteState linkLost(const QString& address) { return {Kind::LinkLost, address}; }
    };

    // The label it shows on; without one every call does nothing.
    QLabel*& label() { return m_label; }
    QLabel* label() const { return m_label; }

    // A local test: "TEST PASS" in green, "TEST FAIL" in red when the
    // verdict fails, and the inspection error in amber when it was not
    // judged (no zones or no claddings).
    void setVerdict(const zh::verdict::InspectionVerdict& verdict);
    // The instrument's result ("TEST " and the status in upper case, red
    // only for exactly "fail"), an error in amber, or the lost link (text
    // only, the colours stay).
    void setVerdict(const RemoteState& state);
    // No verdict: empty, in the window's background colour.
    void clearVerdict();

    // The text shown, before translation (a text set on the label itself
    // as it stands).
    QString sourceText() const;

private:
    void present(const QString& source, const QString& shown, const QString& styleSheet);

    QLabel* m_label = nullptr;
    QString m_sourceText;
    QString m_shownText;
};
