/*
 * Runs the cashier's shift hand-over dialog. Showing the form fixes the end time and looks up the
 * start time; the print button sends both to the shift report, and the confirm button closes the
 * shift up to that same end time. A hidden label links the two buttons: confirming is refused
 * while its number is zero. The result leaves through the modal result and GboolShiftHandedOver.
 */
#include "skyjbfrm.h"

#include "BoardOperations.h"
#include "Clock.h"
#include "Dialogs.h"
#include "GlobalVal.h"
#include "ShiftHandOver.h"
#include "cfdyfrm.h"
#include "wnCommon.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

Tskyjbfom* skyjbfom = nullptr;

namespace {

QPushButton* button(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setMinimumSize(140, 48);
    // Keeps Enter from pressing a button that merely has the focus in a dialog.
    b->setAutoDefault(false);
    return b;
}

QLabel* label(QWidget* parent, const char* name)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

} // namespace

Tskyjbfom::Tskyjbfom(QWidget* parent)
    : TForm(parent), labkssj(label(this, "labkssj")), labjssj(label(this, "labjssj")),
      labskybh(label(this, "labskybh")), labskyxm(label(this, "labskyxm")), labbb(label(this, "labbb")),
      ckyl(new QCheckBox(QStringLiteral("打印交班报表前预览"), this)),
      bqd(button(this, "bqd", QStringLiteral("打印交班报表"))),
      suiButton1(button(this, "suiButton1", QStringLiteral("交班确认"))),
      suiButton2(button(this, "suiButton2", QStringLiteral("取消交班")))
{
    setObjectName(QStringLiteral("skyjbfom"));
    setWindowTitle(QStringLiteral("收款员交班"));
    ckyl->setObjectName(QStringLiteral("ckyl"));
    // Holds the print count as text for bqdClick and suiButton1Click; the cashier never sees it.
    labbb->hide();

    auto* cashier = new QHBoxLayout;
    cashier->addWidget(labskybh);
    cashier->addWidget(labskyxm);
    cashier->addStretch(1);
    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("接班时间:"), labkssj);
    fields->addRow(QStringLiteral("交班时间:"), labjssj);
    fields->addRow(QStringLiteral("当前收款员:"), cashier);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(bqd);
    buttons->addWidget(suiButton1);
    buttons->addWidget(suiButton2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(ckyl);
    layout->addWidget(labbb);
    layout->addLayout(buttons);

    connect(bqd, &QPushButton::clicked, this, &Tskyjbfom::bqdClick);
    connect(suiButton1, &QPushButton::clicked, this, &Tskyjbfom::suiButton1Click);
    connect(suiButton2, &QPushButton::clicked, this, &Tskyjbfom::suiButton2Click);
}

void Tskyjbfom::FormShow()
{
    labbb->setText(QStringLiteral("00"));
    // Read once per showing, so the start lookup, the report and CloseShift work with one end time
    // however long the form stays open.
    const QDateTime end = Clock::now();
    labjssj->setText(Clock::toText(end));
    ckyl->setChecked(false);
    labskybh->setText(GstrCashierNo);
    labskyxm->setText(GstrCashierName);
    // The report and the label show the same start: the earliest open row, else the day's start.
    auto start = ShiftStartTime(GstrCashierNo, GstrMachineNo, end);
    // On failure the form stays open with an empty start time, and the cashier sees the reason.
    if (!start) {
        labkssj->clear();
        Dialogs::error(start.message(), GMessageTexts[0]);
        return;
    }
    labkssj->setText(start.value());
}

void Tskyjbfom::bqdClick()
{
    // Moves the two-digit count on from the "00" set in FormShow, which lets suiButton1Click past
    // its check.
    labbb->setText(ZeroPadSerial(labbb->text(), 2, true));
    ApplyShiftReportRequest(MakeShiftReportRequest(labkssj->text(), labjssj->text(), ckyl->isChecked()));
    if (!cfdyfom) {
        Dialogs::error(BoardMessages::NoPrintService, GMessageTexts[0]);
        return;
    }
    cfdyfom->edkd->setCurrentText(GstrAccountWidth);
    if (const Result printed = cfdyfom->bkccwbbClick(); !printed)
        Dialogs::error(printed.message(), GMessageTexts[0]);
}

void Tskyjbfom::suiButton1Click()
{
    if (labbb->text().toInt() == 0) {
        Dialogs::information(QStringLiteral("请先打印交班报表!"), GMessageTexts[0]);
        return;
    }
    if (!Dialogs::confirm(QStringLiteral("确认交班吗?"), GMessageTexts[0]))
        return;
    // A failed close leaves the form open and the flag unset, so the cashier can try again or
    // cancel.
    if (const Result closed = CloseShift(GstrCashierNo, GstrMachineNo, labjssj->text()); !closed) {
        Dialogs::error(closed.message(), GMessageTexts[0]);
        return;
    }
    hide();
    // Set only after CloseShift succeeded, and before the form closes, so the caller finds it
    // ready.
    GboolShiftHandedOver = true;
    setModalResultAndClose(mrOk);
}

void Tskyjbfom::suiButton2Click()
{
    // Closes no shift and leaves GboolShiftHandedOver as it was.
    setModalResultAndClose(mrCancel);
}
