// The engine worker over the scripted engine: the refusal rule and the
// fibre types, the record hand-over and its order, records without their
// cladding, engine exceptions, the pictures handed to the engine, and the
// image file.
#include "EngineWorkerFixture.h"
#include "ScriptedRecords.h"

#include <QFile>
#include <QMutex>

#include <set>

namespace {

// Qt calls the message handler on whichever thread logs, so the worker and the test can reach the
// lines at the same time; each access takes this lock.
QMutex g_logLock;
QStringList g_logLines;

void collectLog(QtMsgType, const QMessageLogContext&, const QString& text)
{
    QMutexLocker lock(&g_logLock);
    g_logLines << text;
}

// Returns a copy made under the lock, so the caller can search it while the worker goes on
// logging.
QStringList logLines()
{
    QMutexLocker lock(&g_logLock);
    return g_logLines;
}

// Written as RecordingMainWindow::slotShowMessageBox joins its arguments: title, text, buttons,
// busy.
const QString kRefused = "Analyze|Cannot analyze image with selected fiber type.|1|false";
const QString kBusy = "Analyze|Analyzing image please wait.|3|true";

// Returns copies in call order. An empty name matches no engine call, which suits the table rows
// that expect no analysis. Because the result is a temporary, callers copy an element out of it
// before they keep using it.
std::vector<scripted::Call> callsNamed(const std::string& name)
{
    std::vector<scripted::Call> out;
    for (const scripted::Call& c : scripted::calls())
        if (c.name == name)
            out.push_back(c);
    return out;
}

} // namespace

