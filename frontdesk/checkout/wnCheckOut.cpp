#include "wnCheckOut.h"

#include "BoardOperations.h"
#include "CheckOutExtras.h"
#include "CheckOutPayments.h"
#include "Clock.h"
#include "DineInSettlement.h"
#include "Dialogs.h"
#include "FkdData.h"
#include "FunctionNotOpen.h"
#include "GlobalVal.h"
#include "cfdyfrm.h"
#include "jichengfrm.h"
#include "mainfrm.h"
#include "transferInfoService.h"
#include "untDataBase.h"
#include "wnAccountDetails.h"
#include "wnKeyBoardDoc.h"
#include "wnfree.h"

#include <QCursor>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QVBoxLayout>

TfrmCheckOut* frmCheckOut = nullptr;

namespace {

const QString MoreMethodsCaption = QStringLiteral("更多结账方式");
const QString ChosenStyle = QStringLiteral("QPushButton { color: red; }");
const QString OtherStyle = QStringLiteral("QPushButton { color: white; background-color: #3c6e9f; }");

QPushButton* button(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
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
    QFont font = e->font();
    font.setPixelSize(20);
    e->setFont(font);
    return e;
}

QString dishesText(double number) { return QString::number(number, 'g', 15); }

// The administrator's consent, through the shared dialog.
bool askAdministrator()
{
    GboolAdminAuthorised = false;
    if (!frmfree)
        return false;
    frmfree->ShowModal();
    return GboolAdminAuthorised;
}

// Keys that carry a character: only these pass in a money edit; control keys (arrows, Delete) pass anyway.
bool passesMoneyKey(const QKeyEvent& key, const QString& extra)
{
    const QString text = key.text();
    if (text.isEmpty() || !text.at(0).isPrint())
        return true;
    const QChar c = text.at(0);
    return (c >= u'0' && c <= u'9') || c == u'.' || extra.contains(c);
}

} // namespace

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
      pcjz(new QTabWidget(pnlSetAccounts)), pask(new QWidget(this)),
      dbgrdhMoneyM(new QTableWidget(0, 3, this)), qryMoneyM(new TQuery(this)),
      btnPaymentMethod1(button(this, "btnPaymentMethod1", {})),
      btnPaymentMethod2(button(this, "btnPaymentMethod2", {})),
      btnPaymentMethod3(button(this, "btnPaymentMethod3", {})),
      btnPaymentMethodMore(button(this, "btnPaymentMethodMore", MoreMethodsCaption)), pmPay(new QMenu(this)),
      ckbPrintingPaid(new QCheckBox(QStringLiteral("打印付款单"), this)),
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
    pnlDeskInfo->hide();
    pnlShowDishes->hide();
    pcjz->setObjectName(QStringLiteral("pcjz"));
    pask->setObjectName(QStringLiteral("pask"));
    dbgrdhMoneyM->setObjectName(QStringLiteral("dbgrdhMoneyM"));
    pmPay->setObjectName(QStringLiteral("pmPay"));
    ckbPrintingPaid->setObjectName(QStringLiteral("ckbPrintingPaid"));
    ckbPrintingPaid->setChecked(true);
    cbbJs->setObjectName(QStringLiteral("cbbJs"));
    cbbJs->setMinimumHeight(40);
    bqdkh->setToolTip(QStringLiteral("选择签单客户"));
    edtPay->setText(QStringLiteral("0"));
    pnlHidden->setObjectName(QStringLiteral("pnlHidden"));
    pnlHidden->hide();
    tmr->setObjectName(QStringLiteral("tmr"));
    tmr->setInterval(200);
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

    auto* paymentPage = new QWidget;
    buildPaymentTab(paymentPage);
    pcjz->addTab(paymentPage, QStringLiteral("付款方式[F1]"));
    // The member and discount tabs hold only their ways back and the free order for now.
    pcjz->addTab(tabWithWaysBack(new QWidget, btnCancelHy, btnBackHy), QStringLiteral("会员消费[F2]"));
    auto* discount = new QWidget;
    auto* discountLayout = new QHBoxLayout(discount);
    discountLayout->addWidget(btnFreeOrder);
    discountLayout->addStretch();
    pcjz->addTab(tabWithWaysBack(discount, btnCancelZk, btnBackZk), QStringLiteral("折扣优惠[F3]"));
    auto* credit = new QWidget;
    buildCreditTab(credit);
    pcjz->addTab(tabWithWaysBack(credit, btnCancelQd, btnBackQd), QStringLiteral("签单挂账"));
    auto* surcharge = new QWidget;
    buildSurchargeTab(surcharge);
    pcjz->addTab(tabWithWaysBack(surcharge, btnCancelJs, btnBackJs), QStringLiteral("加收项目"));
    pcjz->addTab(new QWidget, QStringLiteral("整单备注"));
    pcjz->setTabVisible(CheckOutTab::Remark, false);

    auto* confirm = new QHBoxLayout;
    confirm->addWidget(ckbPrintingPaid);
    confirm->addStretch();
    confirm->addWidget(suiImageButton1);
    confirm->addWidget(btnCheckout);
    confirm->addWidget(btnCancelA);

    auto* accounts = new QVBoxLayout(pnlSetAccounts);
    accounts->addLayout(info);
    accounts->addLayout(amounts);
    accounts->addWidget(pcjz, 1);
    accounts->addLayout(confirm);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(pnlSetAccounts, 1);
    layout->addWidget(pnlDeskInfo);
    layout->addWidget(pnlShowDishes);
    layout->addWidget(pnlHidden);

    edtPay->installEventFilter(this);
    edtjsje->installEventFilter(this);
    edtjsbl->installEventFilter(this);
    edqdkh->installEventFilter(this);
    // A touch anywhere but the amount closes the keypad first.
    for (QWidget* w : {static_cast<QWidget*>(dbgrdhMoneyM->viewport()), static_cast<QWidget*>(pcjz->tabBar()),
                       pnlSetAccounts})
        w->installEventFilter(this);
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
    connect(bjsfk, &QPushButton::clicked, this, &TfrmCheckOut::bjsfkClick);
    connect(suiButton1, &QPushButton::clicked, this, &TfrmCheckOut::bjsfkClick);
    connect(suiImageButton1, &QPushButton::clicked, this, &TfrmCheckOut::suiImageButton1Click);
    connect(pcjz, &QTabWidget::currentChanged, this, &TfrmCheckOut::pcjzChange);
    connect(tmr, &QTimer::timeout, this, &TfrmCheckOut::tmrTimer);
    connect(cbbJs, &QComboBox::textActivated, this, &TfrmCheckOut::cbbJsChange);
    connect(btnMoneys, &QPushButton::clicked, this, &TfrmCheckOut::btnMoneysClick);
    connect(btnBl, &QPushButton::clicked, this, &TfrmCheckOut::btnBlClick);
    connect(bqdkh, &QPushButton::clicked, this, &TfrmCheckOut::bqdkhClick);
    connect(btnAdd, &QPushButton::clicked, this, &TfrmCheckOut::btnAddClick);
    connect(bqdqr, &QPushButton::clicked, this, &TfrmCheckOut::bqdqrClick);
    connect(btnFreeOrder, &QPushButton::clicked, this, &TfrmCheckOut::btnFreeOrderClick);
    connect(edtPay, &QLineEdit::textEdited, this, &TfrmCheckOut::payEditChanged);
    for (QPushButton* cancel : {btnCancelHy, btnCancelZk, btnCancelQd, btnCancelJs})
        connect(cancel, &QPushButton::clicked, this, [this] {
            pcjz->setCurrentIndex(CheckOutTab::Payment);
            btnCancelA->click();
        });
    for (QPushButton* back : {btnBackHy, btnBackZk, btnBackQd, btnBackJs})
        connect(back, &QPushButton::clicked, this, &TfrmCheckOut::leaveToPayment);
}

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
    dbgrdhMoneyM->setFocusPolicy(Qt::NoFocus);
    dbgrdhMoneyM->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    pask->setParent(page);
    pask->move(72, 23);
    auto* methods = new QHBoxLayout;
    for (QPushButton* b : {btnPaymentMethod1, btnPaymentMethod2, btnPaymentMethod3, btnPaymentMethodMore}) {
        b->setParent(page);
        b->setFocusPolicy(Qt::NoFocus);
        b->setMinimumSize(120, 56);
        b->setStyleSheet(OtherStyle);
        methods->addWidget(b);
    }
    auto* remove = new QHBoxLayout;
    remove->addStretch();
    remove->addWidget(suiButton1);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(methods);
    layout->addWidget(dbgrdhMoneyM, 1);
    layout->addLayout(remove);
}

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

