// The verdict banner: each verdict of a local test and each state of the
// instrument's flow gives its text and colours; texts pass through the
// translator while the state word keeps reading the untranslated text.

#include "Globals.h"
#include "VerdictBanner.h"

#include <QApplication>
#include <QLabel>
#include <QTranslator>
#include <QtTest>

#include <algorithm>
#include <cmath>

namespace {

// The tests compare these sheets with label.styleSheet() as whole strings, so a changed space,
// digit or property order in the banner's sheet fails them even where the look stays the same.
const QString kPassSheet = "QLabel { background-color: #42FF42; color : #255A25; font-size: 48px; font: bold; "
                           "qproperty-alignment: AlignCenter; border-radius: 4px }";
const QString kFailSheet = "QLabel { background-color: #FF3333; color : #2B0000; font-size: 48px; font: bold; "
                           "qproperty-alignment: AlignCenter; border-radius: 4px }";
const QString kErrorSheet = "QLabel { background-color: #4D431A; color : #FBBF00; font-size: 24px; font: bold; "
                            "qproperty-alignment: AlignCenter; border-radius: 4px }";
// The sheet clearVerdict leaves behind. The colour is written out here, while
// clearingEmptiesInTheWindowBackground builds the same sheet from g_colorBackground, so both tests
// pass together just while that colour reads #242424.
const QString kClearedSheet = "QLabel { background-color: #242424; color : white; }";

// The contrast ratio of two colours as the web's accessibility guidelines
// define it (1 to 21).
double contrast(const QColor& a, const QColor& b)
{
    // The three weights add up to 1, so black gives 0 and white gives 1. The fail fill #FF3333
    // gives about 0.239 and its text #2B0000 about 0.005.
    auto luminance = [](const QColor& c) {
        // Undoes the gamma curve of one channel, given as 0 to 1: linear near black, a power above
        // it. 0x33 is 0.2 and becomes about 0.033, while 0xFF stays 1.
        auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    // Taking the larger over the smaller makes the order of the arguments irrelevant, and the 0.05
    // keeps the divisor above zero. White on black is 1.05 / 0.05 = 21; the fail look is 0.289 /
    // 0.055, about 5.2.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

zh::verdict::InspectionVerdict verdict(bool failed, bool unjudged)
{
    // The flags are independent, so a caller can also ask for failed and unjudged at once, the
    // case in which the error look has to win.
    zh::verdict::InspectionVerdict v;
    v.failed = failed;
    v.unjudged = unjudged;
    return v;
}

// A banner that shows its verdict on a label of its own.
struct ShownBanner {
    // Declared before the banner, so it is built first and destroyed last: the pointer the banner
    // holds stays valid for the banner's whole life.
    QLabel label;
    VerdictBanner banner;
    // label() gives a reference to the banner's own pointer, so this assignment attaches the
    // label. A QLabel cannot be copied, hence neither can this struct, and the pointer cannot end
    // up in a second one.
    ShownBanner() { banner.label() = &label; }
};

// Translates the banner's texts into upper-case French-like words.
class BannerTranslator : public QTranslator
{
public:
    // Qt calls this for each text looked up while the translator is installed. A null string means
    // no translation here, and Qt then falls back to the source text.
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        if (QByteArray(context) != "VerdictBanner")
            return QString();
        const QByteArray text(source);
        // The failing verdict is a source text of its own, not the template below filled with
        // FAIL. That is why a remote "fail" reads ESSAI ECHOUE and not ESSAI FAIL.
        if (text == "TEST FAIL")
            return "ESSAI ECHOUE";
        // The translation has to keep the %1, as the status is filled in after the lookup:
        // "aborted" ends as ESSAI ABORTED.
        if (text == "TEST %1")
            return "ESSAI %1";
        if (text == "No Tip Attached")
            return "Pas de pointe";
        if (text == "Instrument link lost: %1\nTrying again ...")
            return "Lien perdu : %1";
        return QString();
    }
    // The base class reports a translator without loaded data as empty, and installTranslator()
    // then returns false, which would stop the translation test at its first check.
    bool isEmpty() const override { return false; }
};

} // namespace

class VerdictBannerTest : public QObject
{
    Q_OBJECT
private slots:
    void localVerdicts_data()
    {
        QTest::addColumn<bool>("failed");
        QTest::addColumn<bool>("unjudged");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("sheet");
        QTest::newRow("pass") << false << false << "TEST PASS" << kPassSheet;
        QTest::newRow("fail") << true << false << "TEST FAIL" << kFailSheet;
        QTest::newRow("unjudged") << false << true << "Inspection Error\nCheck Configuration" << kErrorSheet;
        // With both flags set the result is the error look, not the red one: a tip that could not
        // be judged is not reported as failed.
        QTest::newRow("unjudged and failing") << true << true << "Inspection Error\nCheck Configuration"
                                              << kErrorSheet;
    }
    void localVerdicts()
    {
        QFETCH(bool, failed);
        QFETCH(bool, unjudged);
        QFETCH(QString, text);
        QFETCH(QString, sheet);
        ShownBanner shown;
        auto& [label, banner] = shown;
        banner.setVerdict(verdict(failed, unjudged));
        QCOMPARE(label.text(), text);
        QCOMPARE(label.styleSheet(), sheet);
        QCOMPARE(banner.sourceText(), text);
    }

