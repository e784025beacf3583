/*
 * Works through a list of "address=local path" lines on a worker thread, fetching each file
 * together with its signature and recording the outcome. run() takes the front line, lets
 * checkLine() accept or refuse it, then repeats downloadFile() with growing pauses until it
 * succeeds, the tries are used up or a stop is requested. A line leaves the list only when its
 * outcome is recorded, so a line interrupted by a stop is still there afterwards. The lists are
 * shared with callers under m_mutex; the stop flag is atomic because a running transfer polls it
 * without the lock.
 */
#include "DownFileThread.h"

#include "IniFile.h"
#include "UpdateSignature.h"
#include "untPublicConst.h"
#include "wnCommon.h"

#include <QDateTime>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <memory>

namespace {

const QString Setings = QStringLiteral("Setings");
const QString DownFileOver = QStringLiteral("DownFileOver");
const QString Install = QStringLiteral("Install");

QString partPath(const QString& file)
{
    return file + QStringLiteral(".part");
}

// The closing slash makes the prefix test in checkLine() stop at a folder boundary: "C:/shop/"
// does not match "C:/shop2/a.exe", which "C:/shop" would. A root folder already ends in a slash
// after cleaning and gets no second one.
QString folderWithSlash(const QString& dir)
{
    const QString clean = QDir::cleanPath(dir);
    return clean.endsWith(u'/') ? clean : clean + u'/';
}

// Looks for ".." as a whole path part, with either kind of slash: "a\..\b" is caught, "a/..b" is
// not. It has to see the path as received, because cleaning would resolve such parts away.
bool hasParentPart(const QString& path)
{
    static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    return path.split(separators).contains(QStringLiteral(".."));
}

// One GET into a file, bounded by the idle time-out and cut short by the stop flag. Success only with HTTP
// 200 and, when the server gave a length, exactly that many bytes.
bool fetchInto(QNetworkAccessManager& network, const QUrl& url, const QString& path, int timeoutMs,
               const std::atomic<bool>& stop, QString* message)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        *message = QStringLiteral("无法创建文件：%1").arg(path);
        return false;
    }
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      QStringLiteral("Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1)"));
    request.setTransferTimeout(timeoutMs);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    std::unique_ptr<QNetworkReply> reply(network.get(request));
    bool writeFailed = false;
    QEventLoop loop;
    // Chunks are written as they arrive, so a large file is not collected in memory. A short write
    // aborts the reply, which ends the loop through finished; writeFailed later tells this abort
    // from a network error.
    QObject::connect(reply.get(), &QNetworkReply::readyRead, &loop, [&] {
        const QByteArray chunk = reply->readAll();
        if (file.write(chunk) != chunk.size()) {
            writeFailed = true;
            reply->abort();
        }
    });
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer stopPoll;
    QObject::connect(&stopPoll, &QTimer::timeout, &loop, [&] {
        if (stop)
            reply->abort();
    });
    // requestStop() can only wake pause(), not this event loop, so the flag is polled every 50 ms
    // and a stop takes effect within about that time.
    stopPoll.start(50);
    // A reply that has already finished would not emit finished again, and the loop would then
    // never quit.
    if (!reply->isFinished())
        loop.exec();
    stopPoll.stop();
    const QByteArray rest = reply->readAll();
    if (!writeFailed && file.write(rest) != rest.size())
        writeFailed = true;
    // Closing flushes buffered bytes to disk; the length check below reads the size from the file
    // system and would otherwise see too few.
    file.close();

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    // The order matters: a stop and a failed write both abort the reply, which also sets a network
    // error, so they are tested first to give the real reason.
    if (stop)
        *message = QStringLiteral("下载已取消");
    else if (writeFailed || file.error() != QFileDevice::NoError)
        *message = QStringLiteral("无法写入文件：%1").arg(path);
    else if (reply->error() != QNetworkReply::NoError)
        *message = QStringLiteral("下载失败：%1").arg(reply->errorString());
    else if (status != 200)
        *message = QStringLiteral("下载失败：HTTP %1").arg(status);
    else if (length.isValid() && length.toLongLong() != QFileInfo(path).size())
        *message = QStringLiteral("下载不完整：收到 %1 字节，应为 %2 字节")
                       .arg(QFileInfo(path).size())
                       .arg(length.toLongLong());
    else
        return true;
    return false;
}

// QFile::rename() does not overwrite an existing file, so the old target has to be removed first.
bool replace(const QString& from, const QString& to)
{
    if (QFileInfo::exists(to) && !QFile::remove(to))
        return false;
    return QFile::rename(from, to);
}

} // namespace