TCheckOutBill TfrmCheckOut::bill() const
{
    return FLstvDataCheckOut ? DineInBill(*FLstvDataCheckOut) : TCheckOutBill{};
}

// ---- Show -------------------------------------------------------------------------------------------------

void TfrmCheckOut::FormShow()
{
    FboolFreeOrder = false;
    FboolCheckOutOk = false;
    m_dialogOpenOnShow = GboolCheckoutDialogOpen;
    m_uploadingOnShow = GboolUploading;
    GboolCheckoutDialogOpen = true;
    GKeyTargetHandle = nullptr;
    FboolForFreeShow = false;
    GboolUploading = true;
    m_settling = false;
    pnlSetAccounts->setEnabled(true);
    btnCheckout->setEnabled(true);

    btnFreeOrder->setVisible(GboolFreeOrderMethod);
    pnlDeskInfo->hide();
    FboolIsCheckout = false;
    if (!FLstvDataCheckOut)
        return;
    const TLstvData& desk = *FLstvDataCheckOut;
    RzPanel1->setText(desk.strSerialNumber + u'|' + desk.strDeskName);
    RzPanel3->setText(QString::number(desk.intGuestNumber));
    RzPanel5->setText(desk.strOddNumbers);

    ShowDbgridData();

    const QSignalBlocker blocker(cbbJs);
    cbbJs->clear();
    auto items = SurchargeItems();
    if (items)
        cbbJs->addItems(items.value());
    else
        Dialogs::error(items.message(), GMessageTexts[0]);

    RefreshMoneyAndPaidIn();
    pnlSetAccounts->show();
    pnlShowDishes->hide();
    btninFrmiCheck->click();

    setWindowTitle(QStringLiteral("正餐结账"));
    strPaymentMoreiniCation = MoreMethodsCaption;
    btnPaymentMethodMore->setText(strPaymentMoreiniCation);
    btnPaymentMethod1->click();
}

