/*
 * Lists settled lines in a read-only grid with a footer of sums, and sends one bill number on to
 * the print service form. Each list, from opening the form or from a search by table or dish, goes
 * through showList, which keeps the data in m_list so that a grid row number is also an index into
 * it. Choosing a row copies its numbers into the two edits; confirming reads the bill number from
 * the edit, not from the grid. The bill is checked first, then cfdyfom's edits are filled, and
 * only then is its handler called, because the handler reads them.
 */
#include "bpdyfrm.h"

#include "Clock.h"
#include "Dialogs.h"
#include "GlobalVal.h"
#include "KeySimulation.h"
#include "cfdyfrm.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QVBoxLayout>

Tbpdyfom* bpdyfom = nullptr;

namespace {

// This order is shared by cellsOf, the widths in the constructor and the three indexes below, so a
// column that is added or moved must change in all of them. The footer is created with a fixed 11
// columns to match.
const QStringList Columns{QStringLiteral("单号"),     QStringLiteral("桌帐编号"), QStringLiteral("桌帐名称"),
                          QStringLiteral("品名"),     QStringLiteral("单位"),     QStringLiteral("单价"),
                          QStringLiteral("数量"),     QStringLiteral("实收"),     QStringLiteral("口味"),
                          QStringLiteral("开台时间"), QStringLiteral("结账时间")};
constexpr int PriceColumn = 5;
constexpr int NumberColumn = 6;
constexpr int PaidInColumn = 7;

// Gives one text per entry of Columns, in the same order, because showList uses the position in
// this list as the column number.
QStringList cellsOf(const ReprintLine& l)
{
    return {l.oddNumbers, l.serialNumber,      l.deskName,        l.productName,
            l.unit,       l.price.toString(2), l.number.toText(), l.paidIn.toString(2),
            l.flavor,     l.startTime,         l.checkoutTime};
}

// The table takes ownership of the item when it is passed to setItem, so callers neither keep nor
// delete it.
QTableWidgetItem* cell(const QString& text, bool number)
{
    auto* item = new QTableWidgetItem(text);
    if (number)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

} // namespace

Tbpdyfom::Tbpdyfom(QWidget* parent)
    : TForm(parent), DBGridEh1(new QTableWidget(this)), DBGridEh1Footer(new QTableWidget(1, 11, this)),
      Edzh(new QLineEdit(this)), bzhcz(new QPushButton(QStringLiteral("桌号查找"), this)),
      bchcz(new QPushButton(QStringLiteral("菜号查找"), this)),
      Label1(new QLabel(QStringLiteral("请输入要补票打印的单号"), this)), eddh(new QLineEdit(this)),
      bdy(new QPushButton(QStringLiteral("确定"), this)), bfh(new QPushButton(QStringLiteral("返回"), this))
{
    setObjectName(QStringLiteral("bpdyfom"));
    setWindowTitle(QStringLiteral("补票打印"));
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1Footer->setObjectName(QStringLiteral("DBGridEh1Footer"));
    Edzh->setObjectName(QStringLiteral("Edzh"));
    bzhcz->setObjectName(QStringLiteral("bzhcz"));
    bchcz->setObjectName(QStringLiteral("bchcz"));
    Label1->setObjectName(QStringLiteral("Label1"));
    eddh->setObjectName(QStringLiteral("eddh"));
    bdy->setObjectName(QStringLiteral("bdy"));
    bfh->setObjectName(QStringLiteral("bfh"));

    DBGridEh1->setColumnCount(int(Columns.size()));
    DBGridEh1->setHorizontalHeaderLabels(Columns);
    DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->verticalHeader()->hide();
    DBGridEh1->setStyleSheet(
        QStringLiteral("QTableWidget::item:selected { background: rgb(255, 147, 58); color: black; }"));
    // The loop indexes this array by the grid's column count, so it needs an entry for each
    // column. The widths add up to 1020, while the keypad's five columns of at least 64 already
    // take 320 of the form's 1200, so the grid scrolls sideways at the starting size.
    const int widths[] = {130, 70, 90, 120, 50, 70, 60, 70, 80, 140, 140};
    for (int c = 0; c < DBGridEh1->columnCount(); ++c) {
        DBGridEh1->setColumnWidth(c, widths[c]);
        DBGridEh1Footer->setColumnWidth(c, widths[c]);
    }
    // The footer follows the grid's columns.
    DBGridEh1Footer->horizontalHeader()->hide();
    DBGridEh1Footer->verticalHeader()->hide();
    DBGridEh1Footer->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1Footer->setSelectionMode(QAbstractItemView::NoSelection);
    DBGridEh1Footer->setFocusPolicy(Qt::NoFocus);
    DBGridEh1Footer->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    DBGridEh1Footer->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    DBGridEh1Footer->setFixedHeight(DBGridEh1Footer->rowHeight(0) + 4);
    // These three items are made once. showList only changes the text of the last two and relies
    // on their being there.
    DBGridEh1Footer->setItem(0, PriceColumn, cell(QStringLiteral("合计"), false));
    DBGridEh1Footer->setItem(0, NumberColumn, cell(QString(), true));
    DBGridEh1Footer->setItem(0, PaidInColumn, cell(QString(), true));
    // This reports only later changes of width; the starting widths were given to both tables in
    // the loop above.
    connect(DBGridEh1->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int column, int, int size) { DBGridEh1Footer->setColumnWidth(column, size); });
    // The footer's own scroll bar is hidden but still works, so setting its value moves the sums
    // along with the grid's columns.
    connect(DBGridEh1->horizontalScrollBar(), &QScrollBar::valueChanged,
            DBGridEh1Footer->horizontalScrollBar(), &QScrollBar::setValue);

