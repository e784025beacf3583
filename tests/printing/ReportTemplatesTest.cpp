// The shipped ticket templates over data shaped as their producers' statements deliver it.
#include "ReportRenderer.h"
#include "ReportTemplate.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

const QDateTime Moment(QDate(2024, 5, 1), QTime(12, 30, 5));

QString templatePath(const QString& name) { return QStringLiteral(PELLAGO_REPORT_DIR "/") + name + QStringLiteral(".fr3"); }

ReportDataset rows(const QStringList& fields, QList<QVariantList> values)
{
    return ReportDataset(fields, std::move(values));
}

// Bill lines: name, quantity, price, money, class, set-meal link.
ReportDataset lines(const QList<QVariantList>& dishes)
{
    const QStringList fields{QStringLiteral("zj"),          QStringLiteral("OddNumbers"),    QStringLiteral("DeskName"),
                             QStringLiteral("StartTime"),   QStringLiteral("OrderName"),     QStringLiteral("GuestNumber"),
                             QStringLiteral("CashierName"), QStringLiteral("ProductName"),   QStringLiteral("Number"),
                             QStringLiteral("Price"),       QStringLiteral("Money"),         QStringLiteral("LargeClass"),
                             QStringLiteral("bs1"),         QStringLiteral("Unit"),          QStringLiteral("Flavor"),
                             QStringLiteral("ServiceMark"), QStringLiteral("OrderRemarks"),  QStringLiteral("Flag"),
                             QStringLiteral("bf1"),         QStringLiteral("DiscountMoney"), QStringLiteral("DiscountYHMoney"),
                             QStringLiteral("DiscountRate"), QStringLiteral("PaidIn")};
    QList<QVariantList> out;
    int zj = 1;
    for (const QVariantList& d : dishes) {
        out.append({zj++, QStringLiteral("20240501001"), QStringLiteral("大厅1号"), QStringLiteral("2024-05-01 12:00:00"),
                    QStringLiteral("小王"), 4, QStringLiteral("收银员甲"), d[0], d[1], d[2], d[3], d[4], d.value(5),
                    QStringLiteral("份"), QString(), QStringLiteral("正常"), QString(), QString(), d.value(6, 0),
                    QStringLiteral("0"), QStringLiteral("0"), 1, d[3]});
    }
    return ReportDataset(fields, out);
}

ReportDataset shop()
{
    return rows({QStringLiteral("zj"), QStringLiteral("UserName"), QStringLiteral("Ending1"), QStringLiteral("Ending2"),
                 QStringLiteral("Ending3"), QStringLiteral("Ending4")},
                {{1, QStringLiteral("湘味小馆"), QStringLiteral("谢谢惠顾"), QStringLiteral("欢迎再次光临"),
                  QStringLiteral("电话:0731-1234567"), QString()}});
}

ResultOf<LaidOutPage> render(const QString& name, const ReportData& data)
{
    auto report = ReportTemplate::load(templatePath(name));
    if (!report)
        return report.result();
    return RenderReport(report.value(), data, Moment);
}

QStringList renderLines(const QString& name, const ReportData& data)
{
    auto page = render(name, data);
    EXPECT_TRUE(page.ok()) << name.toStdString() << ": " << page.message().toStdString();
    return page.ok() ? page.value().textLines() : QStringList();
}

TEST(ShippedTemplatesTest, EveryContractNameLoadsInBothWidths)
{
    const QStringList bases{QStringLiteral("cf"),    QStringLiteral("cfyzyd"), QStringLiteral("cc"),
                            QStringLiteral("jq"),    QStringLiteral("dc"),     QStringLiteral("zd"),
                            QStringLiteral("fkd"),   QStringLiteral("kcjzd"),  QStringLiteral("fcfkd"),
                            QStringLiteral("dpztd"), QStringLiteral("htbtd"),  QStringLiteral("sc"),
                            QStringLiteral("kccwbb"), QStringLiteral("kcdpbb"), QStringLiteral("kcflbb"),
                            QStringLiteral("zzflbb")};
    QStringList names{QStringLiteral("bk"), QStringLiteral("cz"), QStringLiteral("tk")};
    for (const QString& base : bases)
        names << base + QStringLiteral("58") << base + QStringLiteral("80");
    for (const QString& name : names) {
        auto t = ReportTemplate::load(templatePath(name));
        ASSERT_TRUE(t.ok()) << t.message().toStdString();
        const double expected = name.endsWith(QStringLiteral("58")) ? (name.startsWith(QStringLiteral("sc")) ? 55 : 53) : 72.3;
        EXPECT_DOUBLE_EQ(t.value().pageWidth, expected) << name.toStdString();
    }
}