void TfrmCheckOut::ShowDbgridData()
{
    const TLstvData& desk = *FLstvDataCheckOut;
    GstrServicerNo = desk.strServicerNo;
    GstrServicerName = desk.strServicerName;
    GintGuestNumber = desk.intGuestNumber;
    GstrGuestInfo = desk.strGuestInfo;
    GintOrderTimes = NextOrderTimes(desk.strOddNumbers).valueOr(1);
    GstrOrderTime = Clock::nowText();
    loadPayments();
    if (auto sums = OpenLineSums(bill())) {
        edtMoney->setText(ShownMoney(sums.value().Money));
        edtPaidIn->setText(ShownMoney(GeneralRounding(sums.value().RawPaidIn)));
    }
}

void TfrmCheckOut::btninFrmiCheckClick()
{
    pask->move(72, 23);
    pask->show();
    {
        const QSignalBlocker blocker(pcjz);
        pcjz->setCurrentIndex(CheckOutTab::Payment);
    }
    edtyfje->setText(QStringLiteral("0"));
    edtshowPay->clear();
    refreshQryXsmx();

    auto methods = ReceptionMethods();
    if (!methods)
        Dialogs::error(methods.message(), GMessageTexts[0]);
    const QStringList names = methods.valueOr({});
    QPushButton* quick[] = {btnPaymentMethod1, btnPaymentMethod2, btnPaymentMethod3};
    for (int i = 0; i < 3; ++i) {
        quick[i]->setText(i < names.size() ? names[i] : QString());
        quick[i]->setVisible(!quick[i]->text().isEmpty());
    }
    if (FboolOneTimeCreate) {
        for (int row = 3; row < names.size(); ++row) {
            auto* item = new QAction(names[row], pmPay);
            item->setObjectName(QStringLiteral("miPaymentMethod%1mi").arg(row + 1));
            pmPay->addAction(item);
            m_moreItems.append(item);
        }
        btnPaymentMethodMore->setVisible(!m_moreItems.isEmpty());
        FboolOneTimeCreate = false;
    }

    loadPayments();
    {
        const QSignalBlocker blocker(cbbJs);
        cbbJs->setCurrentIndex(-1);
    }
    edtjsje->clear();
    edtjsbl->clear();
    edqdkh->clear();
    edtPay->setText(QStringLiteral("0"));
    if (auto totals = RecomputeCheckOutTotals(bill(), false))
        showTotals(totals.value(), false);
    else
        Dialogs::error(totals.message(), GMessageTexts[0]);
    edtPay->setText(QStringLiteral("0"));
    focusPay();
}

