/*
 * Builds the checkout dialog's widgets, stacks them into pages and connects their signals to the
 * handlers. The constructor creates the controls, the build functions move them onto the tabs, and
 * wire() runs last, so filling the dialog starts no handler. Some buttons and labels are never
 * shown: hidden buttons act as callable operations through click(), and hidden labels carry
 * discount state between handlers. The connections are direct calls within one thread, so a
 * click() made in code returns only after its handler has finished, and callers rely on that
 * order. Pages are found by index, which ties the order of the tabs to FastFoodTab.
 */
#include "kcjzfrm.h"

#include "CheckOutControls.h"
#include "DineInSettlement.h"
#include "MemberTab.h"
#include "untDataBase.h"
#include "wnok.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>

// The dialog's controls and their places.

using CheckOutControls::button;
using CheckOutControls::edit;
using CheckOutControls::grid;
using CheckOutControls::label;
using CheckOutControls::radio;

// Members are initialised in the order the header declares them, whatever the order written here.
// A panel that serves as a parent must therefore be declared before its children: pnlAmounts
// before edys, pnlOldSave before checkfp, pnlHidden before bfkzl. Moving one of those declarations
// below its children would hand them an uninitialised parent pointer. memberTab and bfhHy start as
// null and get their values in buildMemberTab().
Tkcjzfom::Tkcjzfom(QWidget* parent)
    : TForm(parent), txtjzdh(label(this, "txtjzdh")), txtrls(label(this, "txtrls")),
      txtjzdqzz(label(this, "txtjzdqzz")),
      RzFieldStatusGuestNumber(label(this, "RzFieldStatusGuestNumber", QStringLiteral("1"))),
      pnlAmounts(new QWidget(this)), edys(edit(pnlAmounts, "edys", true)),
      edss(edit(pnlAmounts, "edss", true)), edyfje(edit(pnlAmounts, "edyfje", true)),
      txtzl(label(pnlAmounts, "txtzl", QStringLiteral("找零"))), edzl(edit(pnlAmounts, "edzl", true)),
      edje(edit(this, "edje")), pcjz(new QTabWidget(this)), pask(new QWidget(this)), qfkfs(new TQuery(this)),
      DBGridEh1(grid(this, "DBGridEh1",
                     {QStringLiteral("付款方式"), QStringLiteral("金额"), QStringLiteral("结算")})),
      btnPaymentMethod1(button(this, "btnPaymentMethod1", {})),
      btnPaymentMethod2(button(this, "btnPaymentMethod2", {})),
      btnPaymentMethod3(button(this, "btnPaymentMethod3", {})),
      btnPaymentMethodMore(button(this, "btnPaymentMethodMore", {})), pmpay(new QMenu(this)),
      Combfkfs(new QComboBox(this)),
      suiButton19(button(this, "suiButton19", QStringLiteral("删除当前付款方式"))),
      bjz(button(this, "bjz", QStringLiteral("结账确认"))),
      bqx(button(this, "bqx", QStringLiteral("暂不结账"))),
      pal(label(this, "pal", QStringLiteral("正在计算 请稍候..."))), panlsz(new QWidget(this)),
      pnlOldSave(new QWidget(this)), checkfp(new QCheckBox(QStringLiteral("发票已开"), pnlOldSave)),
      r3(radio(pnlOldSave, "r3", QStringLiteral("打印付款单"))),
      r1(radio(pnlOldSave, "r1", QStringLiteral("不打印付款单"))),
      r2(radio(pnlOldSave, "r2", QStringLiteral("付款单预览"))),
      bgdzk(button(pnlOldSave, "bgdzk", QStringLiteral("80 %"))),
      b10(button(pnlOldSave, "b10", QStringLiteral("10"))),
      b20(button(pnlOldSave, "b20", QStringLiteral("20"))),
      b50(button(pnlOldSave, "b50", QStringLiteral("50"))),
      b100(button(pnlOldSave, "b100", QStringLiteral("100"))),
      bqxZk(button(this, "suiButton9", QStringLiteral("暂不结账"))),
      bfhZk(button(this, "suiButton10", QStringLiteral("返回付款"))),
      bqxQd(button(this, "suiButton11", QStringLiteral("暂不结账"))),
      bfhQd(button(this, "suiButton12", QStringLiteral("返回付款"))),
      bqxJs(button(this, "suiButton15", QStringLiteral("暂不结账"))),
      bfhJs(button(this, "suiButton16", QStringLiteral("返回付款"))), edzkl(edit(this, "edzkl")),
      edyhje(edit(this, "edyhje")), bzdzk(button(this, "bzdzk", QStringLiteral("折扣"))),
      bzdyh(button(this, "bzdyh", QStringLiteral("优惠"))),
      bqzzk(button(this, "bqzzk", QStringLiteral("强制折扣"))),
      btnFreeOrder(button(this, "btnFreeOrder", QStringLiteral("免单"))),
      labzk(label(this, "labzk", QStringLiteral("1"))), labyh(label(this, "labyh", QStringLiteral("0"))),
      bskcl(button(this, "bskcl", QStringLiteral("刷储值卡后处理"))), edqdkh(edit(this, "edqdkh")),
      bqdkh(button(this, "bqdkh", QStringLiteral("添加"))),
      bqdqr(button(this, "bqdqr", QStringLiteral("签单确认"))), combjs(new QComboBox(this)),
      edjsje(edit(this, "edjsje")), bjsxm(button(this, "bjsxm", QStringLiteral("添加"))),
      edjsbl(edit(this, "edjsbl")), bjsbl(button(this, "bjsbl", QStringLiteral("添加"))),
      grdzdbz(grid(this, "grdzdbz", {QStringLiteral("备注"), QStringLiteral("编号")})),
      labzdbz(label(this, "labzdbz")), qzdbz(new TQuery(this)),
      bxz(button(this, "bxz", QStringLiteral("选择"))),
      suiButton20(button(this, "suiButton20", QStringLiteral("清除"))),
      btnPageUp(button(this, "suiButton17", QStringLiteral("上翻页"))),
      btnPageDown(button(this, "suiButton18", QStringLiteral("下翻页"))),
      suiButton13(button(this, "suiButton13", QStringLiteral("确认"))),
      suiButton14(button(this, "suiButton14", QStringLiteral("暂不结账"))), pnlHidden(new QWidget(this)),
      bfkzl(button(pnlHidden, "bfkzl", {})), btjfk(button(pnlHidden, "btjfk", {})),
      bjsfk(button(pnlHidden, "bjsfk", QStringLiteral("删除当前付款方式"))), tmr(new QTimer(this))
{
    setObjectName(QStringLiteral("kcjzfom"));
    setWindowTitle(QStringLiteral("外卖结账"));
    resize(900, 640);
    pcjz->setObjectName(QStringLiteral("pcjz"));
    pask->setObjectName(QStringLiteral("pask"));
    pmpay->setObjectName(QStringLiteral("pmpay"));
    Combfkfs->setObjectName(QStringLiteral("Combfkfs"));
    Combfkfs->setEditable(true);
    Combfkfs->hide();
    btnPaymentMethodMore->hide();
    pnlAmounts->setObjectName(QStringLiteral("pnlAmounts"));
    // Disabling the panel disables its children too, so the four amount fields take neither typing
    // nor focus, while setText() from code still works on them.
    pnlAmounts->setEnabled(false); // display only
    checkfp->setObjectName(QStringLiteral("checkfp"));
    pnlOldSave->setObjectName(QStringLiteral("pnlOldSave"));
    pnlOldSave->hide();
    panlsz->setObjectName(QStringLiteral("panlsz"));
    // The waiting notice is added to no layout here, so it takes no room among the other controls.
    pal->hide();
    pal->setStyleSheet(
        QStringLiteral("QLabel { background: #fff8c0; border: 1px solid gray; padding: 16px; }"));
    combjs->setObjectName(QStringLiteral("combjs"));
    combjs->setMinimumHeight(40);
    bqdkh->setToolTip(QStringLiteral("选择签单客户"));
    qzdbz->setObjectName(QStringLiteral("qzdbz"));
    qfkfs->setObjectName(QStringLiteral("qfkfs"));
    // Set before wire() connects textChanged, so this first value does not run edjeChange().
    edje->setText(QStringLiteral("0"));
    pnlHidden->setObjectName(QStringLiteral("pnlHidden"));
    pnlHidden->hide();
    // These three were created as children of the dialog and go into no layout, so they would lie
    // loose in its corner if they were not moved under the hidden panel. The labels keep working
    // as storage for the discount rate and the reduction, and bskcl can still be clicked from
    // code, because click() needs an enabled button and not a visible one.
    labzk->setParent(pnlHidden);
    labyh->setParent(pnlHidden);
    bskcl->setParent(pnlHidden);
    tmr->setObjectName(QStringLiteral("tmr"));
    // One start gives one tmrTimer() call 200 ms later. Starting it again while it is pending
    // restarts the wait, so quick repeats end in a single call.
    tmr->setInterval(200);
    tmr->setSingleShot(true);

    // The group makes the three ticket choices exclude one another, whatever widgets they are
    // later placed on.
    auto* ticketChoice = new QButtonGroup(pnlOldSave);
    for (QRadioButton* r : {r3, r1, r2})
        ticketChoice->addButton(r);
    auto* oldSave = new QHBoxLayout(pnlOldSave);
    for (QWidget* w : std::initializer_list<QWidget*>{checkfp, r3, r1, r2, bgdzk, b10, b20, b50, b100})
        oldSave->addWidget(w);

    auto* info = new QHBoxLayout;
    info->addWidget(new QLabel(QStringLiteral("单号"), this));
    info->addWidget(txtjzdh, 1);
    info->addWidget(new QLabel(QStringLiteral("桌号"), this));
    info->addWidget(txtjzdqzz, 1);
    info->addWidget(new QLabel(QStringLiteral("人数"), this));
    info->addWidget(RzFieldStatusGuestNumber);
    info->addWidget(txtrls);

    auto* amounts = new QGridLayout(pnlAmounts);
    amounts->addWidget(new QLabel(QStringLiteral("消费金额"), pnlAmounts), 0, 0);
    amounts->addWidget(edys, 0, 1);
    amounts->addWidget(new QLabel(QStringLiteral("应收金额"), pnlAmounts), 0, 2);
    amounts->addWidget(edss, 0, 3);
    amounts->addWidget(new QLabel(QStringLiteral("已付"), pnlAmounts), 1, 0);
    amounts->addWidget(edyfje, 1, 1);
    amounts->addWidget(txtzl, 1, 2);
    amounts->addWidget(edzl, 1, 3);

    auto* entry = new QHBoxLayout;
    entry->addWidget(new QLabel(QStringLiteral("付款金额"), this));
    entry->addWidget(edje, 1);

    // The pages must be added in the order of the FastFoodTab constants, because the handlers
    // switch tabs by those numbers. For example the surcharge page is added fifth and so gets
    // index 4, which is FastFoodTab::Surcharge. A page inserted in between shifts the later ones
    // and needs the constants changed with it.
    auto* paymentPage = new QWidget;
    buildPaymentTab(paymentPage);
    pcjz->addTab(paymentPage, QStringLiteral("付款方式[F1]"));
    pcjz->addTab(buildMemberTab(), QStringLiteral("会员消费[F2]"));
    auto* discount = new QWidget;
    buildDiscountTab(discount);
    pcjz->addTab(tabWithWaysBack(discount, bqxZk, bfhZk), QStringLiteral("折扣优惠[F3]"));
    auto* credit = new QWidget;
    buildCreditTab(credit);
    pcjz->addTab(tabWithWaysBack(credit, bqxQd, bfhQd), QStringLiteral("签单挂账"));
    auto* surcharge = new QWidget;
    buildSurchargeTab(surcharge);
    pcjz->addTab(tabWithWaysBack(surcharge, bqxJs, bfhJs), QStringLiteral("加收项目"));
    auto* remark = new QWidget;
    buildRemarkTab(remark);
    pcjz->addTab(remark, QStringLiteral("整单备注"));
    buildKeypad();

    auto* left = new QVBoxLayout;
    left->addLayout(info);
    left->addWidget(pnlAmounts);
    left->addLayout(entry);
    left->addWidget(pcjz, 1);
    left->addWidget(pnlOldSave);
    auto* root = new QHBoxLayout(this);
    root->addLayout(left, 1);
    root->addWidget(panlsz);
    // Comes after the pages are added: the first addTab() moves the current index from -1 to 0 and
    // emits currentChanged, which would otherwise run pcjzChange() on a half-built dialog. It also
    // needs the controls to exist, since it connects them by pointer.
    wire();
}

