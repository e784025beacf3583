/*
 * Walks a beginner through a sale on screenshots of the real screens, with buttons laid over the
 * places to click. TGuideForm supplies the building blocks (pages, spots, arrows, value labels,
 * lists) and Tguidefom assembles its eight pages from them and connects the steps. A click acts on
 * m_bill, whose stored data is then read back into the labels and grids before the next page
 * appears. Pages and their arrows must be added in page order, because both are found by page
 * number minus one. FormCreate starts the timer that blinks the current arrow, and FormClose stops
 * it.
 */
#include "Guidefrm.h"

#include "Dialogs.h"
#include "GlobalVal.h"
#include "GuidePages.h"
#include "untDataBase.h"
#include "untPublicConst.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <QScreen>

Tguidefom* guidefom = nullptr;

namespace {

// Entry i names the spot of dish i in GuideDishes(). The two lists must stay equally long, since
// addDishSpots counts by the dishes and would read past the end of a shorter name list.
const QString DishSpotNames[] = {
    QStringLiteral("Image9"),  QStringLiteral("Image10"), QStringLiteral("Image12"),
    QStringLiteral("Image13"), QStringLiteral("Image14"), QStringLiteral("Image15"),
    QStringLiteral("Image16"), QStringLiteral("Image17"), QStringLiteral("Image18"),
    QStringLiteral("Image19"),
};

// A red hand-drawn arrow pointing down and to the left, at the spot below it.
QPixmap pointerPicture()
{
    // A new pixmap's content is undefined, so it is cleared to transparent before anything is
    // drawn. The tip is the point (4, 52) of the 56 x 56 picture, and addPointer relies on it
    // being at the lower left.
    QPixmap picture(GuidePointerSize);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 3));
    p.setBrush(QColor(220, 30, 30));
    const QPolygon arrow({QPoint(4, 52), QPoint(4, 22), QPoint(14, 32), QPoint(40, 4), QPoint(52, 16),
                          QPoint(26, 42), QPoint(36, 52)});
    p.drawPolygon(arrow);
    return picture;
}

} // namespace

TGuideSpot::TGuideSpot(const QString& text, QWidget* parent) : QPushButton(text, parent)
{
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setFlat(true);
    // A spot over a part of the picture is invisible; one with a text is a tile of its own.
    setStyleSheet(text.isEmpty()
                      ? QStringLiteral("QPushButton { background: transparent; border: none; }")
                      : QStringLiteral("QPushButton { background: #fff4d6; border: 2px solid #d08000;"
                                       " border-radius: 4px; color: #402000; font-weight: bold; }"
                                       "QPushButton:pressed { background: #ffd27a; }"));
}

// The base handler treats the second press as an ordinary one, so a double click still produces
// two clicked signals; on a dish spot that adds two lines. The extra signal is sent at the second
// press, before the button is released.
void TGuideSpot::mouseDoubleClickEvent(QMouseEvent* event)
{
    QPushButton::mouseDoubleClickEvent(event);
    emit doubleClicked();
}

TGuideForm::TGuideForm(TGuideMode mode, const QString& title, const QString& pictureName, QWidget* parent)
    : TForm(parent), pnlTitle(new QLabel(title, this)), page(new QStackedWidget(this)), Tim(new QTimer(this)),
      qd(new TQuery(this)), bdc(new QPushButton(QStringLiteral("bdc"), this)), dbgrdhDishes(nullptr),
      m_bill(mode), m_pictureName(pictureName)
{
    // Without a window frame there is no system title bar, so pnlTitle takes its place. The size
    // is fixed because the spots are placed by constants computed for exactly this form size.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setFixedSize(GuideFormSize);
    setStyleSheet(QStringLiteral("TGuideForm { background: #202830; }"));

    pnlTitle->setObjectName(QStringLiteral("pnlTitle"));
    pnlTitle->setGeometry(0, 0, GuideFormSize.width(), GuideTitleHeight);
    pnlTitle->setAlignment(Qt::AlignCenter);
    pnlTitle->setStyleSheet(QStringLiteral("QLabel { background: #1c5a9c; color: white; }"));
    QFont titleFont = pnlTitle->font();
    titleFont.setPointSize(16);
    titleFont.setBold(true);
    pnlTitle->setFont(titleFont);

    page->setObjectName(QStringLiteral("page"));
    page->setGeometry(0, GuideTitleHeight, GuideFormSize.width(), GuideFormSize.height() - GuideTitleHeight);
    qd->setObjectName(QStringLiteral("qd"));
    bdc->setObjectName(QStringLiteral("bdc"));
    // This button is not meant for the user: ImageDishClick triggers it from code, which works
    // while it is hidden.
    bdc->hide();
    Tim->setObjectName(QStringLiteral("Tim"));
    // An arrow is shown for half a second and hidden for half a second.
    Tim->setInterval(500);
}

