/*
 * Leads the user through a practice order on four pages. The constructor lays out all pages and
 * connects the buttons; FormCreate then starts a new bill and shows page 1. There bdc adds the
 * chosen dish, btnJiezhang fixes the sum and opens page 2, and btnQueren checks the bill out and
 * opens page 3, which ends the guide or starts another order. The handlers share the bill, the
 * chosen dish and the sum to pay; the labels are copies that each step has to refresh.
 */
#include "kcGuidefrm.h"

#include "GuidePages.h"
#include "untDataBase.h"

#include <QFrame>

TkcGuidefom* kcGuidefom = nullptr;

namespace {

// The label belongs to sheet, which deletes it. Its text is fixed, so callers need not keep the
// pointer.
QLabel* caption(QWidget* sheet, const QString& text, QRect at, int pointSize)
{
    auto* label = new QLabel(text, sheet);
    label->setGeometry(GuidePlace(at));
    label->setAlignment(Qt::AlignVCenter | Qt::AlignRight);
    QFont font = label->font();
    font.setPointSize(pointSize);
    label->setFont(font);
    return label;
}

} // namespace

TkcGuidefom::TkcGuidefom(QWidget* parent)
    : TGuideForm(TGuideMode::FastFood, QStringLiteral("VelmoraPellago.云餐饮管理系统 前台快餐使用教程"),
                 QStringLiteral("kcguide"), parent),
      imgPoint1b(nullptr)
{
    setObjectName(QStringLiteral("kcGuidefom"));

    // The pages are built in order, each appending its pointer to the list; showNewOrder counts on
    // page 1's being pointers[0].
    buildPage1(addPage(1));
    buildPage2(addPage(2));

    // Page 3: the order is paid; the screen waits for the next one.
    QWidget* sheet = addPage(3);
    lblBill3 = addValue(sheet, QStringLiteral("lblBill3"), KcGuideSpots::Bill, 8);
    lblDaily3 = addValue(sheet, QStringLiteral("lblDaily3"), KcGuideSpots::Daily, 8);
    btnUpload = addSpot(sheet, QStringLiteral("btnUpload"), QStringLiteral("完成教程"), KcGuideSpots::Finish);
    btnNewBill =
        addSpot(sheet, QStringLiteral("btnNewBill"), QStringLiteral("再练一次"), KcGuideSpots::Again);
    pointers.append(addPointer(sheet, QStringLiteral("imgPoint3"), KcGuideSpots::Finish));
    connect(btnUpload, &QPushButton::clicked, this, &TkcGuidefom::btnUploadClick);
    connect(btnNewBill, &QPushButton::clicked, this, &TkcGuidefom::btnNewBillClick);

    // Page 4: no step leads here.
    sheet = addPage(4);
    btnClose4 = addSpot(sheet, QStringLiteral("btnClose4"), QStringLiteral("关闭"), KcGuideSpots::Finish);
    pointers.append(addPointer(sheet, QStringLiteral("imgPoint4"), KcGuideSpots::Finish));
    connect(btnClose4, &QPushButton::clicked, this, &TkcGuidefom::btnClose4Click);

    connect(bdc, &QPushButton::clicked, this, &TkcGuidefom::bdcClick);
    connect(Tim, &QTimer::timeout, this, &TkcGuidefom::TimTimer);
}

TkcGuidefom::~TkcGuidefom() = default;

void TkcGuidefom::buildPage1(QWidget* sheet)
{
    addDishSpots(sheet, &KcGuideSpots::dish);
    btnJiezhang = addSpot(sheet, QStringLiteral("btnJiezhang"), QString(), KcGuideSpots::Checkout);
    connect(btnJiezhang, &QPushButton::clicked, this, &TkcGuidefom::btnJiezhangClick);

    addGrid(sheet, KcGuideSpots::Lines);
    lblBill1 = addValue(sheet, QStringLiteral("lblBill1"), KcGuideSpots::Bill, 8);
    lblDaily1 = addValue(sheet, QStringLiteral("lblDaily1"), KcGuideSpots::Daily, 8);
    lblCount1 = addValue(sheet, QStringLiteral("lblCount1"), KcGuideSpots::Count, 11);
    lblAmount1 = addValue(sheet, QStringLiteral("lblAmount1"), KcGuideSpots::Amount, 11);
    lblPaid1 = addValue(sheet, QStringLiteral("lblPaid1"), KcGuideSpots::Paid, 11);

    pointers.append(addPointer(sheet, QStringLiteral("imgPoint1"), KcGuideSpots::Checkout));
    // Kept out of the pointers list: besides pointing at the order lines, its hidden or shown
    // state tells TimTimer whether a dish has been added.
    imgPoint1b = addPointer(sheet, QStringLiteral("imgPoint1b"), KcGuideSpots::Lines);
}