TEST(ShippedTemplatesTest, PaymentTicketListsSetMealPartsUnderTheirHeader)
{
    ReportData data;
    data.set(QStringLiteral("frxDBmx2"), lines({{QStringLiteral("宫保鸡丁"), 1, QStringLiteral("28.5"), QStringLiteral("28.5"), QStringLiteral("热菜")}}));
    data.set(QStringLiteral("dbtc"), lines({{QStringLiteral("双人套餐"), 1, QStringLiteral("88"), QStringLiteral("88"), QStringLiteral("套餐"), QStringLiteral("套7")}}));
    data.set(QStringLiteral("dbtcmx"), lines({{QStringLiteral("米饭"), 2, QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("主食"), QStringLiteral("套7")},
                                              {QStringLiteral("外桌的汤"), 1, QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("汤"), QStringLiteral("套8")}}));
    data.set(QStringLiteral("mx"), lines({{QStringLiteral("宫保鸡丁"), 1, QStringLiteral("28.5"), QStringLiteral("28.5"), QStringLiteral("热菜")}}));
    data.set(QStringLiteral("frxDBfkd2"), rows({QStringLiteral("PaymentMethod"), QStringLiteral("PaymentMoney"), QStringLiteral("Flag")},
                                               {{QStringLiteral("现金"), QStringLiteral("116.5000"), QString()}}));
    data.set(QStringLiteral("frxDBhy2"), rows({QStringLiteral("SerialNumber"), QStringLiteral("user"), QStringLiteral("Money"), QStringLiteral("Integral")}, {}));
    data.set(QStringLiteral("frxDBtw"), shop());
    const QStringList out = renderLines(QStringLiteral("fkd80"), data);
    const qsizetype header = out.indexOf(QStringLiteral("双人套餐 1 88.00 88.00"));
    ASSERT_GE(header, 0) << out.join(u'\n').toStdString();
    EXPECT_EQ(out.value(header + 1), QStringLiteral("米饭 2份"));
    EXPECT_FALSE(out.join(u'\n').contains(QStringLiteral("外桌的汤")));
    // Totals are whole units: 28.5 + 88 = 116.5 prints 116.
    EXPECT_TRUE(out.contains(QStringLiteral("消费合计:116")));
    EXPECT_TRUE(out.contains(QStringLiteral("现金 116.50")));
    EXPECT_TRUE(out.contains(QStringLiteral("湘味小馆")));
    EXPECT_TRUE(out.contains(QStringLiteral("欢迎再次光临")));
}

TEST(ShippedTemplatesTest, DishCheckListSubtotalsPerClassOnWidePaper)
{
    ReportData data;
    data.set(QStringLiteral("frxDBmx2"), lines({{QStringLiteral("宫保鸡丁"), 2, QStringLiteral("28"), QStringLiteral("56"), QStringLiteral("热菜")},
                                                {QStringLiteral("水煮鱼"), 1, QStringLiteral("58"), QStringLiteral("58"), QStringLiteral("热菜")},
                                                {QStringLiteral("拍黄瓜"), 3, QStringLiteral("12"), QStringLiteral("36"), QStringLiteral("凉菜")}}));
    data.set(QStringLiteral("frxDBtw"), shop());
    const QStringList wide = renderLines(QStringLiteral("dc80"), data);
    const QStringList expected{QStringLiteral("热菜"), QStringLiteral("宫保鸡丁 2"), QStringLiteral("水煮鱼 1"), QStringLiteral("小计:3"),
                               QStringLiteral("凉菜"), QStringLiteral("拍黄瓜 3"), QStringLiteral("小计:3")};
    const qsizetype first = wide.indexOf(expected.first());
    ASSERT_GE(first, 0) << wide.join(u'\n').toStdString();
    EXPECT_EQ(wide.mid(first, expected.size()), expected);
    EXPECT_TRUE(wide.contains(QStringLiteral("数量合计:6")));
    const QStringList narrow = renderLines(QStringLiteral("dc58"), data);
    EXPECT_FALSE(narrow.contains(QStringLiteral("小计:3")));
    EXPECT_TRUE(narrow.contains(QStringLiteral("数量合计:6")));
}

