/*
 * Checks a set of free routines: the water number file, the checkout trace, the temporary folder,
 * the screen keyboard and the evaluation of small scripts. The tests that touch files each build a
 * ProgramFolder and call init() first, then compare the bytes on disk or what the routine reads
 * back. The settings, the environment and the running processes are shared by the whole process,
 * so a test that changes the environment or starts a program also undoes it.
 */
#include "GlobalVal.h"
#include "ProcessControl.h"
#include "WaterNumbers.h"
#include "untPublicConst.h"
#include "wnCommonRoutines.h"

#include "ProgramFolder.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(CommonRoutinesTest, WaterNumbersAreWrittenAtOnceAndReadTrimmed)
{
    ProgramFolder folder;
    folder.init();
    EXPECT_TRUE(WriteWaterIni(QStringLiteral("WaterNo"), QStringLiteral("0001"), QStringLiteral("12")));
    // Comparing the raw bytes shows that the value is on disk when the call returns, with CRLF
    // line ends.
    EXPECT_EQ(folder.read(QStringLiteral("report/water.ini")), QByteArray("[WaterNo]\r\n0001=12\r\n"));
    // The section was written as WaterNo and is found as waterno, so its case does not matter.
    EXPECT_EQ(ReadWaterIni(QStringLiteral("waterno"), QStringLiteral("0001"), QStringLiteral("0")),
              QStringLiteral("12"));

    // Replaces the file behind the routines' back; the reads below must see the new content and
    // not values remembered from the write above.
    folder.write(QStringLiteral("report/water.ini"),
                 "[WaterNo]\r\n0002=  7  \r\n[Setings]\r\nUpdateTime=\" 201507211309 \"\r\n");
    EXPECT_EQ(ReadWaterIni(QStringLiteral("WaterNo"), QStringLiteral("0002"), QStringLiteral("0")),
              QStringLiteral("7"));
    // The quotes go first and the blanks inside them after that, which leaves the bare digits.
    EXPECT_EQ(
        ReadWaterIni(QStringLiteral("Setings"), QStringLiteral("UpdateTime"), QStringLiteral("000000000000")),
        QStringLiteral("201507211309"));
    // The key does not exist, and the default is trimmed just like a value that was read.
    EXPECT_EQ(ReadWaterIni(QStringLiteral("WaterNo"), QStringLiteral("0003"), QStringLiteral(" 0 ")),
              QStringLiteral("0"));

    FreePublicConst(); // the file is not open
    // The file still holds 7 for this key, so the 0 is the default.
    EXPECT_EQ(ReadWaterIni(QStringLiteral("WaterNo"), QStringLiteral("0002"), QStringLiteral("0")),
              QStringLiteral("0"));
    EXPECT_FALSE(WriteWaterIni(QStringLiteral("WaterNo"), QStringLiteral("0002"), QStringLiteral("8")));
}

TEST(CommonRoutinesTest, TheCheckoutTraceIsWrittenOnlyIntoAnExistingDebugFolder)
{
    ProgramFolder folder;
    folder.init();
    // The trace must not create the folder itself: a missing folder means no trace.
    WriteCheckOutLog(QStringLiteral("Open----2015-07-21:13:09:00-000"));
    EXPECT_FALSE(QFileInfo::exists(folder.file(QStringLiteral("debug"))));

    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("debug")));
    WriteCheckOutLog(QStringLiteral("Dish:----01"));
    WriteCheckOutLog(QStringLiteral("单号----02"));
    // The second call appends to the first. Each line ends in CRLF and the text is stored as
    // UTF-8.
    EXPECT_EQ(folder.read(QStringLiteral("debug/CheckOut.txt")),
              QStringLiteral("Dish:----01\r\n单号----02\r\n").toUtf8());
}

TEST(CommonRoutinesTest, TheTemporaryFolderEndsWithASlash)
{
    // qgetenv gives an empty array both for an unset and for an empty variable, so whether it was
    // set is remembered separately for the restore.
    const bool wasSet = qEnvironmentVariableIsSet("TMPDIR");
    const QByteArray saved = qgetenv("TMPDIR");
    QTemporaryDir temp;
    qputenv("TMPDIR", QFile::encodeName(temp.path()));
    // QTemporaryDir gives its path without a slash at the end, so the slash must come from
    // GetTempFolder.
    EXPECT_EQ(GetTempFolder(), temp.path() + u'/');
    // Restored before the last check, which then runs with the environment the process started
    // with.
    if (wasSet)
        qputenv("TMPDIR", saved);
    else
        qunsetenv("TMPDIR");
    EXPECT_TRUE(GetTempFolder().endsWith(u'/'));
}

