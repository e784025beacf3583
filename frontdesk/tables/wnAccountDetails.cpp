/*
 * Runs the bill screen of one desk: it lists the bill's lines, adds dishes and set meals from
 * tiles, and leads to placing, returning, discounts, remarks, flavours and the checkout.
 * ShowForDesk stores the desk and the mode, and FormShow fills the screen from them. The handlers
 * change the stored bill through functions keyed by bill number or line key, then reload qryXsmx,
 * which the grid model reads, and the totals. A reload moves the current line, so a handler that
 * must stay on its line keeps the zj and calls selectLine afterwards. Closing goes through
 * FormCloseQuery and FormClose, which settle what is left open.
 */
#include "wnAccountDetails.h"

#include "BillLineGrid.h"
#include "BillReturn.h"
#include "BillScreen.h"
#include "BillScreenLayout.h"
#include "BoardOperations.h"
#include "Clock.h"
#include "DeskBoardPanel.h"
#include "DeskBoardView.h"
#include "Dialogs.h"
#include "FunctionNotOpen.h"
#include "GlobalVal.h"
#include "LineFlavor.h"
#include "OrderRemark.h"
#include "PlaceOrder.h"
#include "SetMealSwap.h"
#include "SingleItemOffer.h"
#include "cfdyfrm.h"
#include "jichengfrm.h"
#include "kczkyhfrm.h"
#include "lscfrm.h"
#include "mainfrm.h"
#include "tcfrm.h"
#include "tjkwfrm.h"
#include "tcghfrm.h"
#include "untDataBase.h"
#include "untDishesNumChange.h"
#include "wnCommonRoutines.h"
#include "wnok.h"
#include "zdbzfrm.h"

#include <QAction>
#include <QCursor>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScreen>
#include <QVBoxLayout>

TfrmAccountDetails* frmAccountDetails = nullptr;

namespace {

// Tiles are numbered row by row: index = row * 4 + column, so index 6 is row 1, column 2.
// fillTiles, the grid connections and the arrow keys in eventFilter convert with this same
// constant.
constexpr int TileColumns = 4;
// Takes the place of the main window's desk list height in placeScreen when the screen is shown
// without a main window.
constexpr int MinimumHeightWithoutMain = 472;

QLabel* label(QWidget* parent, const char* name, const QString& text = {})
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

QPushButton* button(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    b->setMinimumSize(80, 48);
    return b;
}

// The timer is not started here and repeats once started, as QTimer does by default. A handler
// that is to run once therefore has to stop its timer itself.
QTimer* timer(QObject* parent, const char* name, int intervalMs)
{
    auto* t = new QTimer(parent);
    t->setObjectName(QString::fromLatin1(name));
    t->setInterval(intervalMs);
    return t;
}

QTableWidget* tileGrid(QWidget* parent, const char* name, int columns, int tileWidth, int tileHeight)
{
    auto* grid = new QTableWidget(0, columns, parent);
    grid->setObjectName(QString::fromLatin1(name));
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setDefaultSectionSize(tileWidth);
    grid->verticalHeader()->setDefaultSectionSize(tileHeight);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Touching a tile leaves the keyboard focus where it is, so typing, the arrows and Enter keep
    // going to the search box and its event filter.
    grid->setFocusPolicy(Qt::NoFocus);
    return grid;
}

QTableWidgetItem* cell(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(Qt::AlignCenter);
    return item;
}

} // namespace

