// The JSON getters: texts, selection by parent and the caller's buffer.
#include "StubAnalysis.h"

#include "JsonExport.h"
#include "ZHImageEngine.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <cstdio>
#include <fstream>
#include <string>

#include <unistd.h>

using namespace zh::engine;

namespace {

// Copies exactly ZH_FEATURE_ID_LEN bytes and adds no terminator, so text must be at least that
// long; the ids passed here have twelve characters.
void setId(char* id, const char* text) { std::memcpy(id, text, ZH_FEATURE_ID_LEN); }

// Whether text is one valid JSON document (Python's parser, with its NaN and
// Infinity extensions refused).
bool parsesAsJson(const std::string& text)
{
    // A file of this test process's own in the temporary folder, never in
    // the working directory (a run by hand from the checkout would leave it
    // there).
    const std::string path = ::testing::TempDir() + "zh-json-check-" + std::to_string(::getpid()) + ".txt";
    // The stream is a temporary that is destroyed at the end of this statement, which flushes and
    // closes the file before Python opens it.
    std::ofstream(path, std::ios::binary) << text;
    // Python calls parse_constant for NaN, Infinity and -Infinity, so the lambda turns each of
    // them into exit code 1. A syntax error ends the interpreter with a non-zero code too, and the
    // comparison with 0 below covers both.
    const std::string check = "/usr/bin/python3 -c 'import json, sys; "
                              "json.load(open(sys.argv[1]), parse_constant=lambda c: sys.exit(1))' '" +
                              path + "'";
    const bool ok = std::system(check.c_str()) == 0;
    std::remove(path.c_str());
    return ok;
}

// Each test starts with one cladding already in the engine's results, so a test that adds a
// particle or scratch has two records in the list. The fixture frees no record itself; StubEngine
// closes the engine when it is destroyed.
struct JsonFixture : ::testing::Test {
    StubEngine e;
    ZH_Cladding* c1 = nullptr;
    void SetUp() override
    {
        c1 = makeCladding(12.5f, 20);
        setId(c1->head.featureId, "AAAAAAAAAAAA");
        c1->diameterPix = 277.75f;
        // Unlike 277.75, this value has no exact float form. The nearest float prints as
        // 124.987503 with six decimals, which is why the expected texts end in 503.
        c1->diameterUm = 124.9875f;
        e.engine->results().push_back(&c1->head);
    }
    std::string fetch(int32_t (*getter)(ZHFiberInspector*, char*, int32_t), int32_t size, int32_t* rc)
    {
        // Eight guard bytes follow the size the getter is told about, so a write past the end
        // shows up as a changed '~'. For a size of -1 the unsigned sum wraps round to 7 bytes,
        // which keeps the allocation valid.
        std::string buf(static_cast<size_t>(size) + 8, '~');
        *rc = getter(e.engine, buf.data(), size);
        return buf;
    }
};

// The blank between the closing bracket and the last brace is part of the exact text that the
// getter must produce.
const char kOneCladding[] =
    "{\"claddings\":[{\"feature_id\":\"AAAAAAAAAAAA\",\"centerX\":12.500000,\"centerY\":20.000000,"
    "\"diameterPix\":277.750000,\"diameterUm\":124.987503,\"indexX\":0,\"indexY\":0}] }";

} // namespace

TEST_F(JsonFixture, OneAndTwoCladdingsGiveTheExactTexts)
{
    int32_t rc = -1;
    // strlen leaves the terminator out, so the buffer offered is exactly as long as the text. A
    // getter that needed room for a final zero would refuse it.
    const int32_t len = static_cast<int32_t>(std::strlen(kOneCladding));
    std::string got = fetch(getFoundCladdingsJson, len, &rc);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(got.substr(0, static_cast<size_t>(len)), kOneCladding);
    EXPECT_EQ(got[static_cast<size_t>(len)], '~') << "no terminator, the rest untouched";

    EXPECT_TRUE(parsesAsJson(got.substr(0, static_cast<size_t>(len))));

    ZH_Cladding* c2 = makeCladding(-1.25f, 0);
    setId(c2->head.featureId, "BBBBBBBBBBBB");
    // makeCladding has filled in 125 um and the matching pixel diameter; both are overwritten so
    // that zeros are printed, next to a negative centre and a negative index.
    c2->diameterPix = 0;
    c2->diameterUm = 0;
    c2->indexX = -3;
    e.engine->results().push_back(&c2->head);
    const std::string two =
        "{\"claddings\":[{\"feature_id\":\"AAAAAAAAAAAA\",\"centerX\":12.500000,\"centerY\":20.000000,"
        "\"diameterPix\":277.750000,\"diameterUm\":124.987503,\"indexX\":0,\"indexY\":0},"
        "{\"feature_id\":\"BBBBBBBBBBBB\",\"centerX\":-1.250000,\"centerY\":0.000000,"
        "\"diameterPix\":0.000000,\"diameterUm\":0.000000,\"indexX\":-3,\"indexY\":0}] }";
    // This time the size comes from the engine's own estimate. It has to exceed the text's length,
    // or the byte checked after the text would be a guard byte rather than the unused rest of the
    // buffer.
    got = fetch(getFoundCladdingsJson, static_cast<int32_t>(getResultBufferMaxSizeJson(e.engine)), &rc);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(got.substr(0, two.size()), two);
    EXPECT_EQ(got[two.size()], '~');
    EXPECT_TRUE(parsesAsJson(two));
}

