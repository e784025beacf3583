// The take-away screen's lines: the grid, the ticks, the line operations through the bill screen's dialogs
// and the single-item price dialog.

#include "WnTakeAway.h"

#include "BillScreen.h"
#include "Dialogs.h"
#include "GlobalVal.h"
#include "SingleItemOffer.h"
#include "TakeAwayLines.h"
#include "TakeAwayScreenLayout.h"
#include "kczkyhfrm.h"
#include "tcghfrm.h"
#include "tjkwfrm.h"
#include "untDataBase.h"
#include "untDishesNumChange.h"
#include "wnok.h"
#include "zdbzfrm.h"

#include <QBrush>
#include <QHeaderView>

void TfrmTakeAway::fillLines()
{
    const QSignalBlocker blocker(d);
    const int count = qkcmx->active() ? qkcmx->recordCount() : 0;
    d->clearContents();
    d->setRowCount(count);
    for (int row = 0; row < count; ++row) {
        const QSqlRecord& r = qkcmx->record(row);
        const bool named = TakeAwayLineNamed(r);
        for (int column = 0; column < TakeAwayLineColumn::Count; ++column) {
            auto* item = new QTableWidgetItem(TakeAwayCellText(r, column, row));
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            if (column == TakeAwayLineColumn::Tick && named)
                item->setCheckState(r.value(QStringLiteral("IsSelected")).toInt() == 1 ? Qt::Checked
                                                                                       : Qt::Unchecked);
            if (column == TakeAwayLineColumn::Flavor && item->text() == FlavorPrompt)
                item->setForeground(QBrush(Qt::gray));
            d->setItem(row, column, item);
        }
    }
    const QStringList footers = TakeAwayLineFooters(*qkcmx);
    for (int column = 0; column < TakeAwayLineColumn::Count; ++column)
        dFooter->setItem(0, column, new QTableWidgetItem(footers[column]));
    const int row = count == 0 ? -1 : std::clamp(qkcmx->recNo(), 0, count - 1);
    FintCurrentRow = row;
    d->setCurrentCell(row, row < 0 ? -1 : TakeAwayLineColumn::Name);
}

qint64 TfrmTakeAway::CurrentLineKey() const
{
    if (!qkcmx->active() || FintCurrentRow < 0 || FintCurrentRow >= qkcmx->recordCount())
        return 0;
    return qkcmx->record(FintCurrentRow).value(QStringLiteral("zj")).toLongLong();
}

std::optional<TDeskAccountData> TfrmTakeAway::currentLine()
{
    qint64 zj = CurrentLineKey();
    if (!zj && hasLines())
        zj = qkcmx->record(qkcmx->recordCount() - 1).value(QStringLiteral("zj")).toLongLong();
    if (!zj)
        return std::nullopt;
    auto line = TakeAwayLine(zj);
    if (!line) {
        Dialogs::error(line.message(), GMessageTexts[0]);
        return std::nullopt;
    }
    return line.value();
}

bool TfrmTakeAway::moveToCurrentLine()
{
    if (!qkcmx->active() || FintCurrentRow < 0 || FintCurrentRow >= qkcmx->recordCount())
        return false;
    qkcmx->moveTo(FintCurrentRow);
    return true;
}

void TfrmTakeAway::goToLine(qint64 zj)
{
    for (int row = 0; qkcmx->active() && row < qkcmx->recordCount(); ++row)
        if (qkcmx->record(row).value(QStringLiteral("zj")).toLongLong() == zj) {
            qkcmx->moveTo(row);
            FintCurrentRow = row;
            d->setCurrentCell(row, TakeAwayLineColumn::Name);
            return;
        }
}

void TfrmTakeAway::ReopenTakeAwayLines()
{
    SetOpenLines(*qkcmx, billNumber());
    if (!qkcmx->open())
        qkcmx->close();
    if (qkcmx->active() && !qkcmx->isEmpty())
        qkcmx->moveTo(qkcmx->recordCount() - 1);
    fillLines();
}

// The dialogs that changed the sale call this one; it reads the same lines.
void TfrmTakeAway::refreshQryXsmxOnetimesTakeAway()
{
    ReopenTakeAwayLines();
}

