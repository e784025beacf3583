/*
 * Runs the modal collection of a delivery bill on this workstation: payment rows, a member tab,
 * discounts and the final settlement. The caller puts the bill number into txtjzdh before showing;
 * FormShow copies it to m_bill, and bill() builds from it what the money functions work on. After
 * those functions have changed the bill, loadPayments rereads the rows and bfkzlClick the totals,
 * so the form does no sums of its own. holdInput keeps a second action out while a service call
 * runs, and m_done tells FormCloseQuery whether the bill was already settled or cancelled.
 */
#include "scjzfrm.h"

#include "CheckOutControls.h"
#include "CheckOutExtras.h"
#include "CheckOutPayments.h"
#include "DeliveryCounter.h"
#include "Dialogs.h"
#include "DineInSettlement.h"
#include "FkdData.h"
#include "GlobalVal.h"
#include "KeySimulation.h"
#include "MemberTab.h"
#include "dhkxzfrm.h"
#include "transferInfoService.h"
#include "untDataBase.h"
#include "wnfree.h"
#include "wnok.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QVBoxLayout>

Tscjzfom* scjzfom = nullptr;

namespace {

QPushButton* button(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    // An auto-default button in a dialog would take Enter; with this off, Enter is left to the
    // entry, where eventFilter decides what it does.
    b->setAutoDefault(false);
    b->setMinimumSize(96, 48);
    return b;
}

QLabel* label(QWidget* parent, const char* name, const QString& text = {})
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

QLineEdit* edit(QWidget* parent, const char* name, bool readOnly = false)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setMinimumHeight(40);
    e->setReadOnly(readOnly);
    return e;
}

} // namespace