    void remoteStates_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("sheet");
        using Kind = VerdictBanner::RemoteState::Kind;
        // The kind travels through the table as an int, and remoteStates() casts it back. The
        // column names and types have to match the QFETCH lines there.
        QTest::newRow("pass") << int(Kind::Result) << "pass" << "TEST PASS" << kPassSheet;
        QTest::newRow("fail") << int(Kind::Result) << "fail" << "TEST FAIL" << kFailSheet;
        // Only exactly "fail" is red.
        QTest::newRow("FAIL") << int(Kind::Result) << "FAIL" << "TEST FAIL" << kPassSheet;
        // An empty status still goes through the template, so the text keeps the blank after TEST.
        QTest::newRow("no status") << int(Kind::Result) << "" << "TEST " << kPassSheet;
        QTest::newRow("other status") << int(Kind::Result) << "ignored" << "TEST IGNORED" << kPassSheet;
        QTest::newRow("reinsert") << int(Kind::Error) << "Inspection Error\nReinsert tip"
                                  << "Inspection Error\nReinsert tip" << kErrorSheet;
        QTest::newRow("no tip") << int(Kind::Error) << "No Tip Attached" << "No Tip Attached" << kErrorSheet;
        // An error text is shown as it came. The %1 in it must survive, which it would not if the
        // text were used as a template and filled.
        QTest::newRow("unknown text") << int(Kind::Error) << "E42 %1" << "E42 %1" << kErrorSheet;
        QTest::newRow("none") << int(Kind::Error) << "" << "" << kErrorSheet;
        // The lost link changes the text only.
        QTest::newRow("link lost") << int(Kind::LinkLost) << "127.0.0.1:8080"
                                   << "Instrument link lost: 127.0.0.1:8080\nTrying again ..." << kClearedSheet;
    }
    void remoteStates()
    {
        QFETCH(int, kind);
        QFETCH(QString, input);
        QFETCH(QString, text);
        QFETCH(QString, sheet);
        ShownBanner shown;
        auto& [label, banner] = shown;
        // Gives the label a known sheet first. The link-lost row expects to find that sheet
        // untouched; without this call it would meet a label that has no sheet yet.
        banner.clearVerdict();
        banner.setVerdict(VerdictBanner::RemoteState{VerdictBanner::RemoteState::Kind(kind), input});
        QCOMPARE(label.text(), text);
        QCOMPARE(label.styleSheet(), sheet);
        QCOMPARE(banner.sourceText(), text);
    }

