// The verdict banner: each verdict of a local test and each state of the
// instrument's flow gives its text and colours; texts pass through the
// translator while the state word keeps reading the untranslated text.

#include "Globals.h"
#include "VerdictBanner.h"

#include <QApplication>
#include <QLabel>
#include <QTranslator>
#include <QtTest>

namespace {

const QString kPassSheet = "QLabel { background-color: #42FF42; color : #255A25; font-size: 48px; font: bold; "
                           "qproperty-alignment: AlignCenter; border-radius: 4px }";
const QString kFailSheet = "QLabel { background-color: #FF3333; color : #5A2323; font-size: 48px; font: bold; "
                           "qproperty-alignment: AlignCenter; border-radius: 4px }";
const QString kErrorSheet = "QLabel { background-color: #4D431A; color : #FBBF00; font-size: 24px; font: bold; "
                            "qproperty-alignment: AlignCenter; border-radius: 4px }";
const QString kClearedSheet = "QLabel { background-color: #242424; color : white; }";

zh::verdict::InspectionVerdict verdict(bool failed, bool unjudged)
{
    zh::verdict::InspectionVerdict v;
    v.failed = failed;
    v.unjudged = unjudged;
    return v;
}

// Translates the banner's texts into upper-case French-like words.
class BannerTranslator : public QTranslator
{
public:
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        if (QByteArray(context) != "VerdictBanner")
            return QString();
        const QByteArray text(source);
        if (text == "TEST FAIL")
            return "ESSAI ECHOUE";
        if (text == "TEST %1")
            return "ESSAI %1";
        if (text == "No Tip Attached")
            return "Pas de pointe";
        if (text == "Instrument link lost: %1\nTrying again ...")
            return "Lien perdu : %1";
        return QString();
    }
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
        QTest::newRow("unjudged and failing") << true << true << "Inspection Error\nCheck Configuration"
                                              << kErrorSheet;
    }
    void localVerdicts()
    {
        QFETCH(bool, failed);
        QFETCH(bool, unjudged);
        QFETCH(QString, text);
        QFETCH(QString, sheet);
        QLabel label;
        VerdictBanner banner;
        banner.label() = &label;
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
        QTest::newRow("pass") << int(Kind::Result) << "pass" << "TEST PASS" << kPassSheet;
        QTest::newRow("fail") << int(Kind::Result) << "fail" << "TEST FAIL" << kFailSheet;
        // Only exactly "fail" is red.
        QTest::newRow("FAIL") << int(Kind::Result) << "FAIL" << "TEST FAIL" << kPassSheet;
        QTest::newRow("no status") << int(Kind::Result) << "" << "TEST " << kPassSheet;
        QTest::newRow("other status") << int(Kind::Result) << "ignored" << "TEST IGNORED" << kPassSheet;
        QTest::newRow("reinsert") << int(Kind::Error) << "Inspection Error\nReinsert tip"
                                  << "Inspection Error\nReinsert tip" << kErrorSheet;
        QTest::newRow("no tip") << int(Kind::Error) << "No Tip Attached" << "No Tip Attached" << kErrorSheet;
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
        QLabel label;
        VerdictBanner banner;
        banner.label() = &label;
        banner.clearVerdict();
        banner.setVerdict(VerdictBanner::RemoteState{VerdictBanner::RemoteState::Kind(kind), input});
        QCOMPARE(label.text(), text);
        QCOMPARE(label.styleSheet(), sheet);
        QCOMPARE(banner.sourceText(), text);
    }

    void clearingEmptiesInTheWindowBackground()
    {
        QLabel label;
        VerdictBanner banner;
        banner.label() = &label;
        banner.setVerdict(verdict(true, false));
        banner.clearVerdict();
        QCOMPARE(label.text(), QString());
        QCOMPARE(label.styleSheet(), QString("QLabel { background-color: %1; color : white; }").arg(g_colorBackground));
        QCOMPARE(banner.sourceText(), QString());
    }

    void translatedTextsKeepTheirSourceForTheStateWord()
    {
        BannerTranslator translator;
        QVERIFY(QCoreApplication::installTranslator(&translator));
        QLabel label;
        VerdictBanner banner;
        banner.label() = &label;
        banner.setVerdict(verdict(true, false));
        QCOMPARE(label.text(), QString("ESSAI ECHOUE"));
        QCOMPARE(banner.sourceText(), QString("TEST FAIL"));
        banner.setVerdict(VerdictBanner::RemoteState::result("fail"));
        QCOMPARE(label.text(), QString("ESSAI ECHOUE"));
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
        VerdictBanner banner;
        banner.setVerdict(verdict(true, false));
        banner.setVerdict(VerdictBanner::RemoteState::error("x"));
        banner.clearVerdict();
        QCOMPARE(banner.sourceText(), QString());
    }
};

QTEST_MAIN(VerdictBannerTest)
#include "VerdictBannerTest.moc"
