/*
 * Lists the credit bills that match a filter and settles them, either all ticked ones together or
 * a part of one. A query turns the filter into m_condition and reads m_rows; the list, the footer
 * and the lines below are drawn from these two, and later steps reuse the stored condition instead
 * of the edits. Ticks are kept through the CreditBills functions, with a copy in m_rows. RzPanel2
 * being visible is the mode switch: it means partial repayment of the current row, and hidden
 * means work on the ticked rows.
 */
#include "xsjzfrm.h"

#include "Clock.h"
#include "Dialogs.h"
#include "ExcelExport.h"
#include "FkdData.h"
#include "GlobalVal.h"
#include "wnQkCheckOut.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

// The order is the column order that showList fills. The first title also serves as state:
// grdTitleClick reads it to decide between ticking and unticking.
const QStringList ListTitles = {QStringLiteral("全选"), QStringLiteral("客户"), QStringLiteral("欠款金额"),
                                QStringLiteral("单号"), QStringLiteral("日期时间"), QStringLiteral("桌号"),
                                QStringLiteral("标志")};
constexpr int TickColumn = 0;
constexpr int FlagColumn = 6;

void info(const QString& text) { Dialogs::information(text, GMessageTexts[0]); }

QLineEdit* readOnlyEdit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(true);
    return e;
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    b->setMinimumHeight(36);
    return b;
}

// Rebuilds the whole grid from the query, one column per field under the field's own name. clear()
// drops the headers too but keeps the size, so counts and labels are set again each time.
void fillGrid(QTableWidget& grid, TQuery& q)
{
    const QStringList fields = q.fieldNames();
    grid.clear();
    grid.setColumnCount(int(fields.size()));
    grid.setHorizontalHeaderLabels(fields);
    grid.setRowCount(q.recordCount());
    int r = 0;
    for (q.first(); !q.eof(); q.next(), ++r)
        for (int c = 0; c < fields.size(); ++c)
            grid.setItem(r, c, new QTableWidgetItem(q.fieldString(fields[c])));
}

// Digits and one point; Enter leaves the edit to its button.
class AmountFilter : public QObject
{
public:
    // The edit is the parent, so the filter is destroyed together with it.
    AmountFilter(QLineEdit* edit, QPushButton* enter) : QObject(edit), m_edit(edit), m_enter(enter) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        // Enter moves the focus and is swallowed; the button is not pressed, so paying still takes
        // a second action.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            m_enter->setFocus();
            return true;
        }
        // Backspace carries a control character as its text and would fail the digit test below.
        // Arrow keys and the like have no text.
        if (key->key() == Qt::Key_Backspace || key->text().isEmpty())
            return false;
        const QChar c = key->text().at(0);
        if (c.isDigit())
            return false;
        // True swallows the key. With "12" in the edit a point passes; with "12.5" a second one is
        // dropped.
        return !(c == u'.' && !m_edit->text().contains(u'.'));
    }

private:
    QLineEdit* m_edit;
    QPushButton* m_enter;
};

} // namespace