TEST(ShippedTemplatesTest, PreBillShowsTheAmountHandedOverAsANumber)
{
    ReportData data;
    data.set(QStringLiteral("frxDBmx2"), lines({{QStringLiteral("宫保鸡丁"), 2, QStringLiteral("64.25"), QStringLiteral("128.5"), QStringLiteral("热菜")}}));
    data.set(QStringLiteral("frxDBtw"), shop());
    auto withoutAmount = render(QStringLiteral("zd58"), data);
    ASSERT_FALSE(withoutAmount.ok());
    EXPECT_TRUE(withoutAmount.message().contains(QStringLiteral("变量 zdss 没有值")));
    data.setVariable(QStringLiteral("zdss"), QStringLiteral("128.5"));
    const QStringList out = renderLines(QStringLiteral("zd58"), data);
    EXPECT_TRUE(out.contains(QStringLiteral("实收金额:128.50"))) << out.join(u'\n').toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("合计:128.50")));
}

TEST(ShippedTemplatesTest, KitchenTicketsPrintTheLineAndRefuseAMissingField)
{
    ReportData data;
    data.set(QStringLiteral("frxDBmx"), lines({{QStringLiteral("水煮鱼"), 3, QStringLiteral("58"), QStringLiteral("174"), QStringLiteral("热菜"), QString(), 1}}));
    // A partly returned line: 3 ordered, 1 returned.
    EXPECT_TRUE(renderLines(QStringLiteral("cc80"), data).contains(QStringLiteral("水煮鱼 2份")));
    EXPECT_TRUE(renderLines(QStringLiteral("cf58"), data).contains(QStringLiteral("水煮鱼 3份")));
    data.set(QStringLiteral("frxDBmx"), rows({QStringLiteral("OddNumbers"), QStringLiteral("DeskName")},
                                             {{QStringLiteral("1"), QStringLiteral("大厅1号")}}));
    auto page = render(QStringLiteral("cf80"), data);
    ASSERT_FALSE(page.ok());
    EXPECT_TRUE(page.message().contains(QStringLiteral("没有字段"))) << page.message().toStdString();
}