Tscjzfom::Tscjzfom(QWidget* parent)
    : TForm(parent), txtjzdh(label(this, "txtjzdh")), txtrls(label(this, "txtrls")),
      edys(edit(this, "edys", true)), edss(edit(this, "edss", true)), edyfje(edit(this, "edyfje", true)),
      txtzl(label(this, "txtzl", QStringLiteral("找零"))), edzl(edit(this, "edzl", true)),
      edje(edit(this, "edje")), pcjz(new QTabWidget(this)), qfkfs(new TQuery(this)),
      DBGridEh1(new QTableWidget(0, 3, this)), Combfkfs(new QComboBox(this)),
      btjfk(button(this, "btjfk", QStringLiteral("添加"))),
      bjsfk(button(this, "bjsfk", QStringLiteral("删除"))),
      bjz(button(this, "bjz", QStringLiteral("送餐收款"))),
      bqx(button(this, "bqx", QStringLiteral("暂不收款"))), panlsz(new QWidget(this)),
      checkfp(new QCheckBox(QStringLiteral("发票已开"), this)),
      r3(new QRadioButton(QStringLiteral("打印付款单"), this)),
      r1(new QRadioButton(QStringLiteral("不打印付款单"), this)), bfkzl(button(this, "bfkzl", {})),
      edzkl(edit(this, "edzkl")), edyhje(edit(this, "edyhje")),
      bzdzk(button(this, "bzdzk", QStringLiteral("整单折扣"))),
      bzdyh(button(this, "bzdyh", QStringLiteral("整单优惠"))),
      btnFreeOrder(button(this, "btnFreeOrder", QStringLiteral("免单"))),
      bqxZk(button(this, "bqxZk", QStringLiteral("暂不结账"))),
      bfhZk(button(this, "bfhZk", QStringLiteral("返回付款")))
{
    setObjectName(QStringLiteral("scjzfom"));
    setWindowTitle(QStringLiteral("送餐收款"));
    pcjz->setObjectName(QStringLiteral("pcjz"));
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setHorizontalHeaderLabels(
        {QStringLiteral("付款方式"), QStringLiteral("金额"), QStringLiteral("结算")});
    DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->verticalHeader()->hide();
    Combfkfs->setObjectName(QStringLiteral("Combfkfs"));
    panlsz->setObjectName(QStringLiteral("panlsz"));
    checkfp->setObjectName(QStringLiteral("checkfp"));
    r3->setObjectName(QStringLiteral("r3"));
    r1->setObjectName(QStringLiteral("r1"));
    // These stay out of sight but in use: bfkzl is clicked from code to recompute the totals,
    // checkfp is read as the invoice flag, and r3 against r1 decides whether a ticket is printed.
    for (QWidget* hidden : std::initializer_list<QWidget*>{checkfp, r3, r1, bfkzl})
        hidden->hide();

    // The payment tab; the member and discount tabs are pages of the same control.
    auto* payment = new QWidget(pcjz);
    auto* paymentLayout = new QVBoxLayout(payment);
    auto* amounts = new QGridLayout;
    amounts->addWidget(new QLabel(QStringLiteral("消费金额"), payment), 0, 0);
    amounts->addWidget(edys, 0, 1);
    amounts->addWidget(new QLabel(QStringLiteral("应付金额"), payment), 1, 0);
    amounts->addWidget(edss, 1, 1);
    amounts->addWidget(new QLabel(QStringLiteral("已付金额"), payment), 2, 0);
    amounts->addWidget(edyfje, 2, 1);
    amounts->addWidget(txtzl, 3, 0);
    amounts->addWidget(edzl, 3, 1);
    amounts->addWidget(new QLabel(QStringLiteral("付款方式"), payment), 4, 0);
    amounts->addWidget(Combfkfs, 4, 1);
    amounts->addWidget(new QLabel(QStringLiteral("付款金额"), payment), 5, 0);
    amounts->addWidget(edje, 5, 1);
    paymentLayout->addLayout(amounts);
    auto* rowButtons = new QHBoxLayout;
    rowButtons->addWidget(btjfk);
    rowButtons->addWidget(bjsfk);
    paymentLayout->addLayout(rowButtons);
    paymentLayout->addWidget(DBGridEh1);
    // The order of the addTab calls gives the indexes that the rest of the form uses: payment is
    // 0, and F3 reaches the discounts as count() - 1, which is 2 with these three. A tab added at
    // the end would take over F3.
    pcjz->addTab(payment, QStringLiteral("送餐收款[F1]"));
    pcjz->addTab(buildMemberTab(), QStringLiteral("会员消费[F2]"));
    auto* discount = new QWidget(pcjz);
    auto* discountLayout = new QGridLayout(discount);
    discountLayout->addWidget(new QLabel(QStringLiteral("折扣率"), discount), 0, 0);
    discountLayout->addWidget(edzkl, 0, 1);
    discountLayout->addWidget(bzdzk, 0, 2);
    discountLayout->addWidget(new QLabel(QStringLiteral("优惠金额"), discount), 1, 0);
    discountLayout->addWidget(edyhje, 1, 1);
    discountLayout->addWidget(bzdyh, 1, 2);
    discountLayout->addWidget(btnFreeOrder, 2, 2);
    discountLayout->addWidget(bfhZk, 3, 1);
    discountLayout->addWidget(bqxZk, 3, 2);
    pcjz->addTab(discount, QStringLiteral("折扣优惠[F3]"));

    auto* keys = new QGridLayout(panlsz);
    const QStringList captions = {QStringLiteral("7"),  QStringLiteral("8"),  QStringLiteral("9"),
                                  QStringLiteral("4"),  QStringLiteral("5"),  QStringLiteral("6"),
                                  QStringLiteral("1"),  QStringLiteral("2"),  QStringLiteral("3"),
                                  QStringLiteral("0"),  QStringLiteral("·"),  QStringLiteral("≮"),
                                  QStringLiteral("←┘"), QStringLiteral("Del")};
    for (int i = 0; i < captions.size(); ++i) {
        auto* key = new QPushButton(captions[i], panlsz);
        key->setObjectName(QStringLiteral("panlsz%1").arg(i));
        key->setFocusPolicy(Qt::NoFocus);
        key->setMinimumSize(64, 48);
        keys->addWidget(key, i / 3, i % 3);
        connect(key, &QPushButton::clicked, this, [this, caption = captions[i]] { panlszKey(caption); });
    }

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("单号:"), this));
    top->addWidget(txtjzdh);
    top->addWidget(new QLabel(QStringLiteral("日流水:"), this));
    top->addWidget(txtrls);
    top->addStretch();
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(bjz);
    bottom->addWidget(bqx);
    auto* body = new QHBoxLayout;
    body->addWidget(pcjz, 1);
    body->addWidget(panlsz);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(body);
    layout->addLayout(bottom);

    edje->installEventFilter(this);
    connect(bfkzl, &QPushButton::clicked, this, &Tscjzfom::bfkzlClick);
    connect(btjfk, &QPushButton::clicked, this, &Tscjzfom::btjfkClick);
    connect(bjsfk, &QPushButton::clicked, this, &Tscjzfom::bjsfkClick);
    connect(bjz, &QPushButton::clicked, this, &Tscjzfom::bjzClick);
    connect(bqx, &QPushButton::clicked, this, &Tscjzfom::bqxClick);
    connect(bzdzk, &QPushButton::clicked, this, &Tscjzfom::bzdzkClick);
    connect(bzdyh, &QPushButton::clicked, this, &Tscjzfom::bzdyhClick);
    connect(btnFreeOrder, &QPushButton::clicked, this, &Tscjzfom::btnFreeOrderClick);
    connect(bqxZk, &QPushButton::clicked, this, [this] {
        pcjz->setCurrentIndex(0);
        bqx->click();
    });
    connect(bfhZk, &QPushButton::clicked, this, [this] { pcjz->setCurrentIndex(0); });
    // A tab change empties the discount entries and the card entry; the member tab prepares its entry, the
    // payment tab focuses the amount.
    connect(pcjz, &QTabWidget::currentChanged, this, [this](int index) {
        // This handler needs memberTab, so it is connected only after buildMemberTab has run; the
        // first addTab already emits currentChanged.
        edzkl->clear();
        edyhje->clear();
        memberTab->Edsk->clear();
        memberTab->Edhybh->clear();
        if (index == CollectionTab::Member) {
            memberTab->btskClick();
        } else if (index == CollectionTab::Payment) {
            edje->setFocus();
            edje->selectAll();
        }
    });
    connect(Combfkfs, &QComboBox::currentIndexChanged, this, [this] {
        edje->setFocus();
        edje->selectAll();
    });
}