// Members are initialised in the order the class declares them. RzPanel2 has to stay declared
// before the edits and buttons that take it as their parent, or they would get an unset pointer.
Txsjzfom::Txsjzfom(QWidget* parent)
    : TForm(parent), DateTimePicker1(new QDateEdit(this)), DateTimePicker2(new QDateEdit(this)),
      ComboBox1(new QComboBox(this)), Edit1(new QLineEdit(this)), Combfkfs(new QComboBox(this)),
      btnQuery(button(this, "btnQuery", QStringLiteral("查询欠款单"))),
      btnExport(button(this, "btnExport", QStringLiteral("导出欠款单"))),
      btnSettleAll(button(this, "btnSettleAll", QStringLiteral("整单结款"))),
      btnPartial(button(this, "btnPartial", QStringLiteral("单个订单部分结款"))),
      btnExit(button(this, "btnExit", QStringLiteral(" 退  出"))), grd(new QTableWidget(this)),
      lblFooter(new QLabel(this)), DBGridEh2(new QTableWidget(this)), RzPanel2(new QFrame(this)),
      Eddh(readOnlyEdit(RzPanel2, "Eddh")), edzh(readOnlyEdit(RzPanel2, "edzh")), Edkh(readOnlyEdit(RzPanel2, "Edkh")),
      Edqkje(readOnlyEdit(RzPanel2, "Edqkje")), edsj(readOnlyEdit(RzPanel2, "edsj")),
      edfkfs(readOnlyEdit(RzPanel2, "edfkfs")), edfkje(new QLineEdit(RzPanel2)),
      btnPartialOk(button(RzPanel2, "btnPartialOk", QStringLiteral("部分结款"))),
      btnPartialReturn(button(RzPanel2, "btnPartialReturn", QStringLiteral("返回")))
{
    setObjectName(QStringLiteral("xsjzfom"));
    setWindowTitle(QStringLiteral("营业欠款结帐"));
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker2->setObjectName(QStringLiteral("DateTimePicker2"));
    for (QDateEdit* d : {DateTimePicker1, DateTimePicker2}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItems({QStringLiteral("查询全部"), QStringLiteral("单号"), QStringLiteral("客户")});
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Combfkfs->setObjectName(QStringLiteral("Combfkfs"));
    Combfkfs->setMinimumWidth(110);
    edfkje->setObjectName(QStringLiteral("edfkje"));
    edfkje->installEventFilter(new AmountFilter(edfkje, btnPartialOk));

    grd->setObjectName(QStringLiteral("grd"));
    grd->setColumnCount(int(ListTitles.size()));
    grd->setHorizontalHeaderLabels(ListTitles);
    grd->setColumnHidden(FlagColumn, true);
    grd->setSelectionBehavior(QAbstractItemView::SelectRows);
    grd->setSelectionMode(QAbstractItemView::SingleSelection);
    grd->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grd->verticalHeader()->hide();
    grd->setStyleSheet(QStringLiteral("QTableWidget::item:selected { background: #3A93FF; color: black; }"));
    grd->setColumnWidth(TickColumn, 50);
    grd->setColumnWidth(4, 160);
    DBGridEh2->setObjectName(QStringLiteral("DBGridEh2"));
    DBGridEh2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh2->verticalHeader()->hide();
    lblFooter->setObjectName(QStringLiteral("lblFooter"));

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("日期"), this));
    top->addWidget(DateTimePicker1);
    top->addWidget(new QLabel(QStringLiteral("至"), this));
    top->addWidget(DateTimePicker2);
    top->addWidget(ComboBox1);
    top->addWidget(Edit1, 1);
    top->addWidget(new QLabel(QStringLiteral("付款方式"), this));
    top->addWidget(Combfkfs);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {btnQuery, btnExport, btnSettleAll, btnPartial, btnExit})
        buttons->addWidget(b);

    auto* panel = new QGridLayout(RzPanel2);
    const std::pair<const char*, QLineEdit*> fields[] = {{"单号", Eddh},   {"桌号", edzh},     {"客户", Edkh},
                                                         {"欠款金额", Edqkje}, {"时间", edsj}, {"付款方式", edfkfs},
                                                         {"部分付款金额", edfkje}};
    int r = 0;
    for (const auto& [title, edit] : fields) {
        panel->addWidget(new QLabel(QString::fromUtf8(title), RzPanel2), r, 0);
        panel->addWidget(edit, r++, 1);
    }
    panel->addWidget(btnPartialOk, r, 0);
    panel->addWidget(btnPartialReturn, r, 1);
    RzPanel2->setFrameShape(QFrame::StyledPanel);
    RzPanel2->setObjectName(QStringLiteral("RzPanel2"));

    auto* middle = new QHBoxLayout;
    auto* listSide = new QVBoxLayout;
    listSide->addWidget(grd, 1);
    listSide->addWidget(lblFooter);
    middle->addLayout(listSide, 3);
    middle->addWidget(RzPanel2, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    layout->addLayout(middle, 3);
    layout->addWidget(DBGridEh2, 2);
    resize(1000, 640);

    connect(btnQuery, &QPushButton::clicked, this, &Txsjzfom::btnQueryClick);
    connect(btnExport, &QPushButton::clicked, this, &Txsjzfom::btnExportClick);
    connect(btnSettleAll, &QPushButton::clicked, this, &Txsjzfom::btnSettleAllClick);
    connect(btnPartial, &QPushButton::clicked, this, &Txsjzfom::btnPartialClick);
    connect(btnPartialOk, &QPushButton::clicked, this, &Txsjzfom::btnPartialOkClick);
    connect(btnPartialReturn, &QPushButton::clicked, this, &Txsjzfom::btnPartialReturnClick);
    connect(btnExit, &QPushButton::clicked, this, &Txsjzfom::btnExitClick);
    connect(Edit1, &QLineEdit::returnPressed, this, &Txsjzfom::btnQueryClick);
    connect(grd, &QTableWidget::cellClicked, this, [this](int row, int) { grdCellClick(row); });
    // Fires for moves by keyboard as well as by mouse, so the lines and the panel follow the
    // current row either way.
    connect(grd, &QTableWidget::currentCellChanged, this, [this](int, int, int, int) { showDetail(); });
    connect(grd->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        if (column == TickColumn)
            grdTitleClick();
    });
    // A changed date drops the result, so the list does not show bills of one period under the
    // dates of another.
    connect(DateTimePicker1, &QDateEdit::dateChanged, this, [this] { closeQueries(); });
    connect(DateTimePicker2, &QDateEdit::dateChanged, this, [this] { closeQueries(); });
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] {
        closeQueries();
        Edit1->clear();
        Edit1->setFocus();
    });
    // The panel's copy of the payment method follows the combo box while the panel is open;
    // fillPanel sets it when the panel opens.
    connect(Combfkfs, &QComboBox::currentIndexChanged, this, [this] {
        if (!RzPanel2->isVisible())
            return;
        if (!queried()) {
            info(QStringLiteral("请先查询"));
            return;
        }
        edfkfs->setText(Combfkfs->currentText());
    });
}