// ---- Totals and the payment list ----------------------------------------------------------------------------

void TfrmCheckOut::btnbfkzlClick()
{
    auto totals = RecomputeCheckOutTotals(bill());
    if (!totals) {
        Dialogs::error(totals.message(), GMessageTexts[0]);
        return;
    }
    showTotals(totals.value(), true);
}

void TfrmCheckOut::showTotals(const TCheckOutTotals& totals, bool billScreenLabels)
{
    edtMoney->setText(ShownMoney(totals.Money));
    edtPaidIn->setText(ShownMoney(totals.Due));
    if (billScreenLabels && FfrmAccountDetailsForCheckOut) {
        FfrmAccountDetailsForCheckOut->lblMoney->setText(edtMoney->text());
        FfrmAccountDetailsForCheckOut->lblPaidIn->setText(edtPaidIn->text());
        FfrmAccountDetailsForCheckOut->lblDishesNum->setText(dishesText(totals.DishesNum));
    }
    edtyfje->setText(ShownMoney(totals.Paid));
    rzpnltxtzl->setText(totals.showPayCaption());
    edtshowPay->setText(totals.showPayText());
    edtPay->clear();
    if (pcjz->currentIndex() == CheckOutTab::Payment && edtPay->isVisible())
        edtPay->setFocus();
}

void TfrmCheckOut::loadPayments()
{
    const QString current = selectedPaymentKey();
    if (!FLstvDataCheckOut)
        return;
    SetPaymentList(*qryMoneyM, FLstvDataCheckOut->strSerialNumber, FLstvDataCheckOut->strOddNumbers);
    if (!qryMoneyM->open())
        qryMoneyM->close();
    const int count = qryMoneyM->active() ? qryMoneyM->recordCount() : 0;
    dbgrdhMoneyM->setRowCount(count);
    int select = count - 1;
    for (int row = 0; row < count; ++row) {
        qryMoneyM->moveTo(row);
        const TPaymentRow payment = PaymentRowFromQuery(*qryMoneyM);
        auto* method = new QTableWidgetItem(payment.PaymentMethod);
        method->setData(Qt::UserRole, payment.zj);
        dbgrdhMoneyM->setItem(row, 0, method);
        dbgrdhMoneyM->setItem(row, 1, new QTableWidgetItem(ShownMoney(payment.PaymentMoney)));
        dbgrdhMoneyM->setItem(row, 2, new QTableWidgetItem(QString::number(payment.Checkout)));
        if (QString::number(payment.zj) == current)
            select = row;
    }
    if (select >= 0)
        dbgrdhMoneyM->selectRow(select);
}

QString TfrmCheckOut::selectedPaymentKey() const
{
    const int row = dbgrdhMoneyM->currentRow();
    if (row < 0 || row >= dbgrdhMoneyM->rowCount() || !dbgrdhMoneyM->item(row, 0))
        return {};
    return dbgrdhMoneyM->item(row, 0)->data(Qt::UserRole).toString();
}

void TfrmCheckOut::refreshQryXsmx()
{
    if (FfrmAccountDetailsForCheckOut)
        FfrmAccountDetailsForCheckOut->refreshQryXsmx();
}

void TfrmCheckOut::RefreshMoneyAndPaidIn()
{
    if (!FfrmAccountDetailsForCheckOut)
        return;
    auto totals = BillScreenTotals(bill());
    if (!totals)
        return;
    FfrmAccountDetailsForCheckOut->lblMoney->setText(ShownMoney(totals.value().Money));
    FfrmAccountDetailsForCheckOut->lblPaidIn->setText(ShownMoney(totals.value().PaidIn));
    FfrmAccountDetailsForCheckOut->lblDishesNum->setText(dishesText(totals.value().DishesNum));
}

// ---- Payment methods and entry ------------------------------------------------------------------------------

QString TfrmCheckOut::chosenMethod() const
{
    switch (FintPaymentMethod) {
    case 1:
        return btnPaymentMethod1->text().trimmed();
    case 2:
        return btnPaymentMethod2->text().trimmed();
    case 3:
        return btnPaymentMethod3->text().trimmed();
    case 4:
        return btnPaymentMethodMore->text().trimmed();
    default:
        return {};
    }
}

