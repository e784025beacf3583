// The take-away screen's lines: the grid, the ticks, the line operations through the bill screen's dialogs
// and the single-item price dialog.

#include "WnTakeAway.h"
#include "TakeAwayPending.h"

#include "Dialogs.h"
#include "GlobalVal.h"
#include "SingleItemOffer.h"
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

namespace {

const QColor FocusedLine(255, 147, 58); // TakeAwayFocusedLineColour

} // namespace

void TfrmTakeAway::fillLines()
{
    const QSignalBlocker blocker(d);
    const int count = qkcmx->active() ? qkcmx->recordCount() : 0;
    d->clearContents();
    d->setRowCount(count);
    Currency quantity, paidIn, money;
    for (int row = 0; row < count; ++row) {
        const QSqlRecord& r = qkcmx->record(row);
        const bool named = TakeAwayLineNamed(r);
        for (int column = 0; column < TakeAwayLineColumn::Count; ++column) {
            auto* item = new QTableWidgetItem(TakeAwayCellText(r, column, row));
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            if (column == TakeAwayLineColumn::Tick && named)
                item->setCheckState(r.value(QStringLiteral("IsSelected")).toInt() == 1 ? Qt::Checked : Qt::Unchecked);
            if (column == TakeAwayLineColumn::Flavor && item->text() == FlavorPrompt)
                item->setForeground(QBrush(Qt::gray));
            d->setItem(row, column, item);
        }
        quantity += Currency::fromVariant(r.value(QStringLiteral("Number")));
        paidIn += Currency::fromVariant(r.value(QStringLiteral("PaidIn")));
        money += Currency::fromVariant(r.value(QStringLiteral("Money")));
    }
    const QString footers[TakeAwayLineColumn::Count] = {
        {}, {}, QStringLiteral("合计"), {}, quantity.toText(), {}, paidIn.toText(), {}, money.toText(), {}, {}, {}};
    for (int column = 0; column < TakeAwayLineColumn::Count; ++column)
        dFooter->setItem(0, column, new QTableWidgetItem(footers[column]));
    const int row = count == 0 ? -1 : std::clamp(qkcmx->recNo(), 0, count - 1);
    FintCurrentRow = row;
    d->setCurrentCell(row, row < 0 ? -1 : TakeAwayLineColumn::Name);
    d->setStyleSheet(QStringLiteral("QTableWidget::item:selected { background: %1; color: black; }")
                         .arg(FocusedLine.name()));
}

qint64 TfrmTakeAway::CurrentLineKey() const
{
    if (!qkcmx->active() || FintCurrentRow < 0 || FintCurrentRow >= qkcmx->recordCount())
        return 0;
    return qkcmx->record(FintCurrentRow).value(QStringLiteral("zj")).toLongLong();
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
    ReopenQuery(*qkcmx, TakeAwayOpenLinesSql(), {billNumber()});
    if (qkcmx->active() && !qkcmx->isEmpty())
        qkcmx->moveTo(qkcmx->recordCount() - 1);
    fillLines();
}

void TfrmTakeAway::refreshQryXsmxOnetimesTakeAway()
{
    const qint64 current = CurrentLineKey();
    ReopenQuery(*qkcmx, TakeAwayOpenLinesSql(), {billNumber()});
    if (qkcmx->active() && !qkcmx->isEmpty())
        qkcmx->moveTo(qkcmx->recordCount() - 1);
    fillLines();
    if (current)
        goToLine(current);
}

void TfrmTakeAway::ClearTakeAwaySelection()
{
    if (Result cleared = ClearSaleTicks(billNumber()); !cleared)
        Dialogs::error(cleared.message(), GMessageTexts[0]);
}