// Values from the INI are held to a lower bound: DownloadTries=0 still gives one try, and negative
// pauses become 0. The floor of 100 ms also matters because Qt takes a transfer time-out of 0 as
// no time-out at all.
DownFileSettings DownFileSettings::fromIni(const IniFile& snIni)
{
    DownFileSettings s;
    s.maxTries = std::max(1, snIni.readInteger(Install, QStringLiteral("DownloadTries"), s.maxTries));
    s.firstPauseMs =
        std::max(0, snIni.readInteger(Install, QStringLiteral("DownloadFirstPauseMs"), s.firstPauseMs));
    s.maxPauseMs =
        std::max(0, snIni.readInteger(Install, QStringLiteral("DownloadMaxPauseMs"), s.maxPauseMs));
    s.timeoutMs = std::max(100, snIni.readInteger(Install, QStringLiteral("DownloadTimeoutMs"), s.timeoutMs));
    return s;
}

// Doubles the first pause once per further failure. With the defaults, failures 1, 2, 3 and 4 give
// 1000, 2000, 4000 and 8000 ms; the seventh would give 64000 and is cut to 60000. The loop ends as
// soon as the maximum is reached, so the 64-bit value cannot overflow however many failures are
// passed in.
int DownFileSettings::pauseAfter(int failures) const
{
    qint64 pause = firstPauseMs;
    for (int i = 1; i < failures && pause < maxPauseMs; ++i)
        pause *= 2;
    return int(std::min<qint64>(pause, maxPauseMs));
}

TDownFileThread::TDownFileThread(QStringList lines, QString programDir, QString snIniPath,
                                 DownFileSettings settings, QString tempDir, QString debugDir)
    : FstrlDownFiles(std::move(lines)), m_programDir(folderWithSlash(programDir)),
      m_tempDir(folderWithSlash(tempDir)), m_snIniPath(std::move(snIniPath)), m_debugDir(std::move(debugDir)),
      m_settings(settings)
{
}

// Waiting here is essential: run() uses the lists, the mutex and the wait condition, which are
// destroyed right after this body. The thread id traced is that of the destroying thread, not of
// the worker.
TDownFileThread::~TDownFileThread()
{
    requestStop();
    wait();
    traceLine(QStringLiteral("over↓↓↓↓↓↓↓↓---%1---threadid:%2----01")
                  .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss:zzz:zzz")))
                  .arg(quintptr(QThread::currentThreadId())));
}

// The flag is set under the mutex so that pause() cannot check it, miss the wake-up and then sleep
// for its full time.
void TDownFileThread::requestStop()
{
    QMutexLocker lock(&m_mutex);
    m_stop = true;
    m_wake.wakeAll();
}

QStringList TDownFileThread::remaining() const
{
    QMutexLocker lock(&m_mutex);
    return FstrlDownFiles;
}

QList<DownFileOutcome> TDownFileThread::outcomes() const
{
    QMutexLocker lock(&m_mutex);
    return m_outcomes;
}

QStringList TDownFileThread::dropped() const
{
    QMutexLocker lock(&m_mutex);
    return m_dropped;
}

QString TDownFileThread::checkLine(const QString& line, QString* address, QString* localFile) const
{
    // The first "=" divides the line, so the local path may contain further ones but the address
    // may not.
    const qsizetype at = line.indexOf(u'=');
    if (at < 0)
        return QStringLiteral("下载列表的行没有“=”");
    *address = line.left(at);
    *localFile = line.mid(at + 1);
    const QUrl url(*address, QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != u"http" && url.scheme() != u"https") || url.host().isEmpty())
        return QStringLiteral("下载地址无效：%1").arg(*address);
    if (localFile->isEmpty() || !QDir::isAbsolutePath(*localFile))
        return QStringLiteral("本地文件不是完整路径：%1").arg(*localFile);
    if (hasParentPart(*localFile))
        return QStringLiteral("本地文件路径含有“..”：%1").arg(*localFile);
    // The folder comparison is made on the cleaned path, in the form folderWithSlash() gave both
    // folders, and it is case-sensitive.
    const QString clean = QDir::cleanPath(*localFile);
    if (!clean.startsWith(m_programDir) && !clean.startsWith(m_tempDir))
        return QStringLiteral("本地文件不在程序目录或临时目录中：%1").arg(*localFile);
    return {};
}

