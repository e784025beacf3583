#include "PrinterRemindLabel.h"

#include "PrintConsumer.h"
#include "PrinterNameList.h"

QString PrinterRemindLabelText(const QStringList& printers)
{
    return QStringLiteral("    您有打印任务无法打印\n\r您后台打印机名称为：") +
           printers.join(QStringLiteral("  ")).trimmed() +
           QStringLiteral("\n\r请安装本地打印机驱动并改为与\n\r后台相同的打印机名称");
}

QStringList RecheckPrinterRemindList(PrinterNameList& list)
{
    // The list holds names as the print tasks gave them; the reminder keeps them trimmed.
    QStringList names;
    for (const QString& name : list.names()) {
        if (!name.trimmed().isEmpty() && !names.contains(name.trimmed()))
            names.append(name.trimmed());
    }
    list = names;
    checkPrinters(list);
    return list.names();
}
