/*
 * Runs small templates written as XML through parsing, rendering and PDF output and compares the
 * printed lines, the page height or the failure text. The expression tests wrap one expression in
 * a one-band template, so they see just what a ticket would show. The band tests share a parsed
 * template and a set of data that SetUp fills before each test; a test may replace the dishes and
 * must then render again. Failures are checked by a part of their message, which is text the user
 * reads.
 */
#include "ReportRenderer.h"
#include "ReportTemplate.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A fixed moment of printing, so that Date and Time print the same on every run.
const QDateTime Moment(QDate(2024, 5, 1), QTime(12, 30, 5));

// Evaluates an expression as the text a template would print, or the failure text prefixed by "!".
class ExpressionTest : public ::testing::Test
{
protected:
    ExpressionTest()
    {
        // Money is text with four decimals and bf1 is null in the second row, so sums must read
        // numbers from text. A field outside a data block reads the first row.
        data.set(QStringLiteral("frxDBmx"),
                 ReportDataset({QStringLiteral("ProductName"), QStringLiteral("Number"), QStringLiteral("Money"),
                                QStringLiteral("bf1")},
                               {{QStringLiteral("鱼"), 3, QStringLiteral("12.3400"), 1},
                                {QStringLiteral("虾"), 2, QStringLiteral("0.6600"), QVariant()}}));
        // A variable's value is itself read as an expression: bare digits make a number, and the
        // inner quotes of ksrq make a text.
        data.setVariable(QStringLiteral("zdss"), QStringLiteral("128.50"));
        data.setVariable(QStringLiteral("ksrq"), QStringLiteral("'2024-05-01'"));
    }

    // The expression goes into the XML unescaped, so ">" and quotes may be used here, but "<" or
    // "&" would fail as XML before the expression is read.
    std::string print(const QString& expression)
    {
        const QByteArray xml = "<report format=\"pellago\" version=\"1\"><band height=\"5\"><text>["
                               + expression.toUtf8() + "]</text></band></report>";
        auto t = ReportTemplate::parse(xml, QStringLiteral("t"));
        if (!t)
            return "!" + t.message().toStdString();
        auto page = RenderReport(t.value(), data, Moment);
        if (!page)
            return "!" + page.message().toStdString();
        return page.value().textLines().join(u'\n').toStdString();
    }

    ReportData data;
};