void TfrmTakeAway::ClearTakeAwaySelection()
{
    if (Result cleared = ::ClearTakeAwaySelection(billNumber()); !cleared)
        Dialogs::error(cleared.message(), GMessageTexts[0]);
}

void TfrmTakeAway::dCellClick(int row, int column, QPoint at)
{
    if (!qkcmx->active() || row < 0 || row >= qkcmx->recordCount())
        return;
    FintCurrentRow = row;
    qkcmx->moveTo(row);
    if (!TakeAwayLineNamed(qkcmx->record(row)))
        return;
    const std::optional<TDeskAccountData> current = currentLine();
    if (!current)
        return;
    const TDeskAccountData& line = *current;
    const qint64 zj = qkcmx->record(row).value(QStringLiteral("zj")).toLongLong();
    tcgh->setVisible(ShowsSetMealSwap(line));
    if (column == TakeAwayLineColumn::Tick) {
        if (Result ticked = ToggleTakeAwayTick(zj); !ticked) {
            Dialogs::information(ticked.message(), GMessageTexts[0]);
            return;
        }
        refreshQryXsmxOnetimesTakeAway();
        goToLine(zj);
        return;
    }
    if (column == TakeAwayLineColumn::Quantity) {
        if (Result allowed = CheckTakeAwayQuantityChange(line); !allowed) {
            ShowOneButtonNotice(allowed.message(), this);
            return;
        }
        TfrmDishesNumChange* change = nullptr;
        CreateForm(change, this);
        change->FfrmTakeAwayForNumChange = this;
        change->FboolIsTakeAway = true;
        change->FstrCaption = line.strProductName;
        change->FstrOddNumbersforNumChange = billNumber();
        change->FstrZjForNumChange = QString::number(zj);
        change->FpointCursor = at;
        change->ShowModal();
        change->FboolIsTakeAway = false;
        delete change;
        refreshQryXsmxOnetimesTakeAway();
        RefreshMoneyAndpaidInNewTakeAway();
        goToLine(zj);
        return;
    }
    if (column == TakeAwayLineColumn::Flavor) {
        if (Result allowed = CheckTakeAwayFlavorChange(line); !allowed) {
            ShowOneButtonNotice(allowed.message(), this);
            return;
        }
        suiButton52->click();
    }
}

void TfrmTakeAway::dTitleClick(int column)
{
    if (column != TakeAwayLineColumn::Tick || !moveToCurrentLine() ||
        qkcmx->fieldString(QStringLiteral("ProductNo")).isEmpty())
        return;
    QTableWidgetItem* title = d->horizontalHeaderItem(TakeAwayLineColumn::Tick);
    auto next = ToggleAllTakeAwayTicks(billNumber(), title->text());
    if (!next) {
        Dialogs::error(next.message(), GMessageTexts[0]);
        return;
    }
    title->setText(next.value());
    refreshQryXsmxOnetimesTakeAway();
}

void TfrmTakeAway::suiButton13Click()
{
    if (!hasLines())
        return;
    ReopenTakeAwayLines();
    const std::optional<TDeskAccountData> current = currentLine();
    if (Result allowed = CheckDeleteTakeAwayLines(billNumber(), current ? *current : TDeskAccountData{});
        !allowed) {
        Dialogs::information(allowed.message(), GMessageTexts[0]);
        return;
    }
    if (!confirmed(TakeAwayText::DeleteQuestion))
        return;
    if (Result deleted = DeleteTickedTakeAwayLines(billNumber()); !deleted)
        Dialogs::error(deleted.message(), GMessageTexts[0]);
    ReopenTakeAwayLines();
    RefreshTakeAwayTotals();
}

void TfrmTakeAway::bxsClick()
{
    auto mode = ToggleEntryMode(EntryModeOf(txtxs->text()), GSystenInfo.int_sky_tc);
    if (!mode) {
        Dialogs::information(mode.message(), GMessageTexts[0]);
        return;
    }
    const TEntryMode next = mode.value();
    txtxs->setText(EntryModeText(next));
    bxs->setText(EntryModeText(next == TEntryMode::Return ? TEntryMode::Order : TEntryMode::Return));
}

