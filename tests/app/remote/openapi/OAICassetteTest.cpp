// The request body: which fields are written, how, and how JSON is read back.

#include "OAICassette.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using OpenAPI::OAICassette;

namespace {
std::string text(const OAICassette& body)
{
    return body.writeJsonText().toStdString();
}
} // namespace

// Whether a field is written depends on its flag, not on its value. That is what allows one object
// to be used for request after request.
TEST(OAICassette, NewAndResetObjectsWriteAnEmptyObject)
{
    OAICassette body;
    EXPECT_EQ(text(body), "{\n}\n");
    EXPECT_FALSE(body.anyFieldSet());
    body.setGain(7);
    body.setName("cam");
    EXPECT_TRUE(body.anyFieldSet());
    body.reset();
    EXPECT_EQ(text(body), "{\n}\n");
    EXPECT_EQ(body.getGain(), 7); // values stay, flags go
}

TEST(OAICassette, WritesOnlyTheFieldsSetIndentedByFourBlanks)
{
    OAICassette body;
    // The exposure keeps its value through reset() but must not appear in the next text.
    body.setExposure(900);
    body.reset();
    body.setSteps(-120);
    EXPECT_EQ(text(body), "{\n    \"steps\": -120\n}\n");
    body.reset();
    body.setVersion("1.3.3");
    EXPECT_EQ(text(body), "{\n    \"version\": \"1.3.3\"\n}\n");
    body.reset();
    body.setBusy(1);
    body.setExposure(1500);
    body.setGain(12);
    body.setName("Cam");
    // The keys come out in alphabetical order, as QJsonObject keeps them.
    EXPECT_EQ(text(body), "{\n    \"busy\": 1,\n    \"exposure\": 1500,\n    \"gain\": 12,\n    \"name\": \"Cam\"\n}\n");
}

// Setting the time also sets the location to "0"; the two go out together.
TEST(OAICassette, TimeValueBringsItsLocation)
{
    OAICassette body;
    body.setTimeValue("2024-05-06T07:08:09");
    EXPECT_EQ(text(body), "{\n    \"location\": \"0\",\n    \"timeValue\": \"2024-05-06T07:08:09\"\n}\n");
}

// Both fields are written under the one key "index". With both set, the layout index is the one
// that counts: 5, not 3.
TEST(OAICassette, LayoutIndexWinsOverIndex)
{
    OAICassette body;
    body.setIndex(3);
    EXPECT_EQ(body.writeJsonObject().value("index").toInt(), 3);
    body.setLayoutIndex(5);
    EXPECT_EQ(text(body), "{\n    \"index\": 5\n}\n");
    body.reset();
    body.setLayoutIndex(2);
    EXPECT_EQ(body.writeJsonObject().value("index").toInt(), 2);
}

TEST(OAICassette, ReadsStringsAndNumbersAsTheFieldType)
{
    OAICassette body;
    // Set beforehand to show that a null clears the flag but leaves the value at 4.
    body.setSteps(4);
    body.readJsonText(R"({"gain": "12", "name": 7, "steps": null, "busy": 2.6, "message": true,
                         "exposure": [1], "version": 1.23456789, "index": 2.5, "test": "x"})");
    EXPECT_EQ(body.getGain(), 12);
    EXPECT_TRUE(body.is_gain_Set());
    EXPECT_TRUE(body.is_gain_Valid());
    EXPECT_EQ(body.getName(), QString("7"));
    EXPECT_TRUE(body.is_name_Set());
    EXPECT_TRUE(body.is_name_Valid());
    EXPECT_FALSE(body.is_steps_Set());
    EXPECT_FALSE(body.is_steps_Valid());
    EXPECT_EQ(body.getSteps(), 4);
    // Fields differ in how they take a fraction: 2.6 is rounded to 3 here, while 2.5 for the index
    // below gives 0.
    EXPECT_EQ(body.getBusy(), 3);                 // rounded
    EXPECT_EQ(body.getMessage(), QString("true"));
    EXPECT_FALSE(body.is_exposure_Valid());       // an array is no number
    // A number read into a text field keeps six significant digits.
    EXPECT_EQ(body.getVersion(), QString("1.23457"));
    EXPECT_TRUE(body.is_index_Set());
    EXPECT_EQ(body.getIndex(), 0);                // not whole
    EXPECT_EQ(body.getLayoutIndex(), 0);
    EXPECT_TRUE(body.is_test_Set());
    // Text that is no number still marks the field as set, with the value 0.
    EXPECT_EQ(body.getTest(), 0);                 // other text
    EXPECT_FALSE(body.is_timeValue_Set());        // missing
    EXPECT_FALSE(body.allFieldsValid());
}

TEST(OAICassette, ResetAfterReadingClearsTheFlags)
{
    OAICassette body;
    body.readJsonText(R"({"gain": 3, "index": 4})");
    ASSERT_TRUE(body.is_gain_Set());
    // The single key "index" fills the layout index as well, so reset() has both to clear.
    ASSERT_TRUE(body.is_layoutIndex_Set());
    body.reset();
    EXPECT_FALSE(body.is_gain_Set() || body.is_gain_Valid() || body.is_index_Set() || body.is_layoutIndex_Valid());
    EXPECT_FALSE(body.anyFieldSet());
    EXPECT_EQ(text(body), "{\n}\n");
}

// Broken JSON and a valid array are treated alike: no field is set and nothing is thrown.
TEST(OAICassette, TextThatIsNoObjectReadsAsEmpty)
{
    OAICassette body;
    body.readJsonText("not json");
    EXPECT_FALSE(body.anyFieldSet());
    body.readJsonText("[1, 2]");
    EXPECT_FALSE(body.anyFieldSet());
}

// The base class has no fields of its own. It hands back the object it read, with sorted keys and
// no blanks, and so reports no field set and none invalid.
TEST(OAIObject, BaseKeepsItsObjectAndWritesItCompact)
{
    OpenAPI::OAIObject object;
    object.readJsonText(R"({"b": 1, "a": "x"})");
    EXPECT_EQ(object.writeJsonText().toStdString(), R"({"a":"x","b":1})");
    EXPECT_FALSE(object.anyFieldSet());
    EXPECT_TRUE(object.allFieldsValid());
}
