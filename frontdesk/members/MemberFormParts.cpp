#include "MemberFormParts.h"

#include "Dialogs.h"
#include "GlobalVal.h"

#include <QHBoxLayout>

namespace {
const QString Caption = QStringLiteral("系统信息");
}

void MemberInfo(const QString& text)
{
    Dialogs::information(text, Caption);
}

bool MemberConfirm(const QString& text)
{
    return Dialogs::confirm(text, Caption);
}

QComboBox* CreateReceiptChoice(QWidget* form)
{
    auto* panel = new QWidget(form);
    panel->setObjectName(QStringLiteral("PanelCombdyxp"));
    auto* combo = new QComboBox(panel);
    combo->setObjectName(QStringLiteral("Combdyxp"));
    combo->addItems({QStringLiteral("不打印小票"), QStringLiteral("打印小票")});
    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(combo);
    panel->setEnabled(false);
    return combo;
}

void SetReceiptChoice(QComboBox* combdyxp)
{
    combdyxp->setCurrentIndex(GintMemberTicket == 1 ? 1 : 0);
}

BookingShown ShowBookingRun(const BookingRun& run, const QString& failureText)
{
    if (run.ignored)
        return BookingShown::Ignored;
    if (!run.refusedText.isEmpty()) {
        MemberInfo(run.refusedText);
        return BookingShown::Refused;
    }
    if (!run.cloud.ok()) {
        MemberInfo(failureText);
        ShowReconciliation(run.followUp);
        return BookingShown::Failed;
    }
    if (!run.localFailure.isEmpty())
        MemberInfo(run.localFailure);
    return BookingShown::Done;
}
