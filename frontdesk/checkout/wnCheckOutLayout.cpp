/*
 * Creates the checkout dialog's controls, arranges them in tabs and connects them to their
 * handlers. The initialiser list makes most of the controls, the build methods move them onto
 * their pages, and tabWithWaysBack adds the two exit buttons to the pages after the first. The
 * member tab comes from its own class, and the dialog keeps pointers to its controls. Event
 * filters and connections come last, since they need the finished set of widgets.
 */
#include "wnCheckOut.h"

#include "CheckOutControls.h"
#include "TouchKeypad.h"
#include "untDataBase.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>

// The dialog's controls and their places.

using CheckOutControls::button;
using CheckOutControls::combo;
using CheckOutControls::edit;
using CheckOutControls::label;

// Members are initialised in the order the class declares them, not in the order written here.
// pnlSetAccounts must therefore be declared before the labels and entries that take it as parent,
// and pnlHidden before the buttons created inside it.
TfrmCheckOut::TfrmCheckOut(QWidget* parent)
    : TForm(parent), pnlSetAccounts(new QWidget(this)), pnlDeskInfo(new QWidget(this)),
      pnlShowDishes(new QWidget(this)), Label1(label(pnlSetAccounts, "Label1", QStringLiteral("桌台"))),
      RzPanel1(label(pnlSetAccounts, "RzPanel1")),
      lblGuestNumber(label(pnlSetAccounts, "lblGuestNumber", QStringLiteral("人数"))),
      RzPanel3(label(pnlSetAccounts, "RzPanel3")),
      LabelOddNumbers(label(pnlSetAccounts, "LabelOddNumbers", QStringLiteral("单号"))),
      RzPanel5(label(pnlSetAccounts, "RzPanel5")), edtMoney(edit(pnlSetAccounts, "edtMoney", true)),
      edtPaidIn(edit(pnlSetAccounts, "edtPaidIn", true)),
      lblyfje(label(pnlSetAccounts, "lblyfje", QStringLiteral("已付"))),
      edtyfje(edit(pnlSetAccounts, "edtyfje", true)),
      rzpnltxtzl(label(pnlSetAccounts, "rzpnltxtzl", QStringLiteral("找零"))),
      edtshowPay(edit(pnlSetAccounts, "edtshowPay", true)), edtPay(edit(pnlSetAccounts, "edtPay")),
      pcjz(new QTabWidget(pnlSetAccounts)), dbgrdhMoneyM(new QTableWidget(0, 3, this)),
      qryMoneyM(new TQuery(this)), btnPaymentMethod1(button(this, "btnPaymentMethod1", {})),
      btnPaymentMethod2(button(this, "btnPaymentMethod2", {})),
      btnPaymentMethod3(button(this, "btnPaymentMethod3", {})),
      btnPaymentMethodMore(button(this, "btnPaymentMethodMore", CheckOutFormText::MoreMethods)),
      pmPay(new QMenu(this)), ckbPrintingPaid(new QCheckBox(QStringLiteral("打印付款单"), this)),
      suiButton1(button(this, "suiButton1", QStringLiteral("删除当前付款方式"))),
      suiImageButton1(button(this, "suiImageButton1", QStringLiteral("预结单"))),
      btnCheckout(button(this, "btnCheckout", QStringLiteral("结账确认"))),
      btnCancelA(button(this, "btnCancelA", QStringLiteral("暂不结账"))),
      btnCancelHy(button(this, "btnCancelHy", QStringLiteral("暂不结账"))),
      btnBackHy(button(this, "btnBackHy", QStringLiteral("返回付款"))),
      btnCancelZk(button(this, "btnCancelZk", QStringLiteral("暂不结账"))),
      btnBackZk(button(this, "btnBackZk", QStringLiteral("返回付款"))),
      btnCancelQd(button(this, "btnCancelQd", QStringLiteral("暂不结账"))),
      btnBackQd(button(this, "btnBackQd", QStringLiteral("返回付款"))),
      btnCancelJs(button(this, "btnCancelJs", QStringLiteral("暂不结账"))),
      btnBackJs(button(this, "btnBackJs", QStringLiteral("返回付款"))),
      btnFreeOrder(button(this, "btnFreeOrder", QStringLiteral("免单"))), edqdkh(edit(this, "edqdkh")),
      bqdkh(button(this, "bqdkh", QStringLiteral("添加"))),
      btnAdd(button(this, "btnAdd", QStringLiteral("新增客户"))),
      bqdqr(button(this, "bqdqr", QStringLiteral("签单确认"))), cbbJs(new QComboBox(this)),
      edtjsje(edit(this, "edtjsje")), btnMoneys(button(this, "btnMoneys", QStringLiteral("添加"))),
      edtjsbl(edit(this, "edtjsbl")), btnBl(button(this, "btnBl", QStringLiteral("添加"))),
      pnlHidden(new QWidget(this)), btninFrmiCheck(button(pnlHidden, "btninFrmiCheck", {})),
      btnbfkzl(button(pnlHidden, "btnbfkzl", {})), btnIncMoney(button(pnlHidden, "btnIncMoney", {})),
      bjsfk(button(pnlHidden, "bjsfk", QStringLiteral("删除当前付款方式"))), tmr(new QTimer(this))
{
    setObjectName(QStringLiteral("frmCheckOut"));
    setWindowTitle(QStringLiteral("正餐结账"));
    resize(900, 620);
    pnlSetAccounts->setObjectName(QStringLiteral("pnlSetAccounts"));
    pnlDeskInfo->setObjectName(QStringLiteral("pnlDeskInfo"));
    pnlShowDishes->setObjectName(QStringLiteral("pnlShowDishes"));
    // A hidden widget takes no room in a layout, so these two panels can stay in the main layout
    // without leaving a gap.
    pnlDeskInfo->hide();
    pnlShowDishes->hide();
    pcjz->setObjectName(QStringLiteral("pcjz"));
    dbgrdhMoneyM->setObjectName(QStringLiteral("dbgrdhMoneyM"));
    pmPay->setObjectName(QStringLiteral("pmPay"));
    ckbPrintingPaid->setObjectName(QStringLiteral("ckbPrintingPaid"));
    ckbPrintingPaid->setChecked(true);
    cbbJs->setObjectName(QStringLiteral("cbbJs"));
    cbbJs->setMinimumHeight(40);
    bqdkh->setToolTip(QStringLiteral("选择签单客户"));
    edtPay->setText(QStringLiteral("0"));
    pnlHidden->setObjectName(QStringLiteral("pnlHidden"));
    // The buttons in this panel have no visible place; other code calls click() on them, as the
    // discount and surcharge handlers do with btnbfkzl. That works on a hidden button but does
    // nothing on a disabled one, so they must stay enabled when code relies on them.
    pnlHidden->hide();
    tmr->setObjectName(QStringLiteral("tmr"));
    tmr->setInterval(200);
    // Starting a running timer restarts it, so several presses within 200 ms of each other end in
    // a single timeout, 200 ms after the last one.
    tmr->setSingleShot(true);

    for (QLabel* value : {RzPanel1, RzPanel3, RzPanel5}) {
        QFont font = value->font();
        font.setPixelSize(18);
        font.setBold(true);
        value->setFont(font);
    }

    auto* info = new QHBoxLayout;
    info->addWidget(Label1);
    info->addWidget(RzPanel1, 1);
    info->addWidget(lblGuestNumber);
    info->addWidget(RzPanel3);
    info->addWidget(LabelOddNumbers);
    info->addWidget(RzPanel5, 1);

    auto* amounts = new QGridLayout;
    amounts->addWidget(new QLabel(QStringLiteral("消费金额"), pnlSetAccounts), 0, 0);
    amounts->addWidget(edtMoney, 0, 1);
    amounts->addWidget(new QLabel(QStringLiteral("应收金额"), pnlSetAccounts), 0, 2);
    amounts->addWidget(edtPaidIn, 0, 3);
    amounts->addWidget(lblyfje, 1, 0);
    amounts->addWidget(edtyfje, 1, 1);
    amounts->addWidget(rzpnltxtzl, 1, 2);
    amounts->addWidget(edtshowPay, 1, 3);
    amounts->addWidget(new QLabel(QStringLiteral("付款金额"), pnlSetAccounts), 2, 0);
    amounts->addWidget(edtPay, 2, 1, 1, 3);

    // The order of the addTab calls fixes the tab indexes: payment 0, member 1, discount 2, credit
    // 3, surcharge 4, remark 5. The F1 to F3 keys and the CheckOutTab constants select tabs by
    // these numbers, so a new tab inserted in between would shift them.
    auto* paymentPage = new QWidget;
    buildPaymentTab(paymentPage);
    pcjz->addTab(paymentPage, QStringLiteral("付款方式[F1]"));
    pcjz->addTab(tabWithWaysBack(buildMemberTab(), btnCancelHy, btnBackHy), QStringLiteral("会员消费[F2]"));
    auto* discount = new QWidget;
    buildDiscountTab(discount);
    pcjz->addTab(tabWithWaysBack(discount, btnCancelZk, btnBackZk), QStringLiteral("折扣优惠[F3]"));
    auto* credit = new QWidget;
    buildCreditTab(credit);
    pcjz->addTab(tabWithWaysBack(credit, btnCancelQd, btnBackQd), QStringLiteral("签单挂账"));
    auto* surcharge = new QWidget;
    buildSurchargeTab(surcharge);
    pcjz->addTab(tabWithWaysBack(surcharge, btnCancelJs, btnBackJs), QStringLiteral("加收项目"));
    pcjz->addTab(new QWidget, QStringLiteral("整单备注"));
    // Hiding a tab keeps its index, and the tab must already exist when it is hidden.
    pcjz->setTabVisible(CheckOutTab::Remark, false);

    auto* accounts = new QVBoxLayout(pnlSetAccounts);
    accounts->addLayout(info);
    accounts->addLayout(amounts);
    accounts->addWidget(pcjz, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(pnlSetAccounts, 1);
    layout->addWidget(pnlDeskInfo);
    layout->addWidget(pnlShowDishes);
    layout->addWidget(pnlHidden);

    // The discount and member entries receive the same filter in their own build methods, because
    // they do not exist until those have run.
    edtPay->installEventFilter(this);
    edtjsje->installEventFilter(this);
    edtjsbl->installEventFilter(this);
    edqdkh->installEventFilter(this);
    // A touch anywhere but the amount closes the keypad first.
    for (QWidget* w : {static_cast<QWidget*>(dbgrdhMoneyM->viewport()), static_cast<QWidget*>(pcjz->tabBar()),
                       pnlSetAccounts})
        w->installEventFilter(this);
    // The search is recursive and finds the buttons that exist now, including those of the member
    // tab and the hidden panel. It has to come after the pages are built and added; a button
    // created later needs the filter installed separately.
    const QList<QPushButton*> buttons = findChildren<QPushButton*>();
    for (QPushButton* b : buttons)
        b->installEventFilter(this);

    connect(btninFrmiCheck, &QPushButton::clicked, this, &TfrmCheckOut::btninFrmiCheckClick);
    connect(btnbfkzl, &QPushButton::clicked, this, &TfrmCheckOut::btnbfkzlClick);
    connect(btnIncMoney, &QPushButton::clicked, this, &TfrmCheckOut::btnIncMoneyClick);
    connect(btnCheckout, &QPushButton::clicked, this, &TfrmCheckOut::btnCheckoutClick);
    connect(btnCancelA, &QPushButton::clicked, this, &TfrmCheckOut::btnCancelAClick);
    connect(btnPaymentMethod1, &QPushButton::clicked, this, [this] { btnPaymentMethodClick(1); });
    connect(btnPaymentMethod2, &QPushButton::clicked, this, [this] { btnPaymentMethodClick(2); });
    connect(btnPaymentMethod3, &QPushButton::clicked, this, [this] { btnPaymentMethodClick(3); });
    connect(btnPaymentMethodMore, &QPushButton::clicked, this, &TfrmCheckOut::btnPaymentMethodMoreClick);
    connect(pmPay, &QMenu::triggered, this, &TfrmCheckOut::pmPayItemClick);
    // The hidden bjsfk and the visible suiButton1 share one handler, so a click on either removes
    // a payment in the same way.
    connect(bjsfk, &QPushButton::clicked, this, &TfrmCheckOut::bjsfkClick);
    connect(suiButton1, &QPushButton::clicked, this, &TfrmCheckOut::bjsfkClick);
    connect(suiImageButton1, &QPushButton::clicked, this, &TfrmCheckOut::suiImageButton1Click);
    // Connected after the tabs are added, because adding the first tab already emits
    // currentChanged and would call pcjzChange in a half-built dialog.
    connect(pcjz, &QTabWidget::currentChanged, this, &TfrmCheckOut::pcjzChange);
    connect(tmr, &QTimer::timeout, this, &TfrmCheckOut::tmrTimer);
    connect(cbbJs, &QComboBox::currentIndexChanged, this, &TfrmCheckOut::cbbJsChange);
    connect(btnMoneys, &QPushButton::clicked, this, &TfrmCheckOut::btnMoneysClick);
    connect(btnBl, &QPushButton::clicked, this, &TfrmCheckOut::btnBlClick);
    connect(bqdkh, &QPushButton::clicked, this, &TfrmCheckOut::bqdkhClick);
    connect(btnAdd, &QPushButton::clicked, this, &TfrmCheckOut::btnAddClick);
    connect(bqdqr, &QPushButton::clicked, this, &TfrmCheckOut::bqdqrClick);
    connect(btnFreeOrder, &QPushButton::clicked, this, &TfrmCheckOut::btnFreeOrderClick);
    // textEdited reports typing only. Code that fills or clears edtPay with setText or clear does
    // not reach payEditChanged, whereas textChanged would call it for those as well.
    connect(edtPay, &QLineEdit::textEdited, this, &TfrmCheckOut::payEditChanged);
    for (QPushButton* cancel : {btnCancelHy, btnCancelZk, btnCancelQd, btnCancelJs})
        connect(cancel, &QPushButton::clicked, this, [this] {
            // The payment tab is selected first and btnCancelA then does the leaving, so every way
            // out ends in the same handler. Escape in a discount entry arrives here too, through
            // btnCancelZk.
            pcjz->setCurrentIndex(CheckOutTab::Payment);
            btnCancelA->click();
        });
    for (QPushButton* back : {btnBackHy, btnBackZk, btnBackQd, btnBackJs})
        connect(back, &QPushButton::clicked, this, &TfrmCheckOut::leaveToPayment);
}

// This body runs before the base class deletes the dialog's children, so an item that also has the
// dialog as parent is still deleted just once. The list must hold no item twice.
TfrmCheckOut::~TfrmCheckOut()
{
    // The more-methods items live as long as the dialog.
    qDeleteAll(m_moreItems);
}

void TfrmCheckOut::buildPaymentTab(QWidget* page)
{
    dbgrdhMoneyM->setHorizontalHeaderLabels(
        {QStringLiteral("付款方式"), QStringLiteral("付款金额"), QStringLiteral("结算")});
    dbgrdhMoneyM->verticalHeader()->hide();
    dbgrdhMoneyM->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgrdhMoneyM->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgrdhMoneyM->setSelectionMode(QAbstractItemView::SingleSelection);
    // Without a focus policy the grid, like the method buttons below, leaves the keyboard focus
    // where it was when pressed, so typing can go on in the amount.
    dbgrdhMoneyM->setFocusPolicy(Qt::NoFocus);
    dbgrdhMoneyM->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    auto* methods = new QHBoxLayout;
    for (QPushButton* b : {btnPaymentMethod1, btnPaymentMethod2, btnPaymentMethod3, btnPaymentMethodMore}) {
        b->setParent(page);
        b->setFocusPolicy(Qt::NoFocus);
        b->setMinimumSize(120, 56);
        methods->addWidget(b);
    }
    auto* remove = new QHBoxLayout;
    remove->addStretch();
    // This row belongs to no widget yet; suiButton1 becomes a child of the page when the row joins
    // the page's layout below.
    remove->addWidget(suiButton1);
    // The payment tab's own confirm and way out; the other tabs have theirs.
    auto* confirm = new QHBoxLayout;
    // Added ahead of the stretch so that the check box stays at the left while the three buttons
    // go to the right. The loop gives it the page as parent but skips it when adding, since it
    // already has its place.
    confirm->addWidget(ckbPrintingPaid);
    confirm->addStretch();
    for (QWidget* w :
         std::initializer_list<QWidget*>{ckbPrintingPaid, suiImageButton1, btnCheckout, btnCancelA}) {
        w->setParent(page);
        if (w != ckbPrintingPaid)
            confirm->addWidget(w);
    }
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(methods);
    layout->addWidget(dbgrdhMoneyM, 1);
    layout->addLayout(remove);
    layout->addLayout(confirm);
    methodButtons().mark(nullptr);
}

// The controls were created with the dialog as parent. Adding them to a layout installed on the
// page makes the page their parent, so no setParent call is needed here or in buildSurchargeTab.
void TfrmCheckOut::buildCreditTab(QWidget* page)
{
    auto* layout = new QGridLayout(page);
    layout->addWidget(new QLabel(QStringLiteral("签单客户"), page), 0, 0);
    layout->addWidget(edqdkh, 0, 1);
    layout->addWidget(bqdkh, 0, 2);
    layout->addWidget(btnAdd, 0, 3);
    layout->addWidget(bqdqr, 1, 1);
    layout->setRowStretch(2, 1);
}

// Two ways to add the chosen item: btnMoneys uses the fixed amount beside it and btnBl the
// percentage. The stretch on the empty row 3 keeps the rows above it together at the top.
void TfrmCheckOut::buildSurchargeTab(QWidget* page)
{
    auto* layout = new QGridLayout(page);
    layout->addWidget(new QLabel(QStringLiteral("加收项目"), page), 0, 0);
    layout->addWidget(cbbJs, 0, 1, 1, 2);
    layout->addWidget(new QLabel(QStringLiteral("加收金额"), page), 1, 0);
    layout->addWidget(edtjsje, 1, 1);
    layout->addWidget(btnMoneys, 1, 2);
    layout->addWidget(new QLabel(QStringLiteral("加收比例(%)"), page), 2, 0);
    layout->addWidget(edtjsbl, 2, 1);
    layout->addWidget(btnBl, 2, 2);
    layout->setRowStretch(3, 1);
}

TMemberTab* TfrmCheckOut::buildMemberTab()
{
    // The tab's "暂不结账" is bqx2: back to the payment tab, then the dialog's own way out.
    memberTab = new TMemberTab(memberTabRoutes(), btnCancelHy);
    // These are second pointers to controls the member tab created, so that the dialog's code can
    // reach them directly. They are valid only as long as memberTab lives, and a control added to
    // that class needs its own line here before the dialog can use it.
    pask = memberTab->pask;
    Label3 = memberTab->Label3;
    Edsk = memberTab->Edsk;
    lblMobile = memberTab->lblMobile;
    edtMobile = memberTab->edtMobile;
    rbCard = memberTab->rbCard;
    rbMobile = memberTab->rbMobile;
    Label5 = memberTab->Label5;
    pamm = memberTab->pamm;
    edmm = memberTab->edmm;
    panljfdx = memberTab->panljfdx;
    edjfdx = memberTab->edjfdx;
    Edhykl = memberTab->Edhykl;
    Edhybh = memberTab->Edhybh;
    Edhyxm = memberTab->Edhyxm;
    Combxb = memberTab->Combxb;
    Edhyye = memberTab->Edhyye;
    Edhyjf = memberTab->Edhyjf;
    Edhyxycs = memberTab->Edhyxycs;
    Combsfcz = memberTab->Combsfcz;
    Combzkxs = memberTab->Combzkxs;
    Edhyzkl = memberTab->Edhyzkl;
    Combsfjf = memberTab->Combsfjf;
    Edhyjfjs = memberTab->Edhyjfjs;
    Combsfxc = memberTab->Combsfxc;
    edhysycs = memberTab->edhysycs;
    combsfhyj = memberTab->combsfhyj;
    bskqr = memberTab->bskqr;
    btsk = memberTab->btsk;
    btqx = memberTab->btqx;
    btzw = memberTab->btzw;
    bqx2 = memberTab->bqx2;
    // Installed after the tab's own filter, so it runs first: no key while busy, a press closes the keypad.
    for (QLineEdit* e : {Edsk, edtMobile, edmm, edjfdx})
        e->installEventFilter(this);
    return memberTab;
}

// Puts the content above a right-aligned row with the back button left of the cancel button. The
// page is returned without a parent and addTab takes it over; until then the caller holds it. Each
// button can belong to one page only, so every tab needs its own pair.
QWidget* TfrmCheckOut::tabWithWaysBack(QWidget* content, QPushButton* cancel, QPushButton* back)
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(content, 1);
    auto* ways = new QHBoxLayout;
    ways->addStretch();
    ways->addWidget(back);
    ways->addWidget(cancel);
    layout->addLayout(ways);
    return page;
}
