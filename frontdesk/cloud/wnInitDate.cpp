/*
 * Runs the start-up checks behind a small status window and leaves their results in public fields
 * for the start-up block. FormCreate settles the folders and run mode and builds m_checks,
 * FormShow tests the date format and starts Timer1, and the first tick runs the checks in order:
 * local files, remote server, versions. The checks run on the GUI thread, so their callbacks and
 * waits process events to keep the labels current. ProcessSelfUpgrade and restart use the same
 * m_checks, so they need FormCreate to have run.
 */
#include "wnInitDate.h"

#include "Clock.h"
#include "Dialogs.h"
#include "GlobalVal.h"
#include "IniFile.h"
#include "ProcessControl.h"
#include "untPublicConst.h"

#include <QCoreApplication>
#include <QFont>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

TfrmInitDate* frmInitDate = nullptr;

TfrmInitDate::TfrmInitDate(QString programDir, QString tempDir, QWidget* parent)
    : TForm(parent), lblIFCap(new QLabel(QStringLiteral("正在初始化,请稍候...."), this)),
      lblInit(new QLabel(this)), lblUpdate(new QLabel(this)), Timer1(new QTimer(this)),
      Modulepath(std::move(programDir)), now(&Clock::now), m_tempDir(std::move(tempDir))
{
    setObjectName(QStringLiteral("frmInitDate"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(333, 131);
    lblIFCap->setObjectName(QStringLiteral("lblIFCap"));
    lblInit->setObjectName(QStringLiteral("lblInit"));
    lblUpdate->setObjectName(QStringLiteral("lblUpdate"));
    Timer1->setObjectName(QStringLiteral("Timer1"));
    QFont bold = lblInit->font();
    bold.setBold(true);
    lblInit->setFont(bold);
    lblUpdate->hide();
    auto* layout = new QVBoxLayout(this);
    for (QLabel* label : {lblInit, lblIFCap, lblUpdate}) {
        label->setAlignment(Qt::AlignCenter);
        layout->addWidget(label);
    }
    Timer1->setInterval(2000);
    connect(Timer1, &QTimer::timeout, this, &TfrmInitDate::Timer1Timer);
}

TfrmInitDate::~TfrmInitDate() = default;

void TfrmInitDate::FormCreate()
{
    if (Modulepath.isEmpty())
        Modulepath = GstrProgramDir;
    // Paths are built by plain joining, so the folder must end in a slash: "/opt/app" becomes
    // "/opt/app/" and then "/opt/app/sn.ini".
    if (!Modulepath.endsWith(u'/'))
        Modulepath += u'/';
    if (m_tempDir.isEmpty())
        m_tempDir = PrivateTempDir(Modulepath);
    FDestFileName = m_tempDir;
    finished = false;
    GboolClosing = false;
    FisNeedIntegerTimeError = 0;
    FIniSettings = std::make_unique<IniFile>(OpenSnIni(Modulepath + QStringLiteral("sn.ini")));
    FillFileStamps(GstrlFileStamps);
    GstrRunMode =
        FIniSettings->readString(QStringLiteral("Network"), QStringLiteral("SingleVersion")).trimmed();
    // A missing or blank entry becomes "s", in the file and in memory. The result of the write is
    // ignored, so this run uses "s" even if the file can't be written.
    if (GstrRunMode.isEmpty()) {
        (void)FIniSettings->writeString(QStringLiteral("Network"), QStringLiteral("SingleVersion"),
                                        QStringLiteral("s"));
        GstrRunMode = QStringLiteral("s");
    }

    // Built after both folders have their final values, because it receives them here. The
    // callbacks capture this form, which owns m_checks.
    m_checks = std::make_unique<TStartupChecks>(Modulepath, m_tempDir);
    m_checks->onStatus = [this](const QString& text) {
        lblIFCap->setText(text);
        processMessages();
    };
    m_checks->onUpdating = [this](const QString& text) {
        lblUpdate->setText(text);
        // An empty text hides the label again.
        lblUpdate->setVisible(!text.isEmpty());
        processMessages();
    };
    m_checks->delay = [this](int ms) { wait(ms); };
}

void TfrmInitDate::FormShow()
{
    // Centres the form in the area left free by task bars. With a free area of 1920 x 1080 at 0,0
    // the centre is 959,539; less the form's own 166,65 this gives 793,474.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    lblIFCap->setText(QStringLiteral("正在检测本地文件...."));
    lblInit->setText(GMessageTexts[3]);
    // The program writes and reads its dates in one fixed form; the repair is a restart, as before.
    if (!DateFormatReadsBack(now()))
        FisNeedIntegerTimeError = 1;
    Timer1->start();
}

void TfrmInitDate::processMessages()
{
    QCoreApplication::processEvents();
}

void TfrmInitDate::wait(int ms)
{
    DelayWithMessages(ms);
}

void TfrmInitDate::Timer1Timer()
{
    if (finished) {
        Timer1->stop();
        return;
    }
    // Set before the checks start, because they process events and a further tick must find the
    // work already taken.
    finished = true;
    Timer1->stop(); // the checks run once

    const QString missing = m_checks->TestFile();
    if (!missing.isEmpty()) {
        Dialogs::error(QStringLiteral("本地文件丢失，程序将关闭，请联系客服！%1").arg(missing),
                       QStringLiteral("提示"));
        isNeedRestart = true;
        Close();
        return;
    }
    GstrBackendStatus = QStringLiteral("后台访问正常");
    if (!m_checks->LinkRemoteServer()) {
        GstrBackendStatus = QStringLiteral("无法访问后台");
        // Answering yes leaves isNeedRestart as it was, and the form closes without the version
        // check. A refusal sets the same flag as a missing local file does.
        if (!Dialogs::question(QStringLiteral("连接远程服务器失败！是否继续运行软件？"),
                               QStringLiteral("提示")))
            isNeedRestart = true;
        Close();
        m_checks->delay(1000);
        processMessages();
        return;
    }
    m_checks->delay(300);
    m_checks->VersionDelections();
    m_checks->delay(300);
    // Copied before the form closes, since the start-up block reads the form's fields. The early
    // returns above skip this, so FisNeedInteger keeps its earlier value there.
    FisNeedInteger = m_checks->FisNeedInteger;
    FDestFileName = m_checks->FDestFileName;

    lblUpdate->hide();
    lblIFCap->setText(FisNeedInteger == 1 ? QStringLiteral("主程序需要重新启动以使更新生效！")
                                          : QStringLiteral("检测完毕！"));
    processMessages();
    // The restart notice stays for 2 seconds so that it can be read; the plain end message needs
    // only half a second.
    m_checks->delay(FisNeedInteger == 1 ? 2000 : 500);
    Close();
}

void TfrmInitDate::ProcessSelfUpgrade()
{
    if (Result done = m_checks->ProcessSelfUpgrade(); !done)
        Dialogs::error(done.message(), GMessageTexts[0]);
}

void TfrmInitDate::restart()
{
    if (Result done = m_checks->restart(); !done)
        Dialogs::error(done.message(), GMessageTexts[0]);
}