// The member tab with the delivery's ways: this workstation's lines and rows, no table on the rows, the
// fixed discount on every open line with money, Backspace in the card entry always back to the payment tab,
// F3 ignored in the password entry.
QWidget* Tscjzfom::buildMemberTab()
{
    TMemberTabRoutes routes;
    // The tab is built once in the constructor, when m_bill is still empty, so the site is made
    // anew on each request and picks up the bill of the current show.
    routes.site = [this] {
        TMemberConfirmSite site;
        site.oddNumbers = m_bill;
        site.fixedDiscountOnAllLines = true;
        site.coveredRule = false;
        site.machineNo = GstrMachineNo;
        return site;
    };
    routes.inform = [this](const QString& text) { ShowOneButtonNotice(text, this); };
    routes.confirm = [this](const QString& question) { return confirmed(question); };
    routes.hold = [this](bool held) { holdInput(held); };
    routes.showTab = [this](int tab) { pcjz->setCurrentIndex(tab); };
    routes.backspaceLeaves = [] { return true; };
    routes.confirmed = [this](const TMemberConfirmed&) {
        pcjz->setCurrentIndex(CollectionTab::Payment);
        loadPayments();
        bfkzl->click();
    };
    routes.trimPassword = true;
    routes.escapeEmptiesCard = true;
    routes.passwordTakesF3 = false;
    auto* leave = button(this, "bqx2", QStringLiteral("暂不结账"));
    bfhHy = button(this, "bfhHy", QStringLiteral("返回付款"));
    memberTab = new TMemberTab(std::move(routes), leave);
    connect(leave, &QPushButton::clicked, this, [this] {
        pcjz->setCurrentIndex(CollectionTab::Payment);
        bqx->click();
    });
    connect(bfhHy, &QPushButton::clicked, this, [this] { pcjz->setCurrentIndex(CollectionTab::Payment); });
    auto* page = new QWidget(pcjz);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(memberTab, 1);
    auto* ways = new QHBoxLayout;
    ways->addStretch();
    ways->addWidget(bfhHy);
    ways->addWidget(leave);
    layout->addLayout(ways);
    return page;
}

