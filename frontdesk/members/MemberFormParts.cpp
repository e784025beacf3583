#include "MemberFormParts.h"

#include "GlobalVal.h"

#include <QHBoxLayout>
#include <QWidget>

QString MemberCaption()
{
    return QStringLiteral("系统信息");
}

QComboBox* CreateReceiptChoice(QWidget* form)
{
    auto* panel = new QWidget(form);
    panel->setObjectName(QStringLiteral("Panel1"));
    auto* choice = new QComboBox(panel);
    choice->setObjectName(QStringLiteral("Combdyxp"));
    choice->addItems({QStringLiteral("不打印小票"), QStringLiteral("打印小票")});
    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(choice);
    // The cashier cannot change it: the shop's setting decides.
    panel->setEnabled(false);
    return choice;
}

void SetReceiptChoice(QComboBox* Combdyxp)
{
    Combdyxp->setCurrentIndex(GintMemberTicket == 1 ? 1 : 0);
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
