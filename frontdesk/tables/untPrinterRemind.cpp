/*
 * Shows which printers hold up queued print tasks and lets the cashier switch the reminder off.
 * FormShow rechecks GOfflinePrinterList at each showing, writes the message, places the window and
 * plays the sound. The check box and the link both write GboolPrinterRemind, the flag that
 * outlives the window.
 */
#include "untPrinterRemind.h"

#include "GlobalVal.h"
#include "PrintConsumer.h"
#include "PrinterRemindLabel.h"
#include "untPublicConst.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QSoundEffect>
#include <QUrl>
#include <QVBoxLayout>

TfrmPrinterRemind* frmPrinterRemind = nullptr;

TfrmPrinterRemind::TfrmPrinterRemind(QWidget* parent)
    : TForm(parent), RzURLLabel1(new QPushButton(this)),
      cbxNoRemind(new QCheckBox(QStringLiteral("不提示"), this)), tmrclose(new QTimer(this))
{
    setObjectName(QStringLiteral("frmPrinterRemind"));
    setWindowTitle(QStringLiteral("未打印任务提醒"));
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    RzURLLabel1->setObjectName(QStringLiteral("RzURLLabel1"));
    RzURLLabel1->setFlat(true);
    RzURLLabel1->setCursor(Qt::PointingHandCursor);
    RzURLLabel1->setStyleSheet(QStringLiteral("text-align: left; color: blue"));
    RzURLLabel1->setAutoDefault(false);
    cbxNoRemind->setObjectName(QStringLiteral("cbxNoRemind"));
    tmrclose->setObjectName(QStringLiteral("tmrclose"));
    // Five milliseconds are enough to let FormShow finish: the close then comes from the event
    // loop and not from inside the showing.
    tmrclose->setInterval(5);
    tmrclose->setSingleShot(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(RzURLLabel1, 1);
    layout->addWidget(cbxNoRemind);

    connect(RzURLLabel1, &QPushButton::clicked, this, &TfrmPrinterRemind::RzURLLabel1Click);
    connect(cbxNoRemind, &QCheckBox::clicked, this, &TfrmPrinterRemind::cbxNoRemindClick);
    connect(tmrclose, &QTimer::timeout, this, &TfrmPrinterRemind::tmrcloseTimer);
}

void TfrmPrinterRemind::FormShow()
{
    const QStringList printers = RecheckPrinterRemindList(GOfflinePrinterList);
    if (printers.isEmpty())
        tmrclose->start();
    // The stored text breaks its lines with "\n\r"; the label shows each as one line break.
    RzURLLabel1->setText(
        PrinterRemindLabelText(printers).replace(QStringLiteral("\n\r"), QStringLiteral("\n")));
    const QScreen* screen = QGuiApplication::primaryScreen();
    // QRect::bottom() is top + height - 1, hence the + 1. On a screen 768 high starting at 0 the
    // window's top is 768 - 225 = 543 and its lower edge 543 + 185 = 728, 40 pixels above the
    // screen's end.
    const int bottom = screen ? screen->geometry().bottom() + 1 : 768;
    const int left = screen ? screen->geometry().left() : 0;
    setGeometry(left, bottom - 225, 270, 185);
    playSound();
}

void TfrmPrinterRemind::playSound()
{
    const QString wav = GstrProgramDir + QStringLiteral("wav/printerremind.wav");
    if (!QFile::exists(wav))
        return;
    // Without a sound device the effect stays silent; that is no error.
    if (!m_sound)
        m_sound = new QSoundEffect(this);
    m_sound->setSource(QUrl::fromLocalFile(wav));
    m_sound->play();
}

void TfrmPrinterRemind::RzURLLabel1Click()
{
    GboolPrinterRemind = !cbxNoRemind->isChecked();
    Close();
}

void TfrmPrinterRemind::cbxNoRemindClick()
{
    // Stored at the tick itself, so the choice also holds when the window is closed without
    // touching the link.
    GboolPrinterRemind = !cbxNoRemind->isChecked();
}

void TfrmPrinterRemind::tmrcloseTimer()
{
    tmrclose->stop();
    Close();
}