TCheckOutBill Tscjzfom::bill() const
{
    return DeliveryBill(m_bill, GstrMachineNo);
}

void Tscjzfom::FormShow()
{
    m_bill = txtjzdh->text().trimmed();
    m_done = false;
    FboolFreeOrder = false;
    btnFreeOrder->setVisible(GboolFreeOrderMethod == 1);
    edzkl->clear();
    edyhje->clear();
    Combfkfs->clear();
    auto methods = ReceptionMethods();
    if (!methods)
        Dialogs::error(methods.message(), GMessageTexts[0]);
    Combfkfs->addItems(methods.valueOr({}));
    if (Combfkfs->count() > 0)
        Combfkfs->setCurrentIndex(0);
    loadPayments();
    pcjz->setCurrentIndex(CollectionTab::Payment);
    memberTab->clearMemberFields();
    memberTab->pask->show();
    r1->setChecked(true);
    checkfp->setChecked(false);
    // r1 and r3 exclude each other as siblings, so this overrides the choice just made: with
    // Gintjzddy at 0 the ticket is printed, otherwise not. bjzClick forces r3 in the same case
    // again before it collects.
    if (Gintjzddy == 0)
        r3->setChecked(true);
    // Start values for the paid amount and the change: if the recomputation below fails,
    // bfkzlClick returns before writing figures, and those of the previous bill would stay.
    edyfje->setText(QStringLiteral("0"));
    edzl->clear();
    edje->setText(QStringLiteral("0"));
    bfkzl->click();
    edje->setFocus();
    edje->selectAll();
}

void Tscjzfom::bfkzlClick()
{
    auto totals = RecomputeCheckOutTotals(bill());
    if (!totals) {
        Dialogs::error(totals.message(), GMessageTexts[0]);
        return;
    }
    const TCheckOutTotals& t = totals.value();
    edys->setText(ShownMoney(t.Money));
    edss->setText(ShownMoney(t.Due));
    edyfje->setText(ShownMoney(GeneralRounding(t.Paid)));
    txtzl->setText(t.showPayCaption());
    edzl->setText(t.showPayText());
}

// Every row of the bill written on this workstation, open or settled.
void Tscjzfom::loadPayments()
{
    // The values bind by position: workstation first, then bill. Rows of the same bill written
    // elsewhere stay out of the grid and so cannot be picked for removal here.
    ReopenQuery(*qfkfs,
                QStringLiteral("select * from fkd where MachineNo = ? and OddNumbers = ? order by zj"),
                {GstrMachineNo, m_bill});
    CheckOutControls::showPaymentRows(*DBGridEh1, *qfkfs, {});
}

QString Tscjzfom::selectedPaymentKey() const { return CheckOutControls::selectedPaymentKey(*DBGridEh1); }

void Tscjzfom::btjfkClick()
{
    if (m_busy)
        return;
    // Nothing to add: the entry goes back to "0", on which the next Enter collects the bill
    // instead.
    if (edje->text().trimmed().isEmpty() || TypedAmount(edje->text()).isZero()) {
        edje->setText(QStringLiteral("0"));
        return;
    }
    const QString method = Combfkfs->currentText();
    // Three outcomes: an error is shown and the entry keeps its text for correction; no error but
    // nothing added resets it to "0" in silence; an added row refreshes grid and totals and
    // empties the entry. askAdministrator goes along so that AddPayment can ask for a sign-in
    // itself.
    auto added = AddPayment(bill(), CounterPaymentDefaults(), method, edje->text(), askAdministrator);
    if (!added) {
        refusal(added.message(), edje);
        return;
    }
    if (!added.value().added) {
        edje->setText(QStringLiteral("0"));
        return;
    }
    loadPayments();
    bfkzl->click();
    edje->clear();
}

