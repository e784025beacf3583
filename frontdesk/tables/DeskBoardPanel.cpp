/*
 * Lays out the class strip, the operation buttons, the table view and the status pane around one
 * TDeskBoard and keeps them in step with it. Each request goes to the board first, and the widgets
 * are then redrawn from what the board holds or returns. The strip's current cell is the chosen
 * class, and the panel itself remembers only which class comes first in the strip. Button states
 * come ready-made from the board; the panel just applies them.
 */
#include "DeskBoardPanel.h"

#include "DeskBoardView.h"
#include "DeskStatusPane.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Classes visible at once; the strip is one row showing this many from m_firstClass on.
constexpr int ClassCells = 4;

// Buttons start disabled until a status enables them, and take no focus, so a click leaves
// keyboard focus where it was.
QPushButton* operationButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setMinimumSize(88, 48);
    button->setEnabled(false);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

TDeskBoardPanel::TDeskBoardPanel(TDeskBoard* board, QWidget* parent)
    : QWidget(parent), grddl(new QTableWidget(1, ClassCells, this)),
      SpeedButtonOA(operationButton(this, "SpeedButtonOA", QStringLiteral("开台[O]"))),
      SpeedButtonCA(operationButton(this, "SpeedButtonCA", QStringLiteral("换台[H]"))),
      SpeedButtonMA(operationButton(this, "SpeedButtonMA", QStringLiteral("并台[B]"))),
      SpeedButtonClearA(operationButton(this, "SpeedButtonClearA", QStringLiteral("清台[Q]"))),
      SpeedButtonSA(operationButton(this, "SpeedButtonSA", QStringLiteral("预订[D]"))),
      SpeedButtonPreCheck(operationButton(this, "SpeedButtonPreCheck", QStringLiteral("预结单[Y]"))),
      SpeedButtonHCD(operationButton(this, "SpeedButtonHCD", QStringLiteral("对菜单[C]"))),
      SpeedButtonBackMoney(operationButton(this, "SpeedButtonBackMoney", QStringLiteral("反结账[F]"))),
      sbtnCheckOut(operationButton(this, "sbtnCheckOut", QStringLiteral("结账[Z]"))),
      lstvdesk(new TDeskBoardView(board, this)), statusPane(new TDeskStatusPane(this)), m_board(board)
{
    setObjectName(QStringLiteral("DeskBoardPanel"));
    // Operation captions: white while enabled, dark grey otherwise.
    setStyleSheet(QStringLiteral(
        "QPushButton { background: #2b4a6b; color: white; border-radius: 4px; font-size: 15px; }"
        "QPushButton:disabled { background: #a8b4c0; color: #404040; }"));
    grddl->setObjectName(QStringLiteral("grddl"));
    grddl->horizontalHeader()->hide();
    grddl->verticalHeader()->hide();
    grddl->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    grddl->verticalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    grddl->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Selection is off because the current cell marks the chosen class and highlightClassCell
    // paints it.
    grddl->setSelectionMode(QAbstractItemView::NoSelection);
    grddl->setFocusPolicy(Qt::NoFocus);
    grddl->setFixedHeight(48);
    grddl->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grddl->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Gives the strip a current column before any class is loaded, so the first class is the
    // default choice.
    grddl->setCurrentCell(0, 0);

    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {SpeedButtonOA, SpeedButtonCA, SpeedButtonMA, SpeedButtonClearA, SpeedButtonSA,
                                SpeedButtonPreCheck, SpeedButtonHCD, SpeedButtonBackMoney, sbtnCheckOut})
        buttons->addWidget(button);
    buttons->addStretch();
    auto* left = new QVBoxLayout;
    left->addWidget(grddl);
    left->addLayout(buttons);
    left->addWidget(lstvdesk, 1);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    statusPane->setFixedWidth(300);
    layout->addWidget(statusPane);

    // Clicks on blank cells are dropped before the current cell moves, so the highlight stays on a
    // real class. The cell must be current before ShowDeskClass, which reads the class from it.
    connect(grddl, &QTableWidget::cellClicked, this, [this](int row, int column) {
        if (!grddl->item(row, column) || grddl->item(row, column)->text().isEmpty())
            return;
        grddl->setCurrentCell(row, column);
        (void)ShowDeskClass();
    });
    EnabledFunctionKeysStatus({});
}