void TfrmCheckOut::markMethod(QPushButton* chosen)
{
    for (QPushButton* b : {btnPaymentMethod1, btnPaymentMethod2, btnPaymentMethod3, btnPaymentMethodMore})
        b->setStyleSheet(b == chosen ? ChosenStyle : OtherStyle);
}

void TfrmCheckOut::btnPaymentMethodClick(int method)
{
    if (method > 1)
        closeKeypad();
    FintPaymentMethod = method;
    QPushButton* quick[] = {btnPaymentMethod1, btnPaymentMethod2, btnPaymentMethod3};
    markMethod(quick[method - 1]);
    btnPaymentMethodMore->setText(strPaymentMoreiniCation);
    focusPay();
}

void TfrmCheckOut::btnPaymentMethodMoreClick()
{
    closeKeypad();
    pmPay->popup(QCursor::pos());
}

void TfrmCheckOut::pmPayItemClick(QAction* item)
{
    if (!item)
        return;
    FintPaymentMethod = 4;
    markMethod(btnPaymentMethodMore);
    QString caption = item->text();
    if (const qsizetype accelerator = caption.indexOf(QStringLiteral("(&")); accelerator >= 0)
        caption.truncate(accelerator);
    caption.remove(u'&');
    btnPaymentMethodMore->setText(caption);
    focusPay();
}

void TfrmCheckOut::btnIncMoneyClick()
{
    if (!FLstvDataCheckOut)
        return;
    auto added = AddPayment(bill(), DineInPaymentDefaults(*FLstvDataCheckOut), chosenMethod(), edtPay->text(),
                            askAdministrator);
    if (!added) {
        if (added.message() == CheckOutText::DueTooLarge) {
            Dialogs::information(added.message(), GMessageTexts[0]);
            edtPaidIn->selectAll();
            edtPaidIn->setFocus();
        } else {
            reportFailure(added.message(), edtPay);
        }
        return;
    }
    if (!added.value().added) {
        if (chosenMethod() == FkdText::FreeOrder)
            edtPay->setText(QStringLiteral("0"));
        return;
    }
    loadPayments();
    btnbfkzl->click();
    edtPay->clear();
}

void TfrmCheckOut::bjsfkClick()
{
    closeKeypad();
    const QString key = selectedPaymentKey();
    if (dbgrdhMoneyM->rowCount() == 0 || key.isEmpty())
        return;
    if (Result removable = CanRemovePayment(key.toLongLong()); !removable) {
        Dialogs::information(removable.message(), GMessageTexts[0]);
        return;
    }
    if (!Dialogs::confirm(CheckOutText::RemoveQuestion, GMessageTexts[0]))
        return;
    auto removed = RemovePayment(bill(), key.toLongLong());
    if (!removed)
        Dialogs::error(removed.message(), GMessageTexts[0]);
    loadPayments();
    btnbfkzl->click();
}

void TfrmCheckOut::suiImageButton1Click()
{
    if (!FLstvDataCheckOut)
        return;
    suiImageButton1->setEnabled(false);
    if (!cfdyfom) {
        Dialogs::error(BoardMessages::NoPrintService, GMessageTexts[0]);
    } else {
        cfdyfom->edzh->setText(FLstvDataCheckOut->strSerialNumber);
        cfdyfom->eddh->setText(FLstvDataCheckOut->strOddNumbers);
        cfdyfom->edkd->setCurrentText(GstrAccountWidth);
        GstrPrintOrPreview = QStringLiteral("dy");
        if (const Result printed = cfdyfom->bzdClick(); !printed)
            Dialogs::error(printed.message(), GMessageTexts[0]);
        else if (!cfdyfom->FstrNotice.isEmpty())
            Dialogs::information(cfdyfom->FstrNotice, GMessageTexts[0]);
    }
    suiImageButton1->setEnabled(true);
}

// ---- The settlement -----------------------------------------------------------------------------------------

