/*
 * Shows a bill with its lines, collects who receives it and who carries it, and either saves that
 * on the delivery or hands it to the send-out confirmation. The caller fills txtdh, txtrls and
 * txtbz before ShowModal, and FfrmTakeAwayForSCXX for a send-out, because FormShow takes the bill
 * number and the mode from those labels. The customer is typed, picked or, in edit mode, loaded
 * from the stored delivery; the courier is picked or loaded. bqdClick checks the entries, asks,
 * and then branches on the mode.
 */
#include "scxxfrm.h"

#include "CheckOutTotals.h"
#include "DeliveryCounter.h"
#include "DeliveryRecords.h"
#include "Dialogs.h"
#include "GlobalVal.h"
#include "PrintGrid.h"
#include "khxzfrm.h"
#include "scqrfrm.h"
#include "scrxzfrm.h"
#include "untDataBase.h"

#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

Tscxxfom* scxxfom = nullptr;

namespace {

QPushButton* button(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setMinimumSize(110, 48);
    return b;
}

QLineEdit* edit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setMinimumHeight(36);
    return e;
}

QLabel* label(QWidget* parent, const char* name)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

// The selected row of the delivery grids: $003A93FF.
const QString SelectionStyle = QStringLiteral("QTableWidget::item:selected { background-color: #FF933A; }");

} // namespace

Tscxxfom::Tscxxfom(QWidget* parent)
    : TForm(parent), txtdh(label(this, "txtdh")), txtrls(label(this, "txtrls")), txtbz(label(this, "txtbz")),
      txtys(label(this, "txtys")), txtss(label(this, "txtss")), edkh(edit(this, "edkh")),
      eddh(edit(this, "eddh")), edsj(edit(this, "edsj")), eddz(edit(this, "eddz")),
      edscr(edit(this, "edscr")), labfwybh(label(this, "labfwybh")),
      d(PrintGrid(this, "d",
                  {QStringLiteral("序号"), QStringLiteral("品名"), QStringLiteral("状态"),
                   QStringLiteral("数量"), QStringLiteral("单价"), QStringLiteral("实收"),
                   QStringLiteral("口味"), QStringLiteral("金额"), QStringLiteral("单位"),
                   QStringLiteral("整单备注")})),
      dFooter(label(this, "dFooter")), bqd(button(this, "bqd", QStringLiteral("确定"))),
      bxzkh(button(this, "bxzkh", QStringLiteral("选择客户"))),
      bscr(button(this, "bscr", QStringLiteral("选择送餐人"))),
      bfh(button(this, "bfh", QStringLiteral("返回"))), qmx(new TQuery(this))
{
    setObjectName(QStringLiteral("scxxfom"));
    setWindowTitle(QStringLiteral("送餐信息"));
    qmx->setObjectName(QStringLiteral("qmx"));
    // The two hidden labels are storage: txtbz holds the mode that FormShow and bqdClick branch
    // on, labfwybh the job number of the courier named in edscr.
    txtbz->hide();
    labfwybh->hide();
    // The limit holds for setText as well as for typing, so a picked or loaded number is also cut
    // after 11 characters.
    edsj->setMaxLength(11);
    // Read-only keeps name and job number a pair: the courier picker and FormShow set both
    // together, while typing here would change the name and leave the old number in labfwybh.
    edscr->setReadOnly(true);
    // $003A93FF lists its bytes as blue 3A, green 93, red FF; the style sheet wants red first,
    // hence #FF933A.
    d->setStyleSheet(SelectionStyle);
    edkh->installEventFilter(this);
    edscr->installEventFilter(this);

    auto* head = new QHBoxLayout;
    head->addWidget(new QLabel(QStringLiteral("送餐单号"), this));
    head->addWidget(txtdh);
    head->addWidget(txtrls);
    head->addWidget(new QLabel(QStringLiteral("应收"), this));
    head->addWidget(txtys);
    head->addWidget(new QLabel(QStringLiteral("实收"), this));
    head->addWidget(txtss);
    head->addStretch(1);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("订餐客户"), edkh);
    form->addRow(QStringLiteral("联系电话"), eddh);
    form->addRow(QStringLiteral("手机"), edsj);
    form->addRow(QStringLiteral("地址"), eddz);
    form->addRow(QStringLiteral("送餐人"), edscr);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(bxzkh);
    buttons->addWidget(bscr);
    buttons->addStretch(1);
    buttons->addWidget(bqd);
    buttons->addWidget(bfh);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addWidget(d, 1);
    layout->addWidget(dFooter);
    layout->addLayout(form);
    layout->addLayout(buttons);
    resize(860, 640);

    connect(bqd, &QPushButton::clicked, this, &Tscxxfom::bqdClick);
    connect(bxzkh, &QPushButton::clicked, this, &Tscxxfom::bxzkhClick);
    connect(bscr, &QPushButton::clicked, this, &Tscxxfom::bscrClick);
    connect(bfh, &QPushButton::clicked, this, &Tscxxfom::bfhClick);
    // Enter goes on to the next edit, from the address to "确定".
    connect(edkh, &QLineEdit::returnPressed, eddh, [this] { eddh->setFocus(); });
    connect(eddh, &QLineEdit::returnPressed, edsj, [this] { edsj->setFocus(); });
    connect(edsj, &QLineEdit::returnPressed, eddz, [this] { eddz->setFocus(); });
    connect(eddz, &QLineEdit::returnPressed, bqd, [this] { bqd->setFocus(); });
}

