/*
 * Turns the online order shown in the labels into a delivery through SendOutOnlineOrder, with an
 * optional courier. The caller provides FstrStatus and the label texts; bqdClick copies them into
 * a TOnlineOrderShown, reports the outcome and passes the resulting bill to the take-away screen
 * if one is attached. With the accept status FormShow presses the button itself and a timer closes
 * the form, otherwise the user does both. FormClose clears the remark and courier, since the same
 * form object can serve the next order.
 */
#include "wlddscfrm.h"

#include "CheckOutTotals.h"
#include "DeliveryCounter.h"
#include "DeliveryRecords.h"
#include "Dialogs.h"
#include "GlobalVal.h"
#include "OnlineSendOut.h"
#include "scrxzfrm.h"

#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

Twlddscfom* wlddscfom = nullptr;

namespace {

QPushButton* button(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setMinimumSize(110, 48);
    return b;
}

QLabel* label(QWidget* parent, const char* name)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

} // namespace

Twlddscfom::Twlddscfom(QWidget* parent)
    : TForm(parent), txtdh(label(this, "txtdh")), txtss(label(this, "txtss")), txtkh(label(this, "txtkh")),
      txtdhhm(label(this, "txtdhhm")), txtdcsj(label(this, "txtdcsj")), txtscsj(label(this, "txtscsj")),
      txtdz(label(this, "txtdz")), txtyzm(label(this, "txtyzm")), txtscf(label(this, "txtscf")),
      txtfp(label(this, "txtfp")), txtscyq(label(this, "txtscyq")), edscr(new QLineEdit(this)),
      labfwybh(label(this, "labfwybh")), bscr(button(this, "bscr", QStringLiteral("选择送餐人"))),
      bfh(button(this, "bfh", QStringLiteral("返回"))), bqd(button(this, "bqd", QStringLiteral("确定送出"))),
      tmrClose(new QTimer(this))
{
    setObjectName(QStringLiteral("wlddscfom"));
    setWindowTitle(QStringLiteral("网络订单送餐"));
    edscr->setObjectName(QStringLiteral("edscr"));
    edscr->setReadOnly(true);
    edscr->setPlaceholderText(QStringLiteral("双击选择送餐人"));
    edscr->setToolTip(QStringLiteral("双击选择送餐人"));
    edscr->setMinimumHeight(36);
    edscr->installEventFilter(this);
    // Hidden storage for the courier's job number; edscr shows only the name, and the picker sets
    // both.
    labfwybh->hide();
    tmrClose->setObjectName(QStringLiteral("tmrClose"));
    // Only the interval is set here; the timer first runs when FormShow starts it for an accepted
    // order.
    tmrClose->setInterval(10);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("网络订单号"), txtdh);
    form->addRow(QStringLiteral("总金额"), txtss);
    form->addRow(QStringLiteral("订餐客户"), txtkh);
    form->addRow(QStringLiteral("联系电话"), txtdhhm);
    form->addRow(QStringLiteral("点餐时间"), txtdcsj);
    form->addRow(QStringLiteral("要求送餐时间"), txtscsj);
    form->addRow(QStringLiteral("地址"), txtdz);
    form->addRow(QStringLiteral("验证码"), txtyzm);
    form->addRow(QStringLiteral("送餐费"), txtscf);
    form->addRow(QStringLiteral("发票抬头"), txtfp);
    form->addRow(QStringLiteral("送餐要求"), txtscyq);
    form->addRow(QStringLiteral("送餐人"), edscr);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(bscr);
    buttons->addStretch(1);
    buttons->addWidget(bqd);
    buttons->addWidget(bfh);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form, 1);
    layout->addLayout(buttons);
    resize(560, 620);

    connect(bscr, &QPushButton::clicked, this, &Twlddscfom::bscrClick);
    connect(bfh, &QPushButton::clicked, this, &Twlddscfom::bfhClick);
    connect(bqd, &QPushButton::clicked, this, &Twlddscfom::bqdClick);
    connect(tmrClose, &QTimer::timeout, this, &Twlddscfom::tmrCloseTimer);
}

bool Twlddscfom::eventFilter(QObject* watched, QEvent* event)
{
    // A double click on the read-only edit opens the picker and is consumed, so the edit does not
    // handle it as a text selection.
    if (watched == edscr && event->type() == QEvent::MouseButtonDblClick) {
        bscrClick();
        return true;
    }
    return TForm::eventFilter(watched, event);
}

void Twlddscfom::FormShow()
{
    // click runs bqdClick to its end before the timer starts, so the 10 ms do not run while the
    // send-out is working. The close then follows from the event loop, not from inside FormShow,
    // and it comes whether or not the send-out succeeded.
    if (FstrStatus == OnlineText::Accept) {
        bqd->click();
        tmrClose->start();
    }
}

void Twlddscfom::FormClose()
{
    // Covers a close that comes before the tick; a timer left running would call Close on a later
    // showing.
    tmrClose->stop();
    // The next order starts without this one's remark and courier.
    strZDREmarks.clear();
    edscr->clear();
    labfwybh->clear();
}

void Twlddscfom::tmrCloseTimer()
{
    // A QTimer repeats until stopped, so it is stopped before Close to let a single tick do the
    // work.
    tmrClose->stop();
    Close();
}

void Twlddscfom::bscrClick()
{
    // The name directs the choice to this form. It is cleared after the modal showing because an
    // empty value stands for the delivery information form.
    GstrCourierPickerCaller = QStringLiteral("wlddscfom");
    ShowCourierPicker(this);
    GstrCourierPickerCaller.clear();
}

void Twlddscfom::bfhClick()
{
    Close();
}

void Twlddscfom::bqdClick()
{
    // Only the send-out status asks; an accepted order goes on without a question. The hidden job
    // number decides the wording: blank, or spaces alone, brings the question for a missing
    // courier.
    if (FstrStatus == OnlineText::SendOut &&
        !Dialogs::confirm(labfwybh->text().trimmed().isEmpty() ? DeliveryText::NoCourierQuestion
                                                               : DeliveryText::CourierQuestion,
                          GMessageTexts[0]))
        return;
    // The order is read back from the labels, so their texts are input to the send-out and not
    // mere display. The requested time, code, invoice title and delivery wishes are shown but not
    // passed on.
    TOnlineOrderShown order;
    order.status = FstrStatus;
    order.orderNum = txtdh->text();
    order.total = txtss->text();
    order.customer = txtkh->text();
    order.phone = txtdhhm->text();
    order.orderTime = txtdcsj->text();
    order.address = txtdz->text();
    order.fee = txtscf->text();
    order.remarks = strZDREmarks;
    order.courierNo = labfwybh->text();
    order.courierName = edscr->text();
    auto done = SendOutOnlineOrder(order);
    // On failure the form stays open under the send-out status, with the courier still chosen.
    if (!done) {
        Dialogs::error(done.message(), GMessageTexts[0]);
        return;
    }
    // An empty bill number means there is no counter bill to show, so the take-away screen is left
    // as it is. The second argument is a zero amount, rounded and formatted like other shown
    // money.
    if (FfrmTakeAwayForWlddsc && !done.value().counter.oddNumbers.isEmpty())
        FfrmTakeAwayForWlddsc->ShowCounterBill(done.value().counter, ShownMoney(GeneralRounding(Currency())));
    if (!done.value().notice.isEmpty())
        Dialogs::warning(done.value().notice, GMessageTexts[0]);
    Dialogs::information(done.value().message, GMessageTexts[0]);
    // An accepted order closes through tmrClose, after its showing.
    if (FstrStatus != OnlineText::Accept)
        Close();
}