TGuideForm::~TGuideForm() = default;

QWidget* TGuideForm::addPage(int number)
{
    // The sheet has no parent at first; the stack takes ownership when it is added. Its position
    // in the stack follows from the order of these calls, not from number.
    auto* sheet = new QWidget;
    sheet->setObjectName(QStringLiteral("TabSheet") + QString::number(number));
    auto* picture = new QLabel(sheet);
    picture->setObjectName(QStringLiteral("imgPage") + QString::number(number));
    picture->setGeometry(GuidePictureRect());
    picture->setScaledContents(true);
    // If the picture cannot be loaded the label stays empty, and the spots on the page still work.
    const QPixmap shot(GuidePicturePath(m_pictureName, number));
    if (!shot.isNull())
        picture->setPixmap(shot);
    page->addWidget(sheet);
    return sheet;
}

// The place function is passed in because dish buttons lie differently on different screens:
// GuideSpots puts four in a row, KcGuideSpots eight. The click handler captures the index, which
// also tells apart dishes that share a product number.
void TGuideForm::addDishSpots(QWidget* sheet, QRect (*place)(int))
{
    const auto& dishes = GuideDishes();
    for (int i = 0; i < int(dishes.size()); ++i) {
        const TGuideDish& d = dishes[std::size_t(i)];
        TGuideSpot* spot =
            addSpot(sheet, DishSpotNames[i], d.ProductName + u'\n' + d.Price.toString(2), place(i));
        QFont font = spot->font();
        font.setPointSize(8);
        spot->setFont(font);
        connect(spot, &QPushButton::clicked, this, [this, i] { ImageDishClick(i); });
        dishSpots.append(spot);
    }
}

void TGuideForm::addGrid(QWidget* sheet, QRect at)
{
    // The column order here must match the values openGrid passes to setRow.
    dbgrdhDishes = addList(
        sheet, QStringLiteral("dbgrdhDishes"), at,
        {QStringLiteral("菜品名称"), QStringLiteral("数量"), QStringLiteral("单价"), QStringLiteral("金额")});
}

// The rectangle is given in screenshot pixels and scaled here. Dish 5 of the full-service guide
// lies at (996, 166) with size 89 x 79; three quarters of that, moved down by the picture's top of
// 76, gives (747, 200) with size 66 x 59, fractions cut off. Being created after the picture, the
// spot lies above it.
TGuideSpot* TGuideForm::addSpot(QWidget* sheet, const QString& name, const QString& text, QRect at)
{
    auto* spot = new TGuideSpot(text, sheet);
    spot->setObjectName(name);
    spot->setGeometry(GuidePlace(at));
    return spot;
}

// For the table tile at (54, 189), 128 x 104, the point to touch is (150, 223) in the screenshot
// and (112, 243) on the page. The label's top is 56 higher, at (112, 187), so its lower left
// corner meets the point.
QLabel* TGuideForm::addPointer(QWidget* sheet, const QString& name, QRect spot)
{
    auto* label = new QLabel(sheet);
    label->setObjectName(name);
    label->setPixmap(pointerPicture());
    // The arrow partly covers the spot it points to; without this it would swallow clicks meant
    // for the button below.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The arrow's tip is its lower left corner.
    label->setGeometry(
        QRect(GuidePlace(GuidePointAt(spot)) - QPoint(0, GuidePointerSize.height()), GuidePointerSize));
    return label;
}

