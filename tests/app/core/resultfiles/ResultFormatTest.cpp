/*
 * Tests the text and geometry helpers behind the result files: number formatting, escaping,
 * placeholder filling, identifiers, code names and a particle's pixel circle. Most tests are plain
 * input and output pairs, with special attention to values that are not finite and codes without a
 * name.
 */
#include "ResultFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

using namespace ResultFormat;

TEST(ResultFormat, DecimalsForGivesTheLastNonZeroDecimal)
{
    // Floats widened to double show their rounding error: 0.1f is about 0.100000001490116, which
    // at 14 decimals becomes 0.10000000149012. Values such as 277.5 are exact in binary and stay
    // short.
    const struct {
        double value;
        int decimals;
        const char* text;
    } cases[] = {
        {double(12.3f), 14, "12.30000019073486"},
        {0.5, 1, "0.5"},
        {125.0, 0, "125"},
        {-0.25, 2, "-0.25"},
        {1e-15, 0, "0"},
        {double(277.5f), 1, "277.5"},
        {640.0, 0, "640"},
        {double(0.1f), 14, "0.10000000149012"},
    };
    for (const auto& c : cases) {
        // Adds the expected text to a failure message, which would otherwise not tell which row
        // failed.
        SCOPED_TRACE(c.text);
        EXPECT_EQ(decimalsFor(c.value), c.decimals);
        EXPECT_EQ(shortest(c.value), QString(c.text));
    }
}

TEST(ResultFormat, FixedAndSignificantTexts)
{
    EXPECT_EQ(fixed(450.0, 1), "450.0");
    EXPECT_EQ(fixed(0.87f, 1), "0.9");
    EXPECT_EQ(fixed(1.44f, 3), "1.440");
    EXPECT_EQ(fixed(1, 1), "1.0");
    EXPECT_EQ(significant6(25.0), "25");
    EXPECT_EQ(significant6(62.5), "62.5");
    // Six digits are counted in total, not after the point, so three remain for the decimals here.
    EXPECT_EQ(significant6(123.456789), "123.457");
    EXPECT_EQ(integer(-42), "-42");
    EXPECT_EQ(unsignedNumber(4294967295u), "4294967295");
}

TEST(ResultFormat, NumbersThatAreNotFiniteAreWrittenAsZero)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(shortest(nan), "0");
    EXPECT_EQ(shortest(-inf), "0");
    EXPECT_EQ(fixed(inf, 1), "0.0");
    EXPECT_EQ(significant6(nan), "0");
}

TEST(ResultFormat, Escapes)
{
    // The apostrophe is left as it is, while the double quote is escaped.
    EXPECT_EQ(xmlEscaped("a&b<c>d\"e'f"), "a&amp;b&lt;c&gt;d&quot;e'f");
    EXPECT_EQ(jsonEscaped(QString::fromUtf8("q\"b\\n\nt\tc\x01 \xc3\xa4")),
              QString::fromUtf8("q\\\"b\\\\n\\nt\\tc\\u0001 \xc3\xa4"));
}

TEST(ResultFormat, FillReplacesPlaceholdersInOnePass)
{
    // The value put in for %1 is itself "%2" and must not be filled again, as repeated replacing
    // would do. %10 means the tenth value, not %1 followed by a zero.
    EXPECT_EQ(fill("<a>%1</a><b>%2</b><c>%10</c>",
                   {"%2", "x", "3", "4", "5", "6", "7", "8", "9", "ten"}),
              "<a>%2</a><b>x</b><c>ten</c>");
    // A percent sign without a number, or with a number beyond the list, stays in the text.
    EXPECT_EQ(fill("100% %3", {"a"}), "100% %3");
}

TEST(ResultFormat, FeatureIdsArePaddedOrCutToTwelveCharacters)
{
    char id[ZH_FEATURE_ID_LEN];
    setFeatureId(id, "abcde");
    EXPECT_EQ(featureIdText(id), "abcde       ");
    setFeatureId(id, "0123456789ABCDEF");
    EXPECT_EQ(featureIdText(id), "0123456789AB");
    // Padding counts characters, not UTF-8 bytes: the accented letter takes two bytes but one
    // place, so five letters get seven spaces.
    setFeatureId(id, QString::fromUtf8("\xc3\xa9tude"));
    EXPECT_EQ(featureIdText(id), QString::fromUtf8("\xc3\xa9tude       "));
}

TEST(ResultFormat, CodesOutsideTheNameListsNameUnknown)
{
    EXPECT_EQ(particleTypeName(0), "Dirt");
    // Code 5 has an empty name, which is different from having none.
    EXPECT_EQ(particleTypeName(5), "");
    EXPECT_EQ(particleTypeName(9), "Unknown");
    EXPECT_EQ(particleTypeName(12), "Unknown");
    EXPECT_EQ(particleTypeName(-1), "Unknown");
    EXPECT_EQ(scratchPolarityName(2), "Artifact");
    EXPECT_EQ(scratchPolarityName(10), "Unknown");
    EXPECT_EQ(scratchPolarityName(std::numeric_limits<int>::min()), "Unknown");
}

namespace {
ZH_Cladding cladding(const char* id, float x, float y)
{
    ZH_Cladding c{};
    std::memcpy(c.head.featureId, id, ZH_FEATURE_ID_LEN);
    c.centerX = x;
    c.centerY = y;
    return c;
}
} // namespace

TEST(ResultFormat, ParticleCircleAroundItsParentCladding)
{
    ZH_Cladding other = cladding("OTHERCLADDIN", 100.0f, 100.0f);
    ZH_Cladding parent = cladding("PARENTCLADDI", 640.0f, 480.0f);
    // Shares the parent's identifier but comes later in the list; the first match must win. The
    // list also contains a null entry, which is skipped.
    ZH_Cladding twin = cladding("PARENTCLADDI", 1.0f, 1.0f);
    ZH_Particle p{};
    std::memcpy(p.head.parentId, "PARENTCLADDI", ZH_FEATURE_ID_LEN);
    p.XCentroidUM = -10.0f;
    p.YCentroidUM = 4.5f;
    p.DiameterUM = 9.0f;

    // 450 nm per pixel is 0.45 micrometres, so the offsets are -10 / 0.45 = -22.22 and 4.5 / 0.45
    // = 10 pixels, and the radius is half of 9 / 0.45, which is 10.
    const PixelCircle c = particleCircle(p, {&other, nullptr, &parent, &twin}, 450.0f);
    EXPECT_EQ(c.x, 617); // 640 - 22.22, toward zero
    EXPECT_EQ(c.y, 490);
    EXPECT_EQ(c.r, 10);

    // Without its cladding the particle is placed around pixel 0,0.
    const PixelCircle orphan = particleCircle(p, {&other}, 450.0f);
    // Cutting goes toward zero for negative values as well: -22.22 becomes -22, not -23.
    EXPECT_EQ(orphan.x, -22);
    EXPECT_EQ(orphan.y, 10);

    // A scale of 0 divides nothing: only the cladding centre remains.
    const PixelCircle noScale = particleCircle(p, {&parent}, 0.0f);
    EXPECT_EQ(noScale.x, 640);
    EXPECT_EQ(noScale.y, 480);
    EXPECT_EQ(noScale.r, 0);
    // A NaN scale is handled like 0, so the offset is dropped here too.
    EXPECT_EQ(particleCircle(p, {&parent}, std::nanf("")).x, 640);
}
