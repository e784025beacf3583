/*
 * Tests the path from a sales report button to the printed or previewed report. The plain tests
 * feed choices to ReportParametersFor and compare the result, flattened to one line of text, then
 * check which globals ApplyReportParameters writes. The fixture tests drive the real form over a
 * seeded shop: a click sets the report globals, and output ends up in the fake printer's jobs or
 * in a scripted preview. Because modal forms and message boxes block the caller, what should
 * appear is registered with the script before the click or ShowModal that opens it.
 */
#include "SalesReportChoice.h"

#include "FakePrinters.h"
#include "PrintFixture.h"
#include "ReportPreview.h"
#include "SalesShop.h"
#include "ScriptedResponder.h"
#include "bpdyfrm.h"
#include "cfdyfrm.h"
#include "kcbbfrm.h"

#include "GlobalVal.h"
#include "untDataBase.h"

#include <gtest/gtest.h>

#include <QPointer>

namespace {

// An unset value becomes "-" while a set but empty one stays empty, so "|-|" and "||" in an
// expected line mean different things: left alone, and set to nothing.
QString text(const std::optional<QString>& value)
{
    return value ? *value : QStringLiteral("-");
}

// The parameters as one line: kind|print or preview|start|end|card period|class|dish table class|its name|
// table class|its name, "-" for what the button leaves alone.
QString describe(const ResultOf<ReportParameters>& result)
{
    // A refusal yields the bare message without separators, so the refused rows of the table below
    // expect just that text.
    if (!result)
        return result.message();
    const ReportParameters& p = result.value();
    // The spaces and "~" are added even when the times are empty. Today's cash report, which has
    // dates only, therefore reads "2015-03-01 ~2015-03-01 " with a space at its end.
    const QString card = p.cardPeriod ? p.cardPeriod->startDate + u' ' + p.cardPeriod->startTime + u'~' +
                                            p.cardPeriod->endDate + u' ' + p.cardPeriod->endTime
                                      : QStringLiteral("-");
    return QStringList{p.kind,
                       p.printOrPreview,
                       p.startTime,
                       p.endTime,
                       card,
                       text(p.dishClass),
                       text(p.dishDeskClass),
                       text(p.dishDeskName),
                       text(p.deskClass),
                       text(p.deskClassName)}
        .join(u'|');
}

// What each report button of the two tabs sets, from the tab's choices.
TEST(SalesReportChoiceTest, EachButtonSetsTheParametersOfItsReport)
{
    const QDate day(2015, 3, 1);
    // Leaves the period fields at their defaults, so the dates in today's rows can come only from
    // the day given as today.
    const auto todayTab = [day](bool all, bool preview, const char* dishClass, const char* deskClass) {
        ReportFormChoice c;
        c.tab = ReportTab::Today;
        c.allCashiers = all;
        c.preview = preview;
        c.dishClass = QString::fromUtf8(dishClass);
        c.deskClass = QString::fromUtf8(deskClass);
        c.today = day;
        return c;
    };
    // The start is fixed at 1 March and endDay is a day of the same month. Both classes are filled
    // in on purpose: the period rows expect an empty class or "全部桌帐", which shows that this tab
    // ignores them.
    const auto periodTab = [day](bool all, int endDay, const char* from, const char* to) {
        ReportFormChoice c;
        c.tab = ReportTab::Period;
        c.allCashiers = all;
        c.preview = true; // the hidden box is ticked at every showing
        c.dishClass = QStringLiteral("热菜");
        c.deskClass = QStringLiteral("包厢");
        c.startDate = day;
        c.endDate = QDate(2015, 3, endDay);
        c.startTime = QString::fromLatin1(from);
        c.endTime = QString::fromLatin1(to);
        // Ten days after the start, 11 March, so a period report that took its dates from today
        // would not match.
        c.today = day.addDays(10);
        return c;
    };
    // Period times are given to the minute and widened to whole minutes: "08:00" to "12:00"
    // becomes 08:00:00 to 12:00:59, which keeps the last minute in. Date and time count together
    // for the order, so 22:00 on the 1st to 02:00 on the 3rd is accepted, while 12:00 to 08:00 on
    // one day is reversed. Names with an apostrophe must come out unchanged.
    const struct
    {
        const char* name;
        SalesReportKind report;
        ReportFormChoice choice;
        // The cashier's report right: the rows with 1 get their report checked, the row with 0
        // gets the refusal text.
        int right;
        const char* expected;
    } cases[] = {
        {"today cash, this cashier, one class", SalesReportKind::Cash,
         todayTab(false, false, "热菜", "全部桌帐"), 1,
         "dq|dy|2015-03-01 00:00:00|2015-03-01 23:59:59|2015-03-01 ~2015-03-01 |热菜|-|-|-|-"},
        {"today dish, all cashiers, one table class", SalesReportKind::Dish,
         todayTab(true, true, "全部分类", "包'厢"), 1,
         "qb|yl|2015-03-01 00:00:00|2015-03-01 23:59:59|-||包'厢|包'厢|-|-"},
        {"today dish, every table class", SalesReportKind::Dish, todayTab(false, false, "凉'菜", "全部桌帐"),
         1, "dq|dy|2015-03-01 00:00:00|2015-03-01 23:59:59|-|凉'菜||全部桌帐|-|-"},
        {"today class", SalesReportKind::Class, todayTab(true, false, "凉'菜", "包'厢"), 1,
         "qb|dy|2015-03-01 00:00:00|2015-03-01 23:59:59|-|凉'菜|-|-|-|-"},
        {"today table class", SalesReportKind::DeskClass, todayTab(false, true, "热菜", "包'厢"), 1,
         "dq|yl|2015-03-01 00:00:00|2015-03-01 23:59:59|-|-|-|-|包'厢|包'厢"},
        {"period cash within a morning", SalesReportKind::Cash, periodTab(false, 1, "08:00", "12:00"), 1,
         "dq|yl|2015-03-01 08:00:00|2015-03-01 12:00:59|2015-03-01 08:00:00~2015-03-01 12:00:59||-|-|-|-"},
        {"period cash over days", SalesReportKind::Cash, periodTab(true, 3, "22:00", "02:00"), 1,
         "qb|yl|2015-03-01 22:00:00|2015-03-03 02:00:59|2015-03-01 22:00:00~2015-03-03 02:00:59||-|-|-|-"},
        {"period dish covers every class", SalesReportKind::Dish, periodTab(true, 2, "00:00", "23:59"), 1,
         "qb|yl|2015-03-01 00:00:00|2015-03-02 23:59:59|-|||全部桌帐|-|-"},
        {"period table class covers every class", SalesReportKind::DeskClass,
         periodTab(false, 2, "00:00", "23:59"), 1,
         "dq|yl|2015-03-01 00:00:00|2015-03-02 23:59:59|-|-|-|-||全部桌帐"},
        {"reversed period cash", SalesReportKind::Cash, periodTab(false, 1, "12:00", "08:00"), 1,
         "时间范围有误！"},
        {"reversed period table class", SalesReportKind::DeskClass, periodTab(false, 1, "12:00", "08:00"), 1,
         "时间范围有误！"},
        {"reversed period dish runs", SalesReportKind::Dish, periodTab(false, 1, "12:00", "08:00"), 1,
         "dq|yl|2015-03-01 12:00:00|2015-03-01 08:00:59|-|||全部桌帐|-|-"},
        {"reversed period class runs", SalesReportKind::Class, periodTab(false, 1, "12:00", "08:00"), 1,
         "dq|yl|2015-03-01 12:00:00|2015-03-01 08:00:59|-||-|-|-|-"},
        {"no report right", SalesReportKind::Class, todayTab(true, false, "热菜", "包厢"), 0,
         "当前收款员没有读取报表权限!"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(describe(ReportParametersFor(c.report, c.choice, c.right)), QString::fromUtf8(c.expected))
            << c.name;
}

// A button sets only what its report reads; what it leaves alone keeps its last value.
TEST(SalesReportChoiceTest, ApplyingLeavesTheOtherReportsParametersAlone)
{
    // Marker values for two parameters that p leaves unset below. If applying cleared unset
    // parameters instead of skipping them, "old" would be gone.
    GstrReportDeskClass = QStringLiteral("old");
    GReportCardPeriod = {QStringLiteral("old"), {}, {}, {}};
    ReportParameters p;
    p.kind = QStringLiteral("qb");
    p.printOrPreview = QStringLiteral("yl");
    p.startTime = QStringLiteral("2015-03-01 00:00:00");
    p.endTime = QStringLiteral("2015-03-01 23:59:59");
    p.dishClass = QStringLiteral("热菜");
    ApplyReportParameters(p);
    EXPECT_EQ(GstrReportKind, QStringLiteral("qb"));
    EXPECT_EQ(GstrPrintOrPreview, QStringLiteral("yl"));
    EXPECT_EQ(GstrReportStartTime, p.startTime);
    EXPECT_EQ(GstrReportEndTime, p.endTime);
    EXPECT_EQ(GstrReportClass, QStringLiteral("热菜"));
    EXPECT_EQ(GstrReportDeskClass, QStringLiteral("old"));
    EXPECT_EQ(GReportCardPeriod.startDate, QStringLiteral("old"));
}

// The form over a small shop, with the print service and a bill printer that is installed.
class SalesReportFormTest : public PrintFixture
{
protected:
    void SetUp() override
    {
        PrintFixture::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so it has to
        // be tested here before anything touches the database.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(SeedSalesShop());
        // Class names that the form's list must leave out: the first form test expects neither of
        // them among its items.
        for (const char* cls : {"套餐", "全部"})
            ASSERT_TRUE(InsertRecord(QStringLiteral("dl"),
                                     {QStringLiteral("SerialNumber"), QStringLiteral("LargeClass")},
                                     {QStringLiteral("09"), QString::fromUtf8(cls)}));
        // A class with a null serial number, likewise absent from the list that the first form
        // test expects.
        ASSERT_TRUE(InsertRecord(QStringLiteral("dl"),
                                 {QStringLiteral("SerialNumber"), QStringLiteral("LargeClass")},
                                 {QString(), QStringLiteral("无编号")}));
        // The apostrophe in the second name carries through the list, the parameters and the
        // report's data lookup in the first form test.
        for (const char* cls : {"大厅", "包'厢"})
            ASSERT_TRUE(InsertRecord(QStringLiteral("zzfl"), {QStringLiteral("DeskClass")},
                                     {QString::fromUtf8(cls)}));
        GstrMachineNo = SalesShop::MachineNo;
        GstrCashierNo = SalesShop::ThisCashierNo;
        GstrCashierName = SalesShop::ThisCashierName;
        // Grants the report right by default; the refusal test takes it away again before it
        // creates its form.
        GintReport = 1;
        GstrAccountPrinter = QStringLiteral("前台");
        GstrAccountWidth = QStringLiteral("80");
        ASSERT_TRUE(InsertRecord(QStringLiteral("dyj"), {QStringLiteral("Printer"), QStringLiteral("width")},
                                 {GstrAccountPrinter, GstrAccountWidth}));
        printers.addQueue(QStringLiteral("front"), GstrAccountPrinter);
        // Has to exist before its width is set on the next line, and before a report button prints
        // through it.
        CreateForm(cfdyfom);
        // Differs from the workstation's width of 80 on purpose, so that finding 80 after a print
        // proves that printing set it.
        cfdyfom->edkd->setCurrentText(QStringLiteral("58"));
    }
    void TearDown() override
    {
        // Goes before the base TearDown, in reverse order of SetUp. Clearing the global afterwards
        // keeps the next test from meeting a dangling pointer; if SetUp stopped early and the
        // pointer is null, the delete does nothing.
        delete cfdyfom;
        cfdyfom = nullptr;
        PrintFixture::TearDown();
    }

    static QStringList items(const QComboBox* list)
    {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->itemText(i);
        return out;
    }
    // The next preview; its text goes to lines.
    void expectPreview(QStringList& lines)
    {
        // The callback runs later, while the preview is open, and holds lines by reference, so the
        // caller's list must still exist then. Each preview replaces the list's content, which
        // lets one list serve several previews. The cast relies on the form's name to guarantee
        // its type.
        script.expectModal(QStringLiteral("frmReportPreview"), [&lines](TForm& form) {
            lines = static_cast<TReportPreviewForm&>(form).page().textLines();
            return mrOk;
        });
    }
    static bool has(const QStringList& lines, const QString& part)
    {
        // Looks for the part within single lines; text that is split over two lines is not found.
        return std::any_of(lines.begin(), lines.end(), [&](const QString& l) { return l.contains(part); });
    }

    FakePrinters printers;
    ScriptedResponder script;
};

// At its showing the form offers the classes and resets its choices; today's reports print at once unless
// "打印前预览" is ticked, the period's are always previewed, and a reversed period is refused for the cash
// and table-class reports only.
TEST_P(SalesReportFormTest, TheTabsHandTheirChoicesToThePrintService)
{
    Tkcbbfom form;
    form.create();
    form.ckyl1->setChecked(true); // a fresh instance starts unticked; a long-lived one keeps it
    // A Qt check box signals a change only when its state really changes, so unticking counts only
    // because of the tick just before. The check of GstrPrintOrPreview below expects "dy".
    form.ckyl1->setChecked(false);
    // Moves the choice away from what the showing should set, so that the later check of r1 sees a
    // reset and not just a starting state.
    form.r2->setChecked(true);
    script.expectModal(QStringLiteral("kcbbfom"), [&](TForm&) -> int {
        EXPECT_EQ(items(form.combfl1), (QStringList{QStringLiteral("全部分类"), QStringLiteral("热菜"),
                                                    QStringLiteral("凉'菜"), QStringLiteral("饮料")}));
        EXPECT_EQ(items(form.combzzfl2),
                  (QStringList{QStringLiteral("全部桌帐"), QStringLiteral("大厅"), QStringLiteral("包'厢")}));
        EXPECT_TRUE(form.r1->isChecked());
        EXPECT_TRUE(form.r3->isChecked());
        EXPECT_TRUE(form.ckyl2->isChecked());
        EXPECT_EQ(form.et1->text(), QStringLiteral("00:00"));
        EXPECT_EQ(form.et2->text(), QStringLiteral("23:59"));
        EXPECT_EQ(form.d1->date(), QDate(2024, 5, 1));
        EXPECT_EQ(form.txttime->text(), QStringLiteral("2024-05-01 12:30:05"));
        EXPECT_EQ(GstrPrintOrPreview, QStringLiteral("dy"));

        // Today, this cashier, printed at once with this workstation's width on the service.
        form.btnCwbb1->click();
        // SetUp left 58 here, so 80 can only have come from this print.
        EXPECT_EQ(cfdyfom->edkd->currentText(), QStringLiteral("80"));
        // The only real print of this test. The same count is checked again near the end, which
        // shows that all later reports went to the preview.
        EXPECT_EQ(printers.jobs.size(), 1);
        EXPECT_EQ(GstrReportKind, QStringLiteral("dq"));

        // Today, all cashiers, one table class, previewed.
        form.ckyl1->click();
        // The tick alone switches the global, before any report button is pressed.
        EXPECT_EQ(GstrPrintOrPreview, QStringLiteral("yl"));
        form.r2->setChecked(true);
        form.combzzfl1->setCurrentText(QStringLiteral("包'厢"));
        QStringList lines;
        expectPreview(lines);
        form.btnZzflbb1->click();
        EXPECT_TRUE(has(lines, QStringLiteral("桌帐分类:包'厢"))) << lines.join(u'\n').toStdString();
        EXPECT_TRUE(has(lines, QStringLiteral("营业笔数:1"))) << lines.join(u'\n').toStdString();

        // A period of one lunch hour, previewed although today's box is no longer ticked.
        form.ckyl1->click();
        form.PageControl1->setCurrentIndex(1);
        form.et1->setText(QStringLiteral("12:00"));
        form.et2->setText(QStringLiteral("13:00"));
        expectPreview(lines);
        form.btnCwbb2->click();
        EXPECT_TRUE(has(lines, QStringLiteral("结束:2024-05-01 13:00:59")))
            << lines.join(u'\n').toStdString();
        EXPECT_TRUE(has(lines, QStringLiteral("会员存款:100.00"))) << lines.join(u'\n').toStdString();
        // The end minute is widened as in the table above: 13:00 gives 13:00:59. Date and time are
        // kept as separate texts.
        EXPECT_EQ(GReportCardPeriod,
                  (ReportCardPeriod{QStringLiteral("2024-05-01"), QStringLiteral("12:00:00"),
                                    QStringLiteral("2024-05-01"), QStringLiteral("13:00:59")}));

        // Reversed: the cash and table-class reports are refused, the dish report runs.
        form.d1->setDate(QDate(2024, 5, 2));
        script.expect(Dialogs::Kind::Information, BadReportPeriodText);
        form.btnCwbb2->click();
        script.expect(Dialogs::Kind::Information, BadReportPeriodText);
        form.btnZzflbb2->click();
        expectPreview(lines);
        form.btnDpbb2->click();
        EXPECT_TRUE(has(lines, QStringLiteral("前台单品报表")));
        // Today's tab still has "包'厢" chosen, but the period's dish report covers every table
        // class.
        EXPECT_EQ(GstrReportDishDeskName, AllDeskClassesText);
        EXPECT_EQ(printers.jobs.size(), 1);
        EXPECT_TRUE(form.t1->isActive());
        form.btnClose->click();
        EXPECT_FALSE(form.t1->isActive());
        return mrOk;
    });
    form.ShowModal();
}

// Without the report right every one of the eight buttons says so and nothing is printed or previewed.
TEST_P(SalesReportFormTest, ACashierWithoutTheReportRightIsRefusedByEveryButton)
{
    GintReport = 0;
    // A marker that must survive all the clicks: a refused button may not write any report
    // parameters.
    GstrReportKind = QStringLiteral("before");
    Tkcbbfom form;
    form.create();
    script.expectModal(QStringLiteral("kcbbfom"), [&](TForm&) -> int {
        for (QPushButton* b : {form.btnCwbb1, form.btnDpbb1, form.btnFlbb1, form.btnZzflbb1, form.btnCwbb2,
                               form.btnDpbb2, form.btnFlbb2, form.btnZzflbb2}) {
            // One expectation for each click, registered first because the message appears during
            // the click.
            script.expect(Dialogs::Kind::Information, NoReportRightText);
            b->click();
        }
        return mrOk;
    });
    form.ShowModal();
    EXPECT_EQ(script.shownTexts.count(NoReportRightText), 8);
    EXPECT_TRUE(printers.jobs.isEmpty());
    EXPECT_EQ(GstrReportKind, QStringLiteral("before"));
}

// "补票打印" of today's tab leaves the form with the reprint form; the period tab's keeps it open.
TEST_P(SalesReportFormTest, TheReprintButtonsOpenTheReprintForm)
{
    Tkcbbfom form;
    form.create();
    script.expectModal(QStringLiteral("kcbbfom"), [&](TForm&) -> int {
        script.expectModal(QStringLiteral("bpdyfom"), [](TForm&) { return int(mrCancel); });
        // Pressed before btnBpdy1 because that one closes the form, after which the open state
        // could no longer be checked.
        form.btnBpdy2->click();
        EXPECT_TRUE(form.isVisible());
        script.expectModal(QStringLiteral("bpdyfom"), [](TForm&) { return int(mrCancel); });
        form.btnBpdy1->click();
        EXPECT_FALSE(form.isVisible());
        // Hands back the result that the button itself set, so the script does not end the form
        // with a value of its own.
        return form.ModalResult;
    });
    form.ShowModal();
    // The reprint form lives in a global that the fixture's TearDown does not cover, so the test
    // frees and clears it here, once the modal loop is over.
    delete bpdyfom;
    bpdyfom = nullptr;
}

// The TEST_P bodies run only through this instantiation, once for each engine; the plain
// SalesReportChoiceTest cases do not depend on it.
PELLAGO_ON_BOTH_ENGINES(SalesReportFormTest);

} // namespace
