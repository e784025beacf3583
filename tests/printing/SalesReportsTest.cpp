/*
 * Checks the sales reports against a small seeded shop, from the figures in the built data to the
 * printed page and the buttons of the print form. The fixture seeds the shop and sets the desk and
 * cashier globals; a test then makes a request, usually with today(), and hands it to
 * SalesReportData, PrintSalesReport or a form button. Helpers turn datasets and variables into
 * plain strings, so that a report compares with a literal list. The expected numbers are sums over
 * the bills A0, A1, A2 and B3 of SeedSalesShop, so changing a seeded amount shifts expectations in
 * several tests.
 */
#include "SalesReports.h"

#include "FakePrinters.h"
#include "PdfText.h"
#include "PrintFixture.h"
#include "ReportPreview.h"
#include "SalesShop.h"
#include "ScriptedResponder.h"
#include "ShiftHandOver.h"
#include "cfdyfrm.h"

#include "GlobalVal.h"
#include "untDataBase.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace SalesShop;

// Tests may alter the seeded rows (one sets every guest number to 0), so the expectations assume
// that PrintFixture starts each test from a fresh database.
class SalesReportsTest : public PrintFixture
{
protected:
    void SetUp() override
    {
        PrintFixture::SetUp();
        // A skip or fatal failure inside the base SetUp returns only from that function, so it
        // must be checked here before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(SeedSalesShop());
        // These globals outlive a single test, so each one is set again here. The desk and cashier
        // must match the constants the seeded rows carry, or the "dq" cases and the card deposits
        // would find nothing.
        GstrMachineNo = MachineNo;
        GstrCashierNo = ThisCashierNo;
        GstrCashierName = ThisCashierName;
        GintAccurate = 0;
        GintCalculationMethod = 0;
    }

    // Covers the whole of 2024-05-01, which takes in A1 and A2 but not A0, settled at 23:00 the
    // evening before. No dish or table class is chosen; a test narrows the returned request by
    // overwriting single fields.
    static SalesReportRequest today(const QString& kind)
    {
        SalesReportRequest r;
        r.kind = kind;
        r.startTime = QStringLiteral("2024-05-01 00:00:00");
        r.endTime = QStringLiteral("2024-05-01 23:59:59");
        // The card log has its own period because czjl keeps date and time in separate columns,
        // while bills carry one combined checkout time.
        r.cardPeriod = {QStringLiteral("2024-05-01"), QString(), QStringLiteral("2024-05-01"), QString()};
        r.dishClass.clear();
        r.dishDeskClass.clear();
        r.dishDeskName = QStringLiteral("全部桌帐");
        r.deskClass.clear();
        r.deskClassName = QStringLiteral("全部桌帐");
        return r;
    }

    // A failed build is recorded but does not stop the test: the caller gets empty data, and the
    // later comparisons fail with readable text.
    static ReportData built(SalesReportKind kind, const SalesReportRequest& r)
    {
        auto data = SalesReportData(kind, r);
        EXPECT_TRUE(data.ok()) << data.message().toStdString();
        return data.valueOr({});
    }

    // The dataset's rows, each as its fields' values joined by blanks; numbers in their shortest form.
    static QStringList rows(const ReportData& data, const QString& dataset, const QStringList& fields)
    {
        QStringList out;
        const ReportDataset* set = data.find(dataset);
        // A missing dataset yields one marker row, so it cannot pass for an empty dataset where a
        // test expects no rows.
        if (!set)
            return {QStringLiteral("no dataset ") + dataset};
        for (int row = 0; row < set->rowCount(); ++row) {
            QStringList values;
            for (const QString& field : fields) {
                const QString text = set->value(row, set->fieldIndex(field)).toString();
                // Text that parses as an amount is rewritten, so 22.00 and 22 compare equal; other
                // text, such as the bill number A1, is kept as it is.
                const auto number = Currency::parse(text);
                values << (number ? number->toText() : text);
            }
            out << values.join(u' ');
        }
        return out;
    }
    // For datasets whose row order is not part of the expectation. It sorts its own copy, by
    // character code and not by Chinese reading order.
    static QStringList sorted(QStringList list)
    {
        list.sort();
        return list;
    }
    // Returns the variable as stored, including the quotes around it. The fallback has no quotes,
    // so an unset variable differs from every expected figure.
    static QString var(const ReportData& data, const char* name)
    {
        return data.variables().value(QString::fromLatin1(name), QStringLiteral("<unset>"));
    }
};

