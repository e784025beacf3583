/*
 * Checks the paths and default files that the program's initialisation sets up in its folder, the
 * defaults of the Install settings, and the digit test. Each test works in a temporary program
 * folder of its own. Initialisation creates the files in a fixed order, txt/ first, then sn.ini,
 * then report/water.ini, and stops at the first one it cannot make; existing files are kept.
 */
#include "untPublicConst.h"

#include "ProgramFolder.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

TEST(PublicConstTest, CreatesTheMissingDefaultFiles)
{
    ProgramFolder folder;
    folder.init();
    EXPECT_EQ(GstrProgramDir, folder.path());
    EXPECT_EQ(GstrDebugDir, folder.path() + QStringLiteral("debug/"));
    EXPECT_EQ(GstrPluginDir, folder.path() + QStringLiteral("Plugin"));
    EXPECT_EQ(GetDatabasePath(), folder.path() + QStringLiteral("data/qorvdbe.db"));
    EXPECT_EQ(folder.read(QStringLiteral("txt/t1.txt")), QByteArray());
    EXPECT_TRUE(QFile::exists(folder.file(QStringLiteral("txt/JZ.txt"))));
    // Compared byte for byte, so the CRLF line ends are part of the expected content.
    EXPECT_EQ(folder.read(QStringLiteral("sn.ini")), QByteArray("[Network]\r\nSingleVersion=s\r\n"));
    EXPECT_TRUE(IsOwnerOnly(folder.file(QStringLiteral("sn.ini"))));
    EXPECT_EQ(folder.read(QStringLiteral("report/water.ini")), QByteArray("[WaterNo]\r\n"));
    EXPECT_EQ(GWaterIni->path(), folder.path() + QStringLiteral("report/water.ini"));
}

TEST(PublicConstTest, NeverRewritesAFileAndStopsAtAMissingFolder)
{
    ProgramFolder folder(true);
    // Written before init(), so that an overwrite would show as lost content.
    folder.write(QStringLiteral("txt/t1.txt"), "request");
    folder.init(); // no report/ folder: water.ini cannot be made, the earlier files are
    EXPECT_EQ(folder.read(QStringLiteral("txt/t1.txt")), QByteArray("request"));
    EXPECT_TRUE(QFile::exists(folder.file(QStringLiteral("sn.ini"))));
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("report/water.ini"))));

    ProgramFolder noTxt(true);
    noTxt.init();
    // Without the txt folder the first step already fails, so sn.ini, which comes later, is not
    // made either.
    EXPECT_FALSE(QFile::exists(noTxt.file(QStringLiteral("sn.ini"))));
}

TEST(PublicConstTest, InstallSettingsHaveTheirDefaultsUntilSet)
{
    ProgramFolder folder;
    folder.init();
    EXPECT_EQ(InstallSettings::databasePassword(), QStringLiteral("wplhgesvkq"));
    EXPECT_EQ(InstallSettings::scrambleKey().size(), 4);
    EXPECT_EQ(InstallSettings::scrambleFallbackKey().size(), 7);
    EXPECT_TRUE(InstallSettings::servicesUrl().endsWith(QStringLiteral("/services/")));
    ASSERT_TRUE(SnIni().writeString(QStringLiteral("Install"), QStringLiteral("ServicesUrl"),
                                    QStringLiteral("http://127.0.0.1:9/services/")));
    EXPECT_EQ(InstallSettings::servicesUrl(), QStringLiteral("http://127.0.0.1:9/services/"));
    // One key steers both addresses, so a single setting redirects them together.
    EXPECT_EQ(InstallSettings::companyServicesUrl(), QStringLiteral("http://127.0.0.1:9/services/"));
}

TEST(PublicConstTest, IsAllDigits)
{
    // An empty text passes, so a caller that needs a number must test for emptiness itself.
    EXPECT_TRUE(IsAllDigits(QString()));
    EXPECT_TRUE(IsAllDigits(QStringLiteral("0012")));
    EXPECT_FALSE(IsAllDigits(QStringLiteral("12a")));
    EXPECT_FALSE(IsAllDigits(QStringLiteral(" 1")));
    EXPECT_FALSE(IsAllDigits(QStringLiteral("１２"))); // full-width digits are not digits here
}

} // namespace
