/*
 * Checks a form whose buttons each run a routine looked up by the button's own name. The tests
 * register lambdas with SetPrintRoutine in place of the real routines, set the edits, then reach a
 * button in one of two ways: by calling its handler, which gives back a Result, or by clicking it,
 * which reports through dialogs that a ScriptedResponder expects. The routine table outlives the
 * form, so TearDown restores it after each test. The form itself is reached through the global
 * cfdyfom and is built anew each time.
 */
#include "cfdyfrm.h"

#include "FunctionNotOpen.h"
#include "ScriptedResponder.h"

#include <gtest/gtest.h>

namespace {

class PrintServiceFormTest : public ::testing::Test
{
protected:
    void SetUp() override { CreateForm(cfdyfom); }
    void TearDown() override
    {
        // Registered lambdas hold references to locals of the test that has just ended. Left in
        // place they would dangle, and the test for printouts that are not built would find
        // routines behind those buttons.
        RestorePrintRoutines();
        delete cfdyfom;
        cfdyfom = nullptr;
    }

    // One button's expectations: name serves both as the Qt object name and as the key of its
    // routine, and handler lets a test call the code behind the button without a click.
    struct Button
    {
        const char* name;
        const char* caption;
        bool hidden;
        Result (Tcfdyfom::*handler)();
    };
    static constexpr Button buttons[] = {
        {"bcf", "厨打下单", false, &Tcfdyfom::bcfClick},         {"bdcfb", "划菜单副本", false, &Tcfdyfom::bdcfbClick},
        {"bcc", "催菜", false, &Tcfdyfom::bccClick},             {"bdpcc", "单品催菜", false, &Tcfdyfom::bdpccClick},
        {"bdc", "划菜单", false, &Tcfdyfom::bdcClick},           {"bzd", "预结单", false, &Tcfdyfom::bzdClick},
        {"bfkd", "付款单", false, &Tcfdyfom::bfkdClick},         {"bkcjzd", "快餐结账单", false, &Tcfdyfom::bkcjzdClick},
        {"bhtbtd", "换台并台单", false, &Tcfdyfom::bhtbtdClick}, {"bwmscd", "外卖送餐单", false, &Tcfdyfom::bwmscdClick},
        {"bkccwbb", "财务报表", false, &Tcfdyfom::bkccwbbClick}, {"bkcdpbb", "单品报表", false, &Tcfdyfom::bkcdpbbClick},
        {"bkcflbb", "分类报表", false, &Tcfdyfom::bkcflbbClick}, {"bzzflbb", "桌帐分类报表", false, &Tcfdyfom::bzzflbbClick},
        {"bbk", "办卡", true, &Tcfdyfom::bbkClick},              {"bcz", "充值", true, &Tcfdyfom::bczClick},
        {"btk", "退款", true, &Tcfdyfom::btkClick},
    };
};

TEST_F(PrintServiceFormTest, EditsStartWithTheirPromptTexts)
{
    const struct
    {
        const char* name;
        const char* text;
        bool hidden;
    } edits[] = {{"eddh", "单号", false}, {"edzh", "桌号", false},     {"edch", "菜号", true},
                 {"edzj", "主键", true},  {"eddcdfb", "点菜单副本", true}};
    for (const auto& e : edits) {
        auto* edit = cfdyfom->findChild<QLineEdit*>(QString::fromLatin1(e.name));
        ASSERT_NE(edit, nullptr) << e.name;
        EXPECT_EQ(edit->text(), QString::fromUtf8(e.text)) << e.name;
        // The form is not shown here, so isVisible would be false for every edit; isHidden tells
        // whether the edit itself was hidden.
        EXPECT_EQ(edit->isHidden(), e.hidden) << e.name;
    }
    auto* width = cfdyfom->findChild<QComboBox*>(QStringLiteral("edkd"));
    ASSERT_NE(width, nullptr);
    EXPECT_EQ(width->currentText(), QStringLiteral("58"));
    QStringList widths;
    for (int i = 0; i < width->count(); ++i)
        widths << width->itemText(i);
    EXPECT_EQ(widths.join(u','), QStringLiteral("44,58,76,80,120"));
    EXPECT_EQ(cfdyfom->windowTitle(), QStringLiteral("厨房打印"));
}

// Each handler hands the edits as they are at the click to its own routine and returns that routine's failure.
TEST_F(PrintServiceFormTest, EachHandlerRunsItsButtonsRoutineOnTheEdits)
{
    QStringList ran;
    PrintServiceInput seen;
    for (const auto& b : buttons) {
        // The name is captured by value because b changes with each pass, while ran and seen are
        // shared by all the routines.
        SetPrintRoutine(QString::fromLatin1(b.name),
                        [&ran, &seen, name = b.name](const PrintServiceInput& in) -> ResultOf<TicketsQueued> {
                            ran << QString::fromLatin1(name);
                            seen = in;
                            // An order number of 坏单 makes whichever routine runs fail, so the
                            // failure path needs no second set of routines.
                            if (in.eddh == u"坏单")
                                return Result::failure(QStringLiteral("打印任务写入失败"));
                            return TicketsQueued{};
                        });
    }
    cfdyfom->eddh->setText(QStringLiteral("A20240501001"));
    cfdyfom->edzh->setText(QStringLiteral("大厅1号"));
    cfdyfom->edkd->setCurrentText(QStringLiteral("80"));
    cfdyfom->edch->setText(QStringLiteral("0012"));
    cfdyfom->edzj->setText(QStringLiteral("7,8"));
    cfdyfom->eddcdfb->setText(QStringLiteral("3"));
    for (const auto& b : buttons) {
        auto* button = cfdyfom->findChild<QPushButton*>(QString::fromLatin1(b.name));
        ASSERT_NE(button, nullptr) << b.name;
        EXPECT_EQ(button->text(), QString::fromUtf8(b.caption)) << b.name;
        EXPECT_EQ(button->isHidden(), b.hidden) << b.name;
        // Cleared before the call, so the comparison below proves that one handler ran exactly one
        // routine, and the right one.
        ran.clear();
        EXPECT_TRUE((cfdyfom->*b.handler)().ok()) << b.name;
        EXPECT_EQ(ran, QStringList{QString::fromLatin1(b.name)});
    }
    // Each run overwrites seen, so these are the values that the last row of the table, btk,
    // received.
    EXPECT_EQ(seen.eddh, QStringLiteral("A20240501001"));
    EXPECT_EQ(seen.edzh, QStringLiteral("大厅1号"));
    EXPECT_EQ(seen.edkd, QStringLiteral("80"));
    EXPECT_EQ(seen.edch, QStringLiteral("0012"));
    EXPECT_EQ(seen.edzj, QStringLiteral("7,8"));
    EXPECT_EQ(seen.eddcdfb, QStringLiteral("3"));

    cfdyfom->eddh->setText(QStringLiteral("坏单"));
    EXPECT_EQ(cfdyfom->bzdClick().message(), QStringLiteral("打印任务写入失败"));
    // A person pressing the button is shown the failure.
    ScriptedResponder script;
    // Expected before the click, because click() runs the handler and its dialog before it
    // returns.
    script.expect(Dialogs::Kind::Error, QStringLiteral("打印任务写入失败"));
    cfdyfom->bzd->click();
}

// A person pressing a button whose printout comes later is told so; its handler still fails for a caller.
TEST_F(PrintServiceFormTest, AButtonWhosePrintoutIsNotBuiltSaysSo)
{
    ScriptedResponder script;
    for (const char* name : {"bkccwbb", "bkcdpbb", "bkcflbb", "bzzflbb"}) {
        SCOPED_TRACE(name);
        auto* button = cfdyfom->findChild<QPushButton*>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr);
        EXPECT_FALSE(button->isHidden());
        script.expect(Dialogs::Kind::Information, FunctionNotOpenText);
        button->click();
    }
    EXPECT_EQ(script.shownCaptions.count(QStringLiteral("系统信息")), 4);
    EXPECT_FALSE(cfdyfom->bkccwbbClick().ok());
}