// The controls were created with the dialog as parent, and the page's layout takes them over as
// its children. From then on they show and hide with the tab, while the member pointers stay
// valid. The other page builders work the same way.
void Tkcjzfom::buildPaymentTab(QWidget* page)
{
    auto* methods = new QVBoxLayout;
    for (QPushButton* b : {btnPaymentMethod1, btnPaymentMethod2, btnPaymentMethod3, btnPaymentMethodMore})
        methods->addWidget(b);
    methods->addWidget(Combfkfs);
    methods->addStretch(1);
    auto* actions = new QHBoxLayout;
    actions->addWidget(suiButton19);
    actions->addStretch(1);
    actions->addWidget(bjz);
    actions->addWidget(bqx);
    auto* layout = new QGridLayout(page);
    layout->addWidget(pask, 0, 0);
    layout->addLayout(methods, 0, 1);
    layout->addWidget(DBGridEh1, 0, 2);
    // The action row spans the three columns above it, and the stretch on column 2 gives spare
    // width to the payments grid, not to the method buttons.
    layout->addLayout(actions, 1, 0, 1, 3);
    layout->setColumnStretch(2, 1);
    DBGridEh1->setParent(page);
}

// Links the shared member tab to this dialog through callbacks, so TMemberTab needs no knowledge
// of Tkcjzfom. The callbacks capture this and so may run only while the dialog lives. Both buttons
// are connected here and not in wire(), because they are created here.
QWidget* Tkcjzfom::buildMemberTab()
{
    TMemberTabRoutes routes;
    // Builds the site anew at each call. The dialog outlives a single sale, so a bill number or
    // desk read once at construction would belong to no sale or to an earlier one.
    routes.site = [this] {
        TMemberConfirmSite site;
        site.oddNumbers = billNumber();
        site.rowDeskNo = CounterDeskNo(txtjzdqzz->text());
        site.fixedDiscountOnAllLines = true;
        site.coveredRule = false;
        return site;
    };
    routes.inform = [this](const QString& text) { ShowOneButtonNotice(text, this); };
    routes.confirm = [this](const QString& question) { return confirmed(question); };
    routes.hold = [this](bool held) { holdInput(held); };
    routes.showTab = [this](int tab) { pcjz->setCurrentIndex(tab); };
    routes.backspaceLeaves = [this] { return edyhje->text().isEmpty(); };
    // Brings the dialog up to date after a member payment. The paid sum is written after
    // RefreshSaleTotals(), so the confirmed value stands over whatever the refresh put there. The
    // payments are reloaded before bfkzl is clicked, so its handler works with the new rows
    // already in the grid.
    routes.confirmed = [this](const TMemberConfirmed& done) {
        RefreshSaleTotals();
        edyfje->setText(ShownMoney(done.paid));
        leaveToPayment();
        reopenTakeAwayLines();
        loadPayments();
        bfkzl->click();
    };
    routes.trimPassword = true;
    routes.escapeEmptiesCard = true;
    auto* leave = button(this, "bqx2", QStringLiteral("暂不结账"));
    bfhHy = button(this, "suiButton8", QStringLiteral("返回付款"));
    memberTab = new TMemberTab(std::move(routes), leave);
    // Returns to the payment view first and then clicks bqx, so leaving from here takes the same
    // route as the payment tab's own cancel button. wire() and suiButton14Click() use the same two
    // steps.
    connect(leave, &QPushButton::clicked, this, [this] {
        leaveToPayment();
        bqx->click();
    });
    connect(bfhHy, &QPushButton::clicked, this, &Tkcjzfom::leaveToPayment);
    return tabWithWaysBack(memberTab, leave, bfhHy);
}

