// The shipped ticket templates over data shaped as their producers' statements deliver it.
#include "PdfText.h"
#include "ReportRenderer.h"
#include "ReportTemplate.h"

#include <QDir>
#include <QMap>
#include <QTemporaryDir>

#include <algorithm>
#include <utility>

#include <gtest/gtest.h>

namespace {

// The print time expected in the texts below, 2024-05-01 12:30:05, comes from here; change both
// together.
const QDateTime Moment(QDate(2024, 5, 1), QTime(12, 30, 5));

// PELLAGO_REPORT_DIR has to be a string literal, since the compiler joins it to the slash inside
// QStringLiteral.
QString templatePath(const QString& name) { return QStringLiteral(PELLAGO_REPORT_DIR "/") + name + QStringLiteral(".fr3"); }

// Short form for a dataset; every row must list its values in the order of the fields.
ReportDataset rows(const QStringList& fields, QList<QVariantList> values)
{
    return ReportDataset(fields, std::move(values));
}

// Bill lines: name, quantity, price, money, class, set-meal link.
ReportDataset lines(const QList<QVariantList>& dishes)
{
    // These 23 names and the values appended for each dish below go together by position, so a
    // field added here needs its value at the same place there.
    const QStringList fields{QStringLiteral("zj"),          QStringLiteral("OddNumbers"),    QStringLiteral("DeskName"),
                             QStringLiteral("StartTime"),   QStringLiteral("OrderName"),     QStringLiteral("GuestNumber"),
                             QStringLiteral("CashierName"), QStringLiteral("ProductName"),   QStringLiteral("Number"),
                             QStringLiteral("Price"),       QStringLiteral("Money"),         QStringLiteral("LargeClass"),
                             QStringLiteral("bs1"),         QStringLiteral("Unit"),          QStringLiteral("Flavor"),
                             QStringLiteral("ServiceMark"), QStringLiteral("OrderRemarks"),  QStringLiteral("Flag"),
                             QStringLiteral("bf1"),         QStringLiteral("DiscountMoney"), QStringLiteral("DiscountYHMoney"),
                             QStringLiteral("DiscountRate"), QStringLiteral("PaidIn")};
    QList<QVariantList> out;
    // Numbering starts at 1 in every call, so two datasets made here share their zj values.
    int zj = 1;
    for (const QVariantList& d : dishes) {
        // A dish needs at least its first five values, as those are read by index. The sixth, the
        // link, is null when left out and the seventh, bf1, becomes 0. PaidIn repeats the money
        // because both discounts are zero.
        out.append({zj++, QStringLiteral("20240501001"), QStringLiteral("大厅1号"), QStringLiteral("2024-05-01 12:00:00"),
                    QStringLiteral("小王"), 4, QStringLiteral("收银员甲"), d[0], d[1], d[2], d[3], d[4], d.value(5),
                    QStringLiteral("份"), QString(), QStringLiteral("正常"), QString(), QString(), d.value(6, 0),
                    QStringLiteral("0"), QStringLiteral("0"), 1, d[3]});
    }
    return ReportDataset(fields, out);
}

ReportDataset shop()
{
    // Ending4 is left empty, so a shop with fewer than four closing lines is covered as well.
    return rows({QStringLiteral("zj"), QStringLiteral("UserName"), QStringLiteral("Ending1"), QStringLiteral("Ending2"),
                 QStringLiteral("Ending3"), QStringLiteral("Ending4")},
                {{1, QStringLiteral("湘味小馆"), QStringLiteral("谢谢惠顾"), QStringLiteral("欢迎再次光临"),
                  QStringLiteral("电话:0731-1234567"), QString()}});
}

ResultOf<LaidOutPage> render(const QString& name, const ReportData& data)
{
    auto report = ReportTemplate::load(templatePath(name));
    // A template that does not load is returned as the failure of the page, so callers check one
    // result for both steps.
    if (!report)
        return report.result();
    return RenderReport(report.value(), data, Moment);
}

// After a failure the list is empty, and a check that some text is absent would then hold; the
// EXPECT here has already failed the test by that time.
QStringList renderLines(const QString& name, const ReportData& data)
{
    auto page = render(name, data);
    EXPECT_TRUE(page.ok()) << name.toStdString() << ": " << page.message().toStdString();
    return page.ok() ? page.value().textLines() : QStringList();
}

TEST(ShippedTemplatesTest, EveryContractNameLoadsInBothWidths)
{
    // Each of these sixteen names exists for both paper widths, which the loop below marks with 58
    // or 80.
    const QStringList bases{QStringLiteral("cf"),    QStringLiteral("cfyzyd"), QStringLiteral("cc"),
                            QStringLiteral("jq"),    QStringLiteral("dc"),     QStringLiteral("zd"),
                            QStringLiteral("fkd"),   QStringLiteral("kcjzd"),  QStringLiteral("fcfkd"),
                            QStringLiteral("dpztd"), QStringLiteral("htbtd"),  QStringLiteral("sc"),
                            QStringLiteral("kccwbb"), QStringLiteral("kcdpbb"), QStringLiteral("kcflbb"),
                            QStringLiteral("zzflbb")};
    // These three have one form only and carry no width in their name.
    QStringList names{QStringLiteral("bk"), QStringLiteral("cz"), QStringLiteral("tk")};
    for (const QString& base : bases)
        names << base + QStringLiteral("58") << base + QStringLiteral("80");
    for (const QString& name : names) {
        auto t = ReportTemplate::load(templatePath(name));
        ASSERT_TRUE(t.ok()) << t.message().toStdString();
        // Paper of 58 gives a page 53 wide, except 55 for sc58. All others, including the three
        // names without a width, are 72.3 wide.
        const double expected = name.endsWith(QStringLiteral("58")) ? (name.startsWith(QStringLiteral("sc")) ? 55 : 53) : 72.3;
        EXPECT_DOUBLE_EQ(t.value().pageWidth, expected) << name.toStdString();
    }
}

TEST(ShippedTemplatesTest, PaymentTicketListsSetMealPartsUnderTheirHeader)
{
    ReportData data;
    data.set(QStringLiteral("frxDBmx2"), lines({{QStringLiteral("宫保鸡丁"), 1, QStringLiteral("28.5"), QStringLiteral("28.5"), QStringLiteral("热菜")}}));
    // The link 套7 ties this set meal to its parts in the next dataset.
    data.set(QStringLiteral("dbtc"), lines({{QStringLiteral("双人套餐"), 1, QStringLiteral("88"), QStringLiteral("88"), QStringLiteral("套餐"), QStringLiteral("套7")}}));
    // The second part carries 套8, which no set meal here has, so it stands for another table's
    // dish.
    data.set(QStringLiteral("dbtcmx"), lines({{QStringLiteral("米饭"), 2, QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("主食"), QStringLiteral("套7")},
                                              {QStringLiteral("外桌的汤"), 1, QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("汤"), QStringLiteral("套8")}}));
    data.set(QStringLiteral("mx"), lines({{QStringLiteral("宫保鸡丁"), 1, QStringLiteral("28.5"), QStringLiteral("28.5"), QStringLiteral("热菜")}}));
    // The amount comes with four decimals and must print with two: 116.5000 as 116.50.
    data.set(QStringLiteral("frxDBfkd2"), rows({QStringLiteral("PaymentMethod"), QStringLiteral("PaymentMoney"), QStringLiteral("Flag")},
                                               {{QStringLiteral("现金"), QStringLiteral("116.5000"), QString()}}));
    // The member dataset has its fields but no rows, and the ticket has to print all the same.
    data.set(QStringLiteral("frxDBhy2"), rows({QStringLiteral("SerialNumber"), QStringLiteral("user"), QStringLiteral("Money"), QStringLiteral("Integral")}, {}));
    data.set(QStringLiteral("frxDBtw"), shop());
    const QStringList out = renderLines(QStringLiteral("fkd80"), data);
    // indexOf compares whole lines, so name, quantity, price and money must all stand on this one
    // line.
    const qsizetype header = out.indexOf(QStringLiteral("双人套餐 1 88.00 88.00"));
    ASSERT_GE(header, 0) << out.join(u'\n').toStdString();
    // value() gives an empty string past the end, so a ticket that stops at the header fails the
    // comparison instead of reading out of range.
    EXPECT_EQ(out.value(header + 1), QStringLiteral("米饭 2份"));
    // The lines are joined first because contains on a list finds only whole lines, and the
    // foreign part could be printed with its quantity behind it.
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
    // Both classes add up to 3, the first from 2 + 1 and the second from a single line, and the
    // whole list to 6.
    data.set(QStringLiteral("frxDBmx2"), lines({{QStringLiteral("宫保鸡丁"), 2, QStringLiteral("28"), QStringLiteral("56"), QStringLiteral("热菜")},
                                                {QStringLiteral("水煮鱼"), 1, QStringLiteral("58"), QStringLiteral("58"), QStringLiteral("热菜")},
                                                {QStringLiteral("拍黄瓜"), 3, QStringLiteral("12"), QStringLiteral("36"), QStringLiteral("凉菜")}}));
    data.set(QStringLiteral("frxDBtw"), shop());
    const QStringList wide = renderLines(QStringLiteral("dc80"), data);
    // The lines are expected one directly after the other: a heading, its dishes and then the
    // subtotal, for each class.
    const QStringList expected{QStringLiteral("热菜"), QStringLiteral("宫保鸡丁 2"), QStringLiteral("水煮鱼 1"), QStringLiteral("小计:3"),
                               QStringLiteral("凉菜"), QStringLiteral("拍黄瓜 3"), QStringLiteral("小计:3")};
    const qsizetype first = wide.indexOf(expected.first());
    ASSERT_GE(first, 0) << wide.join(u'\n').toStdString();
    // mid() stops at the end of the list, so a ticket that is too short shows up as a mismatch.
    EXPECT_EQ(wide.mid(first, expected.size()), expected);
    EXPECT_TRUE(wide.contains(QStringLiteral("数量合计:6")));
    // The narrow ticket prints the same total but no subtotal per class.
    const QStringList narrow = renderLines(QStringLiteral("dc58"), data);
    EXPECT_FALSE(narrow.contains(QStringLiteral("小计:3")));
    EXPECT_TRUE(narrow.contains(QStringLiteral("数量合计:6")));
}

TEST(ShippedTemplatesTest, PreBillShowsTheAmountHandedOverAsANumber)
{
    ReportData data;
    data.set(QStringLiteral("frxDBmx2"), lines({{QStringLiteral("宫保鸡丁"), 2, QStringLiteral("64.25"), QStringLiteral("128.5"), QStringLiteral("热菜")}}));
    data.set(QStringLiteral("frxDBtw"), shop());
    // Without its variable the ticket is refused as a whole rather than printed with a blank
    // amount.
    auto withoutAmount = render(QStringLiteral("zd58"), data);
    ASSERT_FALSE(withoutAmount.ok());
    EXPECT_TRUE(withoutAmount.message().contains(QStringLiteral("变量 zdss 没有值")));
    // Handed over as a bare number with one decimal, the amount must print with two. The sum of
    // the lines, also 128.5, is printed in the same form.
    data.setVariable(QStringLiteral("zdss"), QStringLiteral("128.5"));
    const QStringList out = renderLines(QStringLiteral("zd58"), data);
    EXPECT_TRUE(out.contains(QStringLiteral("实收金额:128.50"))) << out.join(u'\n').toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("合计:128.50")));
}