// Writes a sample of each ticket as PDF and PNG into PELLAGO_SAMPLE_DIR, for a person to look at.
TEST(ShippedTemplatesTest, SamplesForAPerson)
{
    const QString dir = qEnvironmentVariable("PELLAGO_SAMPLE_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "PELLAGO_SAMPLE_DIR not set";
    QDir().mkpath(dir);
    ReportData data;
    const auto bill = lines({{QStringLiteral("宫保鸡丁"), 2, QStringLiteral("28"), QStringLiteral("56"), QStringLiteral("热菜")},
                             {QStringLiteral("秘制香辣小龙虾配蒜蓉粉丝蒸扇贝双拼大份"), 1, QStringLiteral("168"), QStringLiteral("168"), QStringLiteral("热菜")},
                             {QStringLiteral("拍黄瓜"), 3, QStringLiteral("12"), QStringLiteral("36"), QStringLiteral("凉菜")}});
    for (const char* name : {"frxDBmx", "frxDBmx2", "mx", "dbtc", "dbtcmx"})
        data.set(QString::fromLatin1(name), bill);
    const auto pay = rows({QStringLiteral("PaymentMethod"), QStringLiteral("PaymentMoney"), QStringLiteral("Flag"), QStringLiteral("StartTime"),
                           QStringLiteral("付款方式"), QStringLiteral("付款金额")},
                          {{QStringLiteral("现金"), QStringLiteral("260"), QString(), QStringLiteral("2024-05-01 12:30:00"), QStringLiteral("现金"), QStringLiteral("260")}});
    for (const char* name : {"frxDBfkd", "frxDBfkd2"})
        data.set(QString::fromLatin1(name), pay);
    const auto member = rows({QStringLiteral("SerialNumber"), QStringLiteral("User"), QStringLiteral("Money"), QStringLiteral("Integral"), QStringLiteral("实收")},
                             {{QStringLiteral("V0001"), QStringLiteral("张三"), QStringLiteral("500"), 120, QStringLiteral("260")}});
    for (const char* name : {"frxDBhy", "frxDBhy2"})
        data.set(QString::fromLatin1(name), member);
    data.set(QStringLiteral("frxDBtw"), shop());
    data.set(QStringLiteral("frxDBsc"), rows({QStringLiteral("Customer"), QStringLiteral("Tel"), QStringLiteral("Address"), QStringLiteral("ServiceName")},
                                             {{QStringLiteral("李女士"), QStringLiteral("13800000000"), QStringLiteral("人民路88号3栋1单元502室"), QStringLiteral("小刘")}}));
    data.set(QStringLiteral("frxDBzzczjl"), rows({QStringLiteral("Operation"), QStringLiteral("DateTime"), QStringLiteral("OlddeskNo"), QStringLiteral("OldDeskName"),
                                                  QStringLiteral("NewDeskNo"), QStringLiteral("NewDeskName"), QStringLiteral("DishName"), QStringLiteral("DishNumber")},
                                                 {{QStringLiteral("换台"), QStringLiteral("2024-05-01 12:10:00"), QStringLiteral("0001"), QStringLiteral("大厅1号"),
                                                   QStringLiteral("0008"), QStringLiteral("包厢8号"), QStringLiteral("宫保鸡丁"), 1}}));
    data.set(QStringLiteral("frxDBDhyck"), rows({QStringLiteral("DepositMoney")}, {{QStringLiteral("300")}}));
    data.set(QStringLiteral("frxDBhyczjl"), rows({QStringLiteral("SerialNumber"), QStringLiteral("UName"), QStringLiteral("CardType"), QStringLiteral("DepositMoney"),
                                                  QStringLiteral("Integral"), QStringLiteral("DateTime"), QStringLiteral("Time"), QStringLiteral("Operate"),
                                                  QStringLiteral("PreviousBalance"), QStringLiteral("PostBalance")},
                                                 {{QStringLiteral("V0001"), QStringLiteral("张三"), QStringLiteral("金卡"), QStringLiteral("300"), 30,
                                                   QStringLiteral("2024-05-01"), QStringLiteral("12:30:05"), QStringLiteral("充值"), QStringLiteral("200"), QStringLiteral("500")}}));
    for (const QString& v : {QStringLiteral("bbgs"), QStringLiteral("sky"), QStringLiteral("ksrq"), QStringLiteral("jsrq"), QStringLiteral("rjxf"),
                             QStringLiteral("tjxf"), QStringLiteral("yhje"), QStringLiteral("tcje"), QStringLiteral("zsje"), QStringLiteral("zjje"),
                             QStringLiteral("zzfl"), QStringLiteral("yybs"), QStringLiteral("krzs")})
        data.setVariable(v, QStringLiteral("'") + v + QStringLiteral("'"));
    data.setVariable(QStringLiteral("zdss"), QStringLiteral("260"));
    // The reports' Chinese aliases.
    data.set(QStringLiteral("frxDBmx"), rows({QStringLiteral("品名"), QStringLiteral("大类"), QStringLiteral("数量"), QStringLiteral("金额"), QStringLiteral("实收"),
                                              QStringLiteral("折扣金额"), QStringLiteral("优惠金额"), QStringLiteral("GuestNumber"), QStringLiteral("ProductName"),
                                              QStringLiteral("Number"), QStringLiteral("Unit"), QStringLiteral("Flavor"), QStringLiteral("ServiceMark"),
                                              QStringLiteral("OrderRemarks"), QStringLiteral("Flag"), QStringLiteral("OddNumbers"), QStringLiteral("DeskName"),
                                              QStringLiteral("OrderName"), QStringLiteral("bf1"), QStringLiteral("Price"), QStringLiteral("Money"),
                                              QStringLiteral("StartTime"), QStringLiteral("DiscountMoney"), QStringLiteral("DiscountYHMoney"), QStringLiteral("PaidIn"),
                                              QStringLiteral("Operation"), QStringLiteral("DateTime"), QStringLiteral("OlddeskNo"), QStringLiteral("OldDeskName"),
                                              QStringLiteral("NewDeskNo"), QStringLiteral("NewDeskName")},
                                             {{QStringLiteral("宫保鸡丁"), QStringLiteral("热菜"), 2, QStringLiteral("56"), QStringLiteral("56"), QStringLiteral("0"),
                                               QStringLiteral("0"), 4, QStringLiteral("秘制香辣小龙虾配蒜蓉粉丝蒸扇贝双拼大份"), 2, QStringLiteral("份"), QStringLiteral("微辣"),
                                               QStringLiteral("等叫"), QStringLiteral("快一点"), QString(), QStringLiteral("20240501001"), QStringLiteral("大厅1号"),
                                               QStringLiteral("小王"), 0, QStringLiteral("28"), QStringLiteral("56"), QStringLiteral("2024-05-01 12:00:00"),
                                               QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("56"), QStringLiteral("换台"), QStringLiteral("2024-05-01 12:10:00"),
                                               QStringLiteral("0001"), QStringLiteral("大厅1号"), QStringLiteral("0008"), QStringLiteral("包厢8号")}}));
    for (const QString& file : QDir(QStringLiteral(PELLAGO_REPORT_DIR)).entryList({QStringLiteral("*.fr3")})) {
        const QString name = file.chopped(4);
        auto page = render(name, data);
        ASSERT_TRUE(page.ok()) << page.message().toStdString();
        ASSERT_TRUE(WritePdf(page.value(), dir + u'/' + name + QStringLiteral(".pdf")).ok());
        PageImage(page.value(), 150).save(dir + u'/' + name + QStringLiteral(".png"));
    }
}

} // namespace
