/*
 * Maps designer buttons to report templates and turns an entry plus a paper width into the path of
 * an existing file. A caller picks an entry from the table and passes it to DesignerTemplateFile,
 * which returns the path or a message for the user.
 */
#include "DesignerTemplates.h"

#include "GlobalVal.h"

#include <QFileInfo>
#include <QRegularExpression>

// Built on the first call and kept until the program ends, so references to its entries stay
// valid.
const QList<DesignerTemplate>& DesignerTemplates()
{
    // Two bases appear twice: bbjwmscd and Button5 share "sc", and bbjkcjzd and Button6 share
    // "kcjzd". Editing through either button of a pair changes the same file.
    static const QList<DesignerTemplate> table{
        {"bbcf", QStringLiteral("编辑一菜一打单"), QStringLiteral("cf"), true},
        {"bbcfyzyd", QStringLiteral("编辑一桌一打单"), QStringLiteral("cfyzyd"), true},
        {"bbcc", QStringLiteral("编辑催菜单"), QStringLiteral("cc"), true},
        {"bbjq", QStringLiteral("编辑叫起单"), QStringLiteral("jq"), true},
        {"bbdc", QStringLiteral("编辑划菜单"), QStringLiteral("dc"), true},
        {"bbzd", QStringLiteral("编辑预结单"), QStringLiteral("zd"), true},
        {"bbjfkd", QStringLiteral("编辑结账单"), QStringLiteral("fkd"), true},
        {"bbjfcjzd", QStringLiteral("编辑分拆结账单"), QStringLiteral("fcfkd"), true},
        {"bbjkcjzd", QStringLiteral("编辑快餐结账单"), QStringLiteral("kcjzd"), true},
        {"bbjdpztd", QStringLiteral("编辑单品转台单"), QStringLiteral("dpztd"), true},
        {"bbjhtbtd", QStringLiteral("编辑换台并台单"), QStringLiteral("htbtd"), true},
        {"bbjwmscd", QStringLiteral("编辑外卖送餐单"), QStringLiteral("sc"), true},
        {"bbjkccwbb", QStringLiteral("编辑财务报表"), QStringLiteral("kccwbb"), true},
        {"bbjkcdpbb", QStringLiteral("编辑单品报表"), QStringLiteral("kcdpbb"), true},
        {"bbjkcflbb", QStringLiteral("编辑分类报表"), QStringLiteral("kcflbb"), true},
        {"bbjzzflbb", QStringLiteral("编辑桌帐分类报表"), QStringLiteral("zzflbb"), true},
        {"Button5", QStringLiteral("编辑送餐"), QStringLiteral("sc"), true},
        {"Button6", QStringLiteral("编辑补票"), QStringLiteral("kcjzd"), true},
        {"Button4", QStringLiteral("编辑办卡"), QStringLiteral("bk"), false},
        {"Button1", QStringLiteral("编辑充值"), QStringLiteral("cz"), false},
        {"Button3", QStringLiteral("编辑退款"), QStringLiteral("tk"), false},
    };
    return table;
}

ResultOf<QString> DesignerTemplateFile(const DesignerTemplate& entry, const QString& width)
{
    const QString w = width.trimmed();
    // The width becomes part of a file name: digits only, so it cannot lead out of the report folder.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,4}$"));
    // Entries that come in one width skip this test and ignore the width, so an empty one is fine
    // for them.
    if (entry.inWidths && !digits.match(w).hasMatch())
        return Result::failure(QStringLiteral("厨房打印机宽度“%1”不对，请选择44、58、76、80或120").arg(w));
    const QString name = entry.base + (entry.inWidths ? w : QString()) + QStringLiteral(".fr3");
    // No separator is added, so GstrAppDir has to end in one. With base "cf" and width 80 the name
    // is cf80.fr3.
    const QString path = GstrAppDir + QStringLiteral("report/") + name;
    // The digit test lets through widths that have no template, such as 99; the missing file is
    // what stops them here.
    if (!QFileInfo(path).isFile()) {
        if (entry.inWidths)
            return Result::failure(QStringLiteral("宽度 %1 没有票样文件 report/%2，不能编辑").arg(w, name));
        return Result::failure(QStringLiteral("没有票样文件 report/%1，不能编辑").arg(name));
    }
    return path;
}