void Tscjzfom::bjsfkClick()
{
    if (m_busy)
        return;
    const QString key = selectedPaymentKey();
    if (key.isEmpty())
        return;
    // Checked before the question, so the cashier is not asked to confirm a removal that would be
    // refused.
    if (Result removable = CanRemovePayment(key.toLongLong()); !removable) {
        Dialogs::information(removable.message(), GMessageTexts[0]);
        return;
    }
    if (!confirmed(CheckOutText::RemoveQuestion))
        return;
    TTransferInfoService rio;
    holdInput(true);
    auto removed = RemovePayment(rio, bill(), key.toLongLong());
    holdInput(false);
    if (!removed)
        Dialogs::error(removed.message(), GMessageTexts[0]);
    // Done after a failure as well, so that grid and totals show what is stored now and not what
    // the removal was meant to leave.
    loadPayments();
    bfkzl->click();
    // edys and edss hold the new totals only after bfkzl has run, so this has to follow it.
    if (FfrmTakeAwayForScjz)
        FfrmTakeAwayForScjz->ShowDeliveryTotals(edys->text(), edss->text());
    edje->clear();
}

void Tscjzfom::bjzClick()
{
    if (m_busy || !bjz->isEnabled())
        return;
    TTransferInfoService rio;
    TSettlementRequest request;
    request.counter.oddNumbers = m_bill;
    request.counter.invoiceIssued = checkfp->isChecked();
    request.method = Combfkfs->currentText();
    request.typedAmount = edje->text().trimmed().isEmpty() ? QStringLiteral("0") : edje->text();
    request.freeOrder = FboolFreeOrder;
    if (Gintjzddy == 0)
        r3->setChecked(true);
    request.printTicket = r3->isChecked();
    // The settlement can call this from inside SettleDeliveryBill, while the input is held;
    // holdInput disables only controls of this form, so the question can still be answered.
    request.confirm = [this] { return confirmed(SettlementText::CollectQuestion); };
    request.admin = askAdministrator;
    request.rio = &rio;

    bjz->setEnabled(false);
    holdInput(true);
    auto outcome = SettleDeliveryBill(request);
    holdInput(false);
    bjz->setEnabled(true);
    // Cleared whatever the outcome, so a free order that failed does not mark the next ordinary
    // collection.
    FboolFreeOrder = false;

    loadPayments();
    if (!outcome) {
        bfkzl->click();
        const QString& text = outcome.message();
        // Only these two refusals send the cashier back to the amount; nullptr leaves the focus
        // where it was.
        refusal(text, text == CheckOutText::NoMethod || text == SettlementText::NotEnough ? edje : nullptr);
        return;
    }
    const TSettlementOutcome& done = outcome.value();
    if (!done.settled) {
        bfkzl->click();
        edje->setFocus();
        return;
    }
    // Must precede Close, or FormCloseQuery would call CloseCounterCheckOut on a bill already
    // collected.
    m_done = true;
    for (const QString& notice : done.notices)
        Dialogs::information(notice, GMessageTexts[0]);
    // The bill is settled by now, so a ticket that failed is reported and the form closes all the
    // same.
    if (!done.ticket)
        Dialogs::error(done.ticket.message(), GMessageTexts[0]);
    if (FfrmTakeAwayForScjz) {
        if (GintOpenAccountBox == 1)
            FfrmTakeAwayForScjz->ClickCashDrawer();
        FfrmTakeAwayForScjz->ShowLastSale(done.lastSaleText);
    }
    Close();
}

// ---- The discount tab

TDiscountDialog Tscjzfom::discountDialog() const
{
    TDiscountDialog dialog;
    dialog.bill = bill();
    dialog.writeAfterDiscountPrice = true;
    dialog.texts = CounterDiscountTexts();
    dialog.confirm = [this](const QString& question) { return confirmed(question); };
    return dialog;
}

// Refusals are told apart by their text, so CounterDiscountTexts has to give the same wording here
// as it gave discountDialog. A cashier without the right loses the entry; after another refusal it
// stays for correction.
void Tscjzfom::discountRefused(const QString& text, QLineEdit* entry)
{
    const TDiscountTexts texts = CounterDiscountTexts();
    ShowOneButtonNotice(text, this);
    if (text == texts.noDiscountRight || text == texts.noReductionRight)
        entry->clear();
    entry->setFocus();
}

