/*
 * Builds and fills the widgets that several member forms have in common, and turns a finished
 * booking into messages and a result the form can act on. The member group is laid out once, then
 * filled or cleared through the same set of pointers. bookingRunning() keeps a new look-up from
 * replacing the member while a booking waits.
 */
#include "MemberFormParts.h"

#include "Dialogs.h"
#include "GlobalVal.h"

#include <QGridLayout>
#include <QHBoxLayout>

#include <utility>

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
    // Index 1 is "打印小票", following the order in which the items were added; any setting other than
    // 1 selects no receipt.
    combdyxp->setCurrentIndex(GintMemberTicket == 1 ? 1 : 0);
}

QLineEdit* CreateDisplayField(QWidget* parent, const char* name)
{
    QLineEdit* edit = CreateEntry(parent, name);
    edit->setReadOnly(true);
    // Read-only alone would still let Tab and clicks put the cursor here, taking it away from the
    // entry.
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

void LayOutMemberGroup(QGroupBox* group, const MemberGroupFields& f)
{
    f.combxb->addItems({QStringLiteral("男"), QStringLiteral("女")});
    group->setEnabled(false);
    auto* grid = new QGridLayout(group);
    const std::pair<const char*, QWidget*> captioned[] = {
        {"姓名", f.edxm},    {"编号", f.edbhxx}, {"性别", f.combxb},     {"状态", f.edzt},
        {"有效期", f.edyxq}, {"卡类", f.edkl},   {"手机号码", f.edsfzxx}};
    int row = 0;
    for (const auto& [caption, widget] : captioned) {
        // Two captioned fields share a grid row, each using two columns. The fourth pair, with row
        // at 3, lands in grid row 1 with its caption in column 2 and its field in column 3.
        grid->addWidget(new QLabel(QString::fromUtf8(caption), group), row / 2, (row % 2) * 2);
        grid->addWidget(widget, row / 2, (row % 2) * 2 + 1);
        ++row;
    }
}

void ShowMemberGroup(const MemberGroupFields& f, const TVipMemberData& m)
{
    f.edkl->setText(m.strTypeName);
    f.edbhxx->setText(m.strVipNo);
    f.edxm->setText(m.strVipName);
    f.combxb->setCurrentText(m.strSex);
    f.edzt->setText(m.strState);
    f.edyxq->setText(m.strValidUntil);
    f.edsfzxx->setText(m.strMobile);
}

void ClearMemberGroup(const MemberGroupFields& f)
{
    for (QLineEdit* e : {f.edxm, f.edbhxx, f.edzt, f.edyxq, f.edkl, f.edsfzxx})
        e->clear();
    // Index -1 shows no choice but keeps both items; clear() on the combo would remove them.
    f.combxb->setCurrentIndex(-1);
}

void ShowEntryMode(QLabel* shownLabel, QLineEdit* shownEdit, QLabel* hiddenLabel, QLineEdit* hiddenEdit)
{
    hiddenLabel->hide();
    hiddenEdit->hide();
    shownLabel->show();
    shownEdit->show();
    shownEdit->clear();
}

QString EntryToLookUp(const QLineEdit* entry)
{
    return bookingRunning() ? QString() : entry->text().trimmed();
}

void CancelMemberEntry(bool& terminate, const QString& question, const std::function<void()>& waitForMember,
                       QLineEdit* entry)
{
    // Set before the question, so that a declined cancel leaves the flag false and a running
    // booking goes on waiting.
    terminate = false;
    if (!MemberConfirm(question))
        return;
    waitForMember();
    entry->clear();
    entry->setFocus();
    // Raised last, once the form is back to waiting for a member.
    terminate = true;
}

BookingShown ShowBookingRun(const BookingRun& run, const QString& failureText)
{
    // Ignored and refused runs never reached the worker, so their cloud outcome is still the
    // default Unknown. They must be sorted out before the ok() test, which would report them as
    // failed.
    if (run.ignored)
        return BookingShown::Ignored;
    if (!run.refusedText.isEmpty()) {
        MemberInfo(run.refusedText);
        return BookingShown::Refused;
    }
    if (!run.cloud.ok()) {
        MemberInfo(failureText);
        // The follow-up has content only after an unknown outcome; for a refused or cancelled
        // booking it shows at most a failed journal write.
        ShowReconciliation(run.followUp);
        return BookingShown::Failed;
    }
    // Still Done when the local rows are missing: the cloud has booked, and a form told otherwise
    // might send the same booking again.
    if (!run.localFailure.isEmpty())
        MemberInfo(run.localFailure);
    return BookingShown::Done;
}