// C++ initialises members in the order of their declaration in the class, not of this list.
// GroupBox1, pnlrightB and pnlHidden must therefore stay declared ahead of the widgets that take
// them as parent.
TfrmAccountDetails::TfrmAccountDetails(QWidget* parent)
    : TForm(parent), GroupBox1(new QGroupBox(this)), lblDeskNo(label(GroupBox1, "lblDeskNo")),
      lblOddNumbers(label(GroupBox1, "lblOddNumbers")), lblStatus(label(GroupBox1, "lblStatus")),
      lblStartTime(label(GroupBox1, "lblStartTime")), lblGuestNumber(label(GroupBox1, "lblGuestNumber")),
      dbgrdhDishes(new QTableView(this)), dbgrdhDishesModel(new TBillLineModel(nullptr, this)),
      dbgrdhDishesFooter(new QTableWidget(1, LineGridColumn::Count, this)),
      lblDishesNum(label(this, "lblDishesNum")), lblMoney(label(this, "lblMoney")),
      lblPaidIn(label(this, "lblPaidIn")), lblYHMoney(label(this, "lblYHMoney")),
      suibtnClear(button(this, "suibtnClear", QStringLiteral("退菜"))),
      suiButton26(button(this, "suiButton26", QStringLiteral("单品优惠"))),
      suiButton27(button(this, "suiButton27", QStringLiteral("整单备注"))),
      btnOrder(button(this, "btnOrder", QStringLiteral("下单"))),
      tcgh(button(this, "tcgh", QStringLiteral("套餐更换"))),
      btnCheckOutok(button(this, "btnCheckOutok", QStringLiteral("结账"))), pnlrightB(new QWidget(this)),
      edtcx(new QLineEdit(pnlrightB)), btc(button(pnlrightB, "btc", QStringLiteral("显示套餐"))),
      suiButton1(button(pnlrightB, "suiButton1", QStringLiteral("返回"))),
      suiImageButton1(button(pnlrightB, "suiImageButton1", QStringLiteral("添加临时菜"))),
      suiImageButton2(button(pnlrightB, "suiImageButton2", QStringLiteral("键盘"))),
      lblCurDateWater(label(pnlrightB, "lblCurDateWater")), grddl(tileGrid(pnlrightB, "grddl", 1, 50, 68)),
      grdsp(tileGrid(pnlrightB, "grdsp", TileColumns, 90, 80)),
      grdtc(tileGrid(pnlrightB, "grdtc", TileColumns, 90, 80)), pnlHidden(new QWidget(this)),
      bxz(button(pnlHidden, "bxz", QStringLiteral("选  择"))),
      bcx(button(pnlHidden, "bcx", QStringLiteral("快速查找"))),
      btnPlaceOrder(button(pnlHidden, "btnPlaceOrder", QStringLiteral("下单[*]"))),
      Edsl(new QLineEdit(pnlHidden)), combsc(new QComboBox(pnlHidden)), edtPrice(new QLineEdit(pnlHidden)),
      suiButton52(button(pnlHidden, "suiButton52", QStringLiteral("添加口味"))),
      tmr2(timer(this, "tmr2", 150)), tmrCloseSelf(timer(this, "tmrCloseSelf", 1)),
      tmrShowTop(timer(this, "tmrShowTop", 3000)), tmr1(timer(this, "tmr1", 5)),
      tmrOrder(timer(this, "tmrOrder", 200)), qryXsmx(new TQuery(this)), qryMoneyM(new TQuery(this)),
      qdl(new TQuery(this)), qsp(new TQuery(this)), qtc(new TQuery(this))
{
    setObjectName(QStringLiteral("frmAccountDetails"));
    setWindowTitle(QStringLiteral("桌帐明细"));
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    dbgrdhDishes->setObjectName(QStringLiteral("dbgrdhDishes"));
    pnlrightB->setObjectName(QStringLiteral("pnlrightB"));
    edtcx->setObjectName(QStringLiteral("edtcx"));
    edtcx->setPlaceholderText(QStringLiteral("搜索"));
    edtcx->setToolTip(QStringLiteral("输入菜品编号或名称首字母查找"));
    edtcx->setMinimumHeight(40);
    suiImageButton2->setToolTip(QStringLiteral("键盘"));
    pnlHidden->setObjectName(QStringLiteral("pnlHidden"));
    Edsl->setObjectName(QStringLiteral("Edsl"));
    combsc->setObjectName(QStringLiteral("combsc"));
    combsc->addItems({QStringLiteral("正常"), QStringLiteral("等叫")});
    edtPrice->setObjectName(QStringLiteral("edtPrice"));
    // Stays disabled until tmr2Timer first runs. QAbstractButton::click() does nothing on a
    // disabled button, so a touch on the flavour column has no effect before that either.
    suiButton52->setEnabled(false);
    tcgh->hide();

    // Left: the table, the lines and the totals.
    auto* deskBox = new QGridLayout(GroupBox1);
    const std::pair<QString, QLabel*> deskLabels[] = {{QStringLiteral("桌帐："), lblDeskNo},
                                                      {QStringLiteral("单号："), lblOddNumbers},
                                                      {QStringLiteral("状态："), lblStatus},
                                                      {QStringLiteral("时间："), lblStartTime},
                                                      {QStringLiteral("人数："), lblGuestNumber}};
    int n = 0;
    for (const auto& [caption, value] : deskLabels) {
        // Three caption and value pairs to a row, each taking two grid columns. The fifth pair has
        // n = 4: row 1, caption in column 2, value in column 3.
        deskBox->addWidget(new QLabel(caption, GroupBox1), n / 3, (n % 3) * 2);
        deskBox->addWidget(value, n / 3, (n % 3) * 2 + 1);
        ++n;
    }
    QFont gridFont(QStringLiteral("Noto Sans CJK SC"));
    gridFont.setFamilies({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans SC")});
    gridFont.setPixelSize(16);
    // The model works on qryXsmx itself. After the query is reopened the model must be reloaded,
    // which fillLineGrid does.
    dbgrdhDishesModel->setLines(qryXsmx);
    dbgrdhDishes->setModel(dbgrdhDishesModel);
    // The view does not take ownership of a delegate; the parent given here is what deletes it.
    dbgrdhDishes->setItemDelegate(new TBillLineDelegate(dbgrdhDishes));
    dbgrdhDishes->setFont(gridFont);
    dbgrdhDishes->horizontalHeader()->setFont(gridFont);
    // Nothing is edited in place: the quantity changes only through its dialog, the tick through a touch.
    dbgrdhDishes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgrdhDishes->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgrdhDishes->setSelectionMode(QAbstractItemView::SingleSelection);
    dbgrdhDishes->verticalHeader()->hide();
    dbgrdhDishes->horizontalHeader()->setSectionsClickable(true);
    // The narrow screen's widths come from fitLineColumns, below the header's own minimum for this font.
    dbgrdhDishes->horizontalHeader()->setMinimumSectionSize(1);
    // Every column stays in view: the widths follow the grid's width (fitLineColumns).
    dbgrdhDishes->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    dbgrdhDishes->horizontalHeader()->setTextElideMode(Qt::ElideRight);
    dbgrdhDishes->setTextElideMode(Qt::ElideRight);
    dbgrdhDishes->setColumnHidden(LineGridColumn::Position, true);
    // Resize events of a scroll area's content arrive at its viewport, so the filter that refits
    // the columns has to sit there and not on the table.
    dbgrdhDishes->viewport()->installEventFilter(this);
    dbgrdhDishes->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* summary = new QAction(LineGridText::SummaryMenu, dbgrdhDishes);
    summary->setObjectName(QStringLiteral("N1"));
    dbgrdhDishes->addAction(summary);
    connect(summary, &QAction::triggered, this, &TfrmAccountDetails::N1Click);

    dbgrdhDishesFooter->setObjectName(QStringLiteral("dbgrdhDishesFooter"));
    dbgrdhDishesFooter->setFont(gridFont);
    dbgrdhDishesFooter->horizontalHeader()->hide();
    dbgrdhDishesFooter->horizontalHeader()->setMinimumSectionSize(1);
    dbgrdhDishesFooter->verticalHeader()->hide();
    dbgrdhDishesFooter->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgrdhDishesFooter->setSelectionMode(QAbstractItemView::NoSelection);
    dbgrdhDishesFooter->setFocusPolicy(Qt::NoFocus);
    dbgrdhDishesFooter->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    dbgrdhDishesFooter->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The footer is a second table under the grid and has to hide the same column, or its sums
    // would stand under the wrong headings.
    dbgrdhDishesFooter->setColumnHidden(LineGridColumn::Position, true);
    dbgrdhDishesFooter->verticalHeader()->setDefaultSectionSize(28);
    // One row of 28 pixels plus the frame above and below; with the scroll bar off, a lower table
    // would cut the sums.
    dbgrdhDishesFooter->setFixedHeight(28 + 2 * dbgrdhDishesFooter->frameWidth());
    // The cells are made once here, because fillLineGrid writes through item(0, column) without
    // testing for a missing item.
    for (int column = 0; column < LineGridColumn::Count; ++column)
        dbgrdhDishesFooter->setItem(0, column, cell(QString()));

    auto* totals = new QGridLayout;
    const std::pair<QString, QLabel*> totalLabels[] = {{QStringLiteral("数量合计："), lblDishesNum},
                                                       {QStringLiteral("金额合计："), lblMoney},
                                                       {QStringLiteral("实收合计："), lblPaidIn},
                                                       {QStringLiteral("优惠合计："), lblYHMoney}};
    n = 0;
    for (const auto& [caption, value] : totalLabels) {
        totals->addWidget(new QLabel(caption, this), 0, n * 2);
        totals->addWidget(value, 0, n * 2 + 1);
        ++n;
    }
    auto* lineButtons = new QHBoxLayout;
    for (QPushButton* b : {suibtnClear, suiButton26, suiButton27, btnOrder, tcgh, btnCheckOutok})
        lineButtons->addWidget(b);
    auto* left = new QVBoxLayout;
    left->addWidget(GroupBox1);
    left->addWidget(dbgrdhDishes, 1);
    left->addWidget(dbgrdhDishesFooter);
    left->addLayout(totals);
    left->addLayout(lineButtons);

    // Right: the search, the classes and, in one place, the dish or the set-meal tiles.
    auto* search = new QHBoxLayout;
    search->addWidget(edtcx, 1);
    for (QPushButton* b : {btc, suiButton1, suiImageButton1, suiImageButton2})
        search->addWidget(b);
    grdsp->setMinimumHeight(360);
    grdtc->setMinimumHeight(360);
    grddl->horizontalHeader()->setStretchLastSection(true);
    grddl->setFixedWidth(68);
    auto* catalogue = new QGridLayout;
    catalogue->addWidget(grddl, 0, 0);
    catalogue->addWidget(grdsp, 0, 1);
    // Spans both columns used by the classes and the dishes. btcClick shows either this grid or
    // the other two, and a hidden widget takes no room in the layout.
    catalogue->addWidget(grdtc, 0, 0, 1, 2);
    auto* right = new QVBoxLayout(pnlrightB);
    right->setContentsMargins(0, 0, 0, 0);
    right->addLayout(search);
    right->addWidget(lblCurDateWater);
    right->addLayout(catalogue, 1);

    // FormShow hides this panel, yet its widgets stay in use: Edsl and combsc supply the quantity
    // and the service mark for an order, and the other handlers reach their actions through
    // click() on its buttons.
    auto* hidden = new QHBoxLayout(pnlHidden);
    for (QWidget* w :
         std::initializer_list<QWidget*>{bxz, bcx, btnPlaceOrder, Edsl, combsc, edtPrice, suiButton52})
        hidden->addWidget(w);

    auto* body = new QHBoxLayout;
    body->addLayout(left, 1);
    body->addWidget(pnlrightB);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addWidget(pnlHidden);

    edtcx->installEventFilter(this);
    connect(bxz, &QPushButton::clicked, this, &TfrmAccountDetails::bxzClick);
    connect(bcx, &QPushButton::clicked, this, &TfrmAccountDetails::bcxClick);
    connect(btc, &QPushButton::clicked, this, &TfrmAccountDetails::btcClick);
    connect(suiButton1, &QPushButton::clicked, this, &TfrmAccountDetails::suiButton1Click);
    connect(btnPlaceOrder, &QPushButton::clicked, this, &TfrmAccountDetails::btnPlaceOrderClick);
    // The visible button shares the handler of the hidden btnPlaceOrder, which the checkout and
    // the closing press by code.
    connect(btnOrder, &QPushButton::clicked, this, &TfrmAccountDetails::btnPlaceOrderClick);
    connect(btnCheckOutok, &QPushButton::clicked, this, &TfrmAccountDetails::btnCheckOutokClick);
    connect(grddl, &QTableWidget::currentCellChanged, this, [this](int row, int, int previous, int) {
        if (row != previous)
            grddlChange(row);
    });
    connect(grddl, &QTableWidget::cellClicked, this, [this] { edtcx->selectAll(); });
    // A cleared current cell arrives as row -1 and column -1, which gives -5; grdspChange turns
    // negative numbers away. The set-meal grid works the same way.
    connect(grdsp, &QTableWidget::currentCellChanged, this,
            [this](int row, int column) { grdspChange(row * TileColumns + column); });
    connect(grdtc, &QTableWidget::currentCellChanged, this,
            [this](int row, int column) { grdtcChange(row * TileColumns + column); });
    // Touching the tile that is already current sends no currentCellChanged, so the click sets the
    // query's record itself before the pick.
    connect(grdsp, &QTableWidget::cellClicked, this, [this](int row, int column) {
        grdspChange(row * TileColumns + column);
        grdspClick();
    });
    connect(grdtc, &QTableWidget::cellClicked, this, [this](int row, int column) {
        grdtcChange(row * TileColumns + column);
        grdtcClick();
    });
    connect(tmr2, &QTimer::timeout, this, &TfrmAccountDetails::tmr2Timer);
    connect(tmrCloseSelf, &QTimer::timeout, this, &TfrmAccountDetails::tmrCloseSelfTimer);
    connect(tmrShowTop, &QTimer::timeout, this, &TfrmAccountDetails::tmrShowTopTimer);
    connect(tmr1, &QTimer::timeout, this, &TfrmAccountDetails::tmr1Timer);
    connect(suibtnClear, &QPushButton::clicked, this, &TfrmAccountDetails::suibtnClearClick);
    connect(suiButton26, &QPushButton::clicked, this, &TfrmAccountDetails::suiButton26Click);
    connect(suiButton27, &QPushButton::clicked, this, &TfrmAccountDetails::bzdbzClick);
    connect(tcgh, &QPushButton::clicked, this, &TfrmAccountDetails::tcghClick);
    connect(suiImageButton1, &QPushButton::clicked, this, &TfrmAccountDetails::suiImageButton1Click);
    connect(suiImageButton2, &QPushButton::clicked, this, &TfrmAccountDetails::suiImageButton2Click);
    connect(suiButton52, &QPushButton::clicked, this, &TfrmAccountDetails::suiButton52Click);
    connect(dbgrdhDishes, &QTableView::clicked, this, [this](const QModelIndex& index) {
        dbgrdhDishesCellClick(index.row(), index.column(), QCursor::pos());
    });
    // The selection model exists only after setModel, and this connection belongs to that one
    // object. Giving the view another model later would make a new selection model and leave the
    // handler unconnected.
    connect(dbgrdhDishes->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { dbgrdhDishesCurrentChanged(current.row()); });
    connect(dbgrdhDishes->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &TfrmAccountDetails::dbgrdhDishesTitleClick);
    // tmrOrder is never started.
}

// Keeps the pointer and not a copy, so the desk record must stay alive for the whole modal
// showing; FormShow also writes a missing start time into it. The mode travels in the global
// GboolCheckoutFromBoard, which has to be set before ShowModal because FormShow reads it.
int TfrmAccountDetails::ShowForDesk(PLstvData desk, Tfrmmain* mainForm, TBillScreenMode mode)
{
    FLstvDataAccDetFrm = desk;
    FfrmMain = mainForm;
    FhandleDetails = mainForm ? qint64(mainForm->winId()) : 0;
    GboolCheckoutFromBoard = mode == TBillScreenMode::CheckoutFromBoard;
    const int result = ShowModal();
    // FormShow clears the flag itself after a checkout from the board, but not when it returns
    // early for want of a desk. Clearing it here keeps the next showing from starting in the wrong
    // mode.
    GboolCheckoutFromBoard = false;
    return result;
}

// Fills the screen in one of two ways. A normal showing loads the lines, catalogue and totals and
// stays open. From the board the catalogue is skipped, the checkout is opened from within this
// method, and a timer closes the screen afterwards.
void TfrmAccountDetails::FormShow()
{
    if (!FLstvDataAccDetFrm)
        return;
    TLstvData& desk = *FLstvDataAccDetFrm;
    FboolCheckChange = true;
    GboolCheckoutDialogOpen = true;
    GboolUploading = true;

    GKeyTargetHandle = nullptr;
    GstrDishPickMode = QStringLiteral("dc");
    boolNoCheckForClose = false;
    pnlHidden->hide();
    FboolTx = true;
    FboolIsCheckout = false;

    // Must come before ShowDbgridData: the components' money is set to zero in the stored lines,
    // and the grid reads them after that.
    if (!GboolCheckoutFromBoard)
        PrepareScreen();
    ShowDbgridData();

    // Frees the window from the layout's minimum size; otherwise Qt would enlarge it beyond the
    // geometry that placeScreen sets next.
    layout()->setSizeConstraint(QLayout::SetNoConstraint);
    setMinimumSize(0, 0);
    const QScreen* shownOn = FfrmMain ? FfrmMain->screen() : screen();
    placeScreen(FfrmMain ? FfrmMain->geometry() : QRect(), shownOn ? shownOn->availableGeometry() : QRect());

    if (!GboolCheckoutFromBoard) {
        FintOrderTimes = NextOrderTimes(desk.strOddNumbers).valueOr(1);
        FstrBz9 = BillDailyNumber(desk.strOddNumbers).valueOr(QString());
        const auto trace = [&](const char* ending) {
            WriteCheckOutLog(QStringLiteral("DetailsShow----") +
                             Clock::now().toString(QStringLiteral("yyyy-MM-dd:hh:mm:ss-zzz")) +
                             QStringLiteral(",startime:") + desk.strStartTime + QStringLiteral(",bz9:") +
                             FstrBz9 + QString::fromLatin1(ending));
        };
        trace("----01");
        // Shown in the trace only: the bill's lines take their number when they are added.
        if (FstrBz9.isEmpty())
            FstrBz9 = GetBz9FromAuto().valueOr(QString());
        trace("----02");
        pnlrightB->show();
        LoadCatalogue();
        RefreshMoneyAndPaidIn();
    }
    // Milliseconds rounded to whole seconds: 10499 gives 10 and 10500 gives 11.
    // dbgrdhDishesCellClick rounds the same way, so the difference of the two is the time since
    // the showing.
    FintShowTime = (Clock::now().toMSecsSinceEpoch() + 500) / 1000;

    lblDeskNo->setText(FstrDeskCaption + QStringLiteral("      "));
    lblOddNumbers->setText(desk.strOddNumbers + u' ');
    lblStatus->setText(desk.strStatus + QStringLiteral("   "));
    lblGuestNumber->setText(QString::number(desk.intGuestNumber) + QStringLiteral("   "));
    // desk is a reference, so the time filled in here also stands in the caller's record after the
    // screen has closed.
    if (desk.strStartTime.trimmed().isEmpty())
        desk.strStartTime = Clock::nowText();
    lblStartTime->setText(desk.strStartTime + QStringLiteral("   "));
    if (GintGuXinExport >= 1)
        showOnPoleDisplay();
    FstrOrderTime = Clock::nowText();

    // click() runs the checkout here and returns when it is over. The flag must still be true
    // during that call, since btnCheckOutokClick reads it to leave the closing to tmrCloseSelf. A
    // timer is used because the form is still inside its own showing. FboolTx = false lets
    // FormCloseQuery pass without asking about unsent lines.
    if (GboolCheckoutFromBoard) {
        resize(0, 0);
        btnCheckOutok->click();
        GboolCheckoutFromBoard = false;
        tmrCloseSelf->start();
        FboolTx = false;
    } else {
        tmrShowTop->start();
    }
    tmr1->start();
    // No dish can be picked until tmr2Timer enables the grid again, 150 ms after the timer starts
    // below.
    grdsp->setEnabled(false);
    tmr2->start();
    WriteCheckOutLog(QStringLiteral("DetailsShow----") +
                     Clock::now().toString(QStringLiteral("yyyy-MM-dd:hh:mm:ss-zzz")) +
                     QStringLiteral(",startime:") + desk.strStartTime + QStringLiteral(",Onum:") +
                     desk.strOddNumbers + QStringLiteral("----03"));
}

// Takes the height from the main window's desk list, or from the constant without one. The columns
// are fitted after the geometry is set, because their widths depend on the viewport's new width.
void TfrmAccountDetails::placeScreen(const QRect& mainWindow, const QRect& screenArea)
{
    const int listHeight = FfrmMain ? FfrmMain->DeskBoardPanel->lstvdesk->height() : MinimumHeightWithoutMain;
    setGeometry(BillScreenArea(mainWindow, screenArea, BillScreenHeight(listHeight)));
    fitLineColumns();
}

// Shares the visible width among the columns from their designed and least widths. Hidden columns
// enter as 0 and are not left out, so a position in the lists is still the column number. The
// footer gets the same widths, which keeps each sum under its column.
void TfrmAccountDetails::fitLineColumns()
{
    QList<int> designed;
    QList<int> least;
    for (int column = 0; column < LineGridColumn::Count; ++column) {
        const bool hidden = dbgrdhDishes->isColumnHidden(column);
        designed.append(hidden ? 0 : LineGridColumns[column].width);
        least.append(hidden ? 0 : LineGridColumns[column].least);
    }
    const QList<int> widths = FitColumnWidths(designed, least, dbgrdhDishes->viewport()->width());
    for (int column = 0; column < widths.size(); ++column)
        if (!dbgrdhDishes->isColumnHidden(column)) {
            dbgrdhDishes->setColumnWidth(column, widths[column]);
            dbgrdhDishesFooter->setColumnWidth(column, widths[column]);
        }
}

void TfrmAccountDetails::PrepareScreen()
{
    const TLstvData& desk = *FLstvDataAccDetFrm;
    FstrDeskCaption = desk.strSerialNumber + u'|' + desk.strDeskName;
    // The components' money is cleared again whenever a bill is opened; a failure leaves them as they are.
    (void)ZeroSetMealComponents(desk.strOddNumbers);
}

// Takes the desk's waiter and guests into the globals, then loads the lines and the payments.
// RekeySettledBill has to run first: the queries below use the bill number that desk holds after
// it. If it fails, the message is shown and the screen goes on with the number it has.
void TfrmAccountDetails::ShowDbgridData()
{
    TLstvData& desk = *FLstvDataAccDetFrm;
    GstrServicerNo = desk.strServicerNo;
    GstrServicerName = desk.strServicerName;
    GintGuestNumber = desk.intGuestNumber;
    GstrGuestInfo = desk.strGuestInfo;
    Result rekeyed = RekeySettledBill(desk);
    if (!rekeyed)
        Dialogs::error(rekeyed.message(), GMessageTexts[0]);
    FstrDeskCaption = desk.strSerialNumber + u'|' + desk.strDeskName;

    SetOpenLinesAtDesk(*qryXsmx, desk.strSerialNumber, desk.strOddNumbers);
    if (!qryXsmx->open())
        qryXsmx->close();
    fillLineGrid();
    if (!GboolCheckoutFromBoard) {
        // The heading is also the state of the tick column: dbgrdhDishesTitleClick hands it to
        // TickAllLines. A bill with ticked lines gets the title that unticks, any other the one
        // that ticks; a failed lookup counts as no ticks.
        const bool ticked = BillHasTickedLines(desk.strOddNumbers).valueOr(false);
        dbgrdhDishesModel->setHeaderData(LineGridColumn::Tick, Qt::Horizontal,
                                         ticked ? LineGridText::UntickAll : LineGridText::TickAll);
        GstrOddNumbers = desk.strOddNumbers;
        GintOrderTimes = NextOrderTimes(desk.strOddNumbers).valueOr(1);
        GstrOrderTime = Clock::nowText();
    }
    SetBillPayments(*qryMoneyM, desk.strOddNumbers);
    if (!qryMoneyM->open())
        qryMoneyM->close();
}

// Brings grid and footer in line with the reopened qryXsmx. The last step leaves the query on the
// last line: with five lines that is record 4, and an empty query gets 0. A caller that needs
// another line has to select it afterwards.
void TfrmAccountDetails::fillLineGrid()
{
    {
        // The model's reset moves no current line of its own: the screen sets it below.
        const QSignalBlocker blocker(dbgrdhDishes->selectionModel());
        dbgrdhDishesModel->reload();
    }
    const QStringList footers = LineGridFooters(*qryXsmx);
    for (int column = 0; column < LineGridColumn::Count; ++column)
        dbgrdhDishesFooter->item(0, column)->setText(footers[column]);
    qryXsmx->moveTo(std::max(0, qryXsmx->recordCount() - 1));
}

// An inactive query has no current line, and neither has an empty one, since recNo() < 0 and
// recNo() >= 0 cannot both hold.
bool TfrmAccountDetails::hasCurrentLine() const
{
    return qryXsmx->active() && qryXsmx->recNo() >= 0 && qryXsmx->recNo() < qryXsmx->recordCount();
}

// Looks for the key and not for a row number, because lines can be added or dropped between two
// reloads. Query and grid are moved together, since the handlers read the query while the cashier
// sees the grid. Returns false and leaves both as they are when the line is gone.
bool TfrmAccountDetails::selectLine(qint64 zj)
{
    for (int row = 0; row < qryXsmx->recordCount(); ++row)
        if (qryXsmx->record(row).value(QStringLiteral("zj")).toLongLong() == zj) {
            qryXsmx->moveTo(row);
            dbgrdhDishes->selectRow(row);
            return true;
        }
    return false;
}

// Reads the lines by bill number alone, where the first load in ShowDbgridData also names the
// desk. The query ends on the last line but no grid row is selected; refreshQryXsmxOnetimes is the
// variant that selects it.
void TfrmAccountDetails::refreshQryXsmx()
{
    SetOpenLines(*qryXsmx, FLstvDataAccDetFrm->strOddNumbers);
    if (!qryXsmx->open())
        qryXsmx->close();
    fillLineGrid();
}

void TfrmAccountDetails::refreshQryXsmxOnetimes()
{
    SetOpenLines(*qryXsmx, FLstvDataAccDetFrm->strOddNumbers);
    (void)qryXsmx->open();
    fillLineGrid();
    // FintZj takes the number of lines here, not a line's key: five lines make it 5 and select row
    // 4. With none, nothing is selected.
    FintZj = qryXsmx->recordCount();
    if (FintZj > 0)
        dbgrdhDishes->selectRow(FintZj - 1);
}

void TfrmAccountDetails::showTotals(const TBillTotals& totals)
{
    lblMoney->setText(totals.Money.toText());
    lblPaidIn->setText(totals.PaidIn.toText());
    lblDishesNum->setText(totals.DishesNum.toText());
    lblYHMoney->setText(totals.YHMoney.toText());
}

// Adds up the bill at this desk and keeps the paid-in sum in ssje, which the display reads. On
// failure the method leaves before touching ssje or the labels, so the former totals stay in view.
void TfrmAccountDetails::RefreshMoneyAndPaidIn()
{
    auto totals = BillTotalsAtDesk(FLstvDataAccDetFrm->strOddNumbers, FLstvDataAccDetFrm->strSerialNumber);
    if (!totals) {
        Dialogs::error(totals.message(), GMessageTexts[0]);
        return;
    }
    ssje = totals.value().PaidIn;
    showTotals(totals.value());
    if (GintGuXinExport >= 1)
        showOnPoleDisplay();
}

// Totals by bill number alone. Unlike RefreshMoneyAndPaidIn it updates just the labels: ssje and
// the display keep their former amount.
void TfrmAccountDetails::RefreshMoneyAndpaidInNew()
{
    auto totals = BillTotals(FLstvDataAccDetFrm->strOddNumbers);
    if (!totals) {
        Dialogs::error(totals.message(), GMessageTexts[0]);
        return;
    }
    showTotals(totals.value());
}

// Drives the other form by filling its edits and pressing its buttons, so each text has to be set
// before the click that uses it. The amount goes out with two decimals. Without that form nothing
// happens.
void TfrmAccountDetails::showOnPoleDisplay()
{
    if (!jichengfom)
        return;
    jichengfom->Edit1->setText(ssje.toString(2));
    jichengfom->Button1->click();
    jichengfom->Edit2->setText(QStringLiteral("2"));
    jichengfom->Button2->click();
}

bool TfrmAccountDetails::setMealsShown() const
{
    // isHidden() tells whether the grid itself was hidden. isVisible() would also be false while a
    // parent is not on screen and give the wrong answer during FormShow.
    return !grdtc->isHidden();
}

// Puts the right side back to its starting state: dishes in view, quantity 1, search empty. The
// set meals are loaded first and the dishes last, because fillTiles writes the price of its first
// tile into edtPrice and the dishes shown must have the last word.
void TfrmAccountDetails::LoadCatalogue()
{
    grdtc->hide();
    grdsp->show();
    grddl->show();
    btc->setText(QStringLiteral("显示套餐"));
    SetDishClasses(*qdl);
    if (!qdl->open())
        qdl->close();
    Edsl->setText(QStringLiteral("1"));
    edtPrice->clear();
    SetSetMeals(*qtc);
    if (!qtc->open())
        qtc->close();
    fillTiles(grdtc, qtc, QStringLiteral("PackageName"), QStringLiteral("PackageNo"),
              QStringLiteral("PackagePrice"));

    // Holds back the grid's signals until the method ends. Otherwise setting the current cell
    // would already load the dishes, and the direct call of grddlChange below would load them
    // again.
    const QSignalBlocker blocker(grddl);
    grddl->setRowCount(qdl->recordCount());
    for (int row = 0; row < qdl->recordCount(); ++row) {
        qdl->moveTo(row);
        grddl->setItem(row, 0, cell(qdl->fieldString(QStringLiteral("LargeClass"))));
    }
    grddl->setCurrentCell(qdl->isEmpty() ? -1 : 0, 0);
    grddlChange(0);
    combsc->setCurrentIndex(0);
    edtcx->clear();
}

// Draws one tile for each record with name, number and price. An inactive or empty query leaves no
// tiles, no current cell and an empty price. Signals are blocked throughout, so the grid's change
// handler does not run and the price is set here directly.
void TfrmAccountDetails::fillTiles(QTableWidget* grid, TQuery* query, const QString& name,
                                   const QString& number, const QString& price)
{
    const QSignalBlocker blocker(grid);
    const int count = query->active() ? query->recordCount() : 0;
    grid->clearContents();
    // Rounds up to full rows: nine records give (9 + 3) / 4 = 3 rows, four give 1 and none gives
    // 0.
    grid->setRowCount((count + TileColumns - 1) / TileColumns);
    for (int index = 0; index < count; ++index) {
        query->moveTo(index);
        const QString text = query->fieldString(name) + u'\n' + query->fieldString(number) + u'\n' +
                             query->fieldMoney(price).toText() + QStringLiteral("元");
        grid->setItem(index / TileColumns, index % TileColumns, cell(text));
    }
    // The loop left the query on its last record. Going back to the first makes it agree with tile
    // 0, which becomes current next; an order takes the query's record, not the tile's text.
    query->first();
    grid->setCurrentCell(count > 0 ? 0 : -1, 0);
    edtPrice->setText(count > 0 ? query->fieldMoney(price).toText() : QString());
}

// Loads the dishes of the class in this row. A row outside the list, as when there are no classes,
// closes qsp and so empties the tiles instead of leaving the dishes of a former class.
void TfrmAccountDetails::grddlChange(int row)
{
    if (row < 0 || row >= qdl->recordCount()) {
        qsp->close();
        fillTiles(grdsp, qsp, QStringLiteral("ProductName"), QStringLiteral("ProductNo"),
                  QStringLiteral("Price"));
        return;
    }
    qdl->moveTo(row);
    SetDishesOfClass(*qsp, qdl->fieldString(QStringLiteral("LargeClass")));
    if (!qsp->open())
        qsp->close();
    fillTiles(grdsp, qsp, QStringLiteral("ProductName"), QStringLiteral("ProductNo"),
              QStringLiteral("Price"));
}

// Keeps qsp on the record of the current tile, since bxzClick builds the order from that record. A
// number outside the records changes neither the query nor the price.
void TfrmAccountDetails::grdspChange(int index)
{
    if (index < 0 || index >= qsp->recordCount())
        return;
    qsp->moveTo(index);
    edtPrice->setText(qsp->fieldMoney(QStringLiteral("Price")).toText());
}

void TfrmAccountDetails::grdtcChange(int index)
{
    if (index < 0 || index >= qtc->recordCount())
        return;
    qtc->moveTo(index);
    edtPrice->setText(qtc->fieldMoney(QStringLiteral("PackagePrice")).toText());
}

void TfrmAccountDetails::grdspClick()
{
    // In mode 0 a touch adds the dish at once. In other modes it just makes the tile current, and
    // Enter in the search box adds it.
    if (GintOrderMode == 0)
        bxz->click();
}

void TfrmAccountDetails::grdtcClick()
{
    if (GintOrderMode == 0)
        bxz->click();
}

// Swaps the set meals with the classes and dishes. Which grid is hidden is also the state that
// bcxClick, bxzClick and the key handling read through setMealsShown, so the three widgets must
// change together.
void TfrmAccountDetails::btcClick()
{
    if (!setMealsShown()) {
        grdtc->show();
        grdsp->hide();
        grddl->hide();
        btc->setText(QStringLiteral("隐藏套餐"));
    } else {
        grdtc->hide();
        grdsp->show();
        grddl->show();
        btc->setText(QStringLiteral("显示套餐"));
    }
}

// Searches whichever list is in view and draws its tiles anew. fillTiles makes the first match
// current, so Enter right after typing takes that one.
void TfrmAccountDetails::bcxClick()
{
    const QString text = edtcx->text().trimmed();
    if (setMealsShown()) {
        SetSetMealSearch(*qtc, text);
        if (!qtc->open())
            qtc->close();
        fillTiles(grdtc, qtc, QStringLiteral("PackageName"), QStringLiteral("PackageNo"),
                  QStringLiteral("PackagePrice"));
    } else {
        SetDishSearch(*qsp, text);
        if (!qsp->open())
            qsp->close();
        fillTiles(grdsp, qsp, QStringLiteral("ProductName"), QStringLiteral("ProductNo"),
                  QStringLiteral("Price"));
    }
}

// Selecting the text lets the next key replace the old search instead of adding to it. The focus
// is set only while the right side is visible.
void TfrmAccountDetails::focusSearch()
{
    edtcx->selectAll();
    if (pnlrightB->isVisible())
        edtcx->setFocus();
}

// Adds the current dish or set meal to the bill. Bill, record and quantity are checked before
// anything is written, and a refusal at any of these points leaves the bill's lines without an
// addition.
void TfrmAccountDetails::bxzClick()
{
    if (!FLstvDataAccDetFrm || GstrDishPickMode != u"dc")
        return;
    auto bill = PrepareBillContext(*FLstvDataAccDetFrm);
    if (!bill) {
        Dialogs::information(bill.message(), GMessageTexts[0]);
        return;
    }
    if (qsp->fieldString(QStringLiteral("ProductName")).trimmed().isEmpty()) {
        focusSearch();
        return;
    }
    const std::optional<double> quantity = OrderQuantity(Edsl->text());
    if (!quantity) {
        Dialogs::information(BillScreenText::NoQuantity, GMessageTexts[0]);
        return;
    }
    // Just a start value so that the variable can be declared ahead of the two branches; both of
    // them assign it.
    ResultOf<TAddedLines> added = Result::success();
    if (setMealsShown()) {
        if (qtc->isEmpty() || qtc->eof()) {
            Dialogs::information(BillScreenText::NoSuchSetMeal, GMessageTexts[0]);
            focusSearch();
            return;
        }
        added = AddSetMealToBill(bill.value(), SetMealFromQuery(*qtc), *quantity, combsc->currentText());
    } else {
        added = AddDishToBill(bill.value(), DishFromQuery(*qsp), *quantity, combsc->currentText());
    }
    if (!added) {
        Dialogs::information(added.message(), GMessageTexts[0]);
        return;
    }
    // The label changes only when this addition took a new daily number; a bill that already has
    // one keeps what is shown.
    if (added.value().NewDailyNumber)
        lblCurDateWater->setText(added.value().DailyNumber);
    // Back to 1, so that a quantity of 3 for this dish is not carried over to the next.
    Edsl->setText(QStringLiteral("1"));
    focusSearch();
    GKeyTargetHandle = edtcx;
    refreshQryXsmxOnetimes();
    RefreshMoneyAndPaidIn();
    // Comes after the reload on purpose: selecting the new last line runs
    // dbgrdhDishesCurrentChanged, which can show this button.
    tcgh->hide();
}

// Places the bill's unsent lines, with ClickPrintService handed over for the printing. On failure
// the method ends with the screen open and unchanged. A notice belongs to a success, so the reload
// follows it. What happens to the screen then depends on who pressed the button, told by
// m_inCheckOut and m_inCloseQuery.
void TfrmAccountDetails::btnPlaceOrderClick()
{
    if (!FLstvDataAccDetFrm)
        return;
    unsetCursor();
    PlaceOrderInput input;
    input.deskNo = FLstvDataAccDetFrm->strSerialNumber;
    input.oddNumbers = FLstvDataAccDetFrm->strOddNumbers;
    auto placed = PlaceOrder(input, ClickPrintService);
    if (!placed) {
        Dialogs::error(placed.message(), GMessageTexts[0]);
        return;
    }
    if (!placed.value().notice.isEmpty())
        Dialogs::information(placed.value().notice, GMessageTexts[0]);
    refreshQryXsmx();
    RefreshMoneyAndpaidInNew();
    // Asked while closing, the close goes on by itself; asked by "结账", the screen closes once the checkout
    // has been shown over it.
    if (m_inCheckOut)
        m_closeAfterCheckOut = true;
    else if (!m_inCloseQuery)
        Close();
}

// "结账": unsent lines are placed first, on the cashier's word, then the checkout opens over the screen.
void TfrmAccountDetails::btnCheckOutokClick()
{
    if (!FLstvDataAccDetFrm || !qryXsmx->active() || qryXsmx->recordCount() == 0)
        return;
    if (GintIsAllowed == 0) {
        ShowOneButtonNotice(BoardMessages::NoCheckoutRight(GstrCashierNo, GstrCashierName), this);
        return;
    }
    auto unsent = BillHasUnsentLines(FLstvDataAccDetFrm->strOddNumbers);
    if (!unsent) {
        Dialogs::error(unsent.message(), GMessageTexts[0]);
        return;
    }
    // Set before the click below, which runs btnPlaceOrderClick to its end before returning.
    // Without the flag that method would close the screen ahead of the checkout.
    m_inCheckOut = true;
    m_closeAfterCheckOut = false;
    if (unsent.value()) {
        // Answering no ends the checkout as well, so the flag has to be taken back here; left on,
        // a later order would no longer close the screen.
        if (!Dialogs::confirm(BillScreenText::UnsentLinesQuestion, GMessageTexts[0])) {
            m_inCheckOut = false;
            return;
        }
        btnPlaceOrder->click();
    }
    // Lines just placed have changed, so they are read again before the checkout opens, and once
    // more after it.
    refreshQryXsmxOnetimes();
    const bool settled = ShowCheckOutDialog();
    refreshQryXsmxOnetimes();
    RefreshMoneyAndpaidInNew();
    m_inCheckOut = false;
    // Opened from the board, the screen closes itself by its timer.
    if ((settled || m_closeAfterCheckOut) && !GboolCheckoutFromBoard)
        Close();
    m_closeAfterCheckOut = false;
}

// "退菜": the ticked lines, else the current line (with its whole set meal), are deleted when unsent and
// returned with a reason when sent.
void TfrmAccountDetails::suibtnClearClick()
{
    if (!FLstvDataAccDetFrm)
        return;
    const QString bill = FLstvDataAccDetFrm->strOddNumbers;
    auto ticked = TickedLines(bill);
    if (!ticked) {
        Dialogs::error(ticked.message(), GMessageTexts[0]);
        return;
    }
    QList<qint64> keys = ticked.value();
    // Falls back to the current line when nothing is ticked. If there is none either, the list
    // stays empty and SelectReturnLines decides on it.
    if (keys.isEmpty() && qryXsmx->active() && !qryXsmx->isEmpty() && !qryXsmx->eof())
        keys.append(qryXsmx->value(QStringLiteral("zj")).toLongLong());
    auto selection = SelectReturnLines(FLstvDataAccDetFrm->strSerialNumber, bill, keys, GintRetreat != 0);
    refreshQryXsmx();
    if (!selection) {
        Dialogs::information(selection.message(), GMessageTexts[0]);
        return;
    }

    TReturnRequest request;
    request.deskNo = FLstvDataAccDetFrm->strSerialNumber;
    request.oddNumbers = bill;
    request.keys = selection.value().keys;
    request.single = selection.value().single;
    // Lines already sent need a reason from the dialog. The quantity is offered for a single line
    // only and starts at what remains of it. Unsent lines skip this block and go on with neither a
    // reason nor a quantity from the dialog.
    if (selection.value().sent) {
        if (!tcfom)
            return;
        tcfom->FstrOddNumbersforTc = bill;
        tcfom->fboolIsDeleteForAccountDetails = true;
        tcfom->FboolshowNum = request.single;
        if (request.single)
            tcfom->edtNum->setText(QString::number(selection.value().remaining));
        tcfom->ShowModal();
        request.reason = tcfom->FstrRetreat;
        request.quantity = tcfom->FdouRetreatNum;
        // No reason means nothing is booked, and so does a quantity of 0 for a single line. For
        // several lines the quantity is not looked at.
        if (request.reason.isEmpty() || (request.single && request.quantity == 0))
            return;
    }
    // The cursor is restored right after the call and before the result is tested, so no path
    // leaves the wait cursor on the screen.
    setCursor(Qt::WaitCursor);
    auto booked = BookReturn(request, ClickPrintService);
    unsetCursor();
    if (!booked) {
        Dialogs::error(booked.message(), GMessageTexts[0]);
        return;
    }
    if (!booked.value().notice.isEmpty())
        Dialogs::information(booked.value().notice, GMessageTexts[0]);
    refreshQryXsmxOnetimes();
    RefreshMoneyAndpaidInNew();
}

// Marks the lines of one set meal and reloads. FboolCheckChange is off meanwhile, so that row
// changes caused by the reload do not move the query or switch the swap button. An error is shown
// last, when the grid already has the stored state.
void TfrmAccountDetails::SelectSetMealLines(int flag, const QString& link)
{
    FboolCheckChange = false;
    // The leading :: reaches the free function; the plain name would find this member.
    const Result marked = ::SelectSetMealLines(FLstvDataAccDetFrm->strOddNumbers, flag, link);
    refreshQryXsmx();
    FboolCheckChange = true;
    if (!marked)
        Dialogs::error(marked.message(), GMessageTexts[0]);
}

// Prints by filling the fields of cfdyfom and running the handler of one of its buttons. The
// fields go first because the handlers take no arguments. \"bdcfb\" selects one handler, any other
// name runs bcfClick. Without the form the caller gets a failure.
Result ClickPrintService(const QString& button, const PrintServiceInput& edits)
{
    if (!cfdyfom)
        return Result::failure(NoPrintServiceText);
    cfdyfom->edzh->setText(edits.edzh);
    cfdyfom->edkd->setCurrentText(edits.edkd);
    cfdyfom->eddh->setText(edits.eddh);
    cfdyfom->eddcdfb->setText(edits.eddcdfb);
    if (button == u"bdcfb")
        return cfdyfom->bdcfbClick();
    // The kitchen lines are lent for this one call and reset before returning, so that a later
    // print from the form does not find them still set.
    cfdyfom->FKitchenLines = edits.kitchenLines;
    const Result r = cfdyfom->bcfClick();
    cfdyfom->FKitchenLines.reset();
    return r;
}

void TfrmAccountDetails::suiButton26Click()
{
    ShowSingleItemDiscountDialog();
}

void TfrmAccountDetails::bzdbzClick()
{
    ShowOrderRemarkDialog();
}

// Opens the exchange of a dish inside a set meal. The dialog gets its data through globals: the
// package and food group split out of the line's TcnrTh, and the number of set meals looked up by
// bs1. A line whose TcnrTh does not split is left alone without a message.
void TfrmAccountDetails::tcghClick()
{
    if (!tcghfom || !qryXsmx->active() || qryXsmx->recNo() < 0 || qryXsmx->recNo() >= qryXsmx->recordCount())
        return;
    GstrSwapMode = QStringLiteral("dc");
    const std::optional<TSwapGroup> group = SplitSwapGroup(qryXsmx->fieldString(QStringLiteral("TcnrTh")));
    if (!group)
        return;
    GstrSwapPackageNo = group->PackageNo;
    GstrSwapFoodGroupNo = group->FoodGroupNo;
    auto sets = SetMealCount(qryXsmx->fieldString(QStringLiteral("bs1")));
    if (!sets) {
        Dialogs::error(sets.message(), GMessageTexts[0]);
        return;
    }
    GdouSwapPackageCount = sets.value();
    // Noted before the dialog, as the reload puts the query on the last line. The row test below
    // covers a list that has become shorter.
    const int row = qryXsmx->recNo();
    tcghfom->FfrmAccountDetailsForTcgh = this;
    Dialogs::showModal(*tcghfom);
    // The grid shows the swapped dish on the same line.
    refreshQryXsmx();
    if (row < qryXsmx->recordCount()) {
        qryXsmx->moveTo(row);
        dbgrdhDishes->selectRow(row);
    }
}

// Opens the dialog for a dish not in the catalogue. The bill's data is handed over in the dialog's
// labels, so they are filled before it is shown, and the service mark goes through a global.
void TfrmAccountDetails::suiImageButton1Click()
{
    if (!lscfom || !FLstvDataAccDetFrm)
        return;
    // The bill's daily number as it stands; the dialog's addition takes it for good. A failure leaves it
    // empty.
    QString number = BillDailyNumber(FLstvDataAccDetFrm->strOddNumbers.trimmed()).valueOr(QString());
    if (number.isEmpty())
        number = GetBz9FromAuto().valueOr(QString());
    GxsmxServiceMark = combsc->currentText();
    lscfom->labzh->setText(FLstvDataAccDetFrm->strSerialNumber);
    lscfom->lblWater->setText(QString::number(FLstvDataAccDetFrm->intWaterNo));
    lscfom->lblBz9->setText(number.trimmed());
    lscfom->lblOddNumbers->setText(FLstvDataAccDetFrm->strOddNumbers.trimmed());
    lscfom->lblStartime->setText(FLstvDataAccDetFrm->strStartTime);
    lscfom->lblDeskName->setText(FLstvDataAccDetFrm->strDeskName);
    lscfom->FfrmAccountDetailsForLsc = this;
    Dialogs::showModal(*lscfom);
    RefreshMoneyAndpaidInNew();
}

void TfrmAccountDetails::suiImageButton2Click()
{
    // Without an on-screen keyboard installed nothing opens; the search keeps the focus either way.
    (void)OpenScreenKeyboard(this);
    focusSearch();
}

void TfrmAccountDetails::suiButton52Click()
{
    if (qryXsmx->active() && qryXsmx->recordCount() > 0)
        ShowFlavorDialog();
}

// A touch on a line: the tick, the quantity and the flavour columns act by the line's values
// (DecideGridTouch); the others only move the current line.
void TfrmAccountDetails::dbgrdhDishesCellClick(int row, int column, const QPoint& touchPoint)
{
    if (!qryXsmx->active() || row < 0 || row >= qryXsmx->recordCount())
        return;
    qryXsmx->moveTo(row);
    // A copy of the line's values: zj, bs1 and the rest stay usable below, after the query has
    // been reloaded and moved.
    const TGridLine line = dbgrdhDishesModel->line(row);
    const qint64 now = (Clock::now().toMSecsSinceEpoch() + 500) / 1000;
    const TGridTouch touch = DecideGridTouch(line, column, double(now - FintShowTime));
    switch (touch.action) {
    case TGridAction::None:
        break;
    case TGridAction::Notice:
        // Leaves at once, so a refused touch does not change the swap button.
        ShowOneButtonNotice(touch.notice, this);
        return;
    case TGridAction::ToggleTick: {
        // The reload comes before the error message, so the grid shows the tick as stored even
        // when the change failed.
        const Result ticked = SetLineTick(line.zj, touch.tickFlag);
        refreshQryXsmx();
        selectLine(line.zj);
        if (!ticked)
            Dialogs::error(ticked.message(), GMessageTexts[0]);
        break;
    }
    case TGridAction::TickSetMeal:
        SelectSetMealLines(touch.tickFlag, line.bs1);
        selectLine(line.zj);
        break;
    case TGridAction::Flavor:
        suiButton52->click();
        break;
    case TGridAction::Quantity:
        FpointGridTouch = touchPoint;
        ShowDishesNumChange();
        refreshQryXsmxOnetimes();
        RefreshMoneyAndpaidInNew();
        selectLine(line.zj);
        break;
    }
    // Decided by the values the line had at the touch, since line is the copy taken before the
    // action.
    if (touch.updateSwap)
        tcgh->setVisible(SwapButtonShown(line));
}

// The tick column's title ticks every line of the bill ("全选") or unticks them ("反选").
void TfrmAccountDetails::dbgrdhDishesTitleClick(int column)
{
    if (column != LineGridColumn::Tick || !FLstvDataAccDetFrm || !hasCurrentLine() ||
        qryXsmx->fieldString(QStringLiteral("ProductNo")).trimmed().isEmpty())
        return;
    // The title is read before it is changed, because TickAllLines must get the one that was
    // touched. The new heading is then set for the next touch.
    const QString title = dbgrdhDishesModel->headerData(column, Qt::Horizontal).toString();
    dbgrdhDishesModel->setHeaderData(column, Qt::Horizontal, TitleAfterTouch(title));
    const Result ticked = TickAllLines(FLstvDataAccDetFrm->strOddNumbers, title);
    refreshQryXsmxOnetimes();
    if (!ticked)
        Dialogs::error(ticked.message(), GMessageTexts[0]);
}

// Follows a row change made by touch, by key or by selectLine, so that the query stands on the
// selected line. It ignores the row -1 of a grid without a current line, and row changes while
// SelectSetMealLines has FboolCheckChange off.
void TfrmAccountDetails::dbgrdhDishesCurrentChanged(int row)
{
    if (!FboolCheckChange || !qryXsmx->active() || row < 0 || row >= qryXsmx->recordCount())
        return;
    qryXsmx->moveTo(row);
    tcgh->setVisible(SwapButtonShown(dbgrdhDishesModel->line(row)));
}

void TfrmAccountDetails::N1Click()
{
    if (!FLstvDataAccDetFrm || !qryXsmx->active() || qryXsmx->isEmpty())
        return;
    auto summary = OrderTimesSummary(FLstvDataAccDetFrm->strOddNumbers);
    if (!summary) {
        Dialogs::error(summary.message(), GMessageTexts[0]);
        return;
    }
    Dialogs::information(summary.value(), GMessageTexts[0]);
}

namespace {
CheckOutDialogRoute& checkOutRoute()
{
    // Built at the first call, so the route can be set early in the start-up. An empty route is
    // tested before use in ShowCheckOutDialog.
    static CheckOutDialogRoute route;
    return route;
}
} // namespace

void SetCheckOutDialogRoute(CheckOutDialogRoute route) { checkOutRoute() = std::move(route); }

bool TfrmAccountDetails::ShowCheckOutDialog()
{
    if (!checkOutRoute()) {
        ShowFunctionNotOpen();
        // Counts as not settled, so btnCheckOutokClick does not close the screen on account of it.
        return false;
    }
    return checkOutRoute()(*this);
}

// One ticked line: a gift is offered its cancellation, a partly returned line is refused, any other goes to the
// single-item dialog. Afterwards the bill has no ticks and the screen stands on the line again.
void TfrmAccountDetails::ShowSingleItemDiscountDialog()
{
    if (!FLstvDataAccDetFrm || !qryXsmx->active() || qryXsmx->recordCount() == 0)
        return;
    const QString oddNumbers = FLstvDataAccDetFrm->strOddNumbers.trimmed();
    auto candidate = SingleOfferCandidate(oddNumbers);
    refreshQryXsmxOnetimes();
    if (!candidate) {
        Dialogs::error(candidate.message(), GMessageTexts[0]);
        return;
    }
    // Two levels: the result tells whether the lookup worked, the optional inside it whether a
    // line was found to offer.
    if (!candidate.value()) {
        ShowOneButtonNotice(SingleItemText::PickOneLine, this);
        return;
    }
    const qint64 zj = *candidate.value();
    // The lines were read again after the lookup, so the line may be gone by now; then there is
    // nothing to work on.
    if (!selectLine(zj))
        return;
    if (qryXsmx->fieldString(QStringLiteral("Flag")).trimmed() == LineText::Gift) {
        if (Dialogs::confirm(SingleItemText::CancelGiftQuestion, GMessageTexts[0]))
            if (Result cancelled = CancelLineGift(zj); !cancelled)
                Dialogs::error(cancelled.message(), GMessageTexts[0]);
    } else if (qryXsmx->fieldDouble(QStringLiteral("bf1")) > 0) {
        ShowOneButtonNotice(SingleItemText::ReturnedLine, this);
        return;
    } else if (kczkyhfom) {
        kczkyhfom->txtsp->setText(SingleItemLabel(XsmxFromQuery(*qryXsmx)));
        kczkyhfom->RzPageControl1->setCurrentIndex(0);
        kczkyhfom->edzk->clear();
        // The dialog gets the query itself, which selectLine has put on the chosen line, together
        // with that line's key. Moving the query between here and ShowModal would show it another
        // line.
        kczkyhfom->Fqkcmx = qryXsmx;
        kczkyhfom->FintZjforzk = zj;
        kczkyhfom->setWindowTitle(SingleItemText::Caption);
        kczkyhfom->ShowModal();
    }
    if (Result cleared = ClearLineSelection(oddNumbers); !cleared)
        Dialogs::error(cleared.message(), GMessageTexts[0]);
    refreshQryXsmx();
    RefreshMoneyAndpaidInNew();
    selectLine(zj);
}

// The remark goes on the unsent lines only; without any there is nothing to remark.
void TfrmAccountDetails::ShowOrderRemarkDialog()
{
    if (!FLstvDataAccDetFrm)
        return;
    const TLstvData& desk = *FLstvDataAccDetFrm;
    auto unsent = BillHasUnsentOpenLinesAtDesk(desk.strSerialNumber, desk.strOddNumbers);
    // Reopened, the lines stand on the first one, whose remark the dialog starts from.
    refreshQryXsmx();
    qryXsmx->first();
    if (!unsent) {
        Dialogs::error(unsent.message(), GMessageTexts[0]);
        return;
    }
    if (!unsent.value()) {
        ShowOneButtonNotice(OrderRemarkText::AllSent, this);
        return;
    }
    if (!zdbzfom)
        return;
    // The form is kept between showings, so bill, caller and the take-away flag are set anew each
    // time; fields from an earlier caller would otherwise remain.
    zdbzfom->FstrOddNumbers = desk.strOddNumbers;
    zdbzfom->FfrmAccountDetailsForzdbz = this;
    zdbzfom->fboolIsTakeAway = false;
    zdbzfom->ShowModal();
}

// The current line's flavours; the dialog writes the line, the screen reloads and stands on it again.
void TfrmAccountDetails::ShowFlavorDialog()
{
    if (qryXsmx->fieldInteger(QStringLiteral("IsOrder")) == 1) {
        ShowOneButtonNotice(FlavorText::LineSent, this);
        return;
    }
    if (!tjkwfom)
        return;
    GstrFlavorMode = QStringLiteral("dc");
    // Read before the dialog: the reload after it leaves the query on the last line, and
    // selectLine needs this key to come back.
    const qint64 zj = qryXsmx->value(QStringLiteral("zj")).toLongLong();
    tjkwfom->txtcm->setText(qryXsmx->fieldString(QStringLiteral("ProductName")));
    tjkwfom->labkw->setText(qryXsmx->fieldString(QStringLiteral("Flavor")));
    tjkwfom->FLstvDataForTjkw = FLstvDataAccDetFrm;
    tjkwfom->FfrmAccountDetailsForTjkw = this;
    tjkwfom->Fintzj = zj;
    tjkwfom->ShowModal();
    refreshQryXsmxOnetimes();
    RefreshMoneyAndpaidInNew();
    selectLine(zj);
}

// The current line's quantity, asked at the touch point; the screen reloads and stands on the line again.
void TfrmAccountDetails::ShowDishesNumChange()
{
    if (!frmDishesNumChange || !FLstvDataAccDetFrm)
        return;
    const qint64 zj = qryXsmx->value(QStringLiteral("zj")).toLongLong();
    frmDishesNumChange->FstrCaption = qryXsmx->fieldString(QStringLiteral("ProductName"));
    frmDishesNumChange->FstrZjForNumChange = QString::number(zj);
    frmDishesNumChange->FstrOddNumbersforNumChange = FLstvDataAccDetFrm->strOddNumbers;
    frmDishesNumChange->FpointCursor = QCursor::pos();
    // The dialog also serves take-away orders and keeps its fields, so both take-away fields are
    // set back here.
    frmDishesNumChange->FboolIsTakeAway = false;
    frmDishesNumChange->FfrmTakeAwayForNumChange = nullptr;
    frmDishesNumChange->ShowModal();
    refreshQryXsmxOnetimes();
    RefreshMoneyAndpaidInNew();
    selectLine(zj);
}

void TfrmAccountDetails::suiButton1Click()
{
    Close();
}

// Refits the columns when the grid changes size and turns keys in the search box into actions.
// Arrows and Enter are used up here by returning true; other events go on to the base class.
bool TfrmAccountDetails::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == dbgrdhDishes->viewport() && event->type() == QEvent::Resize)
        fitLineColumns();
    if (watched == edtcx) {
        if (event->type() == QEvent::KeyRelease) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // The search runs on release, when the key has already changed the text. The arrows
            // are left out, as a search would redraw the tiles and put the selection back on the
            // first.
            if (key != Qt::Key_Up && key != Qt::Key_Down)
                bcx->click();
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            QTableWidget* tiles = setMealsShown() ? grdtc : grdsp;
            TQuery* rows = setMealsShown() ? qtc : qsp;
            if (key == Qt::Key_Up || key == Qt::Key_Down) {
                // Moves one tile and stops at both ends: of nine tiles, Down on index 8 stays at 8
                // and Up on 0 stays at 0. The inner max keeps the upper limit at 0 for an empty
                // list, since std::clamp needs a limit not below the lower one.
                const int index = std::clamp(rows->recNo() + (key == Qt::Key_Up ? -1 : 1), 0,
                                             std::max(0, rows->recordCount() - 1));
                // The change signal of the grid then moves the query and the price along, through
                // grdspChange or grdtcChange.
                tiles->setCurrentCell(index / TileColumns, index % TileColumns);
                return true;
            }
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                GKeyTargetHandle = Edsl;
                bxz->click();
                return true;
            }
        } else if (event->type() == QEvent::MouseButtonPress) {
            GKeyTargetHandle = edtcx;
        }
    }
    return TForm::eventFilter(watched, event);
}