void Tscjzfom::discountGiven(const TDiscountDone& done, QLineEdit* entry, const QString& doneText)
{
    // Else a card payment above the new due would be paid out as cash change.
    if (done.lowerCardPayments) {
        // Lowered before bfkzl recomputes, so the paid amount and the change shown already count
        // the smaller card payments.
        TTransferInfoService rio;
        if (Result lowered = LowerCardPayments(rio, bill().oddNumbers, done.cardExcess, GstrMachineNo); !lowered)
            Dialogs::error(lowered.message(), GMessageTexts[0]);
    }
    ShowOneButtonNotice(doneText, this);
    entry->clear();
    bfkzl->click();
    pcjz->setCurrentIndex(0);
}

void Tscjzfom::bzdzkClick()
{
    if (m_busy)
        return;
    // The entry goes in as typed and is judged by GiveWholeBillDiscount. A result that is neither
    // an error nor applied leaves the entry and the tab as they were, so the cashier can try
    // again.
    auto done =
        GiveWholeBillDiscount(discountDialog(), CashierDiscountRights(), TDiscountState(), edzkl->text());
    if (!done) {
        discountRefused(done.message(), edzkl);
        return;
    }
    if (done.value().applied)
        discountGiven(done.value(), edzkl, TDiscountTexts().discountDone);
}

void Tscjzfom::bzdyhClick()
{
    if (m_busy)
        return;
    auto done =
        GiveWholeBillReduction(discountDialog(), CashierDiscountRights(), TDiscountState(), edyhje->text());
    if (!done) {
        discountRefused(done.message(), edyhje);
        return;
    }
    if (done.value().applied)
        discountGiven(done.value(), edyhje, TDiscountTexts().reductionDone);
}

// The rest paid by "免单" after an administrator signed in, and the bill collected at once.
void Tscjzfom::btnFreeOrderClick()
{
    if (m_busy)
        return;
    // Planned before the sign-in, so a bill that cannot be freed is turned away without calling an
    // administrator.
    auto rest = PlanFreeOrder(bill());
    if (!rest) {
        ShowOneButtonNotice(rest.message(), this);
        pcjz->setCurrentIndex(0);
        return;
    }
    if (!askAdministrator())
        return;
    auto row = AppendFreeOrderRow(bill(), CounterPaymentDefaults(), rest.value());
    loadPayments();
    if (!row) {
        Dialogs::error(row.message(), GMessageTexts[0]);
        return;
    }
    bfkzl->click();
    // bjzClick sends an empty entry as "0", so an amount typed earlier is not collected on top of
    // the free-order row.
    edje->clear();
    // click() returns after bjzClick has finished. That handler clears the flag itself, but not
    // when it returns early or when the button is disabled, which the reset after the click
    // covers.
    FboolFreeOrder = true;
    bjz->click();
    FboolFreeOrder = false;
}

void Tscjzfom::bqxClick()
{
    if (m_busy)
        return;
    if (!confirmed(CollectionText::CancelQuestion))
        return;
    TTransferInfoService rio;
    holdInput(true);
    auto left = CancelCounterCheckOut(rio, m_bill, GstrMachineNo);
    holdInput(false);
    if (!left) {
        Dialogs::error(left.message(), GMessageTexts[0]);
        loadPayments();
        bfkzl->click();
        return;
    }
    if (!left.value().notice.isEmpty())
        Dialogs::information(left.value().notice, GMessageTexts[0]);
    // Keeps FormCloseQuery from running CloseCounterCheckOut after the cancel has done its work.
    m_done = true;
    Close();
}

// Lets the form close, but not during a service call. When neither bjz nor bqx finished the bill,
// as after closing the window by its frame, CloseCounterCheckOut runs first; an error or notice is
// shown and the form closes anyway. With no bill number the call is skipped.
bool Tscjzfom::FormCloseQuery()
{
    if (m_busy)
        return false;
    if (!m_done && !m_bill.isEmpty()) {
        TTransferInfoService rio;
        holdInput(true);
        auto left = CloseCounterCheckOut(rio, m_bill, GstrMachineNo);
        holdInput(false);
        if (!left)
            Dialogs::error(left.message(), GMessageTexts[0]);
        else if (!left.value().notice.isEmpty())
            Dialogs::information(left.value().notice, GMessageTexts[0]);
    }
    return true;
}

