/*
 * Builds the pane's widgets once and afterwards only replaces their contents. The constructor
 * creates and lays out the labels, line list and search box, then calls showStatus with an empty
 * status so the pane starts blank. Each later showStatus call overwrites the whole pane, search
 * text included, and keeps nothing from the previous table.
 */
#include "DeskStatusPane.h"

#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QLabel* label(QWidget* parent, const char* name, const QString& text = {})
{
    // The parent owns the label and deletes it, so the pane needs no destructor for its pointers.
    auto* result = new QLabel(text, parent);
    result->setObjectName(QString::fromLatin1(name));
    return result;
}

} // namespace

TDeskStatusPane::TDeskStatusPane(QWidget* parent)
    : QWidget(parent), lblDesk(label(this, "lblDesk")), lblState(label(this, "lblState")),
      lblGuestCaption(label(this, "lblGuestCaption", QStringLiteral("人数:"))),
      lblGuest(label(this, "lblGuest")), lblOddCaption(label(this, "lblOddCaption", QStringLiteral("单号:"))),
      lblOdd(label(this, "lblOdd")), lblTimeCaption(label(this, "lblTimeCaption", QStringLiteral("时间:"))),
      lblTime(label(this, "lblTime")), lstvShow(new QTreeWidget(this)),
      lblNumbers(label(this, "lblNumbers", QStringLiteral("数量合计:"))),
      lblMoneys(label(this, "lblMoneys", QStringLiteral("金额合计:"))),
      lblPaidIns(label(this, "lblPaidIns", QStringLiteral("实收合计:"))), edtSearch(new QLineEdit(this))
{
    setObjectName(QStringLiteral("DeskStatusPane"));
    lstvShow->setObjectName(QStringLiteral("lstvShow"));
    lstvShow->setColumnCount(3);
    lstvShow->setHeaderLabels({QStringLiteral("菜品"), QStringLiteral("数量"), QStringLiteral("金额")});
    lstvShow->setRootIsDecorated(false);
    // Lets the tree measure one row instead of all of them; it holds only while every row has the
    // same height.
    lstvShow->setUniformRowHeights(true);
    lstvShow->setSelectionMode(QAbstractItemView::NoSelection);
    lstvShow->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    lstvShow->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edtSearch->setObjectName(QStringLiteral("edtSearch"));
    edtSearch->setMinimumHeight(40);
    QFont big = lblDesk->font();
    big.setPixelSize(20);
    big.setBold(true);
    lblDesk->setFont(big);

    auto* details = new QFormLayout;
    details->addRow(lblGuestCaption, lblGuest);
    details->addRow(lblOddCaption, lblOdd);
    details->addRow(lblTimeCaption, lblTime);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblDesk);
    layout->addWidget(lblState);
    layout->addLayout(details);
    // The stretch of 1 gives the list the spare height; the labels and search box keep theirs.
    layout->addWidget(lstvShow, 1);
    layout->addWidget(lblNumbers);
    layout->addWidget(lblMoneys);
    layout->addWidget(lblPaidIns);
    layout->addWidget(edtSearch);
    // Must stay last, because showStatus uses every widget created above.
    showStatus({});
}

void TDeskStatusPane::showStatus(const TDeskStatus& status)
{
    lblDesk->setText(status.desk);
    lblState->setText(status.state);
    lblGuest->setText(status.guests);
    lblOdd->setText(status.oddNumbers);
    lblTime->setText(status.startTime);
    // Only the captions are hidden; the value labels beside them stay visible and show whatever
    // text the status carries.
    for (QLabel* caption : {lblGuestCaption, lblOddCaption, lblTimeCaption})
        caption->setVisible(status.detailsVisible);
    // Deletes the old rows too, as the tree owns them.
    lstvShow->clear();
    QList<QTreeWidgetItem*> rows;
    rows.reserve(status.lines.size());
    for (const TDeskLine& line : status.lines) {
        auto* row = new QTreeWidgetItem({line.productName, line.quantity, line.amount});
        row->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        row->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
        rows.append(row);
    }
    // Hands the parentless rows to the tree in one insertion, and ownership with them.
    lstvShow->addTopLevelItems(rows);
    // Caption and figure share one label, so the caption has to be written again with each new
    // figure.
    lblNumbers->setText(QStringLiteral("数量合计:") + status.numbers);
    lblMoneys->setText(QStringLiteral("金额合计:") + status.moneys);
    lblPaidIns->setText(QStringLiteral("实收合计:") + status.paidIns);
    edtSearch->setText(status.search);
}