TEST(ShippedTemplatesTest, KitchenTicketsPrintTheLineAndRefuseAMissingField)
{
    ReportData data;
    // The empty sixth value is the unused link; it has to be given so that the seventh, bf1, can
    // be set to 1.
    data.set(QStringLiteral("frxDBmx"), lines({{QStringLiteral("水煮鱼"), 3, QStringLiteral("58"), QStringLiteral("174"), QStringLiteral("热菜"), QString(), 1}}));
    // A partly returned line: 3 ordered, 1 returned.
    EXPECT_TRUE(renderLines(QStringLiteral("cc80"), data).contains(QStringLiteral("水煮鱼 2份")));
    // This ticket prints the ordered quantity, 3, where the one above prints 3 - 1 = 2.
    EXPECT_TRUE(renderLines(QStringLiteral("cf58"), data).contains(QStringLiteral("水煮鱼 3份")));
    // Setting the name again replaces the rows, now with two fields only, so the template asks for
    // fields that are not there.
    data.set(QStringLiteral("frxDBmx"), rows({QStringLiteral("OddNumbers"), QStringLiteral("DeskName")},
                                             {{QStringLiteral("1"), QStringLiteral("大厅1号")}}));
    auto page = render(QStringLiteral("cf80"), data);
    ASSERT_FALSE(page.ok());
    EXPECT_TRUE(page.message().contains(QStringLiteral("没有字段"))) << page.message().toStdString();
}