    // Only digits, Backspace and Enter reach the bill number.
    eddh->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), eddh));

    auto* search = new QHBoxLayout;
    search->addWidget(Edzh, 1);
    search->addWidget(bzhcz);
    search->addWidget(bchcz);

    auto* pad = new QGridLayout;
    // The digits need no VK_ names because the virtual key codes of 0 to 9 equal their character
    // codes.
    const struct
    {
        const char* name;
        const char* caption;
        int key;
    } keys[] = {{"bkey1", "1", '1'},
                {"bkey2", "2", '2'},
                {"bkey3", "3", '3'},
                {"bkey4", "4", '4'},
                {"bkey5", "5", '5'},
                {"bkey6", "6", '6'},
                {"bkey7", "7", '7'},
                {"bkey8", "8", '8'},
                {"bkey9", "9", '9'},
                {"bkey0", "0", '0'},
                {"bkeyUp", "↑", VK_UP},
                {"bkeyDown", "↓", VK_DOWN},
                {"bkeyDelete", "Del", VK_DELETE},
                {"bkeyBack", "←", VK_BACK},
                {"bkeyEnter", "确认", VK_RETURN}};
    for (int i = 0; i < int(std::size(keys)); ++i) {
        auto* button = new QPushButton(QString::fromUtf8(keys[i].caption), this);
        button->setObjectName(QString::fromLatin1(keys[i].name));
        button->setFocusPolicy(Qt::NoFocus); // the key goes to the control that has the focus
        button->setMinimumSize(64, 48);
        // Five buttons to a row: index 9 (bkey0) lands in row 1, column 4, and index 14
        // (bkeyEnter) in row 2, column 4.
        pad->addWidget(button, i / 5, i % 5);
        // The key code is copied into the lambda because the keys array is gone once the
        // constructor returns.
        connect(button, &QPushButton::clicked, this, [key = keys[i].key] { SimulateKey(key); });
        keypad.append(button);
    }

    auto* panel = new QWidget(this);
    panel->setMaximumWidth(400);
    auto* side = new QVBoxLayout(panel);
    side->setContentsMargins(0, 0, 0, 0);
    side->addLayout(search);
    side->addWidget(Label1);
    side->addWidget(eddh);
    side->addLayout(pad);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(bdy);
    buttons->addWidget(bfh);
    side->addLayout(buttons);
    side->addStretch();
    for (QPushButton* b : {bzhcz, bchcz, bdy, bfh})
        b->setMinimumHeight(48);

    auto* grid = new QVBoxLayout;
    grid->setSpacing(0);
    grid->addWidget(DBGridEh1, 1);
    grid->addWidget(DBGridEh1Footer);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(grid, 1);
    layout->addWidget(panel);
    resize(1200, 600);

    connect(bzhcz, &QPushButton::clicked, this, &Tbpdyfom::bzhczClick);
    // Enter in an edit acts like a button: in Edzh it searches by table, in eddh it prints. The
    // keypad's Enter key therefore depends on which edit has the focus, and the dish search is
    // reached by its button alone.
    connect(Edzh, &QLineEdit::returnPressed, this, &Tbpdyfom::bzhczClick);
    connect(bchcz, &QPushButton::clicked, this, &Tbpdyfom::bchczClick);
    connect(bdy, &QPushButton::clicked, this, &Tbpdyfom::bdyClick);
    connect(eddh, &QLineEdit::returnPressed, this, &Tbpdyfom::bdyClick);
    connect(bfh, &QPushButton::clicked, this, &Tbpdyfom::bfhClick);
    // Moving the current cell with the arrow keys counts as well as a click. A move within the
    // same row only writes the same texts again.
    connect(DBGridEh1, &QTableWidget::currentCellChanged, this, [this](int row) { rowChosen(row); });
}