void TfrmTakeAway::suiButton52Click()
{
    if (!hasLines() || !moveToCurrentLine() || !tjkwfom)
        return;
    const qint64 zj = CurrentLineKey();
    GstrFlavorMode = QStringLiteral("kc");
    tjkwfom->txtcm->setText(qkcmx->fieldString(QStringLiteral("ProductName")));
    tjkwfom->labkw->setText(qkcmx->fieldString(QStringLiteral("Flavor")));
    tjkwfom->FfrmTakeAwayForTjkw = this;
    tjkwfom->FfrmAccountDetailsForTjkw = nullptr;
    tjkwfom->FLstvDataForTjkw = nullptr;
    tjkwfom->Fintzj = zj;
    tjkwfom->ShowModal();
    tjkwfom->FfrmTakeAwayForTjkw = nullptr;
    ReopenTakeAwayLines();
    RefreshTakeAwayTotals();
    goToLine(zj);
}

void TfrmTakeAway::suiButton51Click()
{
    if (!hasLines() || !zdbzfom)
        return;
    if (!moveToCurrentLine())
        qkcmx->first();
    zdbzfom->fboolIsTakeAway = true;
    zdbzfom->labzdbz->setText(qkcmx->fieldString(QStringLiteral("OrderRemarks")));
    zdbzfom->FstrOddNumbers = billNumber();
    zdbzfom->FfrmTakeAwayForzdbz = this;
    zdbzfom->FfrmAccountDetailsForzdbz = nullptr;
    zdbzfom->ShowModal();
    zdbzfom->fboolIsTakeAway = false;
    zdbzfom->FfrmTakeAwayForzdbz = nullptr;
}

void TfrmTakeAway::tcghClick()
{
    if (!moveToCurrentLine() || !tcghfom)
        return;
    GstrSwapMode = QStringLiteral("kc");
    auto swap = TakeAwaySwapGroup(CurrentLineKey());
    if (!swap) {
        Dialogs::error(swap.message(), GMessageTexts[0]);
        return;
    }
    if (!swap.value())
        return;
    GstrSwapPackageNo = swap.value()->Group.PackageNo;
    GstrSwapFoodGroupNo = swap.value()->Group.FoodGroupNo;
    GdouSwapPackageCount = swap.value()->PackageCount;
    tcghfom->FfrmTakeAwayForTcgh = this;
    tcghfom->FfrmAccountDetailsForTcgh = nullptr;
    tcghfom->ShowModal();
    tcghfom->FfrmTakeAwayForTcgh = nullptr;
    refreshQryXsmxOnetimesTakeAway();
    RefreshTakeAwayTotals();
}

void TfrmTakeAway::bjsClick()
{
    if (!hasLines() || !kczkyhfom)
        return;
    auto candidate = SingleOfferCandidate(billNumber());
    if (!candidate) {
        Dialogs::error(candidate.message(), GMessageTexts[0]);
        return;
    }
    if (!candidate.value()) {
        ShowOneButtonNotice(SingleItemText::PickOneLine, this);
        return;
    }
    const qint64 zj = *candidate.value();
    ReopenTakeAwayLines();
    goToLine(zj);
    if (qkcmx->fieldString(QStringLiteral("Flag")).trimmed() == u"赠送") {
        if (!Dialogs::confirm(SingleItemText::CancelGiftQuestion, GMessageTexts[0]))
            return;
        if (Result cancelled = CancelLineGift(zj); !cancelled)
            Dialogs::error(cancelled.message(), GMessageTexts[0]);
        ReopenTakeAwayLines();
        RefreshTakeAwayTotals();
        goToLine(zj);
        return;
    }
    kczkyhfom->setWindowTitle(QStringLiteral("快餐单品折扣优惠"));
    const std::optional<TDeskAccountData> line = currentLine();
    if (!line)
        return;
    kczkyhfom->txtsp->setText(SingleItemLabel(*line));
    kczkyhfom->RzPageControl1->setCurrentIndex(0);
    kczkyhfom->edzk->clear();
    kczkyhfom->Fqkcmx = qkcmx;
    kczkyhfom->FintZjforzk = zj;
    kczkyhfom->ShowModal();
    kczkyhfom->Fqkcmx = nullptr;
    ClearTakeAwaySelection();
    ReopenTakeAwayLines();
    RefreshTakeAwayTotals();
    goToLine(zj);
}