void Tscjzfom::FormClose()
{
    m_done = false;
    qfkfs->close();
}

// m_busy is a plain flag and no counter: the first release ends the hold, so holds must not be
// nested. The flag is needed besides the disabled controls because bjz is not among them and
// FormCloseQuery tests it.
void Tscjzfom::holdInput(bool held)
{
    m_busy = held;
    pcjz->setEnabled(!held);
    panlsz->setEnabled(!held);
    bqx->setEnabled(!held);
}

// Without dhkxzfom a plain dialog asks instead. Only 1 in GintConfirmResult counts as yes, so
// another value declines.
bool Tscjzfom::confirmed(const QString& question) const
{
    if (!dhkxzfom)
        return Dialogs::confirm(question, GMessageTexts[0]);
    dhkxzfom->dh->setText(question);
    dhkxzfom->ShowModal();
    return GintConfirmResult == 1;
}

void Tscjzfom::refusal(const QString& text, QWidget* focus)
{
    Dialogs::information(text, GMessageTexts[0]);
    // The focus moves after the message has closed; the text is selected so that the next digit
    // replaces it.
    if (focus) {
        focus->setFocus();
        if (auto* line = qobject_cast<QLineEdit*>(focus))
            line->selectAll();
    }
}

bool Tscjzfom::askAdministrator()
{
    // Cleared first, because a sign-in from an earlier request would otherwise still count when
    // this dialog is left without one. With no frmfree the answer is no.
    GboolAdminAuthorised = false;
    if (!frmfree)
        return false;
    frmfree->ShowModal();
    return GboolAdminAuthorised;
}

// Turns the caption of a pad key into a key press for the focused control. Digits add to 0x30, the
// code of "0": "7" gives 0x37. toInt returns 0 for text that is no number, so a new caption
// without a branch of its own would type "0".
void Tscjzfom::panlszKey(const QString& key)
{
    if (key == u"←┘")
        (void)SimulateKey(VK_RETURN);
    else if (key == u"≮")
        (void)SimulateKey(VK_BACK);
    else if (key == u"Del")
        (void)SimulateKey(VK_DELETE);
    else if (key == u"·")
        (void)SimulateKey(VK_OEM_PERIOD);
    else
        (void)SimulateKey(0x30 + key.toInt());
}

// edje takes the digits, one ".", Backspace and Enter; Enter adds the amount, or collects when it is 0. F1,
// F2 and F3 choose the tabs.
bool Tscjzfom::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != edje || event->type() != QEvent::KeyPress)
        return TForm::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    switch (key->key()) {
    case Qt::Key_F1:
        pcjz->setCurrentIndex(0);
        return true;
    case Qt::Key_F2:
        pcjz->setCurrentIndex(CollectionTab::Member);
        return true;
    case Qt::Key_F3:
        pcjz->setCurrentIndex(pcjz->count() - 1);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // With "12.5" in the entry, Enter clicks btjfk, which adds the payment and empties the
        // entry; with "0" it clicks bjz to collect the bill. Returning true keeps the same Enter
        // from reaching the line edit or the form.
        if (TypedAmount(edje->text()).isZero())
            bjz->click();
        else
            btjfk->click();
        return true;
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Left:
    case Qt::Key_Right:
        return false;
    default:
        break;
    }
    const QString text = key->text();
    if (text.size() == 1 && text[0].isDigit())
        return false;
    // With "12.5" unselected a second "." is swallowed; when the selection covers the old point,
    // typing replaces it, so the new one passes.
    if (text == u"." && !edje->selectedText().contains(u'.') && edje->text().contains(u'.'))
        return true;
    if (text == u".")
        return false;
    // Keys not let through above stop here, among them letters, Tab and Home, so they do nothing
    // while edje has the focus.
    return true;
}