QLabel* TGuideForm::addValue(QWidget* sheet, const QString& name, QRect at, int pointSize)
{
    auto* label = new QLabel(sheet);
    label->setObjectName(name);
    label->setGeometry(GuidePlace(at));
    // The white background is opaque, so it hides the value printed in the screenshot and shows
    // the bill's own instead.
    label->setStyleSheet(QStringLiteral("QLabel { background: white; color: #c00000; font-weight: bold; }"));
    QFont font = label->font();
    font.setPointSize(pointSize);
    label->setFont(font);
    return label;
}

QTableWidget* TGuideForm::addList(QWidget* sheet, const QString& name, QRect at, const QStringList& headers)
{
    auto* grid = new QTableWidget(0, int(headers.size()), sheet);
    grid->setObjectName(name);
    grid->setGeometry(GuidePlace(at));
    grid->setHorizontalHeaderLabels(headers);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::NoSelection);
    grid->setFocusPolicy(Qt::NoFocus);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    QFont font = grid->font();
    font.setPointSize(8);
    grid->setFont(font);
    // Hiding the vertical header does not disable it: its section size still sets the row height.
    grid->verticalHeader()->setDefaultSectionSize(18);
    return grid;
}

// The row must already exist, so callers set the row count first. The grid owns the new items and
// deletes those they replace.
void TGuideForm::setRow(QTableWidget* grid, int row, const QStringList& values)
{
    for (int column = 0; column < values.size(); ++column)
        grid->setItem(row, column, new QTableWidgetItem(values[column]));
}

QString TGuideForm::quantityText(double number)
{
    // Up to 15 significant digits without trailing zeros: 1.0 becomes 1 and 2.5 stays 2.5, while
    // the tiny error of a sum such as 0.1 + 0.2 is rounded away.
    return QString::number(number, 'g', 15);
}

