#include "MemberFormParts.h"

#include "Dialogs.h"
#include "GlobalVal.h"

#include <QHBoxLayout>

QString MemberCaption()
{
    return QStringLiteral("系统信息");
}

void MemberInfo(const QString& text)
{
    Dialogs::information(text, MemberCaption());
}

bool MemberConfirm(const QString& text)
{
    return Dialogs::confirm(text, MemberCaption());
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
    // The cashier cannot change it: the shop's setting decides.
    panel->setEnabled(false);
    return combo;
}

void SetReceiptChoice(QComboBox* combdyxp)
{
    combdyxp->setCurrentIndex(GintMemberTicket == 1 ? 1 : 0);
}

QLineEdit* CreateDisplayField(QWidget* parent, const char* name)
{
    QLineEdit* edit = CreateEntry(parent, name);
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::NoFocus);
    return edit;
}

QLineEdit* CreateEntry(QWidget* parent, const char* name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setMinimumHeight(32);
    return edit;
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