// The rate and the reduction each have their own edit. The ordinary and the forced discount share
// edzkl, and only the button pressed tells them apart. Row 3 is empty and stretched, which keeps
// the controls at the top of the page.
void Tkcjzfom::buildDiscountTab(QWidget* page)
{
    bzdzk->setToolTip(QStringLiteral("整单折扣"));
    bzdyh->setToolTip(QStringLiteral("整单优惠"));
    bqzzk->setToolTip(QStringLiteral("强制折扣"));
    auto* layout = new QGridLayout(page);
    layout->addWidget(new QLabel(QStringLiteral("折扣率"), page), 0, 0);
    layout->addWidget(edzkl, 0, 1);
    layout->addWidget(bzdzk, 0, 2);
    layout->addWidget(bqzzk, 0, 3);
    layout->addWidget(new QLabel(QStringLiteral("优惠金额"), page), 1, 0);
    layout->addWidget(edyhje, 1, 1);
    layout->addWidget(bzdyh, 1, 2);
    layout->addWidget(btnFreeOrder, 2, 2);
    layout->setRowStretch(3, 1);
}

// bqdkh fills edqdkh through the customer picker, and bqdqr then books the name in that edit.
void Tkcjzfom::buildCreditTab(QWidget* page)
{
    auto* layout = new QGridLayout(page);
    layout->addWidget(new QLabel(QStringLiteral("签单客户"), page), 0, 0);
    layout->addWidget(edqdkh, 0, 1);
    layout->addWidget(bqdkh, 0, 2);
    layout->addWidget(bqdqr, 1, 2);
    layout->setRowStretch(2, 1);
}