void TGuideForm::FormShow()
{
    // Centres the form in the area left free by the taskbar. With 1920 x 1080 available, the
    // centre (959, 539) less the form's own (511, 383) puts the corner at (448, 156).
    if (QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

void TGuideForm::FormClose()
{
    Tim->stop();
}

void TGuideForm::showPage(int number)
{
    // Pages count from 1, the stack's index from 0.
    page->setCurrentIndex(number - 1);
}

// True means that an error was displayed, not that the step worked, so callers write it as the
// condition for giving up.
bool TGuideForm::shown(const Result& result)
{
    if (result)
        return false;
    Dialogs::error(result.message(), GMessageTexts[0]);
    return true;
}

void TGuideForm::openGrid()
{
    // The query text is set anew each time because the bill number changes with every new practice
    // bill.
    SetGuideBillQuery(*qd, m_bill.oddNumbers());
    (void)shown(qd->open());
    dbgrdhDishes->setRowCount(qd->recordCount());
    for (qd->first(); !qd->eof(); qd->next())
        setRow(dbgrdhDishes, qd->recNo(),
               {qd->fieldString(QStringLiteral("ProductName")),
                quantityText(qd->fieldDouble(QStringLiteral("Number"))),
                qd->fieldMoney(QStringLiteral("Price")).toString(2),
                qd->fieldMoney(QStringLiteral("Money")).toString(2)});
    // Keeps the last line in view once the bill is longer than the grid.
    if (qd->recordCount() > 0)
        dbgrdhDishes->scrollToBottom();
}

void TGuideForm::ImageDishClick(int dish)
{
    // The dish is remembered before the click, since click() runs the connected handler at once
    // and that handler reads m_dish. The pointer stays valid because the dish array lives as long
    // as the program.
    m_dish = &GuideDishes()[std::size_t(dish)];
    bdc->click();
}

void TGuideForm::blink()
{
    // The list must hold one arrow per page, in page order. isHidden tells the arrow's own state,
    // whereas isVisible would also depend on whether its page is showing.
    QLabel* current = pointers[currentPage() - 1];
    current->setVisible(current->isHidden());
}

Tguidefom::Tguidefom(QWidget* parent)
    : TGuideForm(TGuideMode::FullService, QStringLiteral("VelmoraPellago.云餐饮管理系统 前台使用教程"),
                 QStringLiteral("guide"), parent),
      imgPoint3b(nullptr)
{
    setObjectName(QStringLiteral("guidefom"));

    // Page 1: the table board.
    QWidget* sheet = addPage(1);
    Image1 = addSpot(sheet, QStringLiteral("Image1"),
                     GuideText::DeskName + QStringLiteral("\n") + GuideText::DeskNo, GuideSpots::Desk);
    pointers.append(addPointer(sheet, QStringLiteral("imgPoint1"), GuideSpots::Desk));
    // A single click on the table does nothing; the board page waits for the double click.
    connect(Image1, &TGuideSpot::doubleClicked, this, &Tguidefom::Image1DblClick);

    // Page 2: the open-table dialog.
    sheet = addPage(2);
    btnKaitai = addSpot(sheet, QStringLiteral("btnKaitai"), QString(), GuideSpots::OpenTable);
    pointers.append(addPointer(sheet, QStringLiteral("imgPoint2"), GuideSpots::OpenTable));
    connect(btnKaitai, &QPushButton::clicked, this, &Tguidefom::btnKaitaiClick);

    buildPage3(addPage(3));
    buildOrderPage(addPage(4), 4);
    buildOrderPage(addPage(5), 5);
    buildPage6(addPage(6));

    // Page 7: the bill is settled.
    sheet = addPage(7);
    btnUpload = addSpot(sheet, QStringLiteral("btnUpload"), QStringLiteral("完成教程"), GuideSpots::Finish);
    btnNewBill = addSpot(sheet, QStringLiteral("btnNewBill"), QStringLiteral("再练一次"), GuideSpots::Again);
    pointers.append(addPointer(sheet, QStringLiteral("imgPoint7"), GuideSpots::Finish));
    connect(btnUpload, &QPushButton::clicked, this, &Tguidefom::btnUploadClick);
    connect(btnNewBill, &QPushButton::clicked, this, &Tguidefom::btnNewBillClick);

    // Page 8: no step leads here.
    sheet = addPage(8);
    btnClose8 = addSpot(sheet, QStringLiteral("btnClose8"), QStringLiteral("关闭"), GuideSpots::Finish);
    pointers.append(addPointer(sheet, QStringLiteral("imgPoint8"), GuideSpots::Finish));
    connect(btnClose8, &QPushButton::clicked, this, &Tguidefom::btnClose8Click);

    // The base class creates the hidden button and the timer, but what they do is connected here.
    connect(bdc, &QPushButton::clicked, this, &Tguidefom::bdcClick);
    connect(Tim, &QTimer::timeout, this, &Tguidefom::TimTimer);
}

Tguidefom::~Tguidefom() = default;

void Tguidefom::buildPage3(QWidget* sheet)
{
    addDishSpots(sheet, &GuideSpots::dish);
    btnXiadan = addSpot(sheet, QStringLiteral("btnXiadan"), QString(), GuideSpots::PlaceOrder);
    connect(btnXiadan, &QPushButton::clicked, this, &Tguidefom::btnXiadanClick);

    // The grid is created before the arrows below, so that they are drawn on top of it.
    addGrid(sheet, GuideSpots::Lines);
    lblCount3 = addValue(sheet, QStringLiteral("lblCount3"), GuideSpots::Count3, 9);
    lblAmount3 = addValue(sheet, QStringLiteral("lblAmount3"), GuideSpots::Amount3, 9);
    lblPaid3 = addValue(sheet, QStringLiteral("lblPaid3"), GuideSpots::Paid3, 9);
    lblDesk3 = addValue(sheet, QStringLiteral("lblDesk3"), GuideSpots::Desk3, 8);
    lblDesk3->setText(GuideText::DeskNo + u'|' + GuideText::DeskName);
    lblBill3 = addValue(sheet, QStringLiteral("lblBill3"), GuideSpots::Bill3, 8);
    lblStart3 = addValue(sheet, QStringLiteral("lblStart3"), GuideSpots::Start3, 7);

    pointers.append(addPointer(sheet, QStringLiteral("imgPoint3"), GuideSpots::PlaceOrder));
    // This second arrow is kept out of the list, so the timer does not blink it. Its being visible
    // is also the sign that the bill has a line.
    imgPoint3b = addPointer(sheet, QStringLiteral("imgPoint3b"), GuideSpots::Lines);
}

// Pages 4 and 5 have the same parts, so the number picks the positions, the print size and, at the
// end, the members that receive them. btnXiadanClick later fills both sets together.
void Tguidefom::buildOrderPage(QWidget* sheet, int number)
{
    const QString n = QString::number(number);
    const int size = number == 4 ? 8 : 7; // the ticket's print is smaller than the screen's
    QLabel* billLabel = addValue(sheet, QStringLiteral("lblBill") + n, GuideSpots::orderBill(number), size);
    QLabel* countLabel =
        addValue(sheet, QStringLiteral("lblCount") + n, GuideSpots::orderCount(number), size);
    QLabel* amountLabel =
        addValue(sheet, QStringLiteral("lblAmount") + n, GuideSpots::orderAmount(number), size);
    QLabel* startLabel =
        addValue(sheet, QStringLiteral("lblStart") + n, GuideSpots::orderStart(number), size);
    QTableWidget* list =
        addList(sheet, QStringLiteral("lstDishes") + n, GuideSpots::orderList(number),
                {QStringLiteral("菜品名称"), QStringLiteral("数量"), QStringLiteral("金额")});
    TGuideSpot* spot = addSpot(sheet, QStringLiteral("Image") + n, QString(), GuideSpots::orderNext(number));
    pointers.append(addPointer(sheet, QStringLiteral("imgPoint") + n, GuideSpots::orderNext(number)));
    if (number == 4) {
        lblBill4 = billLabel, lblCount4 = countLabel, lblAmount4 = amountLabel, lblStart4 = startLabel;
        lstDishes4 = list, Image4 = spot;
        connect(spot, &QPushButton::clicked, this, &Tguidefom::Image4Click);
    } else {
        lblBill5 = billLabel, lblCount5 = countLabel, lblAmount5 = amountLabel, lblStart5 = startLabel;
        lstDishes5 = list, Image5 = spot;
        connect(spot, &QPushButton::clicked, this, &Tguidefom::Image5Click);
    }
}

void Tguidefom::buildPage6(QWidget* sheet)
{
    lblBill6 = addValue(sheet, QStringLiteral("lblBill6"), GuideSpots::Bill6, 11);
    lblDue6 = addValue(sheet, QStringLiteral("lblDue6"), GuideSpots::Due6, 12);
    lblReceived6 = addValue(sheet, QStringLiteral("lblReceived6"), GuideSpots::Received6, 12);
    lblPay6 = addValue(sheet, QStringLiteral("lblPay6"), GuideSpots::Pay6, 12);
    Image6 = addSpot(sheet, QStringLiteral("Image6"), QString(), GuideSpots::Settle);
    pointers.append(addPointer(sheet, QStringLiteral("imgPoint6"), GuideSpots::Settle));
    connect(Image6, &QPushButton::clicked, this, &Tguidefom::Image6Click);
}

void Tguidefom::FormCreate()
{
    // A fresh bill begins again at water number 1, number 00011. The grid is opened after that, as
    // it reads the lines by the bill's number.
    m_bill = TGuideBill(TGuideMode::FullService);
    showPage(1);
    openGrid();
    Tim->start();
}

void Tguidefom::showTotals()
{
    // If the sums cannot be read, the labels keep their former values. Paid equals the amount
    // because the guide gives no discount.
    auto totals = m_bill.totals();
    if (shown(totals.result()))
        return;
    lblCount3->setText(quantityText(totals.value().count));
    lblAmount3->setText(totals.value().amount.toString(2));
    lblPaid3->setText(totals.value().amount.toString(2));
}

void Tguidefom::Image1DblClick()
{
    showPage(2);
}

void Tguidefom::btnKaitaiClick()
{
    showPage(3);
    // The table is opened before the labels are filled, because the start time is empty until
    // then.
    m_bill.openTable();
    // Both arrows are hidden so that the page opens without a hint to place the order. TimTimer
    // leaves them alone until the first dish brings back imgPoint3b.
    pointers[2]->hide();
    imgPoint3b->hide();
    lblBill3->setText(m_bill.oddNumbers());
    lblStart3->setText(m_bill.startTime());
}

void Tguidefom::bdcClick()
{
    // The dish is stored inside this condition, and just when one has been chosen. If storing
    // fails, the grid, the sums and the arrows stay as they were.
    if (!m_dish || shown(m_bill.addDish(*m_dish)))
        return;
    openGrid();
    showTotals();
    imgPoint3b->show();
}

void Tguidefom::btnXiadanClick()
{
    // An empty bill cannot be placed; the click is ignored without a message.
    if (qd->recordCount() == 0)
        return;
    // Sums and rows are both read before any label is touched, so a failed query leaves page 3
    // showing and nothing half filled. Placing the order changes no stored data; the lines are
    // marked as ordered at checkout.
    auto totals = m_bill.totals();
    auto rows = m_bill.listRows();
    if (shown(totals.result()) || shown(rows.result()))
        return;
    const QString count = quantityText(totals.value().count);
    const QString amount = totals.value().amount.toString(2);
    // The amount is kept for the payment, so page 6 settles exactly the figure it displays.
    m_payAmount = totals.value().amount;
    for (QLabel* label : {lblBill4, lblBill5, lblBill6})
        label->setText(m_bill.oddNumbers());
    for (QLabel* label : {lblCount4, lblCount5})
        label->setText(count);
    for (QLabel* label : {lblAmount4, lblAmount5, lblDue6, lblReceived6, lblPay6})
        label->setText(amount);
    for (QLabel* label : {lblStart4, lblStart5})
        label->setText(m_bill.startTime());
    for (QTableWidget* list : {lstDishes4, lstDishes5}) {
        // Setting the row count first also drops rows left from a longer list.
        list->setRowCount(int(rows.value().size()));
        for (int r = 0; r < rows.value().size(); ++r) {
            const TGuideListRow& row = rows.value()[r];
            setRow(list, r, {row.name, quantityText(row.number), row.money.toString(2)});
        }
    }
    showPage(4);
}

void Tguidefom::Image4Click()
{
    // Pages 5 and 6 were filled when the order was placed, so moving on to them needs no new
    // query.
    showPage(5);
}

void Tguidefom::Image5Click()
{
    showPage(6);
}

void Tguidefom::Image6Click()
{
    // A failed checkout leaves page 6 open, and the button can be pressed again.
    if (shown(m_bill.checkOut(m_payAmount)))
        return;
    showPage(7);
}

void Tguidefom::btnUploadClick()
{
    // The callback may be unset, in which case the form just closes.
    if (startUploadPass)
        startUploadPass();
    Close();
}

void Tguidefom::btnNewBillClick()
{
    lstDishes4->setRowCount(0);
    lstDishes5->setRowCount(0);
    // The bill moves on before the grid is reopened, so the grid looks up the new number, for
    // example 00012 after 00011. The chosen dish is forgotten so that the hidden button has
    // nothing to add until a new choice is made.
    m_bill.startNext();
    m_dish = nullptr;
    openGrid();
    showPage(1);
}

void Tguidefom::btnClose8Click()
{
    Close();
}

void Tguidefom::TimTimer()
{
    const int current = currentPage();
    // The arrow on page 8 stays steady, and page 3 does not blink until a dish has been added, so
    // the hint to place the order does not come too early.
    if (current == 8 || (current == 3 && imgPoint3b->isHidden()))
        return;
    blink();
}
