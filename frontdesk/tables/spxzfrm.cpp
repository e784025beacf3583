/*
 * Lets the user find a dish by class or by search text and marks the chosen one as sold out. The
 * tree clicks and the search each load new conditions into the one query qsp and then call
 * openDishes, which copies its records into the grid. The grid keeps no dish data beyond the
 * visible text, so choosing goes back to qsp by row number. FstrChosenProductNo is emptied at each
 * showing and filled just before a successful close, which is how a caller tells the two outcomes
 * apart.
 */
#include "spxzfrm.h"

#include "Dialogs.h"
#include "DishPicker.h"
#include "GlobalVal.h"
#include "PrintGrid.h"
#include "SoldOutList.h"
#include "untDataBase.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QStyle>
#include <QVBoxLayout>

Tspxzfom* spxzfom = nullptr;

namespace {

// The class level is stored on the item itself, because the node text alone doesn't tell Tv1Click
// which level was clicked.
constexpr int LevelRole = Qt::UserRole;

QPushButton* button(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setMinimumSize(100, 48);
    return b;
}

QLabel* label(QWidget* parent, const char* name, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

// Each level has its own picture; a selected node shows the common selection picture.
QIcon levelIcon(int level)
{
    QStyle* style = QApplication::style();
    // The level is used directly as an index here, so a node must carry 0, 1 or 2.
    static const QStyle::StandardPixmap pictures[] = {QStyle::SP_DirIcon, QStyle::SP_DirLinkIcon,
                                                      QStyle::SP_FileIcon};
    QIcon icon = style->standardIcon(pictures[level]);
    // Qt picks the pixmap added for the Selected mode when the item is selected, so no code has to
    // swap icons on a selection change.
    icon.addPixmap(style->standardIcon(QStyle::SP_DialogApplyButton).pixmap(16), QIcon::Selected);
    return icon;
}

// Recurses depth first and keeps the order of the list. A null parent puts the items at the top
// level of the tree; deeper calls pass the item just made. The items belong to the tree, whose
// clear() deletes them.
void addNodes(QTreeWidgetItem* parent, QTreeWidget* tree, const QList<TDishClassNode>& nodes)
{
    for (const TDishClassNode& node : nodes) {
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
        item->setText(0, node.Text);
        item->setData(0, LevelRole, node.Level);
        item->setIcon(0, levelIcon(node.Level));
        addNodes(item, tree, node.Children);
    }
}

} // namespace

Tspxzfom::Tspxzfom(QWidget* parent)
    : TForm(parent), Tv1(new QTreeWidget(this)),
      Label1(label(this, "Label1", QStringLiteral("当前选择 菜品分类"))),
      Label2(label(this, "Label2", QStringLiteral("大类"))),
      DBGridEh2(PrintGrid(this, "DBGridEh2", {QStringLiteral("商品号"), QStringLiteral("品名")})),
      lblCount(label(this, "lblCount", {})), edtcx(new QLineEdit(this)),
      bcx(button(this, "bcx", QStringLiteral("查询"))), bxz(button(this, "bxz", QStringLiteral("选择"))),
      bfh(button(this, "bfh", QStringLiteral(" 返回"))),
      Label3(label(this, "Label3", QStringLiteral("提示：选中菜品后按“选择”"))),
      Label4(label(this, "Label4", QStringLiteral("或直接双击选中菜品"))), qsp(new TQuery(this))
{
    setObjectName(QStringLiteral("spxzfom"));
    setWindowTitle(QStringLiteral("菜品选择"));
    Tv1->setObjectName(QStringLiteral("Tv1"));
    Tv1->setHeaderHidden(true);
    Tv1->setMinimumWidth(200);
    edtcx->setObjectName(QStringLiteral("edtcx"));
    edtcx->setToolTip(QStringLiteral("输入菜品编号或名称首字母查找"));
    edtcx->setMinimumHeight(40);
    qsp->setObjectName(QStringLiteral("qsp"));
    DBGridEh2->setColumnWidth(0, 120);

    auto* current = new QHBoxLayout;
    current->addWidget(Label1);
    current->addWidget(Label2, 1);
    auto* search = new QHBoxLayout;
    search->addWidget(edtcx, 1);
    search->addWidget(bcx);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(bxz);
    buttons->addStretch(1);
    buttons->addWidget(bfh);
    auto* right = new QVBoxLayout;
    right->addLayout(current);
    right->addWidget(DBGridEh2, 1);
    right->addWidget(lblCount);
    right->addLayout(search);
    right->addWidget(Label3);
    right->addWidget(Label4);
    right->addLayout(buttons);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(Tv1);
    layout->addLayout(right, 1);
    resize(760, 560);

    connect(Tv1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* node) { Tv1Click(node); });
    connect(edtcx, &QLineEdit::returnPressed, this, &Tspxzfom::bcxClick);
    connect(bcx, &QPushButton::clicked, this, &Tspxzfom::bcxClick);
    connect(bxz, &QPushButton::clicked, this, &Tspxzfom::bxzClick);
    // The signal's row and column are dropped: the double click has already made its row current,
    // and bxzClick reads currentRow().
    connect(DBGridEh2, &QTableWidget::cellDoubleClicked, this, &Tspxzfom::bxzClick);
    connect(bfh, &QPushButton::clicked, this, &Tspxzfom::bgbClick);
}

