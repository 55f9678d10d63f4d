/*
 * Checks that numbers are written and read with a decimal point whatever the process locale is, by
 * running the same cases under C and a German locale. Text that is not wholly a number gives no
 * value, while the prefix parser reports how much it used.
 */
#include "NumText.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>

using namespace zh::platform;

TEST(NumText, FormatsAndParsesLocaleIndependently)
{
    struct Case {
        const char* locale;
    } cases[] = {{"C"}, {"de_DE.UTF-8"}};
    for (const auto& c : cases) {
        ASSERT_NE(std::setlocale(LC_ALL, c.locale), nullptr) << "locale " << c.locale << " is not available";
        EXPECT_EQ(cformat("%.3f", 12.5), "12.500") << c.locale;
        EXPECT_EQ(cformat("%f|%d", -0.25, 7), "-0.250000|7") << c.locale;
        EXPECT_EQ(formatDouble(0.1), "0.1") << c.locale;
        EXPECT_EQ(formatFixed(2.0, 2), "2.00") << c.locale;
        EXPECT_EQ(parseDouble(" 3.25 ").value_or(-1), 3.25) << c.locale;
        EXPECT_FALSE(parseDouble("3,25").has_value()) << c.locale;
        size_t used = 0;
        EXPECT_DOUBLE_EQ(parseDoublePrefix("1.5 mm", &used), 1.5);
        // Parsing stops at the blank: 1.5 is three characters.
        EXPECT_EQ(used, 3u);
    }
    // The locale really was one with a decimal comma.
    char buf[16];
    // This relies on the German locale being last in cases, as it is still set here.
    std::snprintf(buf, sizeof buf, "%.1f", 0.5);
    EXPECT_STREQ(buf, "0,5");
    std::setlocale(LC_ALL, "C");
}

TEST(NumText, ParseRejectsPartialAndEmptyText)
{
    const char* bad[] = {"", "  ", "1.2.3", "abc", "12x", "--1"};
    for (const char* t : bad)
        EXPECT_FALSE(parseDouble(t).has_value()) << '"' << t << '"';
    EXPECT_EQ(parseInt("+42").value_or(0), 42);
    EXPECT_FALSE(parseInt("4.2").has_value());
    // Starts at 7 so that the 0 below must have been written by the call.
    size_t used = 7;
    EXPECT_EQ(parseDoublePrefix("none", &used), 0.0);
    EXPECT_EQ(used, 0u);
}

TEST(NumText, LongFormatIsNotCut)
{
    std::string big(1000, 'x');
    EXPECT_EQ(cformat("%s%d", big.c_str(), 1).size(), 1001u);
}