void TfrmCheckOut::btnCheckoutClick()
{
    if (m_settling || !FLstvDataCheckOut)
        return;
    closeKeypad();
    TTransferInfoService rio;
    TSettlementRequest request;
    request.desk = FLstvDataCheckOut;
    request.method = chosenMethod();
    request.typedAmount = edtPay->text();
    request.freeOrder = FboolFreeOrder;
    request.printTicket = ckbPrintingPaid->isChecked();
    request.creditCustomer = edqdkh->text();
    request.confirm = [] { return Dialogs::confirm(SettlementText::ConfirmQuestion, GMessageTexts[0]); };
    request.admin = askAdministrator;
    request.rio = &rio;

    // The cloud calls wait with the events running: meanwhile nothing of the dialog takes input or closes it.
    m_settling = true;
    btnCheckout->setEnabled(false);
    pnlSetAccounts->setEnabled(false);
    auto outcome = SettleDineInBill(request);
    pnlSetAccounts->setEnabled(true);
    btnCheckout->setEnabled(true);
    m_settling = false;

    if (!outcome) {
        loadPayments();
        btnbfkzl->click();
        reportFailure(outcome.message(), edtPay);
        return;
    }
    const TSettlementOutcome& done = outcome.value();
    if (!done.settled) {
        loadPayments();
        btnbfkzl->click();
        focusPay();
        return;
    }
    FboolIsCheckout = true;
    if (FfrmMainForCheckOut)
        FfrmMainForCheckOut->pnlBeforeBill->setText(done.lastSaleText);
    FboolCheckOutOk = true;
    for (const QString& notice : done.notices)
        Dialogs::information(notice, GMessageTexts[0]);
    if (!done.ticket)
        Dialogs::error(done.ticket.message(), GMessageTexts[0]);
    if (GintGuXinExport > 0 && jichengfom) {
        jichengfom->Edit1->setText(done.poleAmount);
        jichengfom->Button1->click();
        jichengfom->Edit2->setText(done.poleIndicator);
        jichengfom->Button2->click();
    }
    Close();
}

void TfrmCheckOut::reportFailure(const QString& text, QWidget* focus)
{
    Dialogs::information(text, GMessageTexts[0]);
    if (focus) {
        focus->setFocus();
        if (auto* line = qobject_cast<QLineEdit*>(focus))
            line->selectAll();
    }
}

// ---- Leaving ------------------------------------------------------------------------------------------------

void TfrmCheckOut::btnCancelAClick()
{
    if (m_settling || !FLstvDataCheckOut)
        return;
    if (!Dialogs::confirm(CheckOutText::CancelQuestion, GMessageTexts[0]))
        return;
    TTransferInfoService rio;
    auto left = CancelCheckOut(rio, *FLstvDataCheckOut);
    if (!left) {
        Dialogs::error(left.message(), GMessageTexts[0]);
        loadPayments();
        btnbfkzl->click();
        return;
    }
    if (!left.value().notice.isEmpty())
        Dialogs::information(left.value().notice, GMessageTexts[0]);
    refreshQryXsmx();
    RefreshMoneyAndPaidIn();
    dbgrdhMoneyM->setRowCount(0);
    qryMoneyM->close();
    btnbfkzl->click();
    m_leftByCancel = true;
    Close();
}

bool TfrmCheckOut::FormCloseQuery()
{
    if (m_settling)
        return false;
    closeKeypad();
    if (FLstvDataCheckOut && !FboolCheckOutOk && !m_leftByCancel) {
        TTransferInfoService rio;
        auto left = CloseCheckOut(rio, *FLstvDataCheckOut);
        if (!left)
            Dialogs::error(left.message(), GMessageTexts[0]);
        else if (!left.value().notice.isEmpty())
            Dialogs::information(left.value().notice, GMessageTexts[0]);
    }
    m_leftByCancel = false;
    GboolUploading = m_uploadingOnShow;
    GboolCheckoutDialogOpen = m_dialogOpenOnShow;
    return true;
}

void TfrmCheckOut::FormClose()
{
    tmr->stop();
    refreshQryXsmx();
}

// ---- Tabs, keys and the keypad ------------------------------------------------------------------------------

void TfrmCheckOut::pcjzChange(int index)
{
    closeKeypad();
    if (index == CheckOutTab::Payment)
        focusPay();
}

void TfrmCheckOut::leaveToPayment() { pcjz->setCurrentIndex(CheckOutTab::Payment); }

void TfrmCheckOut::focusPay()
{
    edtPay->selectAll();
    edtPay->setFocus();
}

void TfrmCheckOut::keyPressEvent(QKeyEvent* event)
{
    if (m_settling) {
        event->accept();
        return;
    }
    const int key = event->key();
    if (key >= Qt::Key_F1 && key <= Qt::Key_F4) {
        pcjz->setCurrentIndex(key - Qt::Key_F1);
        return;
    }
    TForm::keyPressEvent(event);
}