// What the cashier must be told although the tickets went out stays with the service for its caller, and a
// person pressing the button sees it; the next click starts without it.
TEST_F(PrintServiceFormTest, ANoticeIsKeptForTheCallerAndShownToAPerson)
{
    const QString notice = QStringLiteral("以下菜品的厨房打印机不在打印机设置中，没有催菜：烤鸭(二楼)");
    // Captured by reference below, so changing told alters what the routine answers on later
    // clicks.
    QString told = notice;
    SetPrintRoutine(QStringLiteral("bcc"), [&told](const PrintServiceInput&) -> ResultOf<TicketsQueued> {
        return TicketsQueued{1, told};
    });
    ASSERT_TRUE(cfdyfom->bccClick().ok());
    EXPECT_EQ(cfdyfom->FstrNotice, notice);
    ScriptedResponder script;
    script.expect(Dialogs::Kind::Information, notice);
    cfdyfom->bcc->click();
    // An empty notice must replace the earlier one and raise no dialog, which is why shownTexts
    // still holds a single entry after the second click.
    told.clear();
    cfdyfom->bcc->click();
    EXPECT_TRUE(cfdyfom->FstrNotice.isEmpty());
    EXPECT_EQ(script.shownTexts, QStringList{notice});
}

// The single-item pre-bill's line goes with the next pre-bill only.
TEST_F(PrintServiceFormTest, ASingleItemPreBillNamesItsLineForOnePreBill)
{
    std::optional<qint64> seen;
    SetPrintRoutine(QStringLiteral("bzd"), [&seen](const PrintServiceInput& in) -> ResultOf<TicketsQueued> {
        seen = in.preBillLine;
        return TicketsQueued{};
    });
    cfdyfom->FPreBillLine = 42;
    ASSERT_TRUE(cfdyfom->bzdClick().ok());
    // The 42 went from FPreBillLine into the input, and the handler emptied the field; the second
    // call therefore overwrites seen with an empty optional.
    EXPECT_EQ(seen, std::optional<qint64>(42));
    EXPECT_FALSE(cfdyfom->FPreBillLine.has_value());
    ASSERT_TRUE(cfdyfom->bzdClick().ok());
    EXPECT_FALSE(seen.has_value());
}

TEST_F(PrintServiceFormTest, AButtonWithoutARoutineFailsAloud)
{
    // An empty function takes the routine away; the call then has to fail with a message that
    // names the button rather than throw std::bad_function_call.
    SetPrintRoutine(QStringLiteral("bcf"), {});
    const Result r = cfdyfom->bcfClick();
    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(r.message().contains(QStringLiteral("bcf"))) << r.message().toStdString();
    // Reports not built yet fail the same way.
    EXPECT_FALSE(cfdyfom->bkccwbbClick().ok());
}

} // namespace
