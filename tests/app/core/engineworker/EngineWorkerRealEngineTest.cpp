// The engine worker over the real image engine (models beside the
// library), on a rendered single-fibre end face with dirt on the cladding.
#include "EngineWorkerFixture.h"
#include "SceneRenderer.h"

#include <QDir>
#include <QFile>

namespace {

// The frame covers about 922 by 691 µm (2048 by 1536 pixels at 450 nm each), so a 125 µm cladding
// is about 278 pixels wide and fits well inside it around (1100, 700).
QImage renderedFace()
{
    zh::sim::Scene s;
    s.width = 2048;
    s.height = 1536;
    s.nmPerPixel = 450;
    s.ferruleGrey = 150;
    s.opticsBlurPx = 1.2;
    s.noiseSigma = 2.0;
    s.seed = 7;
    zh::sim::SceneFibre fibre;
    fibre.x = 1100;
    fibre.y = 700;
    fibre.claddingGrey = 90;
    fibre.coreGrey = 100;
    s.fibres.push_back(fibre);
    // The first speck lies about 31.6 µm from the fibre centre (30 across, 10 down), inside the
    // 62.5 µm cladding radius; the second, 90 µm to the left, lies outside it.
    s.particles.push_back({1100 + s.umToPx(30), 700 + s.umToPx(10), 8.0, 20});
    s.particles.push_back({1100 - s.umToPx(90), 700, 10.0, 30});
    const std::vector<uint8_t> pixels = zh::sim::render(s);
    QImage image(s.width, s.height, QImage::Format_Grayscale8);
    // Copied row by row because QImage pads its rows to a multiple of four bytes, while the
    // rendered pixels are packed.
    for (int y = 0; y < s.height; ++y)
        std::memcpy(image.scanLine(y), pixels.data() + size_t(y) * size_t(s.width), size_t(s.width));
    return image;
}

} // namespace

// The engine's models where the program keeps them: "libs/" of the working
// directory.
class RealEngineTest : public EngineWorkerTest {
protected:
    // The models must be in place before the base set-up creates the worker. QFile::copy does not
    // overwrite, so a model already in libs fails the assertion and the base set-up is skipped;
    // TearDown copes with that, as the worker is still null and the thread not running.
    void SetUp() override
    {
        QDir().mkpath("libs");
        const QDir models(ZH_MODEL_DIR);
        for (const QString& file : models.entryList({"*.onnx"}, QDir::Files))
            ASSERT_TRUE(QFile::copy(models.filePath(file), "libs/" + file));
        EngineWorkerTest::SetUp();
    }
};

TEST_F(RealEngineTest, FindsTheCladdingAndDeliversItsRecordsBeforeCompletion)
{
    ASSERT_TRUE(worker->analyserOpen);
    ASSERT_NE(worker->getIEHandle(), nullptr);
    ASSERT_TRUE(worker->invokeInitializeImage(renderedFace(), "face.png", 450.0f));
    ASSERT_TRUE(analyse(ZH_FiberSingle, ZH_MAGNIFICATION_HIGH));

    ASSERT_EQ(window.log.mid(0, 2), (QStringList{"cladding", "message"})) << window.log.join(",").toStdString();
    EXPECT_EQ(window.messages.value(0), "Analyze|Analyzing image please wait.|3|true");
    EXPECT_EQ(window.log.mid(window.log.size() - 2), (QStringList{"complete true", "timer"}));
    ASSERT_EQ(window.current->claddings.size(), 1);
    const ZH_Cladding& cladding = *window.current->claddings[0];
    // The centre is in pixels, so 2.0 allows 0.9 µm here; the diameter is in µm.
    EXPECT_NEAR(cladding.centerX, 1100, 2.0);
    EXPECT_NEAR(cladding.centerY, 700, 2.0);
    EXPECT_NEAR(cladding.diameterUm, 125, 2.0);
    EXPECT_FALSE(window.current->particles.isEmpty()) << "the dirt on the cladding";
    for (const ZH_FullParticle* p : window.current->particles) {
        EXPECT_EQ(std::memcmp(p->particle->head.parentId, cladding.head.featureId, ZH_FEATURE_ID_LEN), 0);
        EXPECT_FALSE(p->points.isEmpty());
    }
}

// Each analysis that runs to its end logs one timer entry, so the timer count tells how many of
// the three got through.
TEST_F(RealEngineTest, AnalysisEndsAtQuit)
{
    ASSERT_TRUE(worker->invokeInitializeImage(renderedFace(), "face.png", 450.0f));
    for (int i = 0; i < 3; ++i)
        worker->invokeAnalyzeImage(ZH_FiberSingle, ZH_MAGNIFICATION_HIGH);
    // Quit while the first analysis runs, with its records still to come.
    ASSERT_TRUE(waitUntil([this] { return window.log.contains("message"); }));
    QElapsedTimer clock;
    clock.start();
    stopWorker();
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_LT(window.log.count("timer"), 3) << "the queued analyses did not run";
}