// The payment box stands over the screen as the checkout dialog does: the order's numbers, what is due and
// what is paid, and its confirm.
void TkcGuidefom::buildPage2(QWidget* sheet)
{
    // The screen behind it is dimmed, as under any dialog.
    auto* shade = new QWidget(sheet);
    shade->setObjectName(QStringLiteral("pnlShade2"));
    shade->setGeometry(GuidePictureRect());
    shade->setAttribute(Qt::WA_StyledBackground);
    shade->setStyleSheet(QStringLiteral("QWidget#pnlShade2 { background: rgba(0, 0, 0, 150); }"));
    // Siblings created later lie on top, so the order is shade, box, then title, captions, values
    // and button. All are children of the sheet rather than of the box, so that their GuidePlace
    // positions share one origin.
    auto* box = new QFrame(sheet);
    box->setObjectName(QStringLiteral("pnlPay2"));
    box->setGeometry(GuidePlace(KcGuideSpots::PayBox));
    box->setStyleSheet(QStringLiteral("QFrame#pnlPay2 { background: #f4f4f4; border: 2px solid #1c5a9c; }"));
    auto* title = new QLabel(QStringLiteral("快餐结账"), sheet);
    title->setGeometry(GuidePlace(KcGuideSpots::PayTitle));
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("QLabel { background: #1c5a9c; color: white; font-weight: bold; }"));
    QFont font = title->font();
    font.setPointSize(12);
    title->setFont(font);

    caption(sheet, QStringLiteral("单号"), KcGuideSpots::BillCaption2, 10);
    caption(sheet, QStringLiteral("日流水"), KcGuideSpots::DailyCaption2, 10);
    caption(sheet, QStringLiteral("应收金额"), KcGuideSpots::DueCaption2, 11);
    caption(sheet, QStringLiteral("实收金额"), KcGuideSpots::PaidCaption2, 11);
    lblBill2 = addValue(sheet, QStringLiteral("lblBill2"), KcGuideSpots::Bill2, 10);
    lblDaily2 = addValue(sheet, QStringLiteral("lblDaily2"), KcGuideSpots::Daily2, 10);
    lblDue2 = addValue(sheet, QStringLiteral("lblDue2"), KcGuideSpots::Due2, 13);
    lblPaid2 = addValue(sheet, QStringLiteral("lblPaid2"), KcGuideSpots::Paid2, 13);
    btnQueren = addSpot(sheet, QStringLiteral("btnQueren"), QStringLiteral("结账确认"), KcGuideSpots::Pay);
    pointers.append(addPointer(sheet, QStringLiteral("imgPoint2"), KcGuideSpots::Pay));
    connect(btnQueren, &QPushButton::clicked, this, &TkcGuidefom::btnQuerenClick);
}

void TkcGuidefom::FormCreate()
{
    // The bill comes first because showNewOrder prints its numbers.
    m_bill = TGuideBill(TGuideMode::FastFood);
    showPage(1);
    showNewOrder();
    openGrid();
    Tim->start();
}

void TkcGuidefom::showNewOrder()
{
    // Before the first dish there is nothing to check out and no line to point at, so both
    // pointers of the page go.
    pointers[0]->hide();
    imgPoint1b->hide();
    lblBill1->setText(m_bill.oddNumbers());
    lblDaily1->setText(m_bill.dailyNumber());
    for (QLabel* label : {lblCount1, lblAmount1, lblPaid1})
        label->setText(QStringLiteral("0"));
}

void TkcGuidefom::showTotals()
{
    auto totals = m_bill.totals();
    // shown is true for a failed result, so value() is read only after success; on failure the
    // labels keep their earlier sums.
    if (shown(totals.result()))
        return;
    lblCount1->setText(quantityText(totals.value().count));
    lblAmount1->setText(totals.value().amount.toString(2));
    // The practice order is paid exactly, so the paid sum is the amount itself.
    lblPaid1->setText(totals.value().amount.toString(2));
}

void TkcGuidefom::bdcClick()
{
    // m_dish can be null, as after btnNewBillClick, and has to be tested before it is
    // dereferenced. When adding fails, grid, sums and pointers stay as they were.
    if (!m_dish || shown(m_bill.addDish(*m_dish)))
        return;
    openGrid();
    showTotals();
    imgPoint1b->show();
}

void TkcGuidefom::btnJiezhangClick()
{
    // Without order lines there is nothing to pay, and page 1 stays.
    if (qd->recordCount() == 0)
        return;
    auto totals = m_bill.totals();
    if (shown(totals.result()))
        return;
    // Kept as a member so that btnQuerenClick settles the very sum page 2 shows instead of working
    // it out again.
    m_payAmount = totals.value().amount;
    lblDue2->setText(m_payAmount.toString(2));
    lblPaid2->setText(m_payAmount.toString(2));
    lblBill2->setText(m_bill.oddNumbers());
    lblDaily2->setText(m_bill.dailyNumber());
    showPage(2);
}

void TkcGuidefom::btnQuerenClick()
{
    lblBill3->setText(m_bill.oddNumbers());
    lblDaily3->setText(m_bill.dailyNumber());
    // When the checkout fails page 2 stays open, so the numbers just written to page 3 remain
    // unseen and the confirm can be pressed again.
    if (shown(m_bill.checkOut(m_payAmount)))
        return;
    showPage(3);
}

void TkcGuidefom::btnUploadClick()
{
    // The upload is started only if startUploadPass is set; the guide closes either way.
    if (startUploadPass)
        startUploadPass();
    Close();
}

void TkcGuidefom::btnNewBillClick()
{
    m_bill.startNext();
    // Dropping the choice makes bdc do nothing until a dish is picked for the new order. The page
    // is shown last, when labels and grid are already reset.
    m_dish = nullptr;
    showNewOrder();
    openGrid();
    showPage(1);
}

void TkcGuidefom::btnClose4Click()
{
    Close();
}

void TkcGuidefom::TimTimer()
{
    const int current = currentPage();
    // A hidden imgPoint1b on page 1 means that no dish was added yet, since bdcClick is what shows
    // it. blink must therefore leave it shown, or the next tick would stop here. isHidden asks
    // about the widget itself, not about its page.
    if (current == 4 || (current == 1 && imgPoint1b->isHidden()))
        return;
    blink();
}