// One set of rows for every shipped template: each dataset and variable a template uses, with the fields its
// producer's statement delivers and the Chinese aliases of the reports.
ReportData sampleData()
{
    // The amounts are chosen to fit together, and the expected texts of the last test are worked
    // out from them; a changed number here usually has to be followed there.
    ReportData data;
    // Quantities add up to 2 + 1 + 3 = 6 and money to 56 + 168 + 36 = 260. The second name is
    // long, to put wrapping to work on both widths.
    const auto bill = lines(
        {{QStringLiteral("宫保鸡丁"), 2, QStringLiteral("28"), QStringLiteral("56"), QStringLiteral("热菜")},
         {QStringLiteral("秘制香辣蟹配蒜蓉粉丝蒸生蚝双拼大份"), 1, QStringLiteral("168"),
          QStringLiteral("168"), QStringLiteral("热菜")},
         {QStringLiteral("凉拌木耳"), 3, QStringLiteral("12"), QStringLiteral("36"),
          QStringLiteral("凉菜")}});
    data.set(QStringLiteral("frxDBmx2"), bill);
    data.set(QStringLiteral("mx"), bill);
    // With this set meal the bill comes to 260 + 88 = 348, which the payments below cover exactly.
    data.set(QStringLiteral("dbtc"),
             lines({{QStringLiteral("双人套餐"), 1, QStringLiteral("88"), QStringLiteral("88"),
                     QStringLiteral("套餐"), QStringLiteral("套1")}}));
    // The second part has the link 套2, which matches no set meal in this data.
    data.set(QStringLiteral("dbtcmx"),
             lines({{QStringLiteral("米饭"), 2, QStringLiteral("0"), QStringLiteral("0"),
                     QStringLiteral("主食"), QStringLiteral("套1")},
                    {QStringLiteral("外桌的汤"), 1, QStringLiteral("0"), QStringLiteral("0"),
                     QStringLiteral("汤"), QStringLiteral("套2")}}));
    // Method and amount stand twice in each row, under the English names and under the Chinese
    // aliases, with equal values. The two rows make 300 + 48 = 348.
    const auto pay =
        rows({QStringLiteral("PaymentMethod"), QStringLiteral("PaymentMoney"), QStringLiteral("Flag"),
              QStringLiteral("StartTime"), QStringLiteral("付款方式"), QStringLiteral("付款金额")},
             {{QStringLiteral("现金"), QStringLiteral("300"), QString(),
               QStringLiteral("2024-05-01 12:30:00"), QStringLiteral("现金"), QStringLiteral("300")},
              {QStringLiteral("会员卡"), QStringLiteral("48"), QString(),
               QStringLiteral("2024-05-01 12:30:00"), QStringLiteral("会员卡"), QStringLiteral("48")}});
    // The same rows under both names, as some templates read one and some the other.
    for (const char* name : {"frxDBfkd", "frxDBfkd2"})
        data.set(QString::fromLatin1(name), pay);
    // The cash report reads the open bills under the same name: their amount is "实收".
    const auto member = rows({QStringLiteral("SerialNumber"), QStringLiteral("User"), QStringLiteral("Money"),
                              QStringLiteral("Integral"), QStringLiteral("实收")},
                             {{QStringLiteral("8001"), QStringLiteral("张三"), QStringLiteral("500"), 120,
                               QStringLiteral("6")}});
    for (const char* name : {"frxDBhy", "frxDBhy2"})
        data.set(QString::fromLatin1(name), member);
    data.set(QStringLiteral("frxDBtw"), shop());
    data.set(QStringLiteral("frxDBsc"), rows({QStringLiteral("Customer"), QStringLiteral("Tel"), QStringLiteral("Address"), QStringLiteral("ServiceName")},
                                             {{QStringLiteral("李女士"), QStringLiteral("13800000000"), QStringLiteral("人民路88号3栋1单元502室"), QStringLiteral("小刘")}}));
    // The desks and the time equal those in the general line at the end, while the operation
    // differs: 转菜 here and 换台 there.
    data.set(QStringLiteral("frxDBzzczjl"),
             rows({QStringLiteral("Operation"), QStringLiteral("DateTime"), QStringLiteral("OlddeskNo"),
                   QStringLiteral("OldDeskName"), QStringLiteral("NewDeskNo"), QStringLiteral("NewDeskName"),
                   QStringLiteral("DishName"), QStringLiteral("DishNumber")},
                  {{QStringLiteral("转菜"), QStringLiteral("2024-05-01 12:10:00"), QStringLiteral("0001"),
                    QStringLiteral("大厅1号"), QStringLiteral("0008"), QStringLiteral("包厢8号"),
                    QStringLiteral("宫保鸡丁"), 1}}));
    data.set(QStringLiteral("frxDBDhyck"), rows({QStringLiteral("DepositMoney")}, {{QStringLiteral("300")}}));
    // The balances follow from the deposit: 200 before, 300 paid in, 500 after.
    data.set(QStringLiteral("frxDBhyczjl"),
             rows({QStringLiteral("SerialNumber"), QStringLiteral("UName"), QStringLiteral("CardType"),
                   QStringLiteral("DepositMoney"), QStringLiteral("Integral"), QStringLiteral("DateTime"),
                   QStringLiteral("Time"), QStringLiteral("Operate"), QStringLiteral("PreviousBalance"),
                   QStringLiteral("PostBalance")},
                  {{QStringLiteral("8001"), QStringLiteral("张三"), QStringLiteral("金卡"),
                    QStringLiteral("300"), 30, QStringLiteral("2024-05-01"), QStringLiteral("12:30:05"),
                    QStringLiteral("充值"), QStringLiteral("200"), QStringLiteral("500")}}));
    // These agree with the rows above: 348 shared by 4 guests is 87.00, and 348 plus the 6 still
    // open is 354.00.
    const struct
    {
        const char* name;
        const char* value;
    } variables[] = {{"bbgs", "日报"},
                     {"sky", "张丽"},
                     {"ksrq", "2024-05-01 00:00"},
                     {"jsrq", "2024-05-01 23:59"},
                     {"rjxf", "87.00"},
                     {"tjxf", "348.00"},
                     {"yhje", "6.00"},
                     {"tcje", "88.00"},
                     {"zsje", "0.00"},
                     {"zjje", "354.00"},
                     {"zzfl", "大厅"},
                     {"yybs", "1"},
                     {"krzs", "4"}};
    // The added quotes make each value a text, so a date and time such as 2024-05-01 00:00 prints
    // as it stands and is not read as an expression.
    for (const auto& v : variables)
        data.setVariable(QString::fromLatin1(v.name), u'\'' + QString::fromUtf8(v.value) + u'\'');
    // No quotes here, because the amount is formatted as a number. It equals the sum of the three
    // bill lines, 260.
    data.setVariable(QStringLiteral("zdss"), QStringLiteral("260"));
    // Kitchen tickets, change tickets and the reports read one line, under its own and the reports' names.
    const QList<std::pair<const char*, QVariant>> line{
        {"品名", QStringLiteral("宫保鸡丁")},
        {"大类", QStringLiteral("热菜")},
        {"数量", 2},
        {"金额", QStringLiteral("56")},
        {"实收", QStringLiteral("50")},
        {"折扣金额", QStringLiteral("4")},
        {"优惠金额", QStringLiteral("2")},
        {"GuestNumber", 4},
        {"ProductName", QStringLiteral("水煮鱼")},
        {"Number", 2},
        {"Unit", QStringLiteral("份")},
        {"Flavor", QStringLiteral("微辣")},
        {"ServiceMark", QStringLiteral("等叫")},
        {"OrderRemarks", QStringLiteral("快一点")},
        {"Flag", QString()},
        {"OddNumbers", QStringLiteral("20240501001")},
        {"DeskName", QStringLiteral("大厅1号")},
        {"OrderName", QStringLiteral("小王")},
        {"bf1", 0},
        {"Price", QStringLiteral("29")},
        {"Money", QStringLiteral("58")},
        {"StartTime", QStringLiteral("2024-05-01 12:00:00")},
        {"DiscountMoney", QStringLiteral("4")},
        {"DiscountYHMoney", QStringLiteral("2")},
        {"PaidIn", QStringLiteral("52")},
        {"Operation", QStringLiteral("换台")},
        {"DateTime", QStringLiteral("2024-05-01 12:10:00")},
        {"OlddeskNo", QStringLiteral("0001")},
        {"OldDeskName", QStringLiteral("大厅1号")},
        {"NewDeskNo", QStringLiteral("0008")},
        {"NewDeskName", QStringLiteral("包厢8号")},
    };
    // The list above keeps each name beside its value, and this splits it into fields and one row
    // in the same order. Its two sets of amounts differ on purpose of telling them apart: the
    // Chinese names give 56 - 4 - 2 = 50, the English ones 58 - 4 - 2 = 52.
    QStringList fields;
    QVariantList values;
    for (const auto& [field, value] : line) {
        fields.append(QString::fromUtf8(field));
        values.append(value);
    }
    // The inner braces make the values the single row of the dataset.
    data.set(QStringLiteral("frxDBmx"), rows(fields, {values}));
    return data;
}

