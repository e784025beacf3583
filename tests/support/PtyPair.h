#pragma once

#include <QFileInfo>
#include <QProcess>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QTest>

// Two linked pseudo-terminals: the display end is opened by the code under test, the peer end by the test,
// which reads there what the display would have received.
class PtyPair
{
public:
    PtyPair()
    {
        m_socat.start(QStringLiteral("socat"), {QStringLiteral("-d"), QStringLiteral("-d"),
                                                QStringLiteral("pty,raw,echo=0,link=") + displayEnd(),
                                                QStringLiteral("pty,raw,echo=0,link=") + peerEnd()});
        const bool linked = m_socat.waitForStarted() && QTest::qWaitFor([this] {
                                return QFileInfo::exists(displayEnd()) && QFileInfo::exists(peerEnd());
                            });
        if (!linked)
            return;
        m_peer.setPortName(QFileInfo(peerEnd()).canonicalFilePath());
        m_peer.open(QIODevice::ReadOnly);
    }
    ~PtyPair()
    {
        m_peer.close();
        m_socat.terminate();
        m_socat.waitForFinished();
    }

    bool ready() const { return m_peer.isOpen(); }
    // The display end is port 1 under this pattern.
    QString pattern() const { return m_dir.path() + QStringLiteral("/display%1"); }
    QString displayEnd() const { return m_dir.path() + QStringLiteral("/display0"); }

    // The next `count` bytes that reach the peer, or what came before the wait ran out.
    QByteArray read(qsizetype count)
    {
        QByteArray bytes;
        (void)QTest::qWaitFor([&] {
            m_peer.waitForReadyRead(50);
            bytes += m_peer.read(count - bytes.size());
            return bytes.size() >= count;
        });
        return bytes;
    }

private:
    QString peerEnd() const { return m_dir.path() + QStringLiteral("/peer"); }

    QTemporaryDir m_dir;
    QProcess m_socat;
    QSerialPort m_peer;
};