// The amount and the percentage are two separate ways to add a surcharge, each with its own edit
// and button. Both use the item chosen in combjs, which spans the columns of the edits and buttons
// below it.
void Tkcjzfom::buildSurchargeTab(QWidget* page)
{
    auto* layout = new QGridLayout(page);
    layout->addWidget(new QLabel(QStringLiteral("加收项目"), page), 0, 0);
    layout->addWidget(combjs, 0, 1, 1, 2);
    layout->addWidget(new QLabel(QStringLiteral("加收金额"), page), 1, 0);
    layout->addWidget(edjsje, 1, 1);
    layout->addWidget(bjsxm, 1, 2);
    layout->addWidget(new QLabel(QStringLiteral("加收比例(%)"), page), 2, 0);
    layout->addWidget(edjsbl, 2, 1);
    layout->addWidget(bjsbl, 2, 2);
    layout->setRowStretch(3, 1);
}

// labzdbz is more than a display: it holds the remark being put together, and its text is what
// suiButton13 stores. Word wrap lets it grow over several lines, and the minimum height keeps its
// place visible while it is empty.
void Tkcjzfom::buildRemarkTab(QWidget* page)
{
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {bxz, suiButton20, btnPageUp, btnPageDown, suiButton13, suiButton14})
        buttons->addWidget(b);
    buttons->addStretch(1);
    labzdbz->setWordWrap(true);
    labzdbz->setMinimumHeight(40);
    auto* layout = new QGridLayout(page);
    layout->addWidget(labzdbz, 0, 0, 1, 2);
    layout->addWidget(grdzdbz, 1, 0);
    layout->addLayout(buttons, 1, 1);
    layout->setRowStretch(1, 1);
}