void Txsjzfom::FormShow()
{
    // The resets below would otherwise run the change handlers, each redrawing the list halfway
    // through and one moving the focus. The blockers last to the end of the method.
    const QSignalBlocker b1(DateTimePicker1), b2(DateTimePicker2), b3(ComboBox1), b4(Combfkfs);
    m_condition.reset();
    m_rows.clear();
    DateTimePicker1->setDate(Clock::today());
    DateTimePicker2->setDate(Clock::today());
    ComboBox1->setCurrentIndex(0);
    Edit1->clear();
    RzPanel2->hide();
    grd->setColumnHidden(TickColumn, false);
    grd->horizontalHeaderItem(TickColumn)->setText(ListTitles[TickColumn]);
    Combfkfs->clear();
    // Credit is left out because it is the method that marks a bill as still owed in the checks
    // below. If the methods can't be read, the box stays empty and both repayments stop at their
    // first check.
    if (auto methods = ReceptionMethods())
        for (const QString& m : methods.value())
            if (m != FkdText::Credit)
                Combfkfs->addItem(m);
    // Adding the first item to an empty combo box selects it. Index -1 undoes that, so the cashier
    // has to choose a method on purpose.
    Combfkfs->setCurrentIndex(-1);
    // Ticks are stored outside this window and could remain from an earlier use; they would then
    // count in the next settlement.
    if (Result cleared = ClearCreditTicks(); !cleared)
        info(cleared.message());
    showList();
    move(185, 125);
}

// Without a condition showDetail empties the lower grid, and without rows showList empties the
// footer, so this one call path clears the whole window.
void Txsjzfom::closeQueries()
{
    m_condition.reset();
    m_rows.clear();
    showList();
}

void Txsjzfom::btnQueryClick()
{
    // The list must stay as it is while one of its bills is being paid in part.
    if (RzPanel2->isVisible())
        return;
    TCreditFilter filter;
    filter.from = DateTimePicker1->date();
    filter.to = DateTimePicker2->date();
    // The index is cast straight to the enum, so the items of ComboBox1 must keep the order of
    // TCreditSearch. No selection, -1, becomes 0.
    filter.search = static_cast<TCreditSearch>(qMax(0, ComboBox1->currentIndex()));
    filter.text = Edit1->text();
    auto condition = CreditCondition(filter);
    if (!condition) {
        info(condition.result().message());
        return;
    }
    // From here on the stored condition counts: text typed into Edit1 afterwards has no effect
    // until the next query.
    m_condition = condition.value();
    reopenList();
    if (m_rows.isEmpty()) {
        // An empty result also drops the condition, so the other buttons ask for a query first.
        closeQueries();
        info(QStringLiteral("没有找到此范围的欠款单！"));
        return;
    }
    // A new query shows the first bill's lines until the list is moved.
    if (auto lines = CreditBillLines(m_rows.constFirst().OddNumbers))
        fillGrid(*DBGridEh2, *lines.value());
}

// Reads the list again under the same condition, after a settlement or a change of all ticks. A
// failed read leaves the list empty but keeps the condition. Pointers from currentRow() are
// invalid afterwards.
void Txsjzfom::reopenList()
{
    m_rows.clear();
    if (m_condition) {
        auto rows = CreditRows(*m_condition);
        if (!rows)
            info(rows.result().message());
        else
            m_rows = rows.value();
    }
    showList();
}