TEST_F(JsonFixture, BufferOneShortIsRefusedUntouched)
{
    int32_t rc = -1;
    const int32_t len = static_cast<int32_t>(std::strlen(kOneCladding));
    // One byte too few gives code 5, and the whole buffer, guard bytes included, must still be
    // '~': the length is checked before anything is written, so no truncated text is left behind.
    std::string got = fetch(getFoundCladdingsJson, len - 1, &rc);
    EXPECT_EQ(rc, 5);
    EXPECT_EQ(got, std::string(static_cast<size_t>(len - 1) + 8, '~'));
    got = fetch(getFoundCladdingsJson, -1, &rc);
    EXPECT_EQ(rc, 5);
}

TEST_F(JsonFixture, ParticlePointsWrittenOnlyWhenTheBufferAllowsThem)
{
    // With one particle (n = 1) of two points (P = 2) the limits are 400 for the record and 400 +
    // 18 x 2 = 436 with its points.
    ZH_Particle* p = newParticle(2);
    setId(p->head.featureId, "PPPPPPPPPPPP");
    std::memcpy(p->head.parentId, c1->head.featureId, 12);
    p->points[0] = {3, 4, 200};
    p->points[1] = {5, 6, 7};
    p->diameterPix = 3;
    e.engine->results().push_back(&p->head);

    std::vector<char> buf(2000, '~');
    // 400 x n plus 18 x P: points written.
    ASSERT_EQ(getFoundParticlesJson(e.engine, buf.data(), 400 + 36, nullptr), 0);
    std::string text(buf.data(), 436);
    // circleR is half of diameterPix, 3 / 2 = 1.5, and Passes is still the -1 that newParticle
    // sets.
    EXPECT_NE(text.find("\"circleR\":1.500000,\"points_xyv\":[[3,4,200],[5,6,7]],\"Passes\":-1,"), std::string::npos)
        << text;
    // Between 400 x n and 400 x n + 18 x P: empty points arrays.
    std::fill(buf.begin(), buf.end(), '~');
    // 430 lies between 400 and 436, so the call still succeeds and only the points are dropped. A
    // caller can't tell this from the return code, which is 0 in both cases.
    ASSERT_EQ(getFoundParticlesJson(e.engine, buf.data(), 430, nullptr), 0);
    EXPECT_NE(std::string(buf.data(), 430).find("\"points_xyv\":[],"), std::string::npos);
    // Below 400 x n: refused.
    EXPECT_EQ(getFoundParticlesJson(e.engine, buf.data(), 399, nullptr), 5);

    // Parent filter.
    EXPECT_EQ(getFoundParticlesNum(e.engine, c1->head.featureId), 1);
    EXPECT_EQ(getFoundParticlesNum(e.engine, "ZZZZZZZZZZZZ"), 0);
    // The codes differ by cause: 7 when particles exist but none has the parent asked for, 10 when
    // the results hold no record of the type at all.
    EXPECT_EQ(getFoundParticlesJson(e.engine, buf.data(), 2000, "ZZZZZZZZZZZZ"), 7);
    EXPECT_EQ(getFoundScratchesJson(e.engine, buf.data(), 2000, nullptr), 10);
    EXPECT_EQ(getFoundGroupsJson(e.engine, buf.data(), 2000), 10);
    // For one cladding and one particle with two points this comes to 3 x 220 + 36 = 696 bytes.
    EXPECT_EQ(getResultBufferMaxSizeJson(e.engine), (1u + 2u) * 220u + 18u * 2u);
}

TEST_F(JsonFixture, NonFiniteNumbersAreWrittenAsNull)
{
    ZH_Scratch* s = newScratch();
    s->Quality = std::nanf("");
    s->LengthUM = INFINITY;
    e.engine->results().push_back(&s->head);
    // The text builder is called directly, without a caller's buffer, and the null parent selects
    // scratches whatever cladding they belong to.
    std::string text = scratchesJson(selectRecords(e.engine->results(), ZH_FEATURE_SCRATCH, nullptr));
    EXPECT_NE(text.find("\"LengthUM\":null,"), std::string::npos) << text;
    EXPECT_NE(text.find("\"Quality\":null,"), std::string::npos) << text;
    EXPECT_EQ(text.find("nan"), std::string::npos);
    EXPECT_EQ(text.find("inf"), std::string::npos);
    EXPECT_TRUE(parsesAsJson(text)) << text;
}

