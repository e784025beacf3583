// The take-away screen's controls and their places: the sale on the left, the catalogue in the middle, the
// function column on the right, the status bar under them.

#include "WnTakeAway.h"

#include "KeySimulation.h"
#include "TakeAwayScreenLayout.h"
#include "untDataBase.h"

#include <QColor>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QVBoxLayout>

namespace {

// Buttons refuse the focus so that touching one leaves it in the field being typed into; the
// keypads below depend on this. Switching autoDefault off keeps Enter in a dialog from pressing
// whichever button Qt would pick.
QPushButton* button(QWidget* parent, const char* name, const QString& text, int height = 52)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::NoFocus);
    b->setMinimumSize(72, height);
    return b;
}

QLabel* label(QWidget* parent, const char* name, const QString& text = {})
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

// Keeps Qt's normal focus policy, unlike the buttons and grids, so an edit can be the target of
// the keypads.
QLineEdit* edit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setMinimumHeight(36);
    return e;
}

// The headers are hidden but still govern the cell sizes, which layoutGrids() sets through them.
// Without focus, a touch on a tile does not take the typing away from the search field.
QTableWidget* tileGrid(QWidget* parent, const char* name)
{
    auto* g = new QTableWidget(parent);
    g->setObjectName(QString::fromLatin1(name));
    g->horizontalHeader()->hide();
    g->verticalHeader()->hide();
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setFocusPolicy(Qt::NoFocus);
    g->setWordWrap(true);
    return g;
}

// Only configures the timer; it does not run until something starts it. The parent owns it.
QTimer* timer(QObject* parent, const char* name, int intervalMs, bool singleShot = false)
{
    auto* t = new QTimer(parent);
    t->setObjectName(QString::fromLatin1(name));
    t->setInterval(intervalMs);
    t->setSingleShot(singleShot);
    return t;
}

TQuery* query(QObject* parent, const char* name)
{
    auto* result = new TQuery(parent);
    result->setObjectName(QString::fromLatin1(name));
    return result;
}

// A caption over a total.
QWidget* total(QWidget* parent, const QString& caption, QLabel* value)
{
    // The value label arrives as a child of the panel, and adding it to this layout makes it a
    // child of the box, while the screen's own pointer to it stays valid.
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->addWidget(new QLabel(caption, box));
    value->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: bold;"));
    layout->addWidget(value);
    return box;
}

// One keypad key: a UTF-8 caption and the virtual-key code it sends. Code 0 sends nothing and
// marks the key that switches to the other keypad.
struct PadKey
{
    const char* caption;
    int key;
};

} // namespace

