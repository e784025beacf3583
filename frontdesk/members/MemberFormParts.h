#pragma once

// Pieces every member form shares: the caption of its boxes, the receipt choice on its disabled panel, the
// member's display fields.

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QString>

class QWidget;

// "系统信息"
QString MemberCaption();

// Combdyxp, "不打印小票" / "打印小票", on a disabled panel; set from GintMemberTicket at every show.
QComboBox* CreateReceiptChoice(QWidget* form);
void SetReceiptChoice(QComboBox* Combdyxp);

// A read-only edit named name, for a display field.
QLineEdit* CreateDisplayField(QWidget* parent, const char* name);
// An edit named name.
QLineEdit* CreateEntry(QWidget* parent, const char* name);
