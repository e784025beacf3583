#include "CashDrawer.h"

#include "IniFile.h"
#include "ProgramFolder.h"
#include "untPublicConst.h"

#include <QDeadlineTimer>
#include <QDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {

// A pseudo-terminal pair: the drawer's device is the terminal end, the test reads the controller end.
class PtyPair
{
public:
    PtyPair()
    {
        termios raw{};
        cfmakeraw(&raw);
        char name[256] = {};
        if (openpty(&m_controller, &m_terminal, name, &raw, nullptr) == 0)
            m_device = QString::fromLocal8Bit(name);
    }
    ~PtyPair()
    {
        if (m_controller >= 0)
            ::close(m_controller);
        if (m_terminal >= 0)
            ::close(m_terminal);
    }
    const QString& device() const { return m_device; }

    // The bytes that reached the device, up to count or until the wait ran out.
    QByteArray read(qsizetype count)
    {
        QByteArray bytes;
        QDeadlineTimer deadline(5000);
        while (bytes.size() < count && !deadline.hasExpired()) {
            pollfd wait{m_controller, POLLIN, 0};
            if (poll(&wait, 1, int(deadline.remainingTime())) <= 0)
                break;
            char chunk[64];
            const ssize_t got = ::read(m_controller, chunk, sizeof chunk);
            if (got <= 0)
                break;
            bytes.append(chunk, got);
        }
        return bytes;
    }

private:
    int m_controller = -1;
    int m_terminal = -1;
    QString m_device;
};

class CashDrawerTest : public ::testing::Test
{
protected:
    void SetUp() override { folder.init(); }
    void setDevice(const QString& pattern)
    {
        ASSERT_TRUE(SnIni().writeString(QStringLiteral("Install"), QStringLiteral("CashDrawerDevice"), pattern));
    }
    ProgramFolder folder;
};

// The pulse reaches the device byte for byte: 255 stays 255.
TEST_F(CashDrawerTest, ThePulseReachesTheDeviceAsFiveBytes)
{
    PtyPair pty;
    ASSERT_FALSE(pty.device().isEmpty());
    setDevice(pty.device());
    EXPECT_TRUE(OpenCashDrawer(QStringLiteral("LPT1")));
    EXPECT_EQ(pty.read(6).toHex(), QByteArray("1b70003cff"));
}

// A stand-in file is written anew each time; a port that names nothing or a device that cannot be opened
// fails without a word.
TEST_F(CashDrawerTest, AFileIsWrittenAnewAndAMissingDeviceFails)
{
    setDevice(folder.file(QStringLiteral("drawer-%1")));
    ASSERT_TRUE(OpenCashDrawer(QStringLiteral("COM2")));
    ASSERT_TRUE(OpenCashDrawer(QStringLiteral(" COM2 ")));
    EXPECT_EQ(folder.read(QStringLiteral("drawer-COM2")), CashDrawerPulse);
    EXPECT_FALSE(OpenCashDrawer(QStringLiteral("  ")));
    setDevice(folder.file(QStringLiteral("no/such/folder/%1")));
    EXPECT_FALSE(OpenCashDrawer(QStringLiteral("LPT1")));
}

// A device that cannot be opened leaves its name in the debug log when the debug folder exists.
TEST_F(CashDrawerTest, AFailedOpenGoesToTheDebugLog)
{
    ASSERT_TRUE(QDir().mkpath(folder.file(QStringLiteral("debug"))));
    GstrDebugDir = folder.file(QStringLiteral("debug/"));
    const QString device = folder.file(QStringLiteral("no/such/folder/LPT1"));
    setDevice(folder.file(QStringLiteral("no/such/folder/%1")));
    EXPECT_FALSE(OpenCashDrawer(QStringLiteral("LPT1")));
    EXPECT_TRUE(QString::fromUtf8(folder.read(QStringLiteral("debug/cashdrawer.txt"))).contains(device));
    GstrDebugDir.clear();
}

TEST_F(CashDrawerTest, PortNamesBecomeDevicesWithoutTheSetting)
{
    const std::pair<const char*, const char*> cases[] = {
        {"COM1", "/dev/ttyS0"}, {"com3", "/dev/ttyS2"}, {"LPT1", "/dev/lp0"},
        {"usb/lp0", "/dev/usb/lp0"}, {"", ""},
    };
    for (const auto& [port, device] : cases)
        EXPECT_EQ(CashDrawerDevice(QString::fromLatin1(port)), QString::fromLatin1(device)) << port;
}

} // namespace