bool Tscxxfom::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true ends the event here, so the edit does not also select a word on the double
    // click. Other events go on to the base class.
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == edkh) {
            bxzkhClick();
            return true;
        }
        if (watched == edscr) {
            bscrClick();
            return true;
        }
    }
    return TForm::eventFilter(watched, event);
}

void Tscxxfom::FormShow()
{
    const QString odd = txtdh->text().trimmed();
    // A failed read is reported but does not stop the showing: valueOr supplies default totals and
    // the rest of the form is still filled.
    auto totals = DeliveryTotals(odd);
    if (!totals)
        Dialogs::error(totals.message(), GMessageTexts[0]);
    const TDeliveryTotals sums = totals.valueOr({});
    txtys->setText(ShownMoney(sums.money));
    txtss->setText(ShownMoney(sums.paidIn));

    OpenDeliveryLines(*qmx, odd);
    d->setRowCount(0);
    // The footer is added up from the lines themselves, apart from the totals in the head, which
    // DeliveryTotals supplies. Two lines with numbers 2 and 1 and money 12.00 and 8.50 give number
    // 3 and money 20.50.
    double number = 0;
    Currency paidIn;
    Currency money;
    for (qmx->first(); qmx->active() && !qmx->eof(); qmx->next()) {
        number += qmx->fieldDouble(QStringLiteral("Number"));
        paidIn += qmx->fieldMoney(QStringLiteral("PaidIn"));
        money += qmx->fieldMoney(QStringLiteral("Money"));
        AppendGridRow(d, {QString::number(qmx->recNo() + 1), qmx->fieldString(QStringLiteral("ProductName")),
                          qmx->fieldString(QStringLiteral("Flag")),
                          QString::number(qmx->fieldDouble(QStringLiteral("Number"))),
                          qmx->fieldMoney(QStringLiteral("Price")).toString(2),
                          qmx->fieldMoney(QStringLiteral("PaidIn")).toString(2),
                          qmx->fieldString(QStringLiteral("Flavor")),
                          qmx->fieldMoney(QStringLiteral("Money")).toString(2),
                          qmx->fieldString(QStringLiteral("Unit")),
                          qmx->fieldString(QStringLiteral("OrderRemarks"))});
    }
    dFooter->setText(QStringLiteral("合计  数量 %1  实收 %2  金额 %3")
                         .arg(QString::number(number), paidIn.toString(2), money.toString(2)));

    // Outside edit mode, or when loading fails, info stays at its defaults. Writing it to the
    // edits regardless is what removes the previous bill's customer and courier from this reused
    // form.
    TDeliveryInfo info;
    if (txtbz->text() == DeliveryText::ModeEdit) {
        auto loaded = LoadDeliveryInfo(odd);
        if (!loaded)
            Dialogs::error(loaded.message(), GMessageTexts[0]);
        info = loaded.valueOr({});
    }
    edkh->setText(info.customer);
    eddh->setText(info.tel);
    edsj->setText(info.mobile);
    eddz->setText(info.address);
    labfwybh->setText(info.courierNo);
    edscr->setText(info.courierName);
    edkh->setFocus();
}

void Tscxxfom::FormClose()
{
    qmx->close();
}