// A key passes its own caption to panlszKey(), so the caption is also the key's code. Changing a
// caption here needs the same change in that handler.
void Tkcjzfom::buildKeypad()
{
    auto* layout = new QGridLayout(panlsz);
    const QStringList keys = {QStringLiteral("7"),   QStringLiteral("8"), QStringLiteral("9"),
                              QStringLiteral("4"),   QStringLiteral("5"), QStringLiteral("6"),
                              QStringLiteral("1"),   QStringLiteral("2"), QStringLiteral("3"),
                              QStringLiteral("0"),   QStringLiteral("·"), QStringLiteral("≮"),
                              QStringLiteral("Del"), QStringLiteral("←┘")};
    for (int n = 0; n < keys.size(); ++n) {
        auto* key = new QPushButton(keys[n], panlsz);
        key->setObjectName(QStringLiteral("panlszKey%1").arg(n));
        // Without this, Enter pressed in the dialog could set off a keypad button as the default
        // button.
        key->setAutoDefault(false);
        // Pressing a key must not take the focus from the edit being filled.
        key->setFocusPolicy(Qt::NoFocus);
        key->setMinimumSize(64, 56);
        // Three keys to a row: key 10, the point, lands in row 3, column 1, and the fourteenth
        // key, n = 13, in row 4, column 1.
        layout->addWidget(key, n / 3, n % 3);
        // The caption is captured by value because keys is gone once this function returns.
        connect(key, &QPushButton::clicked, this, [this, text = keys[n]] { panlszKey(text); });
    }
}