// Each row runs one search and checks whether the worker accepts its result. A single fibre with
// two claddings and an array with one are refused, as is a search that returns an error; finding
// nothing is accepted and completes without an analyse call.
TEST_F(EngineWorkerTest, RefusalRuleAndFibreTypes)
{
    // Twelve columns, one row, 250 µm between columns, none between rows, and a pin size of 700.
    // Only the array rows expect these values in the search; a single fibre expects one column and
    // zeros.
    window.layout = {12, 1, 250.0f, 0.0f, 700.0};
    struct Row {
        const char* name;
        ZH_FiberType type;
        ZH_MotorMagnification mag;
        int searchResult;
        int found;
        int pick; // -1: none picked
        bool ok;
        std::string analyseCall;
        int analyseCount;
        int analyseType;
    };
    // The failed search still reports one cladding, a count that is accepted for a single fibre,
    // so only its result of 5 can cause the refusal. The expected analysis type is 2 for the whole
    // array but 1 once a single cladding is picked, although the caller still asks for an array.
    const Row rows[] = {
        {"single fibre, two claddings", ZH_FiberSingle, ZH_MAGNIFICATION_LOW, 0, 2, -1, false, "", 0, 0},
        {"array, one cladding", ZH_FiberArray, ZH_MAGNIFICATION_LOW, 0, 1, -1, false, "", 0, 0},
        {"array, twelve claddings", ZH_FiberArray, ZH_MAGNIFICATION_LOW, 0, 12, -1, true, "analyseFiber", 12, 2},
        {"one picked of twelve", ZH_FiberArray, ZH_MAGNIFICATION_LOW, 0, 12, 5, true, "analyseFiber", 1, 1},
        {"none found", ZH_FiberSingle, ZH_MAGNIFICATION_LOW, 0, 0, -1, true, "", 0, 0},
        {"search failed", ZH_FiberSingle, ZH_MAGNIFICATION_HIGH, 5, 1, -1, false, "", 0, 0},
        {"single fibre, high magnification", ZH_FiberSingle, ZH_MAGNIFICATION_HIGH, 0, 1, -1, true,
         "analyseFiberHdr", 1, 1},
        {"single fibre, low magnification", ZH_FiberSingle, ZH_MAGNIFICATION_LOW, 0, 1, -1, true, "analyseFiber", 1,
         1},
    };
    ASSERT_TRUE(worker->invokeInitializeImage(picture(64, 48), "face.png", 450.0f));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        scripted::Script script;
        script.searchResult = row.searchResult;
        script.claddings = claddingRow(row.found);
        scripted::setScript(script);
        // A new image drops the records of the row before, which would otherwise be counted again
        // in the cladding check at the end of the loop.
        window.current = std::make_unique<RecordedImage>();
        // analyse() stops waiting as soon as the log holds "timer" or "complete false", so an
        // entry left from the previous row would end the wait before this analysis had run.
        window.log.clear();
        window.messages.clear();
        if (row.pick >= 0) {
            // Picked on the image of an earlier analysis.
            for (const ZH_Cladding& c : script.claddings)
                window.current->claddings.append(new ZH_Cladding(c));
            window.pick(row.pick);
        }

        ASSERT_TRUE(analyse(row.type, row.mag));
        if (row.ok) {
            ASSERT_FALSE(window.messages.isEmpty());
            EXPECT_EQ(window.messages.first(), kBusy);
            EXPECT_EQ(window.log.mid(window.log.size() - 2), (QStringList{"complete true", "timer"}));
        } else {
            EXPECT_EQ(window.messages, QStringList{kRefused});
            // A refusal reports completion first and then shows its box; an accepted run shows the
            // busy box first and completes at the end.
            EXPECT_LT(window.log.indexOf("complete false"), window.log.indexOf("message"));
        }
        // A refused run logs no timer entry, which is why analyse() also waits for "complete
        // false".
        EXPECT_FALSE(window.log.contains("timer") && !row.ok);

        const std::string search = row.mag == ZH_MAGNIFICATION_LOW ? "findCladdingsLM" : "findCladdings";
        ASSERT_EQ(callsNamed(search).size(), 1u);
        const scripted::Call found = callsNamed(search).front();
        EXPECT_EQ(found.fiberType, int(row.type));
        if (row.mag == ZH_MAGNIFICATION_LOW) {
            const bool array = row.type == ZH_FiberArray;
            EXPECT_EQ(found.array.cols, array ? 12 : 1);
            EXPECT_EQ(found.array.rows, 1);
            EXPECT_EQ(found.array.hSpacing, array ? 250.0f : 0.0f);
            EXPECT_EQ(found.array.vSpacing, 0.0f);
            EXPECT_EQ(found.array.pinSize, array ? 700.0f : 0.0f);
            // The window double gives 126 as its cladding diameter, so 125 here shows that the
            // operator's value did not reach the search; the analyse calls below must carry 126.
            EXPECT_EQ(found.array.settings.claddingDiameterUm, 125.0f) << "the search keeps the defaults";
        }

        const std::vector<scripted::Call> analysed = callsNamed(row.analyseCall);
        EXPECT_EQ(int(analysed.size()), row.analyseCount);
        EXPECT_EQ(scripted::calls().size(), 1u + size_t(row.analyseCount)) << "no other engine call";
        for (size_t i = 0; i < analysed.size(); ++i) {
            // Without a pick, call i belongs to cladding i. With pick 5 there is one call, and it
            // must carry the centre of cladding 5.
            const ZH_Cladding& expected = script.claddings[row.pick >= 0 ? size_t(row.pick) : i];
            EXPECT_EQ(analysed[i].fiberType, row.analyseType);
            EXPECT_EQ(analysed[i].settings.centerX, expected.centerX);
            EXPECT_EQ(analysed[i].settings.centerY, expected.centerY);
            // The expected values are those of the getters in RecordingMainWindow. The diameters
            // and sensitivities all differ from one another, and the two scratch switches are
            // opposite, so a mix-up between fields shows.
            const ZH_AnalysisSettings& s = analysed[i].settings;
            EXPECT_EQ(s.coreDiameterUm, 50.0f);
            EXPECT_EQ(s.claddingDiameterUm, 126.0f);
            EXPECT_EQ(s.outerZoneDiameterUm, 240.0f);
            EXPECT_EQ(s.dirtSensitivity, 0.1f);
            EXPECT_EQ(s.chipSensitivity, 0.2f);
            EXPECT_EQ(s.ferruleSensitivity, 0.3f);
            EXPECT_EQ(s.scratchSensitivity, 0.4f);
            EXPECT_EQ(s.scratchDetection, 0);
            EXPECT_EQ(s.darkScratchDetection, 1);
            EXPECT_EQ(s.zoneLimitUm, 999.0f);
            EXPECT_EQ(s.skipCladdingAnalysis + s.skipFerruleAnalysis, 0);
        }
        // Rows without an analyse call say nothing about the kept type, so it is checked only
        // where one was made.
        if (row.analyseCount > 0)
            EXPECT_EQ(int(worker->fiberType.load()), row.analyseType) << "the type used is kept";
        // Every cladding of the search is in the image when it returns.
        EXPECT_EQ(window.current->claddings.size(), row.found);
    }
    // The thread list is not cleared between rows, so this covers the slot calls of the whole
    // table.
    for (QThread* t : window.slotThreads)
        EXPECT_EQ(t, QThread::currentThread());
}