// Creates the controls, timers and queries and arranges them. It must run once, before any method
// that uses those pointers, since they have no initial value and a widget accepts only one
// top-level layout. Apart from the keypad keys and the footer's scrolling, no signals are
// connected here.
void TfrmTakeAway::buildControls()
{
    setObjectName(QStringLiteral("frmTakeAway"));
    setWindowTitle(QStringLiteral("快餐外卖"));
    setWindowFlags(Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);

    // The sale: its numbers, its lines and its totals.
    Panel4 = new QWidget(this);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    txtkcdh = label(Panel4, "txtkcdh");
    txtrls = label(Panel4, "txtrls");
    txtxs = label(Panel4, "txtxs", QStringLiteral("点菜"));
    txtzkyh = label(Panel4, "txtzkyh");
    auto* numbers = new QHBoxLayout(Panel4);
    numbers->addWidget(new QLabel(QStringLiteral("单号:"), Panel4));
    numbers->addWidget(txtkcdh, 1);
    numbers->addWidget(new QLabel(QStringLiteral("日流水:"), Panel4));
    numbers->addWidget(txtrls);
    numbers->addWidget(txtxs);
    numbers->addWidget(txtzkyh);

    d = new QTableWidget(this);
    d->setObjectName(QStringLiteral("d"));
    d->setColumnCount(TakeAwayLineColumn::Count);
    QStringList titles;
    // Titles here and widths further down come from the same table, so its order is the column
    // order of the grid.
    for (const TTakeAwayLineColumn& column : TakeAwayLineColumns)
        titles << QString::fromUtf8(column.title);
    d->setHorizontalHeaderLabels(titles);
    // Size -1 leaves the font at Qt's default; the 16 pixels come from the style sheet that
    // follows.
    d->horizontalHeader()->setFont(QFont(QStringLiteral("宋体"), -1));
    d->horizontalHeader()->setStyleSheet(QStringLiteral("QHeaderView { font-size: 16px; }"));
    d->verticalHeader()->hide();
    d->setEditTriggers(QAbstractItemView::NoEditTriggers);
    d->setSelectionBehavior(QAbstractItemView::SelectRows);
    d->setSelectionMode(QAbstractItemView::SingleSelection);
    d->setFocusPolicy(Qt::NoFocus);
    // The focused line in the system's orange; its colour value holds red, green and blue from the low byte up.
    const QColor focused(TakeAwayFocusedLineColour & 0xff, (TakeAwayFocusedLineColour >> 8) & 0xff,
                         (TakeAwayFocusedLineColour >> 16) & 0xff);
    // name() gives the #rrggbb form a style sheet expects. A value of 0x0080ff, for instance,
    // would split into red 255, green 128 and blue 0, giving #ff8000.
    d->setStyleSheet(QStringLiteral("QTableWidget::item:selected { background: %1; color: black; }")
                         .arg(focused.name()));
    // A one-row table with the same columns as d, so that its cells stand exactly under the lines'
    // columns.
    dFooter = new QTableWidget(1, TakeAwayLineColumn::Count, this);
    dFooter->setObjectName(QStringLiteral("dFooter"));
    dFooter->horizontalHeader()->hide();
    dFooter->verticalHeader()->hide();
    dFooter->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dFooter->setFocusPolicy(Qt::NoFocus);
    dFooter->setFixedHeight(34);
    // Its bars are hidden because the footer does not scroll by hand; a hidden bar still holds a
    // position, which the connection below drives.
    dFooter->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    dFooter->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Both tables must get identical widths, or the footer cells drift away from the columns above
    // them.
    for (int column = 0; column < TakeAwayLineColumn::Count; ++column) {
        d->setColumnWidth(column, TakeAwayLineColumns[column].width);
        dFooter->setColumnWidth(column, TakeAwayLineColumns[column].width);
    }
    // One way only: scrolling the lines sideways carries the footer along.
    connect(d->horizontalScrollBar(), &QScrollBar::valueChanged, dFooter->horizontalScrollBar(),
            &QScrollBar::setValue);

    Panel7 = new QWidget(this);
    Panel7->setObjectName(QStringLiteral("Panel7"));
    lblDishesNum = label(Panel7, "lblDishesNum", QStringLiteral("0"));
    txtys = label(Panel7, "txtys", QStringLiteral("0"));
    txtss = label(Panel7, "txtss", QStringLiteral("0"));
    lblYHMoney = label(Panel7, "lblYHMoney", QStringLiteral("0"));
    auto* totals = new QHBoxLayout(Panel7);
    totals->addWidget(total(Panel7, QStringLiteral("数量合计"), lblDishesNum));
    totals->addWidget(total(Panel7, QStringLiteral("金额合计"), txtys));
    totals->addWidget(total(Panel7, QStringLiteral("实收合计"), txtss));
    totals->addWidget(total(Panel7, QStringLiteral("优惠合计"), lblYHMoney));

    suiButton13 = button(this, "suiButton13", QStringLiteral("删除"));
    bxs = button(this, "bxs", QStringLiteral("退菜"));
    suiButton51 = button(this, "suiButton51", QStringLiteral("整单备注"));
    bwmsc = button(this, "bwmsc", QStringLiteral("送餐"));
    bjs = button(this, "bjs", QStringLiteral("单品优惠"));
    tcgh = button(this, "tcgh", QStringLiteral("套餐更换"));
    bjz = button(this, "bjz", QStringLiteral("结账"));
    bjz->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: bold;"));

    // The function column.
    suiButtonBackOrExit = button(this, "suiButtonBackOrExit", QStringLiteral("退出"));
    suiButton61 = button(this, "suiButton61", QStringLiteral("会员"));
    suiButton63 = button(this, "suiButton63", QStringLiteral("锁屏"));
    bwldd = button(this, "bwldd", QStringLiteral("网络订单"));
    suiButton66 = button(this, "suiButton66", QStringLiteral("设置"));
    bqd = button(this, "bqd", QStringLiteral("报表"));
    bkqx = button(this, "bkqx", QStringLiteral("开钱箱"));
    bkqx->setToolTip(QStringLiteral("必须为并口打印机才可以开钱箱"));
    bjb = button(this, "bjb", QStringLiteral("交班"));
    Label1 = label(this, "Label1", QStringLiteral("云端后台"));
    Label4 = label(this, "Label4", QStringLiteral("帮助"));
    // A QLabel has no clicked signal, so the screen watches these two through its own
    // eventFilter().
    for (QLabel* link : {Label1, Label4}) {
        link->setCursor(Qt::PointingHandCursor);
        link->setStyleSheet(QStringLiteral("color: #1060c0; text-decoration: underline;"));
        link->installEventFilter(this);
    }

    // The catalogue.
    edtSearch = edit(this, "edtSearch");
    edtSearch->setPlaceholderText(QStringLiteral("助记码/编号/名称"));
    // Lets eventFilter() see the field's events before the field handles them.
    edtSearch->installEventFilter(this);
    btc = button(this, "btc", QStringLiteral("显示套餐"), 40);
    suiImageButton1 = button(this, "suiImageButton1", QStringLiteral("添加临时菜"), 40);
    suiImageButton2 = button(this, "suiImageButton2", QStringLiteral("⌨"), 40);
    suiImageButton2->setToolTip(QStringLiteral("键盘"));
    grddl = tileGrid(this, "grddl");
    grddl->setRowCount(1);
    grddl->setFixedHeight(52);
    // With both bars off, the strip moves sideways only through code.
    grddl->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grddl->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll position then counts whole categories, not pixels, so a step of 1 moves by one
    // category.
    grddl->setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
    bfl22 = button(this, "bfl22", QStringLiteral("▶"), 52);
    // Overrides the 72 pixels that button() sets, leaving the width to the strip.
    bfl22->setMinimumWidth(36);
    grdsp = tileGrid(this, "grdsp");
    grdtc = tileGrid(this, "grdtc");

    // The keypads type into the focused control.
    panlsz = new QWidget(this);
    panlsz->setObjectName(QStringLiteral("panlsz"));
    auto* digits = new QGridLayout(panlsz);
    // Digits, like the letters further down, use their character as code, because the Windows
    // virtual-key codes for 0-9 and A-Z equal the ASCII values.
    const PadKey digitKeys[] = {{"1", '1'},         {"2", '2'},        {"3", '3'},     {"4", '4'},
                                {"5", '5'},         {"6", '6'},        {"7", '7'},     {"8", '8'},
                                {"9", '9'},         {"0", '0'},        {"↑", VK_UP},   {"↓", VK_DOWN},
                                {"←", VK_BACK},     {"←┘", VK_RETURN}, {"", VK_SPACE}, {"·", VK_OEM_PERIOD},
                                {"del", VK_DELETE}, {"字母", 0}};
    int index = 0;
    for (const PadKey& k : digitKeys) {
        auto* key = button(panlsz, "", QString::fromUtf8(k.caption), 44);
        key->setMinimumWidth(48);
        // Nine keys to a row: the 18 keys fill two rows, so "↑" at index 10 goes to row 1, column
        // 1.
        digits->addWidget(key, index / 9, index % 9);
        ++index;
        // The switching key is wired before panlzm exists. That works because the lambda captures
        // this and reads the pointer only when the key is touched.
        if (k.key == 0)
            connect(key, &QPushButton::clicked, this, [this] {
                panlsz->hide();
                panlzm->show();
            });
        else
            connect(key, &QPushButton::clicked, this, [code = k.key] { SimulateKey(code); });
    }
    panlzm = new QWidget(this);
    panlzm->setObjectName(QStringLiteral("panlzm"));
    auto* letters = new QGridLayout(panlzm);
    // The counter starts again for the second keypad and then runs on through the letters into the
    // extra keys.
    index = 0;
    for (char c = 'A'; c <= 'Z'; ++c) {
        auto* key = button(panlzm, "", QString(QLatin1Char(c)), 44);
        key->setMinimumWidth(44);
        letters->addWidget(key, index / 10, index % 10);
        ++index;
        // The code is captured by value, so each key keeps its own letter after the loop variable
        // has moved on.
        connect(key, &QPushButton::clicked, this, [code = int(c)] { SimulateKey(code); });
    }
    // These continue at index 26, right after Z in row 2, column 5, and so complete the third row
    // of ten.
    const PadKey letterKeys[] = {{"←", VK_BACK}, {"←┘", VK_RETURN}, {"·", VK_OEM_PERIOD}, {"数字", 0}};
    for (const PadKey& k : letterKeys) {
        auto* key = button(panlzm, "", QString::fromUtf8(k.caption), 44);
        key->setMinimumWidth(44);
        letters->addWidget(key, index / 10, index % 10);
        ++index;
        if (k.key == 0)
            connect(key, &QPushButton::clicked, this, [this] {
                panlzm->hide();
                panlsz->show();
            });
        else
            connect(key, &QPushButton::clicked, this, [code = k.key] { SimulateKey(code); });
    }

    // The panels that are never shown: their carriers and the buttons clicked from code.
    auto* hidden = new QWidget(this);
    hidden->setObjectName(QStringLiteral("pnlMiddle"));
    // Hiding the parent keeps its children out of sight, yet their text can be set and read and
    // click() still works. That is how Edjg carries the price, labzh and labzm the table, and bxz
    // and suiButton60 serve as commands for code.
    hidden->hide();
    Edsl = edit(hidden, "Edsl");
    Edjg = edit(hidden, "Edjg");
    labzh = label(hidden, "labzh");
    labzm = label(hidden, "labzm");
    edzh = edit(hidden, "edzh");
    labfk = label(hidden, "labfk");
    edtcx = edit(hidden, "edtcx");
    bxz = button(hidden, "bxz", QStringLiteral("选择"));
    bcx = button(hidden, "bcx", QStringLiteral("快速查找"));
    suiButton52 = button(hidden, "suiButton52", QStringLiteral("添加口味"));
    suiButton60 = button(hidden, "suiButton60", QStringLiteral("刷新"));

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    rz1 = label(StatusBar1, "rz1");
    rz2 = label(StatusBar1, "rz2");
    rz3 = label(StatusBar1, "rz3");
    rz4 = label(StatusBar1, "rz4");
    StatusBar1->addWidget(rz1, 1);
    StatusBar1->addWidget(rz2);
    StatusBar1->addWidget(rz3);
    StatusBar1->addWidget(rz4);

    Timddtx = timer(this, "Timddtx", 10000);
    // The single shot among the four: it fires once, 200 ms after being started, while the others
    // repeat until stopped.
    tmrFastFood = timer(this, "tmrFastFood", 200, true);
    tmrPrinterRemind = timer(this, "tmrPrinterRemind", 5000);
    tmrClock = timer(this, "tmrClock", 1000);

    // Separate queries let the categories, dishes, set meals and sale lines each keep a current
    // record at the same time.
    qdl = query(this, "qdl");
    qsp = query(this, "qsp");
    qtc = query(this, "qtc");
    qkcmx = query(this, "qkcmx");
    q = query(this, "q");
    q1 = query(this, "q1");

    // Left: the sale.
    auto* left = new QVBoxLayout;
    left->addWidget(Panel4);
    left->addWidget(d, 1);
    left->addWidget(dFooter);
    left->addWidget(Panel7);
    auto* lineButtons = new QGridLayout;
    int cell = 0;
    // Three buttons to a row, counted in cell: bwmsc, at 3, starts the second row. The comma puts
    // the increment after the button has been placed.
    for (QPushButton* b : {suiButton13, bxs, suiButton51, bwmsc, bjs, tcgh})
        lineButtons->addWidget(b, cell / 3, cell % 3), ++cell;
    left->addLayout(lineButtons);
    left->addWidget(bjz);

    // Middle: search, categories, grids, keypads.
    auto* middle = new QVBoxLayout;
    auto* searchBar = new QHBoxLayout;
    searchBar->addWidget(edtSearch, 1);
    searchBar->addWidget(suiImageButton2);
    searchBar->addWidget(suiImageButton1);
    searchBar->addWidget(btc);
    middle->addLayout(searchBar);
    auto* strip = new QHBoxLayout;
    strip->addWidget(grddl, 1);
    strip->addSpacing(4);
    strip->addWidget(bfl22);
    middle->addLayout(strip);
    // Both grids share this place with equal stretch. A hidden widget takes no room in a layout,
    // so whichever one btcClick() leaves shown gets the whole area.
    middle->addWidget(grdsp, 1);
    middle->addWidget(grdtc, 1);
    // The keypads work the same way: their switching keys hide one and show the other.
    middle->addWidget(panlsz);
    middle->addWidget(panlzm);

    // Right: the function column.
    auto* right = new QVBoxLayout;
    for (QPushButton* b : {suiButtonBackOrExit, suiButton61, suiButton63, bwldd, suiButton66, bqd, bkqx, bjb})
        right->addWidget(b);
    // Takes up the spare height, which keeps the two links at the bottom of the column.
    right->addStretch();
    right->addWidget(Label1);
    right->addWidget(Label4);

    auto* body = new QHBoxLayout;
    // The function column has no stretch and stays near its preferred width; the sale and the
    // catalogue share the rest 5 to 6 as far as their minimum widths allow, so 1100 pixels would
    // split into 500 and 600.
    body->addLayout(left, 5);
    body->addLayout(middle, 6);
    body->addLayout(right);
    auto* layout = new QVBoxLayout(this);
    // The screen keeps the size it is given, whichever grid is shown.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    layout->setContentsMargins(4, 4, 4, 0);
    layout->addLayout(body, 1);
    layout->addWidget(StatusBar1);
    resize(1024, 768);
}