void TfrmTakeAway::dCellClick(int row, int column, QPoint at)
{
    if (!qkcmx->active() || row < 0 || row >= qkcmx->recordCount())
        return;
    FintCurrentRow = row;
    qkcmx->moveTo(row);
    const QSqlRecord& line = qkcmx->record(row);
    if (!TakeAwayLineNamed(line))
        return;
    tcgh->setVisible(IsSetMealContentLine(line));
    const qint64 zj = line.value(QStringLiteral("zj")).toLongLong();
    if (column == TakeAwayLineColumn::Tick) {
        const TTickOutcome tick = TickSaleLine(billNumber(), zj);
        if (!tick.result) {
            Dialogs::information(tick.result.message(), GMessageTexts[0]);
            return;
        }
        refreshQryXsmxOnetimesTakeAway();
        goToLine(tick.returnTo ? tick.returnTo : zj);
        return;
    }
    if (column == TakeAwayLineColumn::Quantity) {
        if (IsSetMealContentLine(line)) {
            ShowOneButtonNotice(QStringLiteral("套餐内菜品不能单独改变数量！"), this);
            return;
        }
        TfrmDishesNumChange* change = nullptr;
        CreateForm(change, this);
        change->FfrmTakeAwayForNumChange = this;
        change->FboolIsTakeAway = true;
        change->FstrCaption = line.value(QStringLiteral("ProductName")).toString();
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
        if (line.value(QStringLiteral("Flag")).toString().trimmed() == u"退菜") {
            ShowOneButtonNotice(QStringLiteral("退菜不能改变口味！"), this);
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
    const bool tickAll = title->text() == u"全选";
    if (Result ticked = TickWholeSale(billNumber(), tickAll); !ticked) {
        Dialogs::error(ticked.message(), GMessageTexts[0]);
        return;
    }
    title->setText(tickAll ? QStringLiteral("反选") : QStringLiteral("全选"));
    refreshQryXsmxOnetimesTakeAway();
}

void TfrmTakeAway::suiButton13Click()
{
    if (!hasLines())
        return;
    auto ticked = CountTickedLines(billNumber());
    ReopenTakeAwayLines();
    if (!ticked) {
        Dialogs::error(ticked.message(), GMessageTexts[0]);
        return;
    }
    if (ticked.value() == 0) {
        Dialogs::information(QStringLiteral("请选择菜品！"), GMessageTexts[0]);
        return;
    }
    if (moveToCurrentLine() && qkcmx->fieldString(QStringLiteral("bs3")).trimmed() == u"挂账") {
        Dialogs::information(QStringLiteral("挂账单不能全清！"), GMessageTexts[0]);
        return;
    }
    if (!confirmed(QStringLiteral("确定清除全部已选菜品吗?")))
        return;
    if (Result deleted = DeleteTickedLines(billNumber()); !deleted)
        Dialogs::error(deleted.message(), GMessageTexts[0]);
    ReopenTakeAwayLines();
    RefreshTakeAwayTotals();
}

void TfrmTakeAway::bxsClick()
{
    if (GSystenInfo.int_sky_tc == 0) {
        Dialogs::information(QStringLiteral("当前收款员不允许退菜!"), GMessageTexts[0]);
        return;
    }
    const bool toReturn = bxs->text() == u"退菜";
    txtxs->setText(toReturn ? QStringLiteral("退菜") : QStringLiteral("点菜"));
    bxs->setText(toReturn ? QStringLiteral("点菜") : QStringLiteral("退菜"));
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
    const QStringList parts = qkcmx->fieldString(QStringLiteral("TcnrTh")).split(u'|');
    if (parts.size() < 2)
        return;
    GstrSwapPackageNo = parts[0];
    GstrSwapFoodGroupNo = parts[1];
    auto count = SetMealCountOfLine(billNumber(), qkcmx->fieldString(QStringLiteral("bs1")));
    GdouSwapPackageCount = count ? count.value() : 1;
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
    kczkyhfom->txtsp->setText(QStringLiteral("[") + qkcmx->fieldString(QStringLiteral("ProductNo")) +
                              QStringLiteral("] ") + qkcmx->fieldString(QStringLiteral("ProductName")));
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