// Replaces m_list, the rows and the sums together. A failed read shows its message and leaves all
// three as they were, so the grid and m_list still match.
void Tbpdyfom::showList(const ResultOf<ReprintList>& list)
{
    if (!list) {
        Dialogs::error(list.message(), GMessageTexts[0]);
        return;
    }
    m_list = list.value();
    // Filling the grid is no move of the cashier's.
    const QSignalBlocker blocker(DBGridEh1);
    DBGridEh1->clearContents();
    DBGridEh1->setRowCount(int(m_list.lines.size()));
    for (int r = 0; r < m_list.lines.size(); ++r) {
        const QStringList texts = cellsOf(m_list.lines[r]);
        for (int c = 0; c < texts.size(); ++c)
            DBGridEh1->setItem(r, c, cell(texts[c], c >= PriceColumn && c <= PaidInColumn));
    }
    // With no current cell left, the next click on any row is a change and fills the edits. If the
    // old cell stayed current, clicking that same cell would send no signal.
    DBGridEh1->setCurrentCell(-1, -1);
    DBGridEh1Footer->item(0, NumberColumn)->setText(m_list.numbers.toText());
    DBGridEh1Footer->item(0, PaidInColumn)->setText(m_list.paidIns.toString(2));
}

// Qt reports row -1 when there is no current cell; such a row leaves the edits unchanged.
void Tbpdyfom::rowChosen(int row)
{
    if (row < 0 || row >= m_list.lines.size())
        return;
    Edzh->setText(m_list.lines[row].serialNumber);
    eddh->setText(m_list.lines[row].oddNumbers);
}

// Selecting the whole text lets the next key typed or tapped replace the old number instead of
// adding to it.
void Tbpdyfom::focusSelected(QLineEdit* edit)
{
    edit->setFocus();
    edit->selectAll();
}

// The edits are cleared after the list is read and before the first row is chosen, so with an
// empty list they stay blank. The focus ends on the bill number, where Enter prints the bill of
// the first row straight away.
void Tbpdyfom::FormShow()
{
    showList(CounterSalesToReprint(Clock::today()));
    Edzh->clear();
    eddh->clear();
    if (!m_list.lines.isEmpty()) {
        // The signal is held back because rowChosen is called directly below; otherwise it would
        // run twice.
        const QSignalBlocker blocker(DBGridEh1);
        DBGridEh1->setCurrentCell(0, 0);
        rowChosen(0);
    }
    eddh->setFocus();
}

// The result of ReprintTableNumber goes back into the edit before the search reads it, so the
// cashier sees the number that is really searched for.
void Tbpdyfom::bzhczClick()
{
    Edzh->setText(ReprintTableNumber(Edzh->text()));
    showList(SettledLinesOfTable(Edzh->text(), Clock::today()));
    focusSelected(Edzh);
}

// Uses the same edit as the table search. Choosing a row puts a table number there, so a dish
// number has to be typed over it. A blank entry returns at once and keeps the current list.
void Tbpdyfom::bchczClick()
{
    const QString dish = Edzh->text().trimmed();
    if (dish.isEmpty())
        return;
    showList(SettledLinesOfDish(dish, Clock::today()));
    focusSelected(Edzh);
}

// The form closes only after the bill was queued. After a refused check or a failed print it stays
// open with the number selected, ready to be corrected.
void Tbpdyfom::bdyClick()
{
    const QString bill = eddh->text().trimmed();
    if (bill.isEmpty())
        return;
    if (const Result r = CheckReprint(bill); !r) {
        Dialogs::information(r.message(), GMessageTexts[0]);
        focusSelected(eddh);
        return;
    }
    cfdyfom->edkd->setCurrentText(GstrAccountWidth);
    cfdyfom->eddh->setText(bill);
    // The preview box of the sales report form can leave this global at "yl", so it is set to "dy"
    // before each reprint.
    GstrPrintOrPreview = QStringLiteral("dy");
    // Calling the handler directly bypasses the message boxes tied to a press of that button, so a
    // failure is shown once, here.
    if (const Result r = cfdyfom->bkcjzdClick(); !r) {
        Dialogs::error(r.message(), GMessageTexts[0]);
        focusSelected(eddh);
        return;
    }
    Close();
}

void Tbpdyfom::bfhClick()
{
    Close();
}

// The form is created on the first call and kept in bpdyfom for the later ones.
void ShowReprintForm()
{
    if (!bpdyfom)
        CreateForm(bpdyfom);
    bpdyfom->ShowModal();
}