    // Each look as the label draws it: its text stands out from its fill
    // (at least 4.5 to 1, what small text needs; the banner's words are
    // large and bold besides).
    void everyLookIsReadable_data()
    {
        QTest::addColumn<bool>("failed");
        QTest::addColumn<bool>("unjudged");
        QTest::addColumn<int>("pixels");
        QTest::newRow("pass") << false << false << 48;
        QTest::newRow("fail") << true << false << 48;
        QTest::newRow("error") << false << true << 24;
    }
    void everyLookIsReadable()
    {
        QFETCH(bool, failed);
        QFETCH(bool, unjudged);
        QFETCH(int, pixels);
        ShownBanner shown;
        auto& [label, banner] = shown;
        banner.setVerdict(verdict(failed, unjudged));
        // The label is never shown, so its style sheet has not yet been worked into its palette
        // and font. Polishing does that now; otherwise the lines below could read the defaults.
        label.ensurePolished();
        const QColor text = label.palette().color(label.foregroundRole());
        const QColor fill = label.palette().color(label.backgroundRole());
        QVERIFY2(contrast(text, fill) >= 4.5, qPrintable(QString("%1 on %2: %3 to 1")
                                                            .arg(text.name(), fill.name())
                                                            .arg(contrast(text, fill), 0, 'f', 2)));
        // pixelSize() is -1 for a font set in points, so this also proves that the size comes from
        // the sheet's px value.
        QCOMPARE(label.font().pixelSize(), pixels);
        QVERIFY(label.font().bold());
    }

    void clearingEmptiesInTheWindowBackground()
    {
        ShownBanner shown;
        auto& [label, banner] = shown;
        // A failing verdict first, so that there is a text and a red sheet for the clearing to
        // remove.
        banner.setVerdict(verdict(true, false));
        banner.clearVerdict();
        QCOMPARE(label.text(), QString());
        QCOMPARE(label.styleSheet(), QString("QLabel { background-color: %1; color : white; }").arg(g_colorBackground));
        QCOMPARE(banner.sourceText(), QString());
    }

    void translatedTextsKeepTheirSourceForTheStateWord()
    {
        // Installed for the whole application, so it must not outlast this test. If a check
        // returns early, the translator's destructor takes it out again.
        BannerTranslator translator;
        QVERIFY(QCoreApplication::installTranslator(&translator));
        ShownBanner shown;
        auto& [label, banner] = shown;
        banner.setVerdict(verdict(true, false));
        QCOMPARE(label.text(), QString("ESSAI ECHOUE"));
        QCOMPARE(banner.sourceText(), QString("TEST FAIL"));
        banner.setVerdict(VerdictBanner::RemoteState::result("fail"));
        QCOMPARE(label.text(), QString("ESSAI ECHOUE"));
        // The status is put in upper case and filled into both the translated and the untranslated
        // template, so label and source text differ in the first word alone.
        banner.setVerdict(VerdictBanner::RemoteState::result("aborted"));
        QCOMPARE(label.text(), QString("ESSAI ABORTED"));
        QCOMPARE(banner.sourceText(), QString("TEST ABORTED"));
        banner.setVerdict(VerdictBanner::RemoteState::error("No Tip Attached"));
        QCOMPARE(label.text(), QString("Pas de pointe"));
        QCOMPARE(banner.sourceText(), QString("No Tip Attached"));
        banner.setVerdict(VerdictBanner::RemoteState::linkLost("127.0.0.1"));
        QCOMPARE(label.text(), QString("Lien perdu : 127.0.0.1"));
        QCOMPARE(banner.sourceText(), QString("Instrument link lost: 127.0.0.1\nTrying again ..."));
        // A text put on the label by anyone else is what the banner holds.
        label.setText("Something else");
        QCOMPARE(banner.sourceText(), QString("Something else"));
        QCoreApplication::removeTranslator(&translator);
    }

    void withoutALabelNothingHappens()
    {
        // No label is attached, so each call has to cope with a null pointer. The test passes if
        // none of them crashes and the source text stays empty.
        VerdictBanner banner;
        banner.setVerdict(verdict(true, false));
        banner.setVerdict(VerdictBanner::RemoteState::error("x"));
        banner.clearVerdict();
        QCOMPARE(banner.sourceText(), QString());
    }
};

QTEST_MAIN(VerdictBannerTest)
#include "VerdictBannerTest.moc"