void TfrmAccountDetails::tmr2Timer()
{
    tmr2->stop();
    grdsp->setEnabled(true);
    suiButton52->setEnabled(true);
}

void TfrmAccountDetails::tmrCloseSelfTimer()
{
    tmrCloseSelf->stop();
    // Set before Close(), so that FormCloseQuery asks nothing and FormClose ends after resetting
    // its flags, without closing the catalogue queries or calling ReoccupySettledDesk.
    boolNoCheckForClose = true;
    hide();
    Close();
}

void TfrmAccountDetails::tmrShowTopTimer()
{
    tmrShowTop->stop();
}

void TfrmAccountDetails::tmr1Timer() {}

// Never refuses the close; it uses the moment to tidy the bill. Unsent lines are placed if the
// cashier agrees and stay unsent otherwise, then unsettled payments are dropped. A failed lookup
// counts as no unsent lines, and a failed drop is reported without stopping the close.
bool TfrmAccountDetails::FormCloseQuery()
{
    GboolCheckoutDialogOpen = false;
    if (boolNoCheckForClose || !FboolTx || !FLstvDataAccDetFrm)
        return true;
    const QString bill = FLstvDataAccDetFrm->strOddNumbers;
    if (BillHasUnsentLines(bill).valueOr(false) && !GboolCheckoutFromBoard &&
        Dialogs::confirm(BillScreenText::UnsentLinesQuestion, GMessageTexts[0])) {
        // Tells btnPlaceOrderClick that a close is already under way, so it does not call Close()
        // from within this one.
        m_inCloseQuery = true;
        btnPlaceOrder->click();
        m_inCloseQuery = false;
    }
    Result dropped = DropUnsettledPayments(bill);
    if (!dropped)
        Dialogs::error(dropped.message(), GMessageTexts[0]);
    return true;
}

// The global flags and tmr1 are reset ahead of the early return, so this happens on the timer's
// close as well. The rest belongs to a normal close: the catalogue queries are closed, as
// LoadCatalogue opens them again, and the desk is handed to ReoccupySettledDesk.
void TfrmAccountDetails::FormClose()
{
    GboolCheckoutDialogOpen = false;
    GboolUploading = false;
    tmr1->stop();
    if (boolNoCheckForClose || !FLstvDataAccDetFrm)
        return;
    for (TQuery* query : {qdl, qsp, qtc})
        query->close();
    Result reoccupied = ReoccupySettledDesk(*FLstvDataAccDetFrm);
    if (!reoccupied)
        Dialogs::error(reoccupied.message(), GMessageTexts[0]);
}