void Tspxzfom::FormShow()
{
    // Emptied before anything can fail, so closing without a choice can't hand back the number
    // from an earlier showing.
    FstrChosenProductNo.clear();
    buildTree();
    // Sets up the query for the opening list; openDishes just opens what was set, so this has to
    // come first.
    SetPickerDishes(*qsp);
    openDishes();
    edtcx->clear();
    edtcx->setFocus();
}

// The old tree and class name go first. If the classes can't be read, both stay empty after the
// message, and FormShow still goes on to load the dishes, so the search remains usable.
void Tspxzfom::buildTree()
{
    Label2->clear();
    Tv1->clear();
    auto tree = DishClassTree(GintCategoryClass);
    if (!tree) {
        Dialogs::error(tree.message(), GMessageTexts[0]);
        return;
    }
    addNodes(nullptr, Tv1, tree.value().Nodes);
    // Names the first large class as the current one, although no node has been selected yet.
    Label2->setText(tree.value().FirstLargeClass);
}

void Tspxzfom::openDishes()
{
    Result opened = qsp->open();
    if (!opened)
        Dialogs::error(opened.message(), GMessageTexts[0]);
    DBGridEh2->setRowCount(0);
    // Rows are appended in record order, so grid row n is record n of qsp. bxzClick depends on
    // this when it calls moveTo(row); sorting or filtering the grid alone would make it mark a
    // different dish.
    for (qsp->first(); !qsp->eof(); qsp->next())
        AppendGridRow(DBGridEh2, {qsp->fieldString(QStringLiteral("ProductNo")),
                                  qsp->fieldString(QStringLiteral("ProductName"))});
    lblCount->setText(QString::number(qsp->recordCount()));
    // Selecting the first row lets the choose button work straight after a search; with an empty
    // list there is no row to select.
    if (DBGridEh2->rowCount() > 0)
        DBGridEh2->selectRow(0);
}

void Tspxzfom::Tv1Click(QTreeWidgetItem* node)
{
    if (!node)
        return;
    Label2->setText(node->text(0));
    // The class is passed on by its level and its displayed text, so changing how node texts are
    // written also changes what is looked up.
    SetPickerClassDishes(*qsp, node->data(0, LevelRole).toInt(), node->text(0));
    openDishes();
}

void Tspxzfom::bcxClick()
{
    // The search leaves Label2 alone, so it goes on naming the class shown before.
    SetPickerSearch(*qsp, edtcx->text());
    openDishes();
    edtcx->setFocus();
    // With the text selected, the next search term overwrites the old one.
    edtcx->selectAll();
}

void Tspxzfom::bxzClick()
{
    const int row = DBGridEh2->currentRow();
    // Nothing happens without an open, filled query and a current row inside it; currentRow() is
    // -1 when the grid has none. Any pick mode other than "gqsp" is ignored too.
    if (!qsp->active() || qsp->isEmpty() || row < 0 || row >= qsp->recordCount() ||
        GstrDishPickMode != u"gqsp")
        return;
    qsp->moveTo(row);
    const TSoldOutDish dish = SoldOutDishFromQuery(*qsp);
    // The dish is marked before the number is published. On a refusal the message appears and the
    // picker stays open, with FstrChosenProductNo still empty, so another dish can be tried.
    Result marked = MarkSoldOut(dish);
    if (!marked) {
        Dialogs::information(marked.message(), GMessageTexts[0]);
        return;
    }
    FstrChosenProductNo = dish.ProductNo;
    setModalResultAndClose(mrOk);
}

void Tspxzfom::bgbClick()
{
    Close();
}