TEST_F(JsonFixture, ParticleAndScratchTextsKeepTheirKeyOrder)
{
    ZH_Particle* p = newParticle(2);
    setId(p->head.featureId, "PPPPPPPPPPPP");
    std::memcpy(p->head.parentId, c1->head.featureId, ZH_FEATURE_ID_LEN);
    p->points[0] = {3, 4, 200};
    // The value is above the largest signed 32-bit number, 2147483647, so it must be printed as
    // unsigned, while x in the same point must keep its minus sign.
    p->points[1] = {-5, 6, 4000000000u};
    p->circleX = 10.25f;
    p->circleY = -2.5f;
    p->diameterPix = 3;
    p->Passes = 1;
    p->MinRadiusUM = 0.5f;
    p->MaxRadiusUM = 25;
    p->Type = 1;
    p->XCentroidUM = 4.5f;
    p->YCentroidUM = -1.125f;
    p->DiameterUM = 1.35f;
    p->AreaUM2 = 1.5f;
    p->MaxContrast = 0.75f;
    p->AspectRatio = 2;
    ZH_Scratch* s = newScratch();
    // The parent id is left as newScratch made it, so twelve blanks are expected under parent_id
    // rather than an empty string.
    setId(s->head.featureId, "SSSSSSSSSSSS");
    s->beginX = 1;
    s->beginY = 2;
    s->endX = 3;
    s->endY = 4;
    s->widthPix = 1.5f;
    s->Passes = 0;
    s->MinRadiusUM = 10;
    s->MaxRadiusUM = 20;
    s->Polarity = 1;
    s->X1UM = -1;
    s->Y1UM = -2;
    s->X2UM = 5;
    s->Y2UM = 6;
    s->LengthUM = 7.25f;
    s->WidthUM = 0.5f;
    s->Quality = 0.875f;
    s->IntersectsCore = 1;
    s->Zones = 6;
    e.engine->results().push_back(&p->head);
    e.engine->results().push_back(&s->head);

    const std::string particles = particlesJson(selectRecords(e.engine->results(), ZH_FEATURE_PARTICLE, nullptr), true);
    // The whole text is compared, so a renamed, moved or added key fails here, as does a change in
    // the number of decimals.
    EXPECT_EQ(particles,
              "{\"particles\":[{\"feature_id\":\"PPPPPPPPPPPP\",\"parent_id\":\"AAAAAAAAAAAA\",\"circleX\":10.250000,"
              "\"circleY\":-2.500000,\"circleR\":1.500000,\"points_xyv\":[[3,4,200],[-5,6,4000000000]],\"Passes\":1,"
              "\"MinRadiusUM\":0.500000,\"MaxRadiusUM\":25.000000,\"TypeName\":\"\",\"Type\":1,"
              "\"XCentroidUM\":4.500000,\"YCentroidUM\":-1.125000,\"DiameterUM\":1.350000,\"AreaUM2\":1.500000,"
              "\"MaxContrast\":0.750000,\"AspectRatio\":2.000000}] }");
    const std::string scratches = scratchesJson(selectRecords(e.engine->results(), ZH_FEATURE_SCRATCH, nullptr));
    EXPECT_EQ(scratches,
              "{\"scratches\":[{\"feature_id\":\"SSSSSSSSSSSS\",\"parent_id\":\"            \",\"beginX\":1.000000,"
              "\"beginY\":2.000000,\"endX\":3.000000,\"endY\":4.000000,\"width\":1.500000,\"Passes\":0,"
              "\"MinRadiusUM\":10.000000,\"MaxRadiusUM\":20.000000,\"PolarityName\":\"\",\"Polarity\":1,"
              "\"X1UM\":-1.000000,\"Y1UM\":-2.000000,\"X2UM\":5.000000,\"Y2UM\":6.000000,\"LengthUM\":7.250000,"
              "\"WidthUM\":0.500000,\"Quality\":0.875000,\"IntersectsCore\":1,\"Zones\":6}] }");
    EXPECT_TRUE(parsesAsJson(particles));
    EXPECT_TRUE(parsesAsJson(particlesJson(selectRecords(e.engine->results(), ZH_FEATURE_PARTICLE, nullptr), false)));
    EXPECT_TRUE(parsesAsJson(scratches));
}

TEST_F(JsonFixture, TextIsTheSameUnderADecimalCommaLocale)
{
    const std::string before = claddingsJson(selectRecords(e.engine->results(), ZH_FEATURE_CLADDING, nullptr));
    // setlocale returns null when the locale isn't installed. The test then fails instead of
    // comparing two texts made under the same locale.
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
    const std::string after = claddingsJson(selectRecords(e.engine->results(), ZH_FEATURE_CLADDING, nullptr));
    // The locale belongs to the whole process, so it is put back before the checks; later tests
    // would otherwise format numbers with a decimal comma.
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(before, kOneCladding);
    EXPECT_EQ(after, before);
}