bool TfrmCheckOut::eventFilter(QObject* watched, QEvent* event)
{
    if (m_settling && (event->type() == QEvent::KeyPress || event->type() == QEvent::MouseButtonPress))
        return true;
    if (event->type() == QEvent::MouseButtonPress) {
        if (watched == edtPay) {
            Fint = 1;
            tmr->start();
            if (!FfrmKeyBoardDoc)
                QMetaObject::invokeMethod(this, &TfrmCheckOut::openKeypad, Qt::QueuedConnection);
        } else if (FfrmKeyBoardDoc) {
            closeKeypad();
        }
        return TForm::eventFilter(watched, event);
    }
    if (event->type() != QEvent::KeyPress)
        return TForm::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == edtPay)
        return payEditKey(key);
    if (watched == edtjsje || watched == edtjsbl) {
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            (watched == edtjsje ? btnMoneys : btnBl)->click();
            return true;
        }
        return !passesMoneyKey(*key, {});
    }
    if (watched == edqdkh && key->key() >= Qt::Key_F1 && key->key() <= Qt::Key_F3) {
        pcjz->setCurrentIndex(key->key() - Qt::Key_F1);
        return true;
    }
    return TForm::eventFilter(watched, event);
}

// The amount's keys: Enter adds the amount or, with none, settles; Esc leaves; "-" removes the chosen payment;
// "\", "g" and "G" settle; only digits, one ".", Backspace and those keys type.
bool TfrmCheckOut::payEditKey(QKeyEvent* key)
{
    switch (key->key()) {
    case Qt::Key_F2:
    case Qt::Key_F3:
        pcjz->setCurrentIndex(key->key() - Qt::Key_F1);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        closeKeypad();
        if (TypedAmount(edtPay->text()).isZero())
            btnCheckout->click();
        else
            btnIncMoney->click();
        return true;
    case Qt::Key_Escape:
        btnCancelA->click();
        return true;
    default:
        break;
    }
    const QString text = key->text();
    if (text == u"-") {
        bjsfk->click();
        return true;
    }
    if (text == u"\\" || text == u"g" || text == u"G") {
        btnCheckout->click();
        return true;
    }
    if (!passesMoneyKey(*key, {}))
        return true;
    if (text == u"." && edtPay->text().remove(edtPay->selectedText()).contains(u'.'))
        return true;
    return false;
}

void TfrmCheckOut::payEditChanged()
{
    if (TypedAmountAccepted(edtPay->text()))
        return;
    Dialogs::information(CheckOutText::TypedTooLarge, GMessageTexts[0]);
    edtPay->clear();
    edtPay->setFocus();
}

void TfrmCheckOut::openKeypad()
{
    if (FfrmKeyBoardDoc || !isVisible() || m_settling)
        return;
    OpenKeyBoardDoc(FfrmKeyBoardDoc, this, edtPay, QCursor::pos());
}

void TfrmCheckOut::closeKeypad()
{
    CloseTouchKeypad(FfrmKeyBoardDoc);
}

void TfrmCheckOut::tmrTimer()
{
    tmr->stop();
    if (Fint == 1)
        focusPay();
}

// ---- Surcharges ---------------------------------------------------------------------------------------------

void TfrmCheckOut::cbbJsChange()
{
    auto amount = SurchargeDefaultAmount(cbbJs->currentText());
    edtjsje->setText(amount ? ShownMoney(amount.value()) : QStringLiteral("0"));
}

void TfrmCheckOut::btnMoneysClick()
{
    if (!FLstvDataCheckOut)
        return;
    auto line = PrepareSurchargeByAmount(DineInSurchargeSite(*FLstvDataCheckOut), cbbJs->currentText(),
                                         edtjsje->text());
    if (!line) {
        reportFailure(line.message(), line.message() == ExtrasText::ChooseItem ? static_cast<QWidget*>(cbbJs)
                                                                                : edtjsje);
        return;
    }
    if (!Dialogs::confirm(ExtrasText::SurchargeQuestion, GMessageTexts[0]))
        return;
    if (auto added = AppendSurchargeLine(line.value()); !added) {
        Dialogs::error(added.message(), GMessageTexts[0]);
        return;
    }
    refreshQryXsmx();
    if (FfrmAccountDetailsForCheckOut)
        FfrmAccountDetailsForCheckOut->RefreshMoneyAndpaidInNew();
    btnbfkzl->click();
    cbbJs->setCurrentIndex(-1);
    edtjsje->clear();
}

