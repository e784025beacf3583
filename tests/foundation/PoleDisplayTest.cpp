/*
 * Drives the pole display through the form's own edit boxes and buttons and reads what arrives at
 * the other end of a socat pseudo-terminal pair. The fixture stores the pair's device pattern in
 * the Install settings before it creates the form, and each test then opens a port by number.
 * Silence is proved by sending a known marker and finding it first in the stream, so no test has
 * to wait for a timeout. The last test checks the mapping from port number to device name without
 * a form.
 */
#include "jichengfrm.h"

#include "GlobalVal.h"
#include "PoleDisplayPort.h"
#include "ProgramFolder.h"
#include "ScriptedResponder.h"
#include "SocatPtyPair.h"
#include "untPublicConst.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <termios.h>

namespace {

const QByteArray Esc("\x1b");
const QByteArray Cr("\r");

// The terminal settings of the display end as this process holds it open.
std::optional<speed_t> outputSpeedOf(const QString& device)
{
    // The links under /proc/self/fd name the resolved device, so a symbolic link must be resolved
    // before the comparison.
    const QString target = QFileInfo(device).canonicalFilePath();
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString& fd : fds.entryList(QDir::System | QDir::NoDotAndDotDot)) {
        if (QFileInfo(fds.filePath(fd)).symLinkTarget() != target)
            continue;
        termios settings{};
        // Asks through the descriptor that is already open, since opening the device again would
        // not show that the program holds it.
        if (tcgetattr(fd.toInt(), &settings) == 0)
            return cfgetospeed(&settings);
    }
    // Empty when no descriptor of this process leads to the device; the closing test takes this as
    // proof of release.
    return std::nullopt;
}

class PoleDisplayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pty.ready()) << "socat pty pair";
        folder.init();
        // Stored before the form exists and before a port is opened, so that port 1 leads to the
        // pty.
        ASSERT_TRUE(SnIni().writeString(QStringLiteral("Install"), QStringLiteral("PoleDisplayDevice"),
                                        pty.pattern()));
        CreateForm(jichengfom);
    }
    void TearDown() override
    {
        com_rest();
        delete jichengfom;
        jichengfom = nullptr;
    }

    void open(int port)
    {
        // The click takes no argument, so the port number has to be in the global beforehand.
        GintGuXinExport = port;
        jichengfom->opcom->click();
    }
    void showAmount(const QString& text)
    {
        jichengfom->Edit1->setText(text);
        jichengfom->Button1->click();
    }
    void setIndicator(const QString& code)
    {
        jichengfom->Edit2->setText(code);
        jichengfom->Button2->click();
    }
    // Lights an indicator and reads it back: when it comes first, nothing was sent before it.
    bool nothingSentBeforeAMarker()
    {
        setIndicator(QStringLiteral("9"));
        const QByteArray marker = Esc + "s9";
        // Reads just the three marker bytes: an earlier byte would stand in front of them and
        // break the match.
        return pty.read(marker.size()) == marker;
    }

    SocatPtyPair pty;
    ProgramFolder folder;
    ScriptedResponder responder;
};

TEST_F(PoleDisplayTest, EachCallSendsItsBytesAt2400Baud)
{
    open(1);
    EXPECT_EQ(outputSpeedOf(pty.displayEnd()), std::optional<speed_t>(B2400));
    struct Case
    {
        const char* edit1; // amount shown with Button1; null: indicator with Button2
        const char* edit2;
        QByteArray bytes;
    } cases[] = {
        {"12.5", nullptr, Esc + "QA12.50" + Cr},
        {"9876543.219", nullptr, Esc + "QA9876543.22" + Cr}, // six is a minimum width
        {"0", nullptr, Esc + "QA0.00" + Cr},                 // the trimmed padding
        {"-3.5", nullptr, Esc + "QA-3.50" + Cr},             // change shown as owed
        {"0.125", nullptr, Esc + "QA0.13" + Cr},             // half away from zero
        {nullptr, "4", Esc + "s4"},
        {nullptr, "2", Esc + "s2"},
    };
    for (const Case& c : cases) {
        if (c.edit1)
            showAmount(QString::fromLatin1(c.edit1));
        else
            setIndicator(QString::fromLatin1(c.edit2));
        // Reads as many bytes as expected, so a surplus byte would shift the next case and fail
        // there. Hex keeps the escape and carriage return readable in a failure.
        EXPECT_EQ(pty.read(c.bytes.size()).toHex(' '), c.bytes.toHex(' ')) << (c.edit1 ? c.edit1 : c.edit2);
    }
}

TEST_F(PoleDisplayTest, AnAmountThatIsNotANumberSendsNothing)
{
    open(1);
    // "1.2.3" and "12元" begin with a valid number, so the whole text has to parse and not just its
    // start.
    for (const char* text : {"abc", "", "1.2.3", "12元"}) {
        showAmount(QString::fromUtf8(text));
        EXPECT_TRUE(nothingSentBeforeAMarker()) << text;
    }
}

TEST_F(PoleDisplayTest, AMissingPortIsIgnored)
{
    for (int port : {0, 2}) { // "不安装", and a port with no device behind it
        open(port);
        showAmount(QStringLiteral("12.50"));
        setIndicator(QStringLiteral("4"));
        // A count of 0 bytes sent shows that no port is open, although the amount and indicator
        // calls before it passed quietly.
        EXPECT_EQ(com_send("x", 1), 0) << port;
    }
    // A port that was open is let go when the next one cannot be opened.
    open(1);
    open(2);
    EXPECT_EQ(com_send("x", 1), 0);
}

TEST_F(PoleDisplayTest, ClosingTheFormReleasesThePort)
{
    open(1);
    jichengfom->close();
    EXPECT_EQ(com_send("x", 1), 0);
    EXPECT_FALSE(outputSpeedOf(pty.displayEnd()).has_value());
    open(1);
    EXPECT_TRUE(nothingSentBeforeAMarker());
}

TEST(PoleDisplayPortTest, PortNumbersMapToDevices)
{
    // The placeholder receives the port number less one, so port 8 gives /dev/ttyS7. A pattern
    // without a placeholder serves port 3 unchanged, while 0 and -1 give no device with a pattern
    // that has one.
    struct Case
    {
        const char* pattern;
        int port;
        const char* device;
    } cases[] = {
        {"/dev/ttyS%1", 1, "/dev/ttyS0"}, {"/dev/ttyS%1", 8, "/dev/ttyS7"},    {"/dev/ttyS%1", 0, ""},
        {"/dev/ttyS%1", -1, ""},          {"/dev/ttyUSB0", 3, "/dev/ttyUSB0"}, {"/dev/ttyUSB0", 0, ""},
    };
    for (const Case& c : cases) {
        PoleDisplayPort::setDevicePattern(QString::fromLatin1(c.pattern));
        EXPECT_EQ(PoleDisplayPort::deviceFor(c.port), QString::fromLatin1(c.device))
            << c.pattern << ' ' << c.port;
    }
    ProgramFolder folder;
    folder.init();
    // A new folder has no device setting, so the default pattern comes back with its placeholder
    // still in place.
    EXPECT_EQ(InstallSettings::poleDisplayDevice(), QStringLiteral("/dev/ttyS%1"));
}

} // namespace