TEST(CommonRoutinesTest, TheScreenKeyboardIsTheConfiguredProgramWhenInstalled)
{
    ProgramFolder folder;
    folder.init();
    // Without the setting the program is onboard.
    EXPECT_EQ(ScreenKeyboardProgram(), QStringLiteral("onboard"));

    // ASSERT_TRUE returns without a value, so it needs a void function; a failure leaves only this
    // lambda and not the test.
    const auto setKeyboard = [](const QString& command) {
        ASSERT_TRUE(
            SnIni().writeString(QStringLiteral("Install"), QStringLiteral("ScreenKeyboard"), command));
    };
    // Three ways to have no program: an empty setting, a bare name that is found nowhere and a
    // full path without a file.
    for (const QString& missing : {QString(), QStringLiteral("pellago-no-such-keyboard"),
                                   folder.file(QStringLiteral("no-such-keyboard"))}) {
        setKeyboard(missing);
        EXPECT_FALSE(OpenScreenKeyboard()) << missing.toStdString();
    }

    // Not on the PATH: found in the program folder, as the copy beside the program was.
    const QString name = QStringLiteral("kbd%1").arg(QCoreApplication::applicationPid());
    // The name carries this process's id, because processes are looked up and killed by name below
    // and must not be confused with those of another test run.
    ASSERT_TRUE(QFile::copy(QStringLiteral(PELLAGO_SLEEPER), folder.file(name)));
    // The words after the name are arguments; the lookup must use the first word alone.
    setKeyboard(name + QStringLiteral(" --layout Compact"));
    ASSERT_TRUE(OpenScreenKeyboard());
    EXPECT_TRUE(IsProcessRunning(name));
    EXPECT_TRUE(KillProcessByName(name));
    // The process may outlive the kill request for a moment, so its end is polled for up to ten
    // seconds.
    QDeadlineTimer deadline(10000);
    while (IsProcessRunning(name) && !deadline.hasExpired())
        DelayWithMessages(5);
    EXPECT_FALSE(IsProcessRunning(name));
}

TEST(CommonRoutinesTest, ScriptsOfTheKnownShapesAreEvaluated)
{
    // Gives a call such as /.../.test('13812345678'), with the number put in by each case.
    const QString mobile = GstrMobilePattern + QStringLiteral(".test('%1')");
    // The script runs first and leaves its variables to the expression, whose value is compared as
    // text. For example, a = 1, b = 2.5 and c = -4 make (a + b) + c come out as -0.5, while a text
    // plus the number 2 is joined to 北京市2.
    const struct
    {
        QString script;
        QString expression;
        // Empty stands for a failure, so callers cannot tell a failed script from one that yields
        // an empty text.
        QString result;
    } cases[] = {
        {{}, mobile.arg(QStringLiteral("13812345678")), QStringLiteral("true")},
        {{}, mobile.arg(QStringLiteral("15912345678")), QStringLiteral("true")},
        {{}, mobile.arg(QStringLiteral("12812345678")), QStringLiteral("false")},
        {{}, mobile.arg(QStringLiteral("1381234567")), QStringLiteral("false")},
        {{}, mobile.arg(QStringLiteral("138123456789")), QStringLiteral("false")},
        {{}, mobile.arg(QStringLiteral("13812345678\\n")), QStringLiteral("false")}, // "$" is the end only
        {{}, mobile.arg(QStringLiteral("１3812345678")), QStringLiteral("false")},
        {QStringLiteral("var re = ") + GstrMobilePattern + u';', QStringLiteral("re.test(\"17012345678\")"),
         QStringLiteral("true")},
        {QStringLiteral(
             "\xFEFF// 省份\r\nvar PCAP=\"--请选择省份--,北京市,上海市\";\r\nvar PCAD=\"北京市$东城区\";"),
         QStringLiteral("PCAP"), QStringLiteral("--请选择省份--,北京市,上海市")},
        {QStringLiteral("var a = '北京' +\n '市'\nlet n = 2"), QStringLiteral("a + n"),
         QStringLiteral("北京市2")},
        {QStringLiteral("/* x */ const a = 1, b = 2.5; c = -4"), QStringLiteral("(a + b) + c;"),
         QStringLiteral("-0.5")},
        {QStringLiteral("var s = \"\\u5317\\x41\\\"\\\\\";"), QStringLiteral("s"), QStringLiteral("北A\"\\")},
        {{}, QStringLiteral("'abc'.length"), QStringLiteral("3")},
        {{}, QStringLiteral("/ab/i.test('xABy')"), QStringLiteral("true")},
        {{}, QStringLiteral("/^a$/m.test('b\\na')"), QStringLiteral("true")},
        {{}, QStringLiteral("/[$]/.test('$')"), QStringLiteral("true")},
        {QStringLiteral("var ok = true"), QStringLiteral("ok"), QStringLiteral("true")},
        {{}, QStringLiteral("/^1\\d$/"), QStringLiteral("/^1\\d$/")},
        // Failures give an empty text.
        {QStringLiteral("var x = ;"), QStringLiteral("1"), {}},
        {QStringLiteral("function f() { return 1; }"), QStringLiteral("f()"), {}},
        {{}, QStringLiteral("unknown"), {}},
        {{}, QStringLiteral("/[/.test('a')"), {}},
        {{}, QStringLiteral("/(/.test('a')"), {}},
        {{}, QStringLiteral("/a/q.test('a')"), {}},
        {{}, QStringLiteral("1 +"), {}},
        {{}, QStringLiteral("1 2"), {}},
        {{}, QStringLiteral("'open"), {}},
        {QStringLiteral("var a = 'x'"), QStringLiteral("a.foo"), {}},
        {{}, QString(), {}},
    };
    // Both sides are turned into std::string so that a mismatch is printed as readable text.
    for (const auto& c : cases)
        EXPECT_EQ(EvalJavaScript(c.script, c.expression).toStdString(), c.result.toStdString())
            << c.script.toStdString() << " | " << c.expression.toStdString();
}

} // namespace
