/*
 * Runs both parsers while the C library and Qt are set to a decimal comma, and expects the same
 * golden bytes as under any other locale.
 */
#include "ResultFilesFixture.h"

#include "JsonParser.h"
#include "XmlParser.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLocale>

#include <clocale>

// The number texts of both files do not follow the process locale or Qt's
// default locale.
TEST(ResultFilesLocale, GoldenFilesUnderADecimalCommaLocale)
{
    // A null return means the system lacks this locale; the test then fails, since it could prove
    // nothing without the comma.
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    ASSERT_EQ(QLocale().decimalPoint(), QChar(','));

    RecordSet set;
    XmlParser xml;
    JsonParser json;
    const QString xmlPath = QDir::current().filePath("face.png.xml");
    const QString jsonPath = QDir::current().filePath("face.png.json");
    ASSERT_TRUE(writeSet(xml, xmlPath, set));
    ASSERT_TRUE(writeSet(json, jsonPath, set));
    EXPECT_EQ(readBytes(xmlPath), readBytes(dataFile("small-set.xml")));
    EXPECT_EQ(readBytes(jsonPath), readBytes(dataFile("small-set.json")));

    Received fromXml;
    listen(xml, fromXml);
    xml.readFile(xmlPath);
    ASSERT_EQ(fromXml.scratches.size(), 1u);
    // Fractions are checked because a reader expecting a comma would stumble at the point in 3.2.
    EXPECT_FLOAT_EQ(fromXml.scratches[0]->scratch->widthPix, 3.2f);
    EXPECT_FLOAT_EQ(fromXml.claddings[0]->diameterUm, 124.875f);
    std::setlocale(LC_ALL, "C");
}