void TfrmCheckOut::btnBlClick()
{
    if (!FLstvDataCheckOut)
        return;
    auto line = PrepareSurchargeByPercentage(DineInSurchargeSite(*FLstvDataCheckOut), cbbJs->currentText(),
                                             edtjsbl->text(), TypedAmount(edtPaidIn->text()));
    if (!line) {
        reportFailure(line.message(), line.message() == ExtrasText::ChooseItem ? static_cast<QWidget*>(cbbJs)
                                                                                : edtjsbl);
        return;
    }
    if (!Dialogs::confirm(ExtrasText::SurchargeQuestion, GMessageTexts[0]))
        return;
    if (auto added = AppendSurchargeLine(line.value()); !added) {
        Dialogs::error(added.message(), GMessageTexts[0]);
        return;
    }
    refreshQryXsmx();
    if (FfrmAccountDetailsForCheckOut)
        FfrmAccountDetailsForCheckOut->RefreshMoneyAndpaidInNew();
    btnbfkzl->click();
    cbbJs->setCurrentIndex(-1);
    edtjsje->clear();
}

// ---- Signed credit and free order ---------------------------------------------------------------------------

void TfrmCheckOut::bqdkhClick() { applyPickedCustomer(QStringLiteral("zz"), false); }

void TfrmCheckOut::btnAddClick() { applyPickedCustomer(QStringLiteral("CheckOutzz"), true); }

void TfrmCheckOut::applyPickedCustomer(const QString& mode, bool addCustomer)
{
    GstrCustomerPickMode = mode;
    (void)addCustomer;
    ShowFunctionNotOpen();
}

void TfrmCheckOut::bqdqrClick()
{
    if (!FLstvDataCheckOut)
        return;
    auto plan = PlanSignedCredit(bill(), edqdkh->text());
    if (!plan) {
        Dialogs::information(plan.message(), GMessageTexts[0]);
        if (plan.message() == ExtrasText::PaidEnough)
            pcjz->setCurrentIndex(CheckOutTab::Payment);
        return;
    }
    if (!Dialogs::confirm(ExtrasText::CreditQuestion, GMessageTexts[0]))
        return;
    auto paid = ApplySignedCredit(bill(), DineInPaymentDefaults(*FLstvDataCheckOut), edqdkh->text(),
                                  plan.value());
    loadPayments();
    if (!paid) {
        Dialogs::error(paid.message(), GMessageTexts[0]);
        return;
    }
    edtyfje->setText(ShownMoney(paid.value()));
    pcjz->setCurrentIndex(CheckOutTab::Payment);
    btnCheckout->click();
}

void TfrmCheckOut::btnFreeOrderClick()
{
    if (!FLstvDataCheckOut)
        return;
    auto rest = PlanFreeOrder(bill());
    if (!rest) {
        Dialogs::information(rest.message(), GMessageTexts[0]);
        pcjz->setCurrentIndex(CheckOutTab::Payment);
        if (rest.message() == ExtrasText::FreeTooLarge) {
            edtPaidIn->selectAll();
            edtPaidIn->setFocus();
        }
        return;
    }
    if (!askAdministrator())
        return;
    auto row = AppendFreeOrderRow(bill(), DineInPaymentDefaults(*FLstvDataCheckOut), rest.value());
    loadPayments();
    if (!row) {
        Dialogs::error(row.message(), GMessageTexts[0]);
        return;
    }
    btnbfkzl->click();
    edtPay->clear();
    FboolFreeOrder = true;
    btnCheckout->click();
    FboolFreeOrder = false;
}

// ---- The bill screen's route --------------------------------------------------------------------------------

bool ShowCheckOutForBillScreen(TfrmAccountDetails& billScreen)
{
    if (!frmCheckOut)
        return false;
    frmCheckOut->FboolCheckOutOk = false;
    frmCheckOut->FLstvDataCheckOut = billScreen.FLstvDataAccDetFrm;
    frmCheckOut->FfrmAccountDetailsForCheckOut = &billScreen;
    frmCheckOut->FfrmMainForCheckOut = billScreen.FfrmMain;
    frmCheckOut->ShowModal();
    return frmCheckOut->FboolCheckOutOk;
}