void TDownFileThread::run()
{
    BoolIsExecuteing = true;
    IniFile FIniSettings = OpenSnIni(m_snIniPath);
    FIniSettings.writeString(Setings, DownFileOver, QStringLiteral("0"));
    trace(QStringLiteral("01"));
    for (;;) {
        QString line;
        {
            QMutexLocker lock(&m_mutex);
            if (m_stop || FstrlDownFiles.isEmpty())
                break;
            // The line is only copied here and removed once its outcome is known, so remaining()
            // also counts the file being worked on.
            line = FstrlDownFiles.front();
        }
        trace(QStringLiteral("02"));
        QString address;
        QString localFile;
        if (const QString bad = checkLine(line, &address, &localFile); !bad.isEmpty()) {
            traceLine(QStringLiteral("dropped: ") + bad);
            QMutexLocker lock(&m_mutex);
            m_dropped.append(bad);
            FstrlDownFiles.removeFirst();
            continue;
        }
        trace(QStringLiteral("03"));
        traceLine(address);
        traceLine(localFile);

        DownFileOutcome outcome{address, localFile, 0, false, {}};
        while (!m_stop && outcome.tries < m_settings.maxTries) {
            ++outcome.tries;
            if (downloadFile(address, localFile, &outcome.message)) {
                outcome.ok = true;
                break;
            }
            traceLine(QStringLiteral("try %1: %2").arg(outcome.tries).arg(outcome.message));
            // There is no pause after the last try, so with the default five tries a failing file
            // costs four pauses, 15 seconds in all.
            if (outcome.tries < m_settings.maxTries && !pause(m_settings.pauseAfter(outcome.tries)))
                break;
        }
        // A download that succeeded just as the stop came is still recorded below; the loop then
        // ends at its next check.
        if (m_stop && !outcome.ok)
            break; // the line stays in the list; DownFileOver stays "0"
        trace(outcome.ok ? QStringLiteral("04") : QStringLiteral("05"));
        {
            QMutexLocker lock(&m_mutex);
            m_outcomes.append(outcome);
            FstrlDownFiles.removeFirst();
        }
        trace(QStringLiteral("06"));
    }
    // "1" says that the list was worked through, not that every file arrived: failed and dropped
    // lines count as done too.
    if (!m_stop) {
        FIniSettings.writeString(Setings, DownFileOver, QStringLiteral("1"));
        trace(QStringLiteral("07"));
    }
}

bool TDownFileThread::downloadFile(const QString& address, const QString& localFile, QString* message)
{
    // A network manager belongs to the thread that creates it. The TDownFileThread object itself
    // lives in its creator's thread, so the manager is a local of the worker and not a member.
    QNetworkAccessManager network;
    network.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    const QString sigFile = UpdateSignature::signaturePath(localFile);
    const QString filePart = partPath(localFile);
    const QString sigPart = partPath(sigFile);
    const QUrl url(address);
    QUrl sigUrl(url);
    // The suffix goes on the path, not on the whole address, so a query stays behind it:
    // "/a.exe?v1" becomes "/a.exe.sig?v1".
    sigUrl.setPath(url.path() + QStringLiteral(".sig"));
    const bool fetched = fetchInto(network, url, filePart, m_settings.timeoutMs, m_stop, message) &&
                         fetchInto(network, sigUrl, sigPart, m_settings.timeoutMs, m_stop, message);
    if (fetched) {
        // The file last: a file that is in place always has the signature it came with beside it.
        if (replace(sigPart, sigFile) && replace(filePart, localFile))
            return true;
        *message = QStringLiteral("无法替换文件：%1").arg(localFile);
    }
    QFile::remove(filePart);
    QFile::remove(sigPart);
    return false;
}

// The wait releases the mutex, so callers can read the lists during a pause. The loop goes back to
// waiting after a wake-up that came without a stop, until the deadline passes.
bool TDownFileThread::pause(int ms)
{
    QMutexLocker lock(&m_mutex);
    QDeadlineTimer deadline(ms);
    while (!m_stop && !deadline.hasExpired())
        m_wake.wait(&m_mutex, deadline);
    return !m_stop;
}

void TDownFileThread::trace(const QString& step, const QString& detail) const
{
    traceLine(QStringLiteral("downfile↓↓↓↓↓↓↓↓---%1---threadid:%2----%3%4")
                  .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss:zzz:zzz")))
                  .arg(quintptr(QThread::currentThreadId()))
                  .arg(step, detail));
}

void TDownFileThread::traceLine(const QString& text) const
{
    if (m_debugDir.isEmpty() || !QDir(m_debugDir).exists())
        return;
    (void)AppendTextLog(QDir(m_debugDir).filePath(QStringLiteral("debugdownfile.txt")), text);
}