TEST_F(ExpressionTest, EvaluatesWhatTemplatesWrite)
{
    // Arithmetic is expected to be decimal: 0.1 * 3 must print 0.3, where binary doubles give
    // 0.30000000000000004. The net quantity is 3 - 1 = 2 from the first row, and TRUNC cuts
    // towards zero, so -12.99 gives -12.
    const struct
    {
        const char* expression;
        const char* printed;
    } cases[] = {
        {"frxDBmx.\"ProductName\"", "鱼"},
        {"FRXDBMX.\"productname\"", "鱼"},                  // names without case
        {"frxDBmx.\"Number\" - frxDBmx.\"bf1\"", "2"},        // hurry ticket's net quantity
        {"SUM(frxDBmx.\"Money\", frxDBmx)", "13"},            // 12.34 + 0.66 exactly
        {"FORMAT(SUM(frxDBmx.\"Money\", frxDBmx), 2)", "13.00"},
        {"COUNT(frxDBmx)", "2"},
        {"MIN(frxDBmx.\"Number\", frxDBmx)", "2"},
        {"TRUNC(12.99)", "12"},
        {"TRUNC(-12.99)", "-12"},
        {"ROUND(2.345, 2)", "2.35"},
        {"0.1 * 3", "0.3"},
        {"10 / 4", "2.5"},
        {"FORMAT(zdss, 2)", "128.50"},                        // a bare number
        {"zdss + 1", "129.5"},
        {"ksrq", "2024-05-01"},                               // a quoted text
        {"'合计:' + FORMAT(1.5, 1)", "合计:1.5"},
        {"IF(frxDBmx.\"Number\" > 2, '多', '少')", "多"},
        {"Date + ' ' + Time", "2024-05-01 12:30:05"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(print(QString::fromUtf8(c.expression)), c.printed) << c.expression;
}

TEST_F(ExpressionTest, ReportsWhatCannotBePrinted)
{
    // Each reason is only a fragment of the message, so the wording around it may change; the
    // names inside it, such as the missing field, may not.
    const struct
    {
        const char* expression;
        const char* reason;
    } cases[] = {
        {"frxDBmx.\"Flavour\"", "没有字段 Flavour"},
        {"frxDBxx.\"Name\"", "没有数据集 frxDBxx"},
        {"bbgs", "变量 bbgs 没有值"},
        {"1 / 0", "除数为零"},
        {"frxDBmx.\"ProductName\" * 2", "不是数字"},
        {"SUM(frxDBmx.\"Money\")", "要写明数据集"},
        {"FORMAT(1", "缺少"},
        {"NOSUCH(1)", "不认识的函数"},
    };
    for (const auto& c : cases) {
        const std::string out = print(QString::fromUtf8(c.expression));
        // rfind from position 0 can match only at the start, so this asks whether the output
        // begins with the failure mark.
        EXPECT_EQ(out.rfind('!', 0), 0u) << c.expression << " printed " << out;
        EXPECT_NE(out.find(c.reason), std::string::npos) << c.expression << ": " << out;
    }
}

TEST(ReportTemplateTest, RefusesFilesThatAreNotOurs)
{
    // The last three cases carry the format mark, so the parser gets past it and has to find the
    // fault in the content.
    const struct
    {
        const char* xml;
        const char* reason;
    } cases[] = {
        {"<?xml version=\"1.0\"?><TfrxReport Version=\"4.9.31\"/>", "其他报表软件的格式"},
        {"<report/>", "不是本系统的票样文件"},
        {"", "不是XML"},
        {"<report format=\"pellago\"><band><text>[a.\"b\"</text></band></report>", "没有对应的“]”"},
        {"<report format=\"pellago\"><band><circle/></band></report>", "不认识的元素"},
        {"<report format=\"pellago\"><band><text x=\"abc\">x</text></band></report>", "不是长度"},
    };
    for (const auto& c : cases) {
        auto t = ReportTemplate::parse(QByteArray(c.xml), QStringLiteral("cf80.fr3"));
        ASSERT_FALSE(t.ok()) << c.xml;
        EXPECT_TRUE(t.message().contains(QString::fromUtf8(c.reason))) << t.message().toStdString();
    }
    // The message gives the file name directly after the colon, without its directory.
    auto missing = ReportTemplate::load(QStringLiteral("/nonexistent/report/cf80.fr3"));
    ASSERT_FALSE(missing.ok());
    EXPECT_TRUE(missing.message().contains(QStringLiteral("票样文件不存在: cf80.fr3")));
}

// A nested, grouped, stretching template over the datasets of a bill.
class BandLayoutTest : public ::testing::Test
{
protected:
    // The inner width is 53 - 2 * 1.5 = 50 mm, so the name column of 60% is 30 mm wide. SUM
    // without a dataset covers the current group, while SUM with one covers all its rows. The
    // parts are matched to their dish by the link field bs1.
    static constexpr const char* Xml = R"(<report format="pellago" version="1">
  <page width="53" margin="1.5" size="8"/>
  <uses dataset="dish" empty="refuse"/>
  <title height="5"><text align="center">单号:[dish."OddNumbers"]</text></title>
  <data dataset="dish" group='dish."Class"'>
    <group-header height="4"><text>[dish."Class"]</text></group-header>
    <row height="5"><text w="60%" wrap="true" stretch="true">[dish."Name"]</text>
      <text x="60%" w="40%" align="right">[NUM(dish."Number")]</text></row>
    <data dataset="part" link="bs1"><row height="4"><text x="5">-[part."Name"]</text></row></data>
    <group-footer height="4"><text align="right">小计:[NUM(SUM(dish."Number"))]</text></group-footer>
    <footer height="4"><line/><text y="0.5">共[COUNT()]项</text></footer>
  </data>
  <summary height="4"><text>合计:[NUM(SUM(dish."Number", dish))]</text></summary>
</report>)";

    void SetUp() override
    {
        auto t = ReportTemplate::parse(QByteArray(Xml), QStringLiteral("t.fr3"));
        // A fatal failure in SetUp keeps the test body from running with an empty template.
        ASSERT_TRUE(t.ok()) << t.message().toStdString();
        report = std::move(t.value());
        // Rows of one class stand together, as a group ends when the class changes.
        setDishes({{QStringLiteral("A1"), QStringLiteral("热菜"), QStringLiteral("宫保鸡丁"), 2, QString()},
                   {QStringLiteral("A1"), QStringLiteral("热菜"), QStringLiteral("双人套餐"), 1, QStringLiteral("套1")},
                   {QStringLiteral("A1"), QStringLiteral("凉菜"), QStringLiteral("拍黄瓜"), 3, QString()}});
        // The part of 套2 belongs to no dish and must not print.
        data.set(QStringLiteral("part"),
                 ReportDataset({QStringLiteral("bs1"), QStringLiteral("Name")},
                               {{QStringLiteral("套1"), QStringLiteral("米饭")},
                                {QStringLiteral("套2"), QStringLiteral("别人的汤")},
                                {QStringLiteral("套1"), QStringLiteral("例汤")}}));
    }

    void setDishes(QList<QVariantList> rows)
    {
        data.set(QStringLiteral("dish"), ReportDataset({QStringLiteral("OddNumbers"), QStringLiteral("Class"),
                                                        QStringLiteral("Name"), QStringLiteral("Number"),
                                                        QStringLiteral("bs1")},
                                                       std::move(rows)));
    }

    // ASSERT cannot be used in a function that returns a value, so a failure is recorded with
    // EXPECT and an empty page is returned.
    LaidOutPage render()
    {
        auto page = RenderReport(report, data, Moment);
        EXPECT_TRUE(page.ok()) << page.message().toStdString();
        return page.ok() ? page.value() : LaidOutPage();
    }

    ReportTemplate report;
    ReportData data;
};

TEST_F(BandLayoutTest, GroupsNestedRowsAndSubtotals)
{
    // Cells on the same height join into one line with a space, and a ruled line reads as "----".
    // The subtotals are 2 + 1 = 3 and 3, the total 6.
    const QStringList expected{QStringLiteral("单号:A1"),   QStringLiteral("热菜"),     QStringLiteral("宫保鸡丁 2"),
                               QStringLiteral("双人套餐 1"), QStringLiteral("-米饭"),    QStringLiteral("-例汤"),
                               QStringLiteral("小计:3"),     QStringLiteral("凉菜"),     QStringLiteral("拍黄瓜 3"),
                               QStringLiteral("小计:3"),     QStringLiteral("----"),     QStringLiteral("共3项"),
                               QStringLiteral("合计:6")};
    EXPECT_EQ(render().textLines(), expected);
}

TEST_F(BandLayoutTest, HeightFollowsTheContent)
{
    // The bands add up to 5 + 2*4 + 3*5 + 2*4 + 2*4 + 4 + 4 = 52 mm here and to 121 mm with twenty
    // rows; whatever else both pages have in common cancels out.
    const double three = render().height;
    QList<QVariantList> many;
    for (int i = 0; i < 20; ++i)
        many.append({QStringLiteral("A1"), QStringLiteral("热菜"), QStringLiteral("菜%1").arg(i), 1, QString()});
    setDishes(many);
    const double twenty = render().height;
    // 17 more rows of 5 mm; two set-meal parts, a group header and a subtotal of 4 mm fewer.
    EXPECT_NEAR(twenty - three, 17 * 5 - 4 * 4, 0.01);
}

TEST_F(BandLayoutTest, LongChineseNamesWrapWithinTheColumn)
{
    const QString name = QStringLiteral("秘制香辣小龙虾配蒜蓉粉丝蒸扇贝双拼大份");
    setDishes({{QStringLiteral("A1"), QStringLiteral("热菜"), name, 1, QString()}});
    const LaidOutPage page = render();
    QString joined;
    int pieces = 0;
    for (const LaidOutItem& item : page.items) {
        // A wrapped piece is known by being part of the name. Empty texts are left out because
        // every string contains them.
        if (item.kind == LaidOutItem::Kind::Text && name.contains(item.text) && !item.text.isEmpty()) {
            joined += item.text;
            ++pieces;
        }
    }
    // The pieces join back to the name only if none is lost, repeated or out of order.
    EXPECT_EQ(joined, name);
    EXPECT_GE(pieces, 2);
    // The stretched row pushes the subtotal below the last wrapped line.
    const QStringList lines = page.textLines();
    // The class heading is followed by one line for each piece, the first also holding the
    // quantity, and then by the subtotal: with two pieces it stands three lines below the heading.
    EXPECT_EQ(lines.indexOf(QStringLiteral("小计:1")), lines.indexOf(QStringLiteral("热菜")) + pieces + 1);
}

TEST_F(BandLayoutTest, RefusesATicketWithoutRows)
{
    // An empty dataset is refused by the empty="refuse" rule; further down the dataset is missing
    // altogether, which has its own message.
    setDishes({});
    auto page = RenderReport(report, data, Moment);
    ASSERT_FALSE(page.ok());
    EXPECT_TRUE(page.message().contains(QStringLiteral("不打印空单")));
    data = ReportData();
    page = RenderReport(report, data, Moment);
    ASSERT_FALSE(page.ok());
    EXPECT_TRUE(page.message().contains(QStringLiteral("数据集 dish 没有数据")));
}

TEST_F(BandLayoutTest, WritesAPdfOfThePageSize)
{
    const LaidOutPage page = render();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.pdf"));
    ASSERT_TRUE(WritePdf(page, path).ok());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray pdf = file.readAll();
    ASSERT_TRUE(pdf.startsWith("%PDF"));
    // The page box is in points of 1/72 inch, so 53 mm should read about 150.2. One point of
    // tolerance leaves room for rounding.
    const QRegularExpression box(QStringLiteral("/MediaBox \\[0 0 ([0-9.]+) ([0-9.]+)\\]"));
    // Latin-1 turns each byte into one character, so the binary parts of the PDF cannot upset the
    // search.
    const auto m = box.match(QString::fromLatin1(pdf));
    ASSERT_TRUE(m.hasMatch());
    EXPECT_NEAR(m.captured(1).toDouble(), 53 / 25.4 * 72, 1.0);
    EXPECT_NEAR(m.captured(2).toDouble(), page.height / 25.4 * 72, 1.0);
}

} // namespace