// Sizes the strip and both grids from the primary screen's usable area, or from 1024 x 768 when
// there is no screen. It must come before fillDishes() and fillSetMeals(), which place tiles by
// the column counts set here.
void TfrmTakeAway::layoutGrids()
{
    QRect area(0, 0, 1024, 768);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    const TTakeAwayGridGeometry g = TakeAwayGridGeometry(area.width(), area.height());
    // Fits a whole number of categories: six of 100 pixels would make 602.
    grddl->setFixedWidth(g.categoryCount * g.categoryWidth + 2);
    grddl->horizontalHeader()->setDefaultSectionSize(g.categoryWidth);
    for (QTableWidget* grid : {grdsp, grdtc}) {
        grid->horizontalHeader()->setDefaultSectionSize(g.cellSize);
        grid->verticalHeader()->setDefaultSectionSize(g.cellSize);
    }
    grdsp->setColumnCount(g.dishColumns);
    grdsp->setMinimumWidth(g.dishColumns * g.cellSize + 4);
    // Asks for two rows at most, so that the screen can still shrink; the layout's stretch
    // supplies more height where there is room. With cells of 100 pixels, four rows would ask for
    // 204 and a single row for 104.
    grdsp->setMinimumHeight(std::min(g.dishRows, 2) * g.cellSize + 4);
    grdtc->setColumnCount(g.setMealColumns);
    // The set meals take the place of the strip and the dishes: the same width, their columns shared out.
    grdtc->setMinimumWidth(grdsp->minimumWidth());
    // Stretching replaces the cell width set in the loop above for this grid's columns; its rows
    // keep the cell height.
    grdtc->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    grdtc->setMinimumHeight(std::min(g.setMealRows, 2) * g.cellSize + 4);
}