TEST_F(EngineWorkerTest, RecordsArriveInOrderBeforeCompletionWithTheEngineFields)
{
    scripted::Script script;
    script.claddings = claddingRow(2);
    script.analyse = defectsFor(script.claddings);
    scripted::setScript(script);
    ASSERT_TRUE(analyse(ZH_FiberArray, ZH_MAGNIFICATION_LOW));

    // Both claddings are filed before the busy box appears. Then each cladding in turn brings two
    // particles and a scratch, and completion comes after the last record.
    EXPECT_EQ(window.log, (QStringList{"cladding", "cladding", "message", "particle", "particle", "scratch",
                                       "particle", "particle", "scratch", "complete true", "timer"}));
    ASSERT_EQ(window.current->claddings.size(), 2);
    ASSERT_EQ(window.current->particles.size(), 4);
    ASSERT_EQ(window.current->scratches.size(), 2);
    const ZH_Cladding& first = *window.current->claddings[0];
    EXPECT_EQ(std::memcmp(first.head.featureId, script.claddings[0].head.featureId, ZH_FEATURE_ID_LEN), 0);
    EXPECT_EQ(first.centerX, script.claddings[0].centerX);
    EXPECT_EQ(first.diameterUm, script.claddings[0].diameterUm);
    EXPECT_EQ(first.indexX, 0);

    // With two particles and one scratch per cladding, particle 1 is the second one of the first
    // cladding, while scratch 1 below belongs to the second cladding.
    const ZH_FullParticle* particle = window.current->particles[1];
    EXPECT_EQ(std::memcmp(particle->particle->head.parentId, first.head.featureId, ZH_FEATURE_ID_LEN), 0);
    EXPECT_EQ(particle->particle->DiameterUM, 3.0f);
    EXPECT_EQ(particle->particle->Type, 0);
    EXPECT_EQ(particle->particle->points, nullptr) << "the engine's outline storage is not kept";
    ASSERT_EQ(particle->points.size(), 3);
    EXPECT_EQ(particle->points[2].x, 12);
    EXPECT_EQ(particle->points[2].y, 22);
    EXPECT_EQ(particle->points[2].value, 42u);
    EXPECT_EQ(particle->color, QColor(Qt::darkRed));
    EXPECT_TRUE(particle->zoneName.isEmpty());
    const ZH_FullScratch* scratch = window.current->scratches[1];
    EXPECT_EQ(scratch->scratch->Polarity, 1);
    EXPECT_EQ(scratch->scratch->LengthUM, 30.0f);
    EXPECT_EQ(scratch->color, QColor(Qt::darkGreen));
    EXPECT_EQ(std::memcmp(scratch->scratch->head.parentId, script.claddings[1].head.featureId, ZH_FEATURE_ID_LEN),
              0);
}

