/*
 * Opens the C maths library through Module and looks up symbols, then closes it and tries a path
 * that does not exist.
 */
#include "ModuleLoader.h"

#include <gtest/gtest.h>

using namespace zh::platform;

TEST(ModuleLoader, LoadsSymbolsAndReportsMissingModules)
{
    Module m;
    ASSERT_TRUE(m.open("libm.so.6")) << m.lastError();
    EXPECT_NE(m.symbol("cos"), nullptr);
    EXPECT_EQ(m.symbol("no_such_symbol_here"), nullptr);
    m.close();
    EXPECT_FALSE(m.isOpen());
    // After close() even a name found before gives null.
    EXPECT_EQ(m.symbol("cos"), nullptr);

    Module missing;
    EXPECT_FALSE(missing.open("/nonexistent/libnothing.so"));
    EXPECT_FALSE(missing.lastError().empty());
    EXPECT_EQ(platformModuleName("SVGenSDK64"), "libSVGenSDK64.so");
}
