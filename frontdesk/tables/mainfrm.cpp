#include "mainfrm.h"

#include "Dialogs.h"
#include "GlobalVal.h"

#include <QApplication>

Tfrmmain* frmmain = nullptr;

Tfrmmain::Tfrmmain(QWidget* parent) : TForm(parent)
{
    setObjectName(QStringLiteral("frmmain"));
    setWindowFlags(Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    resize(1024, 768);
}

void Tfrmmain::FormCreate() { setWindowTitle(GMessageTexts[3] + u' ' + GstrVersion); }

bool Tfrmmain::FormCloseQuery() { return Dialogs::confirm(QStringLiteral("确定要退出系统吗?"), GMessageTexts[0]); }

void Tfrmmain::FormClose() { QApplication::quit(); }