// The engine hands over five particles and four scratches: 3 and 2 under an unknown id, 1 and 1
// under the id with its case swapped, 1 and 1 under the true id. Only the last pair may reach the
// window; coming last, it also shows that dropped records do not stop later ones.
TEST_F(EngineWorkerTest, RecordsWithoutTheirCladdingAreDropped)
{
    scripted::Script script;
    script.claddings = claddingRow(1);
    const std::vector<ZH_Cladding> claddings = script.claddings;
    script.analyse = [claddings](const scripted::Call&, ZH_ResultCallback cb) {
        char stranger[ZH_FEATURE_ID_LEN];
        setId(stranger, "NOSUCHPARENT");
        DefectBatch lost(stranger, 3, 2);
        lost.deliver(cb);
        char lower[ZH_FEATURE_ID_LEN];
        std::memcpy(lower, claddings[0].head.featureId, ZH_FEATURE_ID_LEN);
        // Swaps upper and lower case and leaves digits and zero bytes alone. The id must contain a
        // letter, otherwise the result equals the real id and the records would rightly be kept.
        for (char& ch : lower)
            ch = char(std::tolower(ch) == ch ? std::toupper(ch) : std::tolower(ch));
        DefectBatch otherCase(lower, 1, 1); // ids compare case-sensitively
        otherCase.deliver(cb);
        DefectBatch kept(claddings[0].head.featureId, 1, 1);
        kept.deliver(cb);
    };
    scripted::setScript(script);
    ASSERT_TRUE(analyse(ZH_FiberSingle, ZH_MAGNIFICATION_LOW));
    EXPECT_EQ(window.log, (QStringList{"cladding", "message", "particle", "scratch", "complete true", "timer"}));
}

// The fault strikes one of the three analyse calls. All three are still made, and the other two
// claddings give two particles each, hence four.
TEST_F(EngineWorkerTest, EngineExceptionIsLoggedAndTheAnalysisGoesOn)
{
    qInstallMessageHandler(collectLog);
    scripted::Script script;
    script.claddings = claddingRow(3);
    script.analyse = defectsFor(script.claddings);
    script.throwIn = "analyseFiber";
    scripted::setScript(script);
    ASSERT_TRUE(analyse(ZH_FiberArray, ZH_MAGNIFICATION_LOW));
    EXPECT_EQ(callsNamed("analyseFiber").size(), 3u);
    EXPECT_EQ(window.current->particles.size(), 4) << "the two claddings after the failed call";
    EXPECT_TRUE(window.log.endsWith("timer"));
    EXPECT_TRUE(logLines().contains(QString("Exception thrown : ") + scripted::kFaultText));

    // A search that throws counts as not run (2): refused.
    script.throwIn = "findCladdingsLM";
    // The changed throwIn sits only in the local script until it is set again.
    scripted::setScript(script);
    window.log.clear();
    window.messages.clear();
    ASSERT_TRUE(analyse(ZH_FiberArray, ZH_MAGNIFICATION_LOW));
    EXPECT_EQ(window.messages, QStringList{kRefused});
    EXPECT_TRUE(logLines().contains("Error code 2"));
    // Passing null restores Qt's default handler, so later tests in this process do not log into
    // the list.
    qInstallMessageHandler(nullptr);
}