// Lets a customer picker that holds this form as its caller write straight into the edits. The
// courier fields are left alone.
void Tscxxfom::WriteDeliveryCustomer(const TCustomer& customer)
{
    edkh->setText(customer.khNames);
    eddh->setText(customer.Tel);
    edsj->setText(customer.MobileTel);
    eddz->setText(customer.Address);
}

void Tscxxfom::bxzkhClick()
{
    if (!khxzfom)
        return;
    // Mode and caller are set before ShowModal so that they hold during the showing. FCaller is
    // taken back right afterwards, so the picker keeps no pointer to this form between showings.
    GstrCustomerPickMode = QStringLiteral("sc");
    khxzfom->FCaller = this;
    khxzfom->ShowModal();
    khxzfom->FCaller = nullptr;
    // A picker left without a choice leaves the four edits as they were.
    if (!khxzfom->FboolChosen)
        return;
    edkh->setText(khxzfom->FstrNames);
    eddh->setText(khxzfom->FstrTel);
    edsj->setText(khxzfom->FstrMobileTel);
    eddz->setText(khxzfom->FstrAddress);
}

void Tscxxfom::bscrClick()
{
    // With an empty caller the picker writes to scxxfom; the name of the online form left in here
    // would send the choice there instead.
    GstrCourierPickerCaller.clear();
    ShowCourierPicker(this);
}

void Tscxxfom::bqdClick()
{
    // The result carries one of two texts: on failure the reason, on success the question to
    // confirm. Only the missing customer moves the focus, to the edit that has to be filled.
    auto question = CheckDeliveryInfo(txtss->text(), edkh->text(), labfwybh->text());
    if (!question) {
        if (question.message() == DeliveryText::NoCustomer)
            edkh->setFocus();
        Dialogs::information(question.message(), GMessageTexts[0]);
        return;
    }
    // Declining leaves the form open with its entries and writes nothing.
    if (!Dialogs::confirm(question.value(), GMessageTexts[0]))
        return;
    TDeliveryInfo info;
    info.oddNumbers = txtdh->text().trimmed();
    info.customer = edkh->text().trimmed();
    info.tel = eddh->text().trimmed();
    info.mobile = edsj->text().trimmed();
    info.address = eddz->text().trimmed();
    info.courierNo = labfwybh->text().trimmed();
    info.courierName = edscr->text().trimmed();
    if (txtbz->text() == DeliveryText::ModeEdit) {
        // A failed save returns before Close, so the entries stay on screen for another try.
        if (Result edited = EditDeliveryInfo(info, GstrMachineNo); !edited) {
            Dialogs::error(edited.message(), GMessageTexts[0]);
            return;
        }
    } else {
        // Outside edit mode the customer goes to AddDeliveryCustomer before the confirmation
        // opens; if that fails, the send-out is not reached.
        TCustomer customer;
        customer.khNames = info.customer;
        customer.Tel = info.tel;
        customer.MobileTel = info.mobile;
        customer.Address = info.address;
        if (auto added = AddDeliveryCustomer(customer); !added) {
            Dialogs::error(added.message(), GMessageTexts[0]);
            return;
        }
        // The confirmation is filled completely before it is shown. It receives the edits' own
        // text, not the trimmed copies in info, and an empty whole-order remark when no take-away
        // screen is attached.
        if (txtbz->text() == DeliveryText::ModeSendOut && scqrfom) {
            scqrfom->edys->setText(txtys->text());
            scqrfom->edss->setText(txtss->text());
            scqrfom->txtjzdh->setText(txtdh->text());
            scqrfom->txtrls->setText(txtrls->text());
            scqrfom->edkh->setText(edkh->text());
            scqrfom->eddh->setText(eddh->text());
            scqrfom->edsj->setText(edsj->text());
            scqrfom->eddz->setText(eddz->text());
            scqrfom->labfwybh->setText(labfwybh->text());
            scqrfom->edscr->setText(edscr->text());
            scqrfom->labzdbz->setText(FfrmTakeAwayForSCXX ? FfrmTakeAwayForSCXX->CurrentOrderRemarks()
                                                          : QString());
            scqrfom->FfrmTakeAwayForScqr = FfrmTakeAwayForSCXX;
            scqrfom->ShowModal();
        }
    }
    // Reached after a saved edit, and also once the confirmation has been closed, whatever was
    // decided there.
    Close();
}

void Tscxxfom::bfhClick()
{
    Close();
}