// The cash report for all cashiers and for the current one (whose name has an apostrophe): the takings by
// method, the bills and guests, the open bills of occupied tables (never restricted), this desk's card
// deposits, and every figure in "0.00".
TEST_P(SalesReportsTest, TheCashReportCountsTheSettledBillsOfThePeriod)
{
    // "qb" takes A1 and A2: 22 + 24 = 46 taken from 2 bills with 6 guests. "dq" keeps A1 alone,
    // the current cashier's bill: 22 from 1 bill with 4 guests.
    const struct
    {
        const char* kind;
        // The methods are compared with a sorted result but are not sorted themselves, so they
        // must be written in character-code order. Bills are compared in the report's own order.
        QStringList methods, bills, deposits;
        // For "qb", rjxf is 46 / 6 = 7.67, tjxf is 46 / 2 = 23.00 and zjje is 46 + 30 = 76.00, the
        // 30 coming from the open bill B3. For "dq" they are 22 / 4, 22 / 1 and 22 + 30. The
        // gift's 12 counts in zsje and not in yhje, which is 4 + 2 = 6.
        QStringList figures; // bbgs sky rjxf tjxf zsje yhje tcje tcsl zjje
    } cases[] = {
        {"qb",
         {QStringLiteral("会员卡 24"), QStringLiteral("现金 22")},
         {QStringLiteral("A1 4"), QStringLiteral("A2 2")},
         {QStringLiteral("办卡 100"), QStringLiteral("充值 50")},
         {QStringLiteral("'(全部收款员报表)'"), QStringLiteral("'003|欧''阳'"), QStringLiteral("'7.67'"),
          QStringLiteral("'23.00'"), QStringLiteral("'12.00'"), QStringLiteral("'6.00'"),
          QStringLiteral("'-28.00'"), QStringLiteral("'-1.00'"), QStringLiteral("'76.00'")}},
        {"dq",
         {QStringLiteral("现金 22")},
         {QStringLiteral("A1 4")},
         {QStringLiteral("办卡 100")},
         {QStringLiteral("'(当前收款员报表)'"), QStringLiteral("'003|欧''阳'"), QStringLiteral("'5.50'"),
          QStringLiteral("'22.00'"), QStringLiteral("'12.00'"), QStringLiteral("'6.00'"),
          QStringLiteral("'-28.00'"), QStringLiteral("'-1.00'"), QStringLiteral("'52.00'")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        const ReportData data = built(SalesReportKind::Cash, today(QString::fromLatin1(c.kind)));
        EXPECT_EQ(sorted(rows(data, QStringLiteral("frxDBfkd"),
                              {QStringLiteral("PaymentMethod"), QStringLiteral("PaymentMoney")})),
                  c.methods);
        EXPECT_EQ(rows(data, QStringLiteral("frxDBmx"),
                       {QStringLiteral("OddNumbers"), QStringLiteral("GuestNumber")}),
                  c.bills);
        // B3 belongs to the other cashier and has no checkout time, yet it is expected in both
        // cases.
        EXPECT_EQ(
            rows(data, QStringLiteral("frxDBhy"), {QStringLiteral("OddNumbers"), QStringLiteral("实收")}),
            QStringList{QStringLiteral("B3 30")});
        // The 200 deposited at another desk and the -22 spent from a card must both stay out. The
        // 50 drops out for "dq" because the other cashier took it.
        EXPECT_EQ(sorted(rows(data, QStringLiteral("frxDBDhyck"),
                              {QStringLiteral("Operate"), QStringLiteral("DepositMoney")})),
                  sorted(c.deposits));
        // The order here must follow the order of the figures in the case table, since the lists
        // are compared position by position.
        const QStringList figures{var(data, "bbgs"), var(data, "sky"),  var(data, "rjxf"),
                                  var(data, "tjxf"), var(data, "zsje"), var(data, "yhje"),
                                  var(data, "tcje"), var(data, "tcsl"), var(data, "zjje")};
        EXPECT_EQ(figures, c.figures);
        EXPECT_EQ(var(data, "ksrq"), QStringLiteral("'2024-05-01 00:00:00'"));
        EXPECT_EQ(var(data, "jsrq"), QStringLiteral("'2024-05-01 23:59:59'"));
        // This name is not among the rows SeedSalesShop writes, so it has to come from the rest of
        // the test setup.
        EXPECT_EQ(rows(data, QStringLiteral("frxDBtw"), {QStringLiteral("UserName")}),
                  QStringList{QStringLiteral("湘味小馆")});
    }
}

// A period without a bill or a payment: the cash report refuses, the other three give empty lists.
TEST_P(SalesReportsTest, APeriodWithoutSalesHasNoCashReportAndEmptyLists)
{
    // Only the bill period moves to June. The card period stays on 2024-05-01, which has deposits,
    // and B3 is still open, so neither of these is enough to make a cash report.
    SalesReportRequest r = today(QStringLiteral("qb"));
    r.startTime = QStringLiteral("2024-06-01 00:00:00");
    r.endTime = QStringLiteral("2024-06-01 23:59:59");
    EXPECT_EQ(SalesReportData(SalesReportKind::Cash, r).message(), NoBusinessDataText);
    EXPECT_TRUE(
        rows(built(SalesReportKind::Dish, r), QStringLiteral("frxDBmx"), {QStringLiteral("品名")}).isEmpty());
    EXPECT_TRUE(rows(built(SalesReportKind::Class, r), QStringLiteral("frxDBmx"), {QStringLiteral("大类")})
                    .isEmpty());
    const ReportData desks = built(SalesReportKind::DeskClass, r);
    EXPECT_TRUE(rows(desks, QStringLiteral("frxDBmx"), {QStringLiteral("大类")}).isEmpty());
    // With no bills and no guests there is nothing to divide by, and the figure is a plain 0.
    EXPECT_EQ(var(desks, "rjxf"), QStringLiteral("'0'"));
}

// Payments without guests: the per-guest figure is the takings, in each report's number form.
TEST_P(SalesReportsTest, WithoutGuestsThePerGuestFigureIsTheTakings)
{
    // Clears the guests on every line of every bill, so that 46 taken over 0 guests has to give 46
    // and not a division by zero.
    ASSERT_TRUE(ExecSql(QStringLiteral("UPDATE xsmx SET GuestNumber = 0")));
    EXPECT_EQ(var(built(SalesReportKind::Cash, today(QStringLiteral("qb"))), "rjxf"),
              QStringLiteral("'46.00'"));
    EXPECT_EQ(var(built(SalesReportKind::DeskClass, today(QStringLiteral("qb"))), "rjxf"),
              QStringLiteral("'46'"));
}

// The dish and class reports, narrowed by cashier, dish class and table class; names with an apostrophe are
// bound, and the printed table-class name doubles it.
TEST_P(SalesReportsTest, TheDishAndClassReportsFollowTheirChoices)
{
    // The column order fixes how the expected strings read: for a dish they are quantity, amount,
    // paid, discount and reduction.
    const QStringList dishFields{QStringLiteral("品名"),     QStringLiteral("数量"),
                                 QStringLiteral("金额"),     QStringLiteral("实收"),
                                 QStringLiteral("折扣金额"), QStringLiteral("优惠金额")};
    const QStringList classFields{QStringLiteral("大类"), QStringLiteral("数量"), QStringLiteral("金额"),
                                  QStringLiteral("实收")};
    // The returned portion is netted off: for the chicken 2 - 1 = 1, 56 - 28 = 28 and 50 - 28 =
    // 22, with discounts 4 and 2. The gift has 12 as its amount, 0 paid and 12 as reduction. The
    // rice of B3 is missing because that bill is not settled.
    const QString beer = QStringLiteral("啤酒 3 24 24 0 0"), chicken = QStringLiteral("宫保鸡丁 1 28 22 4 2"),
                  fungus = QStringLiteral("凉拌木耳 1 12 0 0 12");
    const struct
    {
        const char* name;
        const char* kind;
        QString dishClass, deskClass, deskName;
        // Both lists are compared unsorted, so row order is part of the expectation. The classes
        // stand in the order of their seeded serial numbers 01, 02 and 03.
        QStringList dishes, classes;
    } cases[] = {
        {"all",
         "qb",
         {},
         {},
         QStringLiteral("全部桌帐"),
         {beer, chicken, fungus},
         {QStringLiteral("热菜 1 28 22"), QStringLiteral("凉'菜 1 12 0"), QStringLiteral("饮料 3 24 24")}},
        {"this cashier",
         "dq",
         {},
         {},
         QStringLiteral("全部桌帐"),
         {chicken, fungus},
         {QStringLiteral("热菜 1 28 22"), QStringLiteral("凉'菜 1 12 0")}},
        {"one dish class",
         "qb",
         QStringLiteral("凉'菜"),
         {},
         QStringLiteral("全部桌帐"),
         {fungus},
         {QStringLiteral("凉'菜 1 12 0")}},
        {"one table class", "qb", {}, QStringLiteral("包'厢"), QStringLiteral("包'厢"), {beer}, {}},
        {"a class with no sales", "dq", QStringLiteral("饮料"), {}, QStringLiteral("全部桌帐"), {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SalesReportRequest r = today(QString::fromLatin1(c.kind));
        r.dishClass = c.dishClass;
        // The class selects the rows, while the name beside it is what the report prints as zzfl,
        // so the two are set separately.
        r.dishDeskClass = c.deskClass;
        r.dishDeskName = c.deskName;
        const ReportData dishes = built(SalesReportKind::Dish, r);
        EXPECT_EQ(rows(dishes, QStringLiteral("frxDBmx"), dishFields), c.dishes);
        EXPECT_EQ(var(dishes, "zzfl"), TextVariable(c.deskName));
        // The class report is checked only without a table class; the empty classes list of the
        // "one table class" case is therefore a filler and not an expected result.
        if (c.deskClass.isEmpty()) {
            const ReportData classes = built(SalesReportKind::Class, r);
            EXPECT_EQ(rows(classes, QStringLiteral("frxDBmx"), classFields), c.classes);
            // The cashier shown is the one at the desk, even when the report covers all cashiers.
            EXPECT_EQ(var(classes, "sky"), QStringLiteral("'003|欧''阳'"));
        }
    }
    // The loop compares zzfl with TextVariable's own output, so the doubling of the apostrophe is
    // pinned here against a literal.
    EXPECT_EQ(TextVariable(QStringLiteral("包'厢")), QStringLiteral("'包''厢'"));
}

// The table-class report: payments and lines joined to their tables, and its figures rounded by the shop's
// rule one place coarser than its precision, in the shortest form (twelve and a half is 12.5 here, 12.50 in
// the cash report).
TEST_P(SalesReportsTest, TheTableClassReportRoundsItsFiguresToTheShortestForm)
{
    const struct
    {
        const char* name;
        const char* kind;
        QString deskClass;
        // With 0, 22 / 4 stays 5.5 and 46 / 6 becomes 7.67; with 2, the same 5.5 is rounded to 6.
        int accurate;
        // The hall's row is the sum of A1's three lines: 2 + 1 - 1 = 2, 56 + 12 - 28 = 40 and 50 +
        // 0 - 28 = 22. The private room holds only A2.
        QStringList classes, methods;
        // The last case has no bills at all, because A2 was settled by the other cashier. Unlike
        // the cash report, this one still succeeds, with zeros.
        const char* figures[7]; // yybs krzs rjxf tjxf zsje yhje tcje
    } cases[] = {
        {"all tables",
         "qb",
         {},
         0,
         {QStringLiteral("包'厢 3 24 24"), QStringLiteral("大厅 2 40 22")},
         {QStringLiteral("会员卡 24"), QStringLiteral("现金 22")},
         {"'2'", "'6'", "'7.67'", "'23'", "'12'", "'6'", "'-28'"}},
        {"one class",
         "qb",
         QStringLiteral("大厅"),
         0,
         {QStringLiteral("大厅 2 40 22")},
         {QStringLiteral("现金 22")},
         {"'1'", "'4'", "'5.5'", "'22'", "'12'", "'6'", "'-28'"}},
        {"whole yuan",
         "qb",
         QStringLiteral("大厅"),
         2,
         {QStringLiteral("大厅 2 40 22")},
         {QStringLiteral("现金 22")},
         {"'1'", "'4'", "'6'", "'22'", "'12'", "'6'", "'-28'"}},
        {"this cashier, a class of others",
         "dq",
         QStringLiteral("包'厢"),
         0,
         {},
         {},
         {"'0'", "'0'", "'0'", "'0'", "'0'", "'0'", "'0'"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SalesReportRequest r = today(QString::fromLatin1(c.kind));
        r.deskClass = c.deskClass;
        r.deskClassName = c.deskClass.isEmpty() ? QStringLiteral("全部桌帐") : c.deskClass;
        // The precision travels in the request, so a case can change it without touching the
        // global set in SetUp.
        r.accurate = c.accurate;
        const ReportData data = built(SalesReportKind::DeskClass, r);
        EXPECT_EQ(sorted(rows(data, QStringLiteral("frxDBmx"),
                              {QStringLiteral("大类"), QStringLiteral("数量"), QStringLiteral("金额"),
                               QStringLiteral("实收")})),
                  sorted(c.classes));
        EXPECT_EQ(sorted(rows(data, QStringLiteral("frxDBfkd"),
                              {QStringLiteral("付款方式"), QStringLiteral("付款金额")})),
                  c.methods);
        const QStringList figures{var(data, "yybs"), var(data, "krzs"), var(data, "rjxf"), var(data, "tjxf"),
                                  var(data, "zsje"), var(data, "yhje"), var(data, "tcje")};
        QStringList expected;
        for (const char* f : c.figures)
            expected << QString::fromUtf8(f);
        EXPECT_EQ(figures, expected);
        EXPECT_EQ(var(data, "zzfl"), TextVariable(r.deskClassName));
    }
}

// The shift report takes the hand-over's period and card-log period: within one day, and across midnight.
TEST_P(SalesReportsTest, TheShiftReportCoversTheHandOversPeriod)
{
    // The first period holds A1 alone, 22 / 4 = 5.50. The second adds A0 from before midnight: 22
    // + 10 = 32 from 4 + 1 = 5 guests, which gives 6.40.
    const struct
    {
        const char* name;
        QString start, end;
        QStringList methods, bills, deposits;
        QString rjxf;
    } cases[] = {
        {"same day",
         QStringLiteral("2024-05-01 12:00:00"),
         QStringLiteral("2024-05-01 13:00:00"),
         {QStringLiteral("现金 22")},
         {QStringLiteral("A1 4")},
         {QStringLiteral("办卡 100")},
         QStringLiteral("'5.50'")},
        {"across midnight",
         QStringLiteral("2024-04-30 22:00:00"),
         QStringLiteral("2024-05-01 13:00:00"),
         {QStringLiteral("现金 32")},
         {QStringLiteral("A0 1"), QStringLiteral("A1 4")},
         {QStringLiteral("充值 20"), QStringLiteral("办卡 100")},
         QStringLiteral("'6.40'")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared so that the card period of the previous case cannot carry over into this one.
        GReportCardPeriod = {};
        ApplyShiftReportRequest(MakeShiftReportRequest(c.start, c.end, false));
        // The request is left at its defaults, which must pick up the period just applied. It
        // therefore has to be created after ApplyShiftReportRequest.
        const ReportData data = built(SalesReportKind::Cash, SalesReportRequest{});
        EXPECT_EQ(sorted(rows(data, QStringLiteral("frxDBfkd"),
                              {QStringLiteral("PaymentMethod"), QStringLiteral("PaymentMoney")})),
                  c.methods);
        EXPECT_EQ(rows(data, QStringLiteral("frxDBmx"),
                       {QStringLiteral("OddNumbers"), QStringLiteral("GuestNumber")}),
                  c.bills);
        // The longer shift gets the 20 of 23:30 and the 100 of 12:10. The 200 of 11:00 falls
        // inside it too, but belongs to another desk.
        EXPECT_EQ(sorted(rows(data, QStringLiteral("frxDBDhyck"),
                              {QStringLiteral("Operate"), QStringLiteral("DepositMoney")})),
                  sorted(c.deposits));
        EXPECT_EQ(var(data, "rjxf"), c.rjxf);
        EXPECT_EQ(var(data, "bbgs"), QStringLiteral("'(收款员交班报表)'"));
        EXPECT_EQ(var(data, "ksrq"), TextVariable(c.start));
    }
}

// Where a report goes: printed at once on the bill printer, previewed on "yl" or when that printer is not
// installed; a refused job, a width without a template and a width that is no number fail with the reason.
TEST_P(SalesReportsTest, AReportIsPrintedAtOnceOrPreviewed)
{
    const QString front = QStringLiteral("前台");
    // The dyj row ties the printer's name to its paper width; each case below rewrites the width
    // in this one row.
    ASSERT_TRUE(InsertRecord(QStringLiteral("dyj"), {QStringLiteral("Printer"), QStringLiteral("width")},
                             {front, QStringLiteral("80")}));
    const struct
    {
        const char* name;
        bool installed;
        const char* printOrPreview;
        const char* width;
        // The refusal is what the fake queue answers, whereas failure is the text the caller must
        // get back. A null pointer means that none is expected.
        const char* refusal;
        bool printed, previewed;
        const char* failure;
    } cases[] = {
        {"printed", true, "dy", "80", nullptr, true, false, nullptr},
        {"narrow paper", true, "dy", "58", nullptr, true, false, nullptr},
        {"preview asked for", true, "yl", "80", nullptr, false, true, nullptr},
        {"printer not installed", false, "dy", "80", nullptr, false, true, nullptr},
        {"job refused", true, "dy", "80", "打印机缺纸", false, false, "打印机缺纸"},
        {"no template of the width", true, "dy", "76", nullptr, false, false, "kccwbb76.fr3"},
        {"width no number", true, "dy", "../80", nullptr, false, false, "不是数字"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(ExecSql(QStringLiteral("UPDATE dyj SET width = ? WHERE Printer = ?"),
                            {QString::fromLatin1(c.width), front}));
        // A new set of printers for each case keeps its job list and queues apart from those of
        // the case before.
        FakePrinters printers;
        // Without a queue the dyj row still exists, so the printer is configured but not
        // installed.
        if (c.installed)
            printers.addQueue(QStringLiteral("front"), front);
        if (c.refusal)
            printers.refuse(QStringLiteral("front"), QString::fromUtf8(c.refusal));
        auto done = PrintSalesReport(SalesReportKind::Cash, today(QStringLiteral("qb")), front,
                                     QString::fromLatin1(c.printOrPreview));
        if (c.failure) {
            ASSERT_FALSE(done.ok());
            // Only part of the message is checked. For width 76 that part is the template's file
            // name, which contains the width; this is why a width such as "../80" must be turned
            // down as no number.
            EXPECT_TRUE(done.message().contains(QString::fromUtf8(c.failure)))
                << done.message().toStdString();
            EXPECT_TRUE(printers.jobs.isEmpty());
            continue;
        }
        ASSERT_TRUE(done.ok()) << done.message().toStdString();
        EXPECT_EQ(printers.jobs.size(), c.printed ? 1 : 0);
        EXPECT_EQ(done.value().preview.has_value(), c.previewed);
        EXPECT_EQ(done.value().printed, c.printed ? 1 : 0);
        // The text is read from wherever the report went: the PDF of the print job or the laid-out
        // preview page. If a preview is missing, the empty page makes the checks below fail
        // without a crash.
        const QStringList text = c.printed ? PdfTextLines(printers.jobs.value(0).pdf)
                                           : done.value().preview.value_or(LaidOutPage{}).textLines();
        // The amounts are those of the "qb" cash case: 46 + 30 = 76.00, 30.00 open, and 46 / 2 =
        // 23.00 for each table.
        for (const QString& part :
             {QStringLiteral("前台收款报表"), QStringLiteral("结账+未结账金额总计:76.00"),
              QStringLiteral("未结账金额:30.00"), QStringLiteral("台均消费:23.00")})
            EXPECT_TRUE(
                std::any_of(text.begin(), text.end(), [&](const QString& l) { return l.contains(part); }))
                << part.toStdString() << "\n"
                << text.join(u'\n').toStdString();
        if (c.printed) {
            // Only widths 58 and 80 reach this point. The page is narrower than the paper: 53 mm
            // on 58 and 72.3 mm on 80.
            const double width = QString::fromLatin1(c.width) == QLatin1String("58") ? 53 : 72.3;
            EXPECT_NEAR(printers.jobs[0].pageMm.width(), width, 0.01);
        }
    }
}

// The print service's buttons read the report parameters; a preview goes through the preview window, and a
// person pressing the button is told when there is nothing to report.
TEST_P(SalesReportsTest, ThePrintServiceButtonsShowThePreviewOrTheRefusal)
{
    // No queue is added, so although "dy" asks for printing below, each report ends up in the
    // preview window.
    FakePrinters printers;
    GstrAccountPrinter = QStringLiteral("前台");
    ASSERT_TRUE(InsertRecord(QStringLiteral("dyj"), {QStringLiteral("Printer"), QStringLiteral("width")},
                             {GstrAccountPrinter, QStringLiteral("58")}));
    const SalesReportRequest r = today(QStringLiteral("dq"));
    // The click methods take no arguments, so everything a request holds has to be placed in these
    // globals before a button is used.
    GstrReportKind = r.kind;
    GstrReportStartTime = r.startTime;
    GstrReportEndTime = r.endTime;
    GReportCardPeriod = r.cardPeriod;
    GstrReportClass.clear();
    GstrReportDishDeskClass.clear();
    GstrReportDishDeskName = QStringLiteral("全部桌帐");
    GstrReportDeskClass.clear();
    GstrReportDeskClassName = QStringLiteral("全部桌帐");
    GstrPrintOrPreview = QStringLiteral("dy");
    CreateForm(cfdyfom);
    ScriptedResponder script;
    const struct
    {
        Result (Tcfdyfom::*click)();
        const char* text;
    } buttons[] = {{&Tcfdyfom::bkccwbbClick, "前台收款报表"},
                   {&Tcfdyfom::bkcdpbbClick, "前台单品报表"},
                   {&Tcfdyfom::bkcflbbClick, "前台分类报表"},
                   {&Tcfdyfom::bzzflbbClick, "桌帐分类报表"}};
    for (const auto& b : buttons) {
        QStringList shown;
        // The modal form must be announced before the click that opens it. The handler fills shown
        // by reference while the click is still running, and mrOk then ends the form.
        script.expectModal(QStringLiteral("frmReportPreview"), [&shown](TForm& form) {
            shown = static_cast<TReportPreviewForm&>(form).page().textLines();
            return mrOk;
        });
        // This r is the outcome of the click and hides the request of the same name outside the
        // loop.
        const Result r = (cfdyfom->*b.click)();
        EXPECT_TRUE(r.ok()) << r.message().toStdString();
        EXPECT_TRUE(shown.join(u'\n').contains(QString::fromUtf8(b.text))) << shown.join(u'\n').toStdString();
        // On paper the name has one apostrophe; the doubled one belongs to the quoted variable
        // only.
        EXPECT_TRUE(shown.join(u'\n').contains(QStringLiteral("003|欧'阳")))
            << shown.join(u'\n').toStdString();
    }
    GstrReportStartTime = QStringLiteral("2024-06-01 00:00:00");
    GstrReportEndTime = QStringLiteral("2024-06-01 23:59:59");
    // Pressing the button itself, not calling its click method, is what has to bring up the error
    // dialog, so the dialog is scripted first.
    script.expect(Dialogs::Kind::Error, NoBusinessDataText);
    cfdyfom->bkccwbb->click();
    // The form is a global, so its pointer is reset after the delete to keep later code from using
    // a destroyed form.
    delete cfdyfom;
    cfdyfom = nullptr;
}

// The tests above are TEST_P bodies, which GoogleTest runs only for parameters supplied by an
// instantiation.
PELLAGO_ON_BOTH_ENGINES(SalesReportsTest);

} // namespace