// Puts the content above a right-aligned row holding the cancel and the back button, and returns
// the page without a parent. The caller must pass it to addTab(), which takes ownership. The
// buttons move from the dialog to the page when their row joins its layout. This function only
// places them and connects nothing.
QWidget* Tkcjzfom::tabWithWaysBack(QWidget* content, QPushButton* cancel, QPushButton* back)
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    content->setParent(page);
    layout->addWidget(content, 1);
    auto* ways = new QHBoxLayout;
    ways->addStretch(1);
    ways->addWidget(cancel);
    ways->addWidget(back);
    layout->addLayout(ways);
    return page;
}

// Must run exactly once per dialog: a second run would double the connections, and one click would
// then carry out its operation twice.
void Tkcjzfom::wire()
{
    connect(bfkzl, &QPushButton::clicked, this, &Tkcjzfom::bfkzlClick);
    connect(btjfk, &QPushButton::clicked, this, &Tkcjzfom::btjfkClick);
    connect(bjz, &QPushButton::clicked, this, &Tkcjzfom::bjzClick);
    connect(bqx, &QPushButton::clicked, this, &Tkcjzfom::bqxClick);
    // The hidden bjsfk and the visible suiButton19 share one handler, so deleting a payment works
    // the same from code and from the screen.
    connect(bjsfk, &QPushButton::clicked, this, &Tkcjzfom::bjsfkClick);
    connect(suiButton19, &QPushButton::clicked, this, &Tkcjzfom::bjsfkClick);
    // The numbers 1 to 3 are the quick-button values listed at FintPaymentMethod.
    connect(btnPaymentMethod1, &QPushButton::clicked, this, [this] { btnPaymentMethodClick(1); });
    connect(btnPaymentMethod2, &QPushButton::clicked, this, [this] { btnPaymentMethodClick(2); });
    connect(btnPaymentMethod3, &QPushButton::clicked, this, [this] { btnPaymentMethodClick(3); });
    connect(btnPaymentMethodMore, &QPushButton::clicked, this, &Tkcjzfom::btnPaymentMethodMoreClick);
    connect(pmpay, &QMenu::triggered, this, &Tkcjzfom::pmpayItemClick);
    connect(pcjz, &QTabWidget::currentChanged, this, &Tkcjzfom::pcjzChange);
    connect(tmr, &QTimer::timeout, this, &Tkcjzfom::tmrTimer);
    connect(edje, &QLineEdit::textChanged, this, &Tkcjzfom::edjeChange);
    connect(b10, &QPushButton::clicked, this, [this] { cashButtonClick(QStringLiteral("10")); });
    connect(b20, &QPushButton::clicked, this, [this] { cashButtonClick(QStringLiteral("20")); });
    connect(b50, &QPushButton::clicked, this, [this] { cashButtonClick(QStringLiteral("50")); });
    connect(b100, &QPushButton::clicked, this, [this] { cashButtonClick(QStringLiteral("100")); });
    for (QPushButton* cancel : {bqxZk, bqxQd, bqxJs}) {
        connect(cancel, &QPushButton::clicked, this, [this] {
            leaveToPayment();
            bqx->click();
        });
    }
    for (QPushButton* back : {bfhZk, bfhQd, bfhJs})
        connect(back, &QPushButton::clicked, this, &Tkcjzfom::leaveToPayment);
    connect(bzdzk, &QPushButton::clicked, this, &Tkcjzfom::bzdzkClick);
    connect(bzdyh, &QPushButton::clicked, this, &Tkcjzfom::bzdyhClick);
    connect(bqzzk, &QPushButton::clicked, this, &Tkcjzfom::bqzzkClick);
    connect(bskcl, &QPushButton::clicked, this, &Tkcjzfom::bskclClick);
    connect(btnFreeOrder, &QPushButton::clicked, this, &Tkcjzfom::btnFreeOrderClick);
    connect(bqdkh, &QPushButton::clicked, this, &Tkcjzfom::bqdkhClick);
    connect(bqdqr, &QPushButton::clicked, this, &Tkcjzfom::bqdqrClick);
    // Fires on changes made in code too, including the reset to -1 after a surcharge, which
    // combjsChange() has to ignore.
    connect(combjs, &QComboBox::currentIndexChanged, this, &Tkcjzfom::combjsChange);
    connect(bjsxm, &QPushButton::clicked, this, &Tkcjzfom::bjsxmClick);
    connect(bjsbl, &QPushButton::clicked, this, &Tkcjzfom::bjsblClick);
    // The table passes a row and a column that the handlers do not take. They read the current row
    // instead, so they also work when called without a click.
    connect(grdzdbz, &QTableWidget::cellClicked, this, &Tkcjzfom::grdzdbzClick);
    connect(grdzdbz, &QTableWidget::cellDoubleClicked, this, &Tkcjzfom::grdzdbzDblClick);
    connect(bxz, &QPushButton::clicked, this, &Tkcjzfom::bxzClick);
    connect(suiButton20, &QPushButton::clicked, this, &Tkcjzfom::suiButton20Click);
    connect(btnPageUp, &QPushButton::clicked, this, &Tkcjzfom::pageUpClick);
    connect(btnPageDown, &QPushButton::clicked, this, &Tkcjzfom::pageDownClick);
    connect(suiButton13, &QPushButton::clicked, this, &Tkcjzfom::suiButton13Click);
    connect(suiButton14, &QPushButton::clicked, this, &Tkcjzfom::suiButton14Click);
    // Key presses and other events of these controls pass through eventFilter() before the
    // controls see them. A new edit that needs the same key handling must be added to this list.
    for (QWidget* w :
         std::initializer_list<QWidget*>{edje, edzkl, edyhje, edjsje, edjsbl, DBGridEh1, btnPaymentMethod1,
                                         btnPaymentMethod2, btnPaymentMethod3, btnPaymentMethodMore})
        w->installEventFilter(this);
}