// Draws m_rows without reading bills itself, then lets showDetail bring the lines into step.
void Txsjzfom::showList()
{
    // Taken before the row count changes, which may move the current row. The bound below fits it
    // to the new list: row 7 of a list now 5 long becomes row 4, and -1 becomes 0.
    const int keep = grd->currentRow();
    // Filling the grid would otherwise raise currentCellChanged and run showDetail on a
    // half-filled list. It is called once at the end instead.
    const QSignalBlocker block(grd);
    grd->setRowCount(int(m_rows.size()));
    Currency total;
    for (int r = 0; r < m_rows.size(); ++r) {
        const TCreditRow& row = m_rows[r];
        auto* tick = new QTableWidgetItem;
        // A row without a bill number gets no check state and so shows no box; grdCellClick
        // refuses such a row as well.
        if (!row.OddNumbers.isEmpty())
            tick->setCheckState(row.IsSelected == 1 ? Qt::Checked : Qt::Unchecked);
        // Without the user-checkable flag Qt does not flip the box itself, so a tick changes on
        // screen after it has been stored.
        tick->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        grd->setItem(r, TickColumn, tick);
        const QString texts[] = {row.Customer, row.PaymentMoney.toText(), row.OddNumbers, row.StartTime, row.DeskNo,
                                 row.Flag};
        for (int c = 0; c < 6; ++c)
            grd->setItem(r, c + 1, new QTableWidgetItem(texts[c]));
        // The footer sums all listed rows, ticked or not. The amount to settle is worked out
        // separately in btnSettleAllClick.
        total += row.PaymentMoney;
    }
    lblFooter->setText(m_rows.isEmpty() ? QString()
                                        : QStringLiteral("欠款金额合计: %1    记录数: %2")
                                              .arg(total.toText())
                                              .arg(m_rows.size()));
    if (!m_rows.isEmpty())
        grd->setCurrentCell(qBound(0, keep, int(m_rows.size()) - 1), 1);
    showDetail();
}

// Null when no row is current. The pointer leads into m_rows and holds until that list is
// replaced.
const TCreditRow* Txsjzfom::currentRow() const
{
    const int r = grd->currentRow();
    return r >= 0 && r < m_rows.size() ? &m_rows[r] : nullptr;
}

void Txsjzfom::showDetail()
{
    if (!m_condition) {
        DBGridEh2->clear();
        DBGridEh2->setRowCount(0);
        DBGridEh2->setColumnCount(0);
        return;
    }
    const TCreditRow* row = currentRow();
    // With the panel open the lines are those of the current bill; otherwise they are those of all
    // ticked bills together.
    ResultOf<std::unique_ptr<TQuery>> lines =
        RzPanel2->isVisible() ? CreditBillLines(row ? row->OddNumbers : QString()) : TickedCreditLines(*m_condition);
    if (lines)
        fillGrid(*DBGridEh2, *lines.value());
    if (RzPanel2->isVisible())
        fillPanel();
}

void Txsjzfom::fillPanel()
{
    const TCreditRow* row = currentRow();
    if (!row)
        return;
    Edkh->setText(row->Customer);
    Edqkje->setText(row->PaymentMoney.toText());
    // The whole debt is offered as the amount, so paying it off needs no typing. Moving to another
    // row overwrites an amount already typed.
    edfkje->setText(row->PaymentMoney.toText());
    edsj->setText(row->StartTime);
    edzh->setText(row->DeskNo);
    Eddh->setText(row->OddNumbers);
    edfkfs->setText(Combfkfs->currentText());
}

void Txsjzfom::grdCellClick(int row)
{
    if (RzPanel2->isVisible() || row < 0 || row >= m_rows.size() || m_rows[row].OddNumbers.isEmpty())
        return;
    // The stored tick is flipped first and the copy in m_rows after it. A failure leaves both the
    // copy and the screen as they were.
    if (Result flipped = FlipCreditTick(m_rows[row].zj); !flipped) {
        info(flipped.message());
        return;
    }
    m_rows[row].IsSelected = m_rows[row].IsSelected == 1 ? 0 : 1;
    showList();
}

void Txsjzfom::grdTitleClick()
{
    if (!m_condition || RzPanel2->isVisible())
        return;
    QTableWidgetItem* title = grd->horizontalHeaderItem(TickColumn);
    // The title names what the next click does to the list: at "全选" it ticks all and changes to
    // "反选", and the click after that unticks all and changes it back.
    const bool tick = title->text() == QStringLiteral("全选");
    title->setText(tick ? QStringLiteral("反选") : QStringLiteral("全选"));
    if (Result set = SetCreditTicks(*m_condition, tick); !set)
        info(set.message());
    // The ticks were set in bulk by condition, so m_rows has to be read again to show them.
    reopenList();
}