// QImage aligns rows to four bytes, so a row of 101 pixels takes 104 bytes. The engine must get
// 101 * 37 = 3737 bytes without the three padding bytes per row; the expected data is therefore
// built from the width and not from the stride.
TEST_F(EngineWorkerTest, TheEngineGetsGapFreePicturesAndTheFirstAsSecondExposure)
{
    scripted::Script script;
    script.claddings = claddingRow(1);
    scripted::setScript(script);
    // An odd width: the picture's rows are padded in memory.
    const QImage first = picture(101, 37);
    ASSERT_TRUE(worker->invokeInitializeImage(first, "first.png", 450.0f));
    ASSERT_TRUE(analyse(ZH_FiberSingle, ZH_MAGNIFICATION_HIGH));
    std::vector<uint8_t> expected;
    for (int y = 0; y < first.height(); ++y)
        expected.insert(expected.end(), first.constScanLine(y), first.constScanLine(y) + first.width());

    ASSERT_EQ(callsNamed("findCladdings").size(), 1u);
    const scripted::ImageCopy search = callsNamed("findCladdings")[0].image;
    EXPECT_EQ(search.width, 101);
    EXPECT_EQ(search.height, 37);
    EXPECT_EQ(search.bitsPerPixel, 8);
    EXPECT_EQ(search.nmPerPixel, 450.0f);
    EXPECT_EQ(search.pixels, expected);
    ASSERT_EQ(callsNamed("analyseFiberHdr").size(), 1u);
    EXPECT_EQ(callsNamed("analyseFiberHdr")[0].second.pixels, expected) << "only one picture given";

    // A second exposure becomes the search picture; the first stays the
    // second-exposure argument.
    const QImage second = picture(101, 37, 99);
    worker->invokeInitializeImage2(second, "first.png", 450.0f);
    scripted::setScript(script);
    window.log.clear();
    ASSERT_TRUE(analyse(ZH_FiberSingle, ZH_MAGNIFICATION_HIGH));
    std::vector<uint8_t> expectedSecond;
    for (int y = 0; y < second.height(); ++y)
        expectedSecond.insert(expectedSecond.end(), second.constScanLine(y), second.constScanLine(y) + 101);
    EXPECT_EQ(callsNamed("findCladdings")[0].image.pixels, expectedSecond);
    EXPECT_EQ(callsNamed("analyseFiberHdr")[0].second.pixels, expected);

    // Released: the engine gets no pixels.
    worker->invokeDeleteImage();
    scripted::setScript(script);
    window.log.clear();
    // analyse() reports only that the run ended, accepted or refused; the script finds its
    // cladding whether or not there are pixels.
    ASSERT_TRUE(analyse(ZH_FiberSingle, ZH_MAGNIFICATION_HIGH));
    EXPECT_TRUE(callsNamed("findCladdings")[0].image.pixels.empty());
}

TEST_F(EngineWorkerTest, InitializeImageSavesThePngButNeverOverAnExistingFile)
{
    const QImage image = picture(80, 60);
    ASSERT_TRUE(worker->invokeInitializeImage(image, "new.png", 450.0f));
    QImage saved("new.png");
    ASSERT_FALSE(saved.isNull());
    // PNG is lossless, so the pixels must match exactly; the conversion is there because the
    // loaded file may come back in another pixel format.
    EXPECT_EQ(saved.convertToFormat(QImage::Format_Grayscale8), image);

    {
        // The inner scope closes the file, so its bytes are on disk before the worker meets the
        // name.
        QFile existing("existing.png");
        ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
        existing.write("keep me");
    }
    // Seed and scale differ from the first picture, so the search below can tell which one was set
    // up: pixel (0, 0) is 5 here and 0 there, and the scale is 225 instead of 450. The false
    // result speaks only of the file.
    EXPECT_FALSE(worker->invokeInitializeImage(picture(80, 60, 5), "existing.png", 225.0f));
    QFile existing("existing.png");
    ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
    EXPECT_EQ(existing.readAll(), QByteArray("keep me"));

    // The images are set up all the same.
    scripted::Script script;
    script.claddings = claddingRow(1);
    scripted::setScript(script);
    ASSERT_TRUE(analyse(ZH_FiberSingle, ZH_MAGNIFICATION_HIGH));
    const scripted::ImageCopy search = callsNamed("findCladdings")[0].image;
    EXPECT_EQ(search.nmPerPixel, 225.0f);
    EXPECT_EQ(search.pixels.front(), uint8_t(5));

    // A picture that cannot be written is not reported as saved.
    EXPECT_FALSE(worker->invokeInitializeImage(image, "no/such/folder/face.png", 450.0f));
}