void TDeskBoardPanel::showDeskClasses(int first)
{
    const QStringList& classes = m_board->deskClasses();
    // Keeps at least one class in view. With 6 classes, a first of 9 becomes 5: the first cell
    // shows the sixth class and the rest are blank. With no classes the upper bound is 0 instead
    // of -1, which keeps the clamp range valid.
    m_firstClass = std::clamp(first, 0, int(std::max<qsizetype>(0, classes.size() - 1)));
    for (int cell = 0; cell < ClassCells; ++cell) {
        const int index = m_firstClass + cell;
        auto* item = new QTableWidgetItem(index < classes.size() ? classes[index] : QString());
        item->setTextAlignment(Qt::AlignCenter);
        // The table widget takes ownership and deletes the cell's former item, background
        // included, so the highlight has to be painted again afterwards.
        grddl->setItem(0, cell, item);
    }
    highlightClassCell();
}

QString TDeskBoardPanel::currentDeskClass() const
{
    // currentColumn is -1 without a current cell, hence the lower bound. A cell not yet filled
    // gives an empty class.
    const QTableWidgetItem* item = grddl->item(0, std::max(0, grddl->currentColumn()));
    return item ? item->text() : QString();
}

void TDeskBoardPanel::highlightClassCell()
{
    const int current = std::max(0, grddl->currentColumn());
    for (int cell = 0; cell < ClassCells; ++cell) {
        // The default brush removes the highlight from the cell that had it before.
        if (QTableWidgetItem* item = grddl->item(0, cell))
            item->setBackground(cell == current ? QBrush(ColorFromBgr(m_board->classStripColor()))
                                                : QBrush());
    }
}

// An empty class counts as success and leaves the listing alone. The highlight is repainted after
// the board's call because that call changes the strip colour.
Result TDeskBoardPanel::ShowDeskClass()
{
    const QString deskClass = currentDeskClass();
    if (deskClass.isEmpty())
        return Result::success();
    Result result = m_board->ShowDeskClass(deskClass);
    highlightClassCell();
    return result;
}

// The strip is refilled after the board's call, which reads the classes again; m_firstClass is
// kept, but clamped if the list became shorter. This happens on failure too.
Result TDeskBoardPanel::ListDesksByFlag(const QString& flag)
{
    Result result = m_board->ListDesksByFlag(flag);
    lstvdesk->scrollToTop();
    showDeskClasses(m_firstClass);
    return result;
}

Result TDeskBoardPanel::RefreshLstvtoRightStatus2()
{
    // On failure the pane and the buttons keep what they showed for the previous status.
    auto status = m_board->RefreshLstvtoRightStatus2(lstvdesk->selectedItem());
    if (!status)
        return status.result();
    statusPane->showStatus(status.value());
    EnabledFunctionKeysStatus(status.value().keys);
    return Result::success();
}

void TDeskBoardPanel::EnabledFunctionKeysStatus(const TFunctionKeys& keys)
{
    SpeedButtonOA->setEnabled(keys.SpeedButtonOA);
    SpeedButtonCA->setEnabled(keys.SpeedButtonCA);
    SpeedButtonMA->setEnabled(keys.SpeedButtonMA);
    SpeedButtonClearA->setEnabled(keys.SpeedButtonClearA);
    SpeedButtonSA->setEnabled(keys.SpeedButtonSA);
    SpeedButtonPreCheck->setEnabled(keys.SpeedButtonPreCheck);
    SpeedButtonHCD->setEnabled(keys.SpeedButtonHCD);
    SpeedButtonBackMoney->setEnabled(keys.SpeedButtonBackMoney);
    sbtnCheckOut->setEnabled(keys.sbtnCheckOut);
}