// What each shipped template must print from the sample rows, each text within one printed line. With
// PELLAGO_SAMPLE_DIR set, every sample is also kept there as PDF and PNG for a person to look at.
TEST(ShippedTemplatesTest, EveryTemplatePrintsItsKeyTextsIntoThePdf)
{
    // The print time with its label; the kitchen and change tickets print the bare time and list
    // it themselves.
    const QString printed = QStringLiteral("打印时间:2024-05-01 12:30:05");
    const QStringList shopHead{QStringLiteral("湘味小馆")};
    const QStringList shopFoot{QStringLiteral("谢谢惠顾"), QStringLiteral("欢迎再次光临"),
                               QStringLiteral("电话:0731-1234567"), printed};
    // The first three texts are also taken on their own with mid(0, 3) for the cfyzyd tickets, so
    // desk, number and dish line must stay in front.
    const QStringList kitchen{QStringLiteral("大厅1号"), QStringLiteral("单号:20240501001"),
                              QStringLiteral("水煮鱼 2份"), QStringLiteral("口味:微辣"),
                              QStringLiteral("2024-05-01 12:30:05")};
    const QStringList order{QStringLiteral("起叫方式:等叫"), QStringLiteral("备注:快一点")};
    const QStringList card{QStringLiteral("会员编号:8001"), QStringLiteral("会员姓名:张三"),
                           QStringLiteral("卡类型:金卡"), QStringLiteral("时间:2024-05-01 12:30:05")};
    // The long dish is not listed by name; it is covered by the total, 2 + 1 + 3 = 6.
    const QStringList dishCheck{QStringLiteral("划菜单"),
                                QStringLiteral("桌号:大厅1号"),
                                QStringLiteral("人数:4"),
                                QStringLiteral("单号:20240501001"),
                                QStringLiteral("开台:2024-05-01 12:00:00"),
                                QStringLiteral("点菜员:小王"),
                                QStringLiteral("宫保鸡丁 2"),
                                QStringLiteral("凉拌木耳 3"),
                                QStringLiteral("数量合计:6"),
                                printed};
    // The total includes the set meal, 260 + 88 = 348, and prints in whole units, while the prices
    // and payments keep two decimals.
    const QStringList payment{QStringLiteral("结账单"),
                              QStringLiteral("桌号:大厅1号"),
                              QStringLiteral("人数:4"),
                              QStringLiteral("点菜员:小王"),
                              QStringLiteral("宫保鸡丁 2 28.00 56.00"),
                              QStringLiteral("凉拌木耳 3 12.00 36.00"),
                              QStringLiteral("双人套餐 1 88.00 88.00"),
                              QStringLiteral("米饭 2份"),
                              QStringLiteral("消费合计:348"),
                              QStringLiteral("折扣:0"),
                              QStringLiteral("实收金额:348"),
                              QStringLiteral("现金 300.00"),
                              QStringLiteral("会员卡 48.00"),
                              QStringLiteral("会员:8001 张三"),
                              QStringLiteral("余额:500.00"),
                              QStringLiteral("积分:120")};
    // The set meal is not part of these sums, so they are 260.00 and not 348. The payment rows are
    // the shared ones and still make 348, which the template does not compare.
    const QStringList paid{QStringLiteral("结账单"),
                           QStringLiteral("单号:20240501001"),
                           QStringLiteral("桌号:大厅1号"),
                           QStringLiteral("时间:2024-05-01 12:30:00"),
                           QStringLiteral("收银员:收银员甲"),
                           QStringLiteral("宫保鸡丁 2 28.00 56.00"),
                           QStringLiteral("凉拌木耳 3 12.00 36.00"),
                           QStringLiteral("合计:260.00"),
                           QStringLiteral("实收金额:260.00"),
                           QStringLiteral("现金 300.00"),
                           QStringLiteral("会员卡 48.00"),
                           QStringLiteral("会员:8001 张三"),
                           QStringLiteral("余额:500.00"),
                           QStringLiteral("积分:120")};
    // Both amounts read 260.00 because zdss was set to the sum of the bill lines.
    const QStringList preBill{QStringLiteral("预结账单"),
                              QStringLiteral("桌号:大厅1号"),
                              QStringLiteral("人数:4"),
                              QStringLiteral("收银员:收银员甲"),
                              QStringLiteral("宫保鸡丁 2 28.00 56.00"),
                              QStringLiteral("合计:260.00"),
                              QStringLiteral("实收金额:260.00")};
    // Holds for both kinds of change ticket, since their rows share the time and the old desk. The
    // first time is that of the change, the last that of printing.
    const QStringList change{QStringLiteral("时间:2024-05-01 12:10:00"),
                             QStringLiteral("原桌帐:0001 大厅1号"), QStringLiteral("2024-05-01 12:30:05")};
    // These come from the text variables and must appear exactly as they were set, without the
    // quotes.
    const QStringList report{QStringLiteral("报表:日报"), QStringLiteral("收款员:张丽"),
                             QStringLiteral("开始:2024-05-01 00:00"), QStringLiteral("结束:2024-05-01 23:59"),
                             printed};
    // Uses the English amounts of the general line: 2 * 29 = 58, less 4 and 2, leaves 52.
    const QStringList takeaway{QStringLiteral("外卖送餐单"),
                               QStringLiteral("单号:20240501001"),
                               QStringLiteral("时间:2024-05-01 12:00:00"),
                               QStringLiteral("顾客:李女士"),
                               QStringLiteral("电话:13800000000"),
                               QStringLiteral("地址:人民路88号3栋1单元502室"),
                               QStringLiteral("送餐员:小刘"),
                               QStringLiteral("水煮鱼 2 29.00 58.00"),
                               QStringLiteral("合计:58.00"),
                               QStringLiteral("折扣:4.00"),
                               QStringLiteral("优惠:2.00"),
                               QStringLiteral("实收金额:52.00"),
                               QStringLiteral("备注:快一点")};
    // Received are 300 + 48 = 348, and with the 6 of the open bill the grand total is 354.
    const QStringList receipts{QStringLiteral("前台收款报表"),    QStringLiteral("现金 300.00"),
                               QStringLiteral("会员卡 48.00"),    QStringLiteral("收款合计:348.00"),
                               QStringLiteral("账单数:1"),        QStringLiteral("人数:4"),
                               QStringLiteral("会员存款:300.00"), QStringLiteral("人均消费:87.00"),
                               QStringLiteral("未结账单:1"),      QStringLiteral("未结账金额:6.00"),
                               QStringLiteral("台均消费:348.00"), QStringLiteral("退菜金额:88.00"),
                               QStringLiteral("结账+未结账金额总计:354.00")};
    // 56 and 50 are the values under the Chinese names; 58 and 52 would show that the English
    // fields were read instead.
    const QStringList dishes{QStringLiteral("前台单品报表"),           QStringLiteral("桌帐分类:大厅"),
                             QStringLiteral("宫保鸡丁 2 56.00 50.00"), QStringLiteral("合计 2 56.00 50.00"),
                             QStringLiteral("折扣金额:4.00"),          QStringLiteral("优惠金额:2.00")};
    // The same line summed under its class instead of its dish, so quantity and amounts stay the
    // same.
    const QStringList classes{QStringLiteral("前台分类报表"), QStringLiteral("热菜 2 56.00 50.00"),
                              QStringLiteral("合计 2 56.00 50.00"), QStringLiteral("折扣金额:4.00"),
                              QStringLiteral("优惠金额:2.00")};
    // The discount text expects 6.00 here, the value of the variable yhje, where the two reports
    // above expect the 2.00 of the line's own field. The class line has no quantity.
    const QStringList tableClasses{QStringLiteral("桌帐分类报表"),     QStringLiteral("桌帐分类:大厅"),
                                   QStringLiteral("营业笔数:1"),       QStringLiteral("客人总数:4"),
                                   QStringLiteral("现金 300.00"),      QStringLiteral("会员卡 48.00"),
                                   QStringLiteral("热菜 56.00 50.00"), QStringLiteral("实收合计:50.00"),
                                   QStringLiteral("人均消费:87.00"),   QStringLiteral("优惠金额:6.00"),
                                   QStringLiteral("台均消费:348.00"),  QStringLiteral("退菜金额:88.00")};
    // A QMap keeps its keys sorted, which the comparison with the directory listing below depends
    // on.
    const QMap<QString, QStringList> keyTexts{
        {QStringLiteral("bk"),
         shopHead +
             QStringList{QStringLiteral("会员办卡单"), QStringLiteral("存款金额:300.00"),
                         QStringLiteral("赠送积分:30")} +
             card + shopFoot},
        {QStringLiteral("cz"),
         shopHead +
             QStringList{QStringLiteral("会员存款单"), QStringLiteral("操作:充值"),
                         QStringLiteral("存款金额:300.00"), QStringLiteral("存前余额:200.00"),
                         QStringLiteral("存后余额:500.00")} +
             card + shopFoot},
        {QStringLiteral("tk"),
         shopHead +
             QStringList{QStringLiteral("会员退款单"), QStringLiteral("退款金额:300.00"),
                         QStringLiteral("退前余额:200.00"), QStringLiteral("退后余额:500.00")} +
             card + shopFoot},
        {QStringLiteral("cc58"),
         QStringList{QStringLiteral("催菜"), QStringLiteral("点菜员:小王")} + kitchen},
        {QStringLiteral("cc80"),
         QStringList{QStringLiteral("催菜"), QStringLiteral("点菜员:小王")} + kitchen},
        {QStringLiteral("jq58"), QStringList{QStringLiteral("叫起")} + kitchen},
        {QStringLiteral("jq80"), QStringList{QStringLiteral("叫起")} + kitchen},
        {QStringLiteral("cf58"), kitchen + order},
        {QStringLiteral("cf80"), kitchen + order},
        {QStringLiteral("cfyzyd58"),
         kitchen.mid(0, 3) + QStringList{QStringLiteral("点菜员:小王"), QStringLiteral("时间:12:30:05"),
                                         QStringLiteral("备注:快一点"), QStringLiteral("微辣 等叫")}},
        {QStringLiteral("cfyzyd80"),
         kitchen.mid(0, 3) + QStringList{QStringLiteral("点菜员:小王"), QStringLiteral("时间:12:30:05"),
                                         QStringLiteral("备注:快一点"), QStringLiteral("微辣 等叫")}},
        {QStringLiteral("dc58"), shopHead + dishCheck},
        {QStringLiteral("dc80"),
         shopHead + dishCheck +
             QStringList{QStringLiteral("热菜"), QStringLiteral("凉菜"), QStringLiteral("小计:3")}},
        {QStringLiteral("dpztd58"),
         change + QStringList{QStringLiteral("转菜"), QStringLiteral("转到桌帐:0008 包厢8号"),
                              QStringLiteral("宫保鸡丁 1")}},
        {QStringLiteral("dpztd80"),
         change + QStringList{QStringLiteral("转菜"), QStringLiteral("转到桌帐:0008 包厢8号"),
                              QStringLiteral("宫保鸡丁 1")}},
        {QStringLiteral("htbtd58"),
         change + QStringList{QStringLiteral("换台"), QStringLiteral("新桌帐:0008 包厢8号")}},
        {QStringLiteral("htbtd80"),
         change + QStringList{QStringLiteral("换台"), QStringLiteral("新桌帐:0008 包厢8号")}},
        {QStringLiteral("fkd58"), shopHead + payment + shopFoot},
        {QStringLiteral("fkd80"), shopHead + payment + shopFoot},
        {QStringLiteral("fcfkd58"), shopHead + paid + shopFoot},
        {QStringLiteral("fcfkd80"), shopHead + paid + shopFoot},
        {QStringLiteral("kcjzd58"), shopHead + paid + shopFoot},
        {QStringLiteral("kcjzd80"), shopHead + paid + shopFoot},
        {QStringLiteral("zd58"), shopHead + preBill + shopFoot},
        {QStringLiteral("zd80"), shopHead + preBill + shopFoot},
        {QStringLiteral("sc58"), shopHead + takeaway + shopFoot},
        {QStringLiteral("sc80"), shopHead + takeaway + shopFoot},
        {QStringLiteral("kccwbb58"), shopHead + report + receipts},
        {QStringLiteral("kccwbb80"), shopHead + report + receipts},
        {QStringLiteral("kcdpbb58"), shopHead + report + dishes},
        {QStringLiteral("kcdpbb80"), shopHead + report + dishes},
        {QStringLiteral("kcflbb58"), shopHead + report + classes},
        {QStringLiteral("kcflbb80"), shopHead + report + classes},
        {QStringLiteral("zzflbb58"), shopHead + report + tableClasses},
        {QStringLiteral("zzflbb80"), shopHead + report + tableClasses},
    };
    QStringList shipped;
    // entryList sorts by name, and chopped(4) takes off ".fr3", which leaves the names in the same
    // order as the map's keys.
    for (const QString& file : QDir(QStringLiteral(PELLAGO_REPORT_DIR)).entryList({QStringLiteral("*.fr3")}))
        shipped.append(file.chopped(4));
    // A template shipped without its texts here fails, as does a name here that is no longer shipped.
    EXPECT_EQ(shipped, keyTexts.keys());

    // Declared outside the loop, since the directory and the PDFs in it are deleted when this
    // object goes.
    QTemporaryDir scratch;
    const QString samples = qEnvironmentVariable("PELLAGO_SAMPLE_DIR");
    const QString dir = samples.isEmpty() ? scratch.path() : samples;
    // Creates missing parent directories too, and does nothing when the directory exists.
    QDir().mkpath(dir);
    const ReportData data = sampleData();
    // as_const keeps the range loop from detaching the shared list, which would copy it.
    for (const QString& name : std::as_const(shipped)) {
        SCOPED_TRACE(name.toStdString());
        auto page = render(name, data);
        // A template that fails to render or to write ends the whole test, while a missing text
        // further down is only recorded, so one run lists all the texts a ticket lacks.
        ASSERT_TRUE(page.ok()) << page.message().toStdString();
        const QString pdf = dir + u'/' + name + QStringLiteral(".pdf");
        ASSERT_TRUE(WritePdf(page.value(), pdf).ok());
        // Images are made only when samples are wanted, as no check reads them.
        if (!samples.isEmpty())
            PageImage(page.value(), 150).save(dir + u'/' + name + QStringLiteral(".png"));
        // Read back from the finished file and not from the laid-out page, so a text lost while
        // the PDF is written is noticed as well.
        const QStringList text = PdfTextLines(pdf);
        // A name without an entry gives an empty list and would check nothing; the comparison of
        // names above has already failed in that case.
        for (const QString& expected : keyTexts.value(name)) {
            // Part of a line is enough, so "宫保鸡丁 2" is also found in "宫保鸡丁 2 28.00 56.00". Where
            // the amounts matter, the expected text has to include them.
            const bool found = std::any_of(text.begin(), text.end(),
                                           [&](const QString& line) { return line.contains(expected); });
            EXPECT_TRUE(found) << expected.toStdString() << "\n" << text.join(u'\n').toStdString();
        }
    }
}

} // namespace