// Settles the ticked bills in one go. Count, total and settlement use the same m_condition, so the
// amount confirmed is asked for under the same filter as the bills settled. Any check that fails
// ends the method before a bill is touched.
void Txsjzfom::btnSettleAllClick()
{
    RzPanel2->hide();
    grd->setColumnHidden(TickColumn, false);
    if (Combfkfs->currentIndex() < 0) {
        info(QStringLiteral("请选择付款方式"));
        return;
    }
    if (!m_condition) {
        info(QStringLiteral("请先查询"));
        return;
    }
    if (m_rows.isEmpty()) {
        info(QStringLiteral("已经没有欠款单！"));
        return;
    }
    const TCreditRow* row = currentRow();
    // Looks at the current row alone, which need not be a ticked one; with no current row the
    // check is passed over.
    if (row && row->PaymentMethod.trimmed() != FkdText::Credit) {
        info(QStringLiteral("此单已经结算完成！"));
        return;
    }
    auto ticked = TickedCreditCount(*m_condition);
    if (!ticked) {
        info(ticked.result().message());
        return;
    }
    if (ticked.value() == 0) {
        info(QStringLiteral("请勾选订单！"));
        return;
    }
    auto total = TickedCreditTotal(*m_condition);
    if (!total) {
        info(total.result().message());
        return;
    }
    if (!frmQkCheckOut)
        return;
    // Must be set before ShowModal, since the dialog fills its text when shown. Its answer is read
    // from FboolOk, not from the modal result.
    frmQkCheckOut->FdouMoney = total.value();
    frmQkCheckOut->ShowModal();
    if (!frmQkCheckOut->FboolOk)
        return;
    if (Result settled = SettleTickedCredits(*m_condition, Combfkfs->currentText(), Clock::now()); !settled) {
        info(settled.message());
        // The list is read again after a failure too, so it shows what is stored now.
        reopenList();
        return;
    }
    reopenList();
    info(QStringLiteral("结帐完成"));
}

void Txsjzfom::btnPartialClick()
{
    grd->setColumnHidden(TickColumn, true);
    if (RzPanel2->isVisible())
        return;
    if (!m_condition) {
        info(QStringLiteral("请先查询"));
        return;
    }
    if (m_rows.isEmpty()) {
        info(QStringLiteral("已经没有欠款销售单!"));
        return;
    }
    // The panel must be visible before showDetail runs, because that is how showDetail chooses the
    // single bill and fills the panel.
    RzPanel2->show();
    showDetail();
}

void Txsjzfom::btnPartialReturnClick()
{
    // Hidden first for the same reason: showDetail then goes back to the lines of the ticked
    // bills.
    RzPanel2->hide();
    grd->setColumnHidden(TickColumn, false);
    showDetail();
}

void Txsjzfom::btnPartialOkClick()
{
    if (Combfkfs->currentIndex() < 0) {
        info(QStringLiteral("请选择付款方式！"));
        return;
    }
    const std::optional<Currency> paid = Currency::parse(edfkje->text().trimmed());
    // Text that is no amount, zero and negative amounts are all refused: "0.00" stops here,
    // "12.50" goes on.
    if (!paid || paid->isZero() || *paid < Currency()) {
        info(QStringLiteral("请输入部分付款金额！！"));
        edfkje->setFocus();
        return;
    }
    const TCreditRow* row = currentRow();
    if (!row || row->PaymentMethod.trimmed() != FkdText::Credit) {
        info(QStringLiteral("此欠款单已经结帐！"));
        return;
    }
    if (!Dialogs::confirm(QStringLiteral("确定要部分结算此欠款单吗?"), GMessageTexts[0]))
        return;
    // The last use of row, which points into m_rows; the reopenList below replaces that list.
    auto settled = SettleCreditPart(row->zj, Combfkfs->currentText(), *paid, Clock::now());
    if (!settled)
        info(settled.result().message());
    else
        info(settled.value() == TCreditPart::Whole ? QStringLiteral("部分结帐完成") : QStringLiteral("部分结帐完成!"));
    // List and mode are reset whether the payment worked or not, so another try starts by opening
    // the panel again.
    reopenList();
    btnPartialReturnClick();
}

void Txsjzfom::btnExportClick()
{
    if (!m_condition) {
        info(QStringLiteral("请先查询!"));
        return;
    }
    const std::optional<QString> file =
        Dialogs::saveFileName(QStringLiteral("导出欠款单"), QString(), QStringLiteral("Excel文件 (*.xlsx)"));
    // Leaving the file dialog without a name ends the export silently.
    if (!file || file->isEmpty())
        return;
    if (!ExportGridToExcel(*grd->model(), *file, {TickColumn, FlagColumn}))
        return;
    info(QStringLiteral("导出完成!"));
}

void Txsjzfom::btnExitClick()
{
    closeQueries();
    Close();
}
