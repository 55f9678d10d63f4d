// The JSON getters: texts, selection by parent and the caller's buffer.
#include "StubAnalysis.h"

#include "JsonExport.h"
#include "ZHImageEngine.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstring>

using namespace zh::engine;

namespace {

void setId(char* id, const char* text) { std::memcpy(id, text, ZH_FEATURE_ID_LEN); }

struct JsonFixture : ::testing::Test {
    StubEngine e;
    ZH_Cladding* c1 = nullptr;
    void SetUp() override
    {
        c1 = makeCladding(12.5f, 20);
        setId(c1->head.featureId, "AAAAAAAAAAAA");
        c1->diameterPix = 277.75f;
        c1->diameterUm = 124.9875f;
        e.engine->results().push_back(&c1->head);
    }
    std::string fetch(int32_t (*getter)(ZHFiberInspector*, char*, int32_t), int32_t size, int32_t* rc)
    {
        std::string buf(static_cast<size_t>(size) + 8, '~');
        *rc = getter(e.engine, buf.data(), size);
        return buf;
    }
};

const char kOneCladding[] =
    "{\"claddings\":[{\"feature_id\":\"AAAAAAAAAAAA\",\"centerX\":12.500000,\"centerY\":20.000000,"
    "\"diameterPix\":277.750000,\"diameterUm\":124.987503,\"indexX\":0,\"indexY\":0}] }";

} // namespace

TEST_F(JsonFixture, OneAndTwoCladdingsGiveTheExactTexts)
{
    int32_t rc = -1;
    const int32_t len = static_cast<int32_t>(std::strlen(kOneCladding));
    std::string got = fetch(getFoundCladdingsJson, len, &rc);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(got.substr(0, static_cast<size_t>(len)), kOneCladding);
    EXPECT_EQ(got[static_cast<size_t>(len)], '~') << "no terminator, the rest untouched";

    ZH_Cladding* c2 = makeCladding(-1.25f, 0);
    setId(c2->head.featureId, "BBBBBBBBBBBB");
    c2->diameterPix = 0;
    c2->diameterUm = 0;
    c2->indexX = -3;
    e.engine->results().push_back(&c2->head);
    std::string two = claddingsJson(selectRecords(e.engine->results(), ZH_FEATURE_CLADDING, nullptr));
    EXPECT_EQ(two,
              "{\"claddings\":[{\"feature_id\":\"AAAAAAAAAAAA\",\"centerX\":12.500000,\"centerY\":20.000000,"
              "\"diameterPix\":277.750000,\"diameterUm\":124.987503,\"indexX\":0,\"indexY\":0},"
              "{\"feature_id\":\"BBBBBBBBBBBB\",\"centerX\":-1.250000,\"centerY\":0.000000,"
              "\"diameterPix\":0.000000,\"diameterUm\":0.000000,\"indexX\":-3,\"indexY\":0}] }");
}

TEST_F(JsonFixture, BufferOneShortIsRefusedUntouched)
{
    int32_t rc = -1;
    const int32_t len = static_cast<int32_t>(std::strlen(kOneCladding));
    std::string got = fetch(getFoundCladdingsJson, len - 1, &rc);
    EXPECT_EQ(rc, 5);
    EXPECT_EQ(got, std::string(static_cast<size_t>(len - 1) + 8, '~'));
    got = fetch(getFoundCladdingsJson, -1, &rc);
    EXPECT_EQ(rc, 5);
}

TEST_F(JsonFixture, ParticlePointsWrittenOnlyWhenTheBufferAllowsThem)
{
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
    EXPECT_NE(text.find("\"circleR\":1.500000,\"points_xyv\":[[3,4,200],[5,6,7]],\"Passes\":-1,"), std::string::npos)
        << text;
    // Between 400 x n and 400 x n + 18 x P: empty points arrays.
    std::fill(buf.begin(), buf.end(), '~');
    ASSERT_EQ(getFoundParticlesJson(e.engine, buf.data(), 430, nullptr), 0);
    EXPECT_NE(std::string(buf.data(), 430).find("\"points_xyv\":[],"), std::string::npos);
    // Below 400 x n: refused.
    EXPECT_EQ(getFoundParticlesJson(e.engine, buf.data(), 399, nullptr), 5);

    // Parent filter.
    EXPECT_EQ(getFoundParticlesNum(e.engine, c1->head.featureId), 1);
    EXPECT_EQ(getFoundParticlesNum(e.engine, "ZZZZZZZZZZZZ"), 0);
    EXPECT_EQ(getFoundParticlesJson(e.engine, buf.data(), 2000, "ZZZZZZZZZZZZ"), 7);
    EXPECT_EQ(getFoundScratchesJson(e.engine, buf.data(), 2000, nullptr), 10);
    EXPECT_EQ(getFoundGroupsJson(e.engine, buf.data(), 2000), 10);
    EXPECT_EQ(getResultBufferMaxSizeJson(e.engine), (1u + 2u) * 220u + 18u * 2u);
}

TEST_F(JsonFixture, NonFiniteNumbersAreWrittenAsNull)
{
    ZH_Scratch* s = newScratch();
    s->Quality = std::nanf("");
    s->LengthUM = INFINITY;
    e.engine->results().push_back(&s->head);
    std::string text = scratchesJson(selectRecords(e.engine->results(), ZH_FEATURE_SCRATCH, nullptr));
    EXPECT_NE(text.find("\"LengthUM\":null,"), std::string::npos) << text;
    EXPECT_NE(text.find("\"Quality\":null,"), std::string::npos) << text;
    EXPECT_EQ(text.find("nan"), std::string::npos);
    EXPECT_EQ(text.find("inf"), std::string::npos);
}

TEST_F(JsonFixture, TextIsTheSameUnderADecimalCommaLocale)
{
    const std::string before = claddingsJson(selectRecords(e.engine->results(), ZH_FEATURE_CLADDING, nullptr));
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
    const std::string after = claddingsJson(selectRecords(e.engine->results(), ZH_FEATURE_CLADDING, nullptr));
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(before, kOneCladding);
    EXPECT_EQ(after, before);
}
