/*
 * Shows the outcome of a local or remote test on one label, as text and style sheet. A verdict is
 * turned into an English source text, its translation and a sheet; present() remembers both texts
 * and sets the label. sourceText() leads back from the text shown to its source, so its readers do
 * not depend on the language.
 */
#include "VerdictBanner.h"

#include "Theme.h"

#include <QCoreApplication>
#include <QLabel>

namespace {

// ---- the banner's looks (colours and sheets in the theme)
QString verdictSheet(bool fail)
{
    return Theme::banner(fail ? Theme::BannerLook::Fail : Theme::BannerLook::Pass);
}

QString errorSheet()
{
    return Theme::banner(Theme::BannerLook::Warning);
}

// ---- texts
const char* const kContext = "VerdictBanner";
// The macro only marks these texts for the translation files; translated() looks them up under the
// same context when they are shown.
const char* const kPass = QT_TRANSLATE_NOOP("VerdictBanner", "TEST PASS");
const char* const kFail = QT_TRANSLATE_NOOP("VerdictBanner", "TEST FAIL");
const char* const kOtherStatus = QT_TRANSLATE_NOOP("VerdictBanner", "TEST %1");
const char* const kInspectionError = QT_TRANSLATE_NOOP("VerdictBanner", "Inspection Error\nCheck Configuration");
const char* const kLinkLost = QT_TRANSLATE_NOOP("VerdictBanner", "Instrument link lost: %1\nTrying again ...");
// The error texts the instrument's flow shows; any other text is shown as it
// comes.
[[maybe_unused]] const char* const kRemoteErrors[] = {
    QT_TRANSLATE_NOOP("VerdictBanner", "Inspection Error\nReinsert tip"),
    QT_TRANSLATE_NOOP("VerdictBanner", "SCPI Connection Error"),
    QT_TRANSLATE_NOOP("VerdictBanner", "No Tip Attached"),
    QT_TRANSLATE_NOOP("VerdictBanner", "Invalid results"),
    QT_TRANSLATE_NOOP("VerdictBanner", "Test aborted"),
    QT_TRANSLATE_NOOP("VerdictBanner", "Unit has stopped working\nReboot device"),
};

// A text missing from the catalogue comes back unchanged, which lets unknown error texts through.
QString translated(const QString& source)
{
    return QCoreApplication::translate(kContext, source.toUtf8().constData());
}

} // namespace

// A null styleSheet keeps the present colours. Without a label the texts are not remembered
// either.
void VerdictBanner::present(const QString& source, const QString& shown, const QString& styleSheet)
{
    if (!m_label)
        return;
    m_sourceText = source;
    m_shownText = shown;
    m_label->setText(shown);
    if (!styleSheet.isNull())
        m_label->setStyleSheet(styleSheet);
}

void VerdictBanner::setVerdict(const zh::verdict::InspectionVerdict& verdict)
{
    // Tested first, because an unjudged result must not appear as a pass or a fail.
    if (verdict.unjudged)
        present(kInspectionError, translated(kInspectionError), errorSheet());
    else if (verdict.failed)
        present(kFail, translated(kFail), verdictSheet(true));
    else
        present(kPass, translated(kPass), verdictSheet(false));
}

void VerdictBanner::setVerdict(const RemoteState& state)
{
    switch (state.kind) {
    case RemoteState::Kind::Result: {
        const QString status = state.text.toUpper();
        const QString source = QString("TEST %1").arg(status);
        // Pass and fail have whole translations of their own; "aborted" becomes "TEST ABORTED"
        // through the pattern "TEST %1".
        const QString shown = source == QLatin1String(kPass)   ? translated(kPass)
                              : source == QLatin1String(kFail) ? translated(kFail)
                                                               : translated(kOtherStatus).arg(status);
        present(source, shown, verdictSheet(zh::verdict::instrumentFibreFails(state.text)));
        break;
    }
    case RemoteState::Kind::Error:
        present(state.text, state.text.isEmpty() ? QString() : translated(state.text), errorSheet());
        break;
    case RemoteState::Kind::LinkLost:
        // The null sheet leaves the colours of the last verdict on the label.
        present(QString(kLinkLost).arg(state.text), translated(kLinkLost).arg(state.text), QString());
        break;
    }
}

QString VerdictBanner::sourceText() const
{
    if (!m_label)
        return QString();
    const QString shown = m_label->text();
    // Text set directly on the label differs from m_shownText, so it is returned as it stands and
    // not as a stale source.
    return shown == m_shownText ? m_sourceText : shown;
}

void VerdictBanner::clearVerdict()
{
    present(QString(), QString(), Theme::idleBanner());
}
