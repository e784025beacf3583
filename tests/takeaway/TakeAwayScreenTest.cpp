#include "WnTakeAway.h"

#include "BillScreenFixture.h"
#include "CashDrawer.h"
#include "Clock.h"
#include "DbConnection.h"
#include "FunctionNotOpen.h"
#include "GlobalVal.h"
#include "IniFile.h"
#include "PoleDisplayPort.h"
#include "ScriptedResponder.h"
#include "SocatPtyPair.h"
#include "WebOrderWatch.h"
#include "dhkxzfrm.h"
#include "jichengfrm.h"
#include "kczkyhfrm.h"
#include "lscfrm.h"
#include "skyjbfrm.h"
#include "tcghfrm.h"
#include "tjkwfrm.h"
#include "untDataBase.h"
#include "untDishesNumChange.h"
#include "untPublicConst.h"
#include "untSet.h"
#include "wnok.h"
#include "zdbzfrm.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The counter over the bill screen's small catalogue and one set meal, shown as the main window shows it.
class TakeAwayScreenTest : public BillScreenDbTest
{
protected:
    void SetUp() override
    {
        BillScreenDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        GintTakeawayMode = 0;
        GintISServiceFunction = 1;
        GintBackstageFunction = 1;
        GintTADeskNo = 0;
        Gintclwldd = 0;
        GboolOpenWebOrders = false;
        GintSelfhelp = GintTakeAway = GintSchedule = 0;
        GSystenInfo.int_sky_tc = 1;
        GstrOpenMoneyBoxExport.clear();
        addSetMeal(QStringLiteral("01"), QStringLiteral("双人餐"), "50");
        addComponent(QStringLiteral("01"), QStringLiteral("01001"), 1, "1", QStringLiteral("1"));
        addComponent(QStringLiteral("01"), QStringLiteral("05001"), 2, "1", QStringLiteral("2"));
        addComponent(QStringLiteral("01"), QStringLiteral("01002"), 1, "0", QStringLiteral("1"));
        CreateForm(dhkxzfom);
        CreateForm(dhkqdfom);
        CreateForm(frmTakeAway);
        screen().show();
    }
    void TearDown() override
    {
        for (TForm* form : std::initializer_list<TForm*>{frmTakeAway, dhkxzfom, dhkqdfom, frmSet, tjkwfom,
                                                         zdbzfom, tcghfom, kczkyhfom})
            delete form;
        tjkwfom = nullptr;
        zdbzfom = nullptr;
        tcghfom = nullptr;
        kczkyhfom = nullptr;
        frmTakeAway = nullptr;
        dhkxzfom = nullptr;
        dhkqdfom = nullptr;
        frmSet = nullptr;
        GintTakeawayMode = 0;
        GintTADeskNo = 0;
        GboolTakeAwayOpen = false;
        GboolOpenWebOrders = false;
        GintSelfhelp = GintTakeAway = GintSchedule = 0;
        GintGuXinExport = 0;
        GstrOpenMoneyBoxExport.clear();
        BillScreenDbTest::TearDown();
    }

    TfrmTakeAway& screen() const { return *frmTakeAway; }

    // Taps the dish or set-meal cell whose text starts with name.
    void tap(QTableWidget* grid, const QString& name)
    {
        for (int row = 0; row < grid->rowCount(); ++row)
            for (int column = 0; column < grid->columnCount(); ++column)
                if (const QTableWidgetItem* item = grid->item(row, column);
                    item && item->text().startsWith(name)) {
                    if (grid == screen().grdsp)
                        screen().grdspClick(row, column);
                    else
                        screen().grdtcClick(row, column);
                    return;
                }
        ADD_FAILURE() << "no cell " << name.toStdString();
    }
    void tapDish(const char* name) { tap(screen().grdsp, QString::fromUtf8(name)); }

    // The open lines of the sale: name and quantity.
    QStringList saleLines()
    {
        QStringList result;
        auto rows = lines(QStringLiteral("OddNumbers = ? and Checkout = 0"), {screen().billNumber()});
        for (int i = 0; rows && i < rows->recordCount(); ++i) {
            rows->moveTo(i);
            result << rows->fieldString(QStringLiteral("ProductName")) + u' ' +
                          rows->fieldMoney(QStringLiteral("Number")).toText();
        }
        return result;
    }
    void answerQuestion(const QString& text, bool ok)
    {
        script.expectModal(QStringLiteral("dhkxzfom"), [text, ok](TForm& f) {
            auto& question = static_cast<Tdhkxzfom&>(f);
            EXPECT_EQ(question.dh->text(), text);
            (ok ? question.bqd : question.bqx)->click();
            return f.ModalResult;
        });
    }
    void expectNotice(const QString& text)
    {
        script.expectModal(QStringLiteral("dhkqdfom"), [text](TForm& f) {
            EXPECT_EQ(f.findChild<QLabel*>(QStringLiteral("dh"))->text(), text);
            return int(mrOk);
        });
    }

    ScriptedResponder script;
};

// The first sale of the machine is built from taps: repeats merge, a set meal brings its default contents,
// the search narrows the dishes, a return enters a negative line; the totals follow.
TEST_P(TakeAwayScreenTest, TheFirstSaleIsBuiltFromTheGrids)
{
    TfrmTakeAway& s = screen();
    EXPECT_EQ(s.txtkcdh->text(), QStringLiteral("00000011"));
    EXPECT_EQ(s.txtrls->text(), QStringLiteral("00001"));
    EXPECT_TRUE(s.windowTitle().endsWith(QStringLiteral(")---快餐外卖")));
    EXPECT_EQ(s.suiButtonBackOrExit->text(), QStringLiteral("返回正餐"));
    EXPECT_EQ(s.rz2->text(), QStringLiteral("0001 - 张三"));
    EXPECT_EQ(s.rz4->text(), QStringLiteral("本机编号: 001"));
    EXPECT_FALSE(s.bwmsc->isHidden());
    EXPECT_TRUE(s.bkqx->isHidden());
    EXPECT_TRUE(s.grdtc->isHidden());
    EXPECT_EQ(s.txtys->text(), QStringLiteral("0"));

    tapDish("宫保鸡丁");
    tapDish("宫保鸡丁");
    tapDish("可乐");
    EXPECT_EQ(saleLines(), QStringList({QStringLiteral("宫保鸡丁 2"), QStringLiteral("可乐 1")}));
    EXPECT_EQ(s.txtrls->text(), QStringLiteral("00001"));
    EXPECT_EQ(s.d->rowCount(), 2);
    EXPECT_EQ(s.d->item(0, 7)->text(), QStringLiteral("点击添加"));
    EXPECT_TRUE(s.d->styleSheet().contains(QStringLiteral("#ff933a")));
    EXPECT_EQ(s.dFooter->item(0, 2)->text(), QStringLiteral("合计"));
    EXPECT_EQ(s.dFooter->item(0, 4)->text(), QStringLiteral("3"));
    EXPECT_EQ(s.dFooter->item(0, 6)->text(), QStringLiteral("30"));
    EXPECT_EQ(s.dFooter->item(0, 8)->text(), QStringLiteral("30"));
    EXPECT_EQ(s.txtys->text(), QStringLiteral("30"));
    EXPECT_EQ(s.txtss->text(), QStringLiteral("30"));
    EXPECT_EQ(s.lblDishesNum->text(), QStringLiteral("3"));

    s.btc->click();
    EXPECT_EQ(s.btc->text(), QStringLiteral("隐藏套餐"));
    EXPECT_TRUE(s.grddl->isHidden());
    tap(s.grdtc, QStringLiteral("双人餐"));
    EXPECT_EQ(saleLines(),
              QStringList({QStringLiteral("宫保鸡丁 2"), QStringLiteral("可乐 1"), QStringLiteral("双人餐 1"),
                           QStringLiteral("宫保鸡丁(套) 1"), QStringLiteral("可乐(套) 2")}));
    EXPECT_EQ(s.txtys->text(), QStringLiteral("80"));
    s.btc->click();

    // The search keeps what matches the mnemonic, without case; "%" matches itself only.
    s.edtSearch->setFocus();
    QTest::keyClicks(s.edtSearch, QStringLiteral("gb"));
    ASSERT_EQ(s.qsp->recordCount(), 1);
    EXPECT_TRUE(s.grdsp->item(0, 0)->text().startsWith(QStringLiteral("宫保鸡丁")));
    s.edtSearch->setText(QStringLiteral("%"));
    s.bcx->click();
    EXPECT_EQ(s.qsp->recordCount(), 0);
    s.edtSearch->clear();
    s.bcx->click();

    // A return needs the right; with it, the tap enters a line of its own.
    GSystenInfo.int_sky_tc = 0;
    script.expect(Dialogs::Kind::Information, QStringLiteral("当前收款员不允许退菜!"));
    s.bxs->click();
    EXPECT_EQ(s.bxs->text(), QStringLiteral("退菜"));
    GSystenInfo.int_sky_tc = 1;
    s.bxs->click();
    EXPECT_EQ(s.txtxs->text(), QStringLiteral("退菜"));
    EXPECT_EQ(s.bxs->text(), QStringLiteral("点菜"));
    tapDish("宫保鸡丁");
    EXPECT_EQ(saleLines().last(), QStringLiteral("宫保鸡丁 -1"));
    EXPECT_EQ(s.txtys->text(), QStringLiteral("67.5"));

    // An add the database refuses is told, and the sale stays as it was.
    DbConnection::closeMain();
    script.expect(Dialogs::Kind::Information, QString());
    script.expect(Dialogs::Kind::Error, QString());
    tapDish("可乐");
    ASSERT_TRUE(DbConnection::openMain(target).ok());
    EXPECT_EQ(saleLines().size(), 6);
}

// A set meal's head ticks its contents, and the ticked set meal goes as a whole; a content line alone cannot
// be ticked, and nothing ticked deletes nothing.
TEST_P(TakeAwayScreenTest, TickedLinesAreDeletedAsTheSetMealGoes)
{
    TfrmTakeAway& s = screen();
    tapDish("可乐");
    s.btc->click();
    tap(s.grdtc, QStringLiteral("双人餐"));
    ASSERT_EQ(s.d->rowCount(), 4);

    script.expect(Dialogs::Kind::Information, QStringLiteral("请选择菜品！"));
    s.suiButton13->click();
    script.expect(Dialogs::Kind::Information, QStringLiteral("套餐内容不能单独选择！"));
    s.dCellClick(2, 0);
    EXPECT_FALSE(s.tcgh->isHidden()); // a content line was touched
    s.dCellClick(1, 0);
    EXPECT_TRUE(s.tcgh->isHidden());
    EXPECT_EQ(s.d->item(2, 0)->checkState(), Qt::Checked);
    answerQuestion(QStringLiteral("确定清除全部已选菜品吗?"), false);
    s.suiButton13->click();
    EXPECT_EQ(saleLines().size(), 4);
    answerQuestion(QStringLiteral("确定清除全部已选菜品吗?"), true);
    s.suiButton13->click();
    EXPECT_EQ(saleLines(), QStringList{QStringLiteral("可乐 1")});
    EXPECT_EQ(s.txtys->text(), QStringLiteral("5"));

    // The title ticks all, then clears all.
    s.dTitleClick(0);
    EXPECT_EQ(s.d->horizontalHeaderItem(0)->text(), QStringLiteral("反选"));
    EXPECT_EQ(s.d->item(0, 0)->checkState(), Qt::Checked);
    s.dTitleClick(0);
    EXPECT_EQ(s.d->horizontalHeaderItem(0)->text(), QStringLiteral("全选"));
    EXPECT_EQ(s.d->item(0, 0)->checkState(), Qt::Unchecked);
}

// Leaving: the open sale is cleared only after the question, a counter self-service order cannot be left, and
// in fast-food mode leaving can only end the program.
TEST_P(TakeAwayScreenTest, LeavingInBothModes)
{
    struct Case
    {
        const char* name;
        int fastFood;
        bool withLine;
        bool selfService;
        int clearAnswer; // -1 not asked, 0 Cancel, 1 OK
        int exitAnswer;  // -1 not asked, 0 Cancel, 1 OK
        bool closed;
        bool ended;
        int linesLeft;
    } cases[] = {
        {"empty sale, full service", 0, false, false, -1, -1, true, false, 0},
        {"kept sale", 0, true, false, 0, -1, false, false, 1},
        {"cleared sale", 0, true, false, 1, -1, true, false, 0},
        {"self-service order", 0, true, true, -1, -1, false, false, 1},
        {"fast food, stays", 1, false, false, -1, 0, false, false, 0},
        {"fast food, ends", 1, true, false, 1, 1, true, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(ExecSql(QStringLiteral("delete from xsmx")));
        GintTakeawayMode = c.fastFood;
        screen().hide();
        screen().show();
        EXPECT_EQ(screen().suiButtonBackOrExit->text(),
                  c.fastFood ? QStringLiteral("退出") : QStringLiteral("返回正餐"));
        if (c.withLine)
            tapDish("可乐");
        if (c.selfService) {
            ASSERT_TRUE(
                ExecSql(QStringLiteral("update xsmx set SerialNumber = '0000', PriceMode = '自助订单'")));
        }
        screen().refreshQryXsmxOnetimesTakeAway();
        if (c.selfService)
            answerQuestion(QStringLiteral("当前快餐自助销售未结束，请结账?"), true);
        if (c.clearAnswer >= 0)
            answerQuestion(QStringLiteral("当前销售未结束，确定退出并清除已点菜品吗?"), c.clearAnswer == 1);
        if (c.exitAnswer >= 0)
            script.expect(Dialogs::Kind::Confirm, QStringLiteral("确定要退出系统吗?"), c.exitAnswer == 1);
        screen().suiButtonBackOrExit->click();
        EXPECT_EQ(!screen().isVisible(), c.closed);
        EXPECT_EQ(screen().FboolProgramEnded, c.ended);
        EXPECT_EQ(saleLines().size(), c.linesLeft);
        EXPECT_EQ(GboolTakeAwayOpen, !c.closed);
    }

    // A clearing that fails is told, and the program ends all the same.
    GintTakeawayMode = 0;
    screen().show();
    tapDish("可乐");
    DbConnection::closeMain();
    script.expect(Dialogs::Kind::Error, QString());
    answerQuestion(QStringLiteral("当前销售未结束，确定退出并清除已点菜品吗?"), true);
    script.expect(Dialogs::Kind::Error, QString());
    screen().suiButtonBackOrExit->click();
    EXPECT_TRUE(screen().FboolProgramEnded);
    EXPECT_FALSE(screen().isVisible());
    ASSERT_TRUE(DbConnection::openMain(target).ok());
    EXPECT_EQ(saleLines().size(), 1);

    // The window's own close asks the same in fast-food mode.
    GintTakeawayMode = 1;
    screen().show();
    script.expect(Dialogs::Kind::Confirm, QStringLiteral("确定要退出系统吗?"), false);
    screen().close();
    EXPECT_TRUE(screen().isVisible());
    EXPECT_FALSE(screen().FboolProgramEnded);
    script.expect(Dialogs::Kind::Confirm, QStringLiteral("确定要退出系统吗?"), true);
    screen().close();
    EXPECT_FALSE(screen().isVisible());
    EXPECT_TRUE(screen().FboolProgramEnded);
}

// "结账" checks the right, the clock and the table number, then hands the sale to the checkout, which is not
// open yet: nothing is written.
TEST_P(TakeAwayScreenTest, TheCheckoutRefusesUntilItsChecksPassAndWaits)
{
    TfrmTakeAway& s = screen();
    s.bjz->click(); // an empty sale: nothing happens
    EXPECT_TRUE(script.shownTexts.isEmpty());
    tapDish("宫保鸡丁");
    s.dCellClick(0, 2);

    GintIsAllowed = 0;
    expectNotice(QStringLiteral("0001 - 张三没有结账权限！"));
    s.bjz->click();
    GintIsAllowed = 1;

    GintTADeskNo = 1;
    script.expect(Dialogs::Kind::Information, QStringLiteral("请输入桌号！"));
    s.bjz->click();
    s.labzh->setText(QStringLiteral("A1"));

    script.expect(Dialogs::Kind::Information, FunctionNotOpenText);
    s.bjz->click();
    EXPECT_EQ(saleLines(), QStringList{QStringLiteral("宫保鸡丁 1")});
    EXPECT_EQ(count(QStringLiteral("select count(*) as n from xsmx where Checkout <> 0"), {}), 0);
    EXPECT_EQ(s.txtkcdh->text(), QStringLiteral("00000011"));
    EXPECT_TRUE(s.tcgh->isHidden());
    EXPECT_FALSE(s.FboolProgramEnded);

    // A line of any bill dated a day ahead: the clock was set back, and the program ends.
    ASSERT_TRUE(ExecSql(
        QStringLiteral("update xsmx set StartTime = '2024-03-03 18:05:09' where OddNumbers = '00000011'")));
    script.expect(Dialogs::Kind::Information, QStringLiteral("系统时间被恶意修改,请校准系统时间后重新进入!"));
    s.bjz->click();
    EXPECT_TRUE(s.FboolProgramEnded);
    EXPECT_FALSE(s.isVisible());
}

// The function column: rights, the hub's hold, the online orders, the delivery and the drawer.
TEST_P(TakeAwayScreenTest, TheFunctionColumnChecksBeforeItsForms)
{
    TfrmTakeAway& s = screen();
    GintBackstageFunction = 0;
    expectNotice(QStringLiteral("当前收款员没有操作会员权限!"));
    s.suiButton61->click();
    expectNotice(QStringLiteral("当前收款员没有操作设置权限!"));
    s.suiButton66->click();
    GintBackstageFunction = 1;

    // The hub opens as "参数设置" for this screen, and its "挂账" waits for the held sales.
    CreateForm(frmSet);
    script.expectModal(QStringLiteral("frmSet"), [&](TForm& hub) {
        EXPECT_EQ(hub.windowTitle(), QStringLiteral("参数设置"));
        EXPECT_EQ(frmSet->FfrmTakeAwayforSet, &s);
        EXPECT_EQ(frmSet->suibtnPayOrGua->text(), QStringLiteral("挂账"));
        script.expect(Dialogs::Kind::Information, FunctionNotOpenText);
        frmSet->suibtnPayOrGua->click();
        return int(mrOk);
    });
    s.suiButton66->click();
    EXPECT_EQ(frmSet->FfrmTakeAwayforSet, nullptr);

    // Online orders: nothing switched on, then an open sale, then the stamp and the waiting window.
    expectNotice(QStringLiteral("没有开启网络预订、外卖或自助功能！"));
    s.bwldd->click();
    GintTakeAway = 1;
    script.expect(Dialogs::Kind::Information, FunctionNotOpenText);
    s.bwldd->click();
    EXPECT_EQ(WebOrderStamp(GstrMachineNo).valueOr({}), Clock::toText(Clock::now().addSecs(-60)));
    tapDish("可乐");
    expectNotice(QStringLiteral("当前销售未结束！"));
    s.bwldd->click();

    // Delivery: the waiting list, but never for a counter self-service order.
    script.expect(Dialogs::Kind::Information, FunctionNotOpenText);
    s.bwmsc->click();
    ASSERT_TRUE(ExecSql(QStringLiteral("update xsmx set SerialNumber = '0000', PriceMode = '自助订单'")));
    s.refreshQryXsmxOnetimesTakeAway();
    script.expect(Dialogs::Kind::Information, QStringLiteral("当前网络订单是快餐自助，不能送餐"));
    s.bwmsc->click();

    // Without the delivery function there is no "送餐".
    GintISServiceFunction = 0;
    s.hide();
    s.show();
    EXPECT_TRUE(s.bwmsc->isHidden());

    // The drawer gets its pulse; a device that cannot be opened is not told.
    SnIni().writeString(QStringLiteral("Install"), QStringLiteral("CashDrawerDevice"),
                        folder.file(QStringLiteral("drawer-%1")));
    GstrOpenMoneyBoxExport = QStringLiteral("LPT1");
    s.hide();
    s.show();
    ASSERT_FALSE(s.bkqx->isHidden());
    s.bkqx->click();
    EXPECT_EQ(folder.read(QStringLiteral("drawer-LPT1")), CashDrawerPulse);
    SnIni().writeString(QStringLiteral("Install"), QStringLiteral("CashDrawerDevice"),
                        folder.file(QStringLiteral("missing/drawer-%1")));
    s.bkqx->click();
    EXPECT_EQ(script.shownTexts.count(FunctionNotOpenText), 3);
}

// The bill screen's line dialogs work on the counter's line through their take-away fields, and the screen
// reloads and totals afterwards; the refusals come before any dialog.
TEST_P(TakeAwayScreenTest, TheLineDialogsAreDrivenOnTheCurrentLine)
{
    TfrmTakeAway& s = screen();
    for (TForm** form : std::initializer_list<TForm**>{
             reinterpret_cast<TForm**>(&tjkwfom), reinterpret_cast<TForm**>(&zdbzfom),
             reinterpret_cast<TForm**>(&tcghfom), reinterpret_cast<TForm**>(&kczkyhfom)})
        ASSERT_EQ(*form, nullptr);
    CreateForm(tjkwfom);
    CreateForm(zdbzfom);
    CreateForm(tcghfom);
    CreateForm(kczkyhfom);
    tapDish("宫保鸡丁");
    s.btc->click();
    tap(s.grdtc, QStringLiteral("双人餐"));
    s.btc->click();
    const qint64 dish =
        lines(QStringLiteral("ProductName = '宫保鸡丁'"))->value(QStringLiteral("zj")).toLongLong();

    // The quantity: a content line refuses; the dish takes the new quantity and the totals follow.
    expectNotice(QStringLiteral("套餐内菜品不能单独改变数量！"));
    s.dCellClick(2, 4);
    script.expectModal(QStringLiteral("frmDishesNumChange"), [&](TForm& f) {
        auto& change = static_cast<TfrmDishesNumChange&>(f);
        EXPECT_TRUE(change.FboolIsTakeAway);
        EXPECT_EQ(change.FfrmTakeAwayForNumChange, &s);
        EXPECT_EQ(change.FstrZjForNumChange, QString::number(dish));
        EXPECT_EQ(change.FstrOddNumbersforNumChange, QStringLiteral("00000011"));
        change.edtNumber->setText(QStringLiteral("3"));
        change.btnokClick();
        return change.ModalResult;
    });
    s.dCellClick(0, 4, QPoint(200, 300));
    EXPECT_EQ(saleLines().first(), QStringLiteral("宫保鸡丁 3"));
    EXPECT_EQ(s.txtys->text(), QStringLiteral("87.5"));
    EXPECT_EQ(s.CurrentLineKey(), dish);

    // The flavour of the current line, the whole-order remark of the bill.
    script.expectModal(QStringLiteral("tjkwfom"), [&](TForm&) {
        EXPECT_EQ(GstrFlavorMode, QStringLiteral("kc"));
        EXPECT_EQ(tjkwfom->Fintzj, dish);
        EXPECT_EQ(tjkwfom->txtcm->text(), QStringLiteral("宫保鸡丁"));
        EXPECT_EQ(tjkwfom->FfrmTakeAwayForTjkw, &s);
        return int(mrCancel);
    });
    s.dCellClick(0, 7);
    script.expectModal(QStringLiteral("zdbzfom"), [&](TForm&) {
        EXPECT_TRUE(zdbzfom->fboolIsTakeAway);
        EXPECT_EQ(zdbzfom->FstrOddNumbers, QStringLiteral("00000011"));
        EXPECT_EQ(zdbzfom->FfrmTakeAwayForzdbz, &s);
        return int(mrCancel);
    });
    s.suiButton51->click();
    EXPECT_FALSE(zdbzfom->fboolIsTakeAway);

    // The swap is offered on a content line, for its set meal and food group.
    s.dCellClick(2, 2);
    ASSERT_FALSE(s.tcgh->isHidden());
    script.expectModal(QStringLiteral("tcghfom"), [&](TForm&) {
        EXPECT_EQ(GstrSwapMode, QStringLiteral("kc"));
        EXPECT_EQ(GstrSwapPackageNo, QStringLiteral("01"));
        EXPECT_EQ(GstrSwapFoodGroupNo, QStringLiteral("1"));
        EXPECT_EQ(GdouSwapPackageCount, 1);
        EXPECT_EQ(tcghfom->FfrmTakeAwayForTcgh, &s);
        return int(mrCancel);
    });
    s.tcgh->click();

    // The single-item dialog: one ticked line only, its caption and line, and the ticks cleared afterwards.
    expectNotice(QStringLiteral("请选择单个菜品!"));
    s.bjs->click();
    s.dCellClick(0, 0);
    GintDiscount = 1;
    script.expectModal(QStringLiteral("kczkyhfom"), [&](TForm& f) {
        EXPECT_EQ(f.windowTitle(), QStringLiteral("快餐单品折扣优惠"));
        EXPECT_EQ(kczkyhfom->txtsp->text(), QStringLiteral("[01001] 宫保鸡丁"));
        EXPECT_EQ(kczkyhfom->Fqkcmx, s.qkcmx);
        EXPECT_EQ(kczkyhfom->FintZjforzk, dish);
        kczkyhfom->edzk->setText(QStringLiteral("80"));
        answerQuestion(QStringLiteral("确定单品折扣吗?"), true);
        kczkyhfom->bzk->click();
        return int(mrOk);
    });
    s.bjs->click();
    GintDiscount = 0;
    EXPECT_EQ(s.txtss->text(), QStringLiteral("80")); // 37.5 × 80% + 50
    EXPECT_EQ(s.lblYHMoney->text(), QStringLiteral("7.5"));
    EXPECT_EQ(count(QStringLiteral("select count(*) as n from xsmx where IsSelected = 1"), {}), 0);

    // A gift is offered back instead of the dialog.
    ASSERT_TRUE(
        ExecSql(QStringLiteral("update xsmx set Flag = '赠送', ProductName = '宫保鸡丁(赠)', PaidIn = 0, "
                               "DiscountYHMoney = Money, IsSelected = 1 where zj = ?"),
                {dish}));
    s.refreshQryXsmxOnetimesTakeAway();
    script.expect(Dialogs::Kind::Confirm, QStringLiteral("此菜品已经赠送，要取消赠送吗？"), true);
    s.bjs->click();
    EXPECT_EQ(saleLines().first(), QStringLiteral("宫保鸡丁 3"));
    EXPECT_EQ(s.txtss->text(), QStringLiteral("80")); // charged again, at its discount

    // A return line's flavour cannot change.
    s.bxs->click();
    tapDish("可乐");
    expectNotice(QStringLiteral("退菜不能改变口味！"));
    s.dCellClick(s.d->rowCount() - 1, 7);
}

// Every add drives the pole display with the rounded paid-in total, then indicator 2; without a display port
// nothing is sent.
TEST_P(TakeAwayScreenTest, TheTotalsReachThePoleDisplay)
{
    SocatPtyPair pty;
    ASSERT_TRUE(pty.ready()) << "socat pty pair";
    ASSERT_TRUE(
        SnIni().writeString(QStringLiteral("Install"), QStringLiteral("PoleDisplayDevice"), pty.pattern()));
    CreateForm(jichengfom);
    GintGuXinExport = 1;
    jichengfom->opcom->click();
    addDish(QStringLiteral("09001"), QStringLiteral("称重菜"), QStringLiteral("12.125"),
            QStringLiteral("热菜"));
    screen().suiButton60->click();
    const std::pair<int, const char*> cases[] = {{0, "12.13"}, {2, "12.12"}};
    for (const auto& [mode, shown] : cases) {
        GintCalculationMethod = mode;
        ASSERT_TRUE(ExecSql(QStringLiteral("delete from xsmx")));
        tapDish("称重菜");
        EXPECT_EQ(screen().txtss->text(), QString::fromLatin1(shown)) << mode;
        EXPECT_EQ(screen().lblYHMoney->text(), QStringLiteral("0")) << mode;
        const QByteArray expected = QByteArray("\x1bQA") + shown + "\r\x1bs2";
        EXPECT_EQ(pty.read(expected.size()), expected) << mode;
    }
    GintGuXinExport = 0;
    tapDish("称重菜");
    jichengfom->Edit2->setText(QStringLiteral("9"));
    jichengfom->Button2->click();
    EXPECT_EQ(pty.read(3), QByteArray("\x1bs9")); // the marker comes first: nothing was sent before it
    com_rest();
    delete jichengfom;
    jichengfom = nullptr;
}

// The categories, the keypads and the timers of the screen.
TEST_P(TakeAwayScreenTest, TheCategoriesKeypadsAndTimers)
{
    TfrmTakeAway& s = screen();
    // The strip leaves out the set meals; a category lists its dishes, "全部" every dish.
    QStringList categories;
    for (int column = 0; column < s.grddl->columnCount(); ++column)
        categories << s.grddl->item(0, column)->text();
    EXPECT_EQ(categories, QStringList({QStringLiteral("热菜"), QStringLiteral("酒水")}));
    EXPECT_EQ(s.qsp->recordCount(), 3);
    s.grddlClick(1);
    EXPECT_EQ(s.qsp->recordCount(), 1);
    EXPECT_TRUE(s.grdsp->item(0, 0)->text().contains(QStringLiteral("价格:5元")));
    EXPECT_EQ(s.Edjg->text(), QStringLiteral("5"));

    // "▶" pages through a strip longer than the screen, then starts again.
    for (int i = 0; i < 12; ++i)
        ASSERT_TRUE(InsertRecord(QStringLiteral("dl"),
                                 {QStringLiteral("SerialNumber"), QStringLiteral("LargeClass")},
                                 {QStringLiteral("1%1").arg(i), QStringLiteral("类%1").arg(i)}));
    s.hide();
    s.show();
    QScrollBar* strip = s.grddl->horizontalScrollBar();
    ASSERT_GT(strip->maximum(), 0);
    EXPECT_EQ(strip->value(), 0);
    s.bfl22->click();
    EXPECT_GT(strip->value(), 0);
    for (int i = 0; i < 14 && strip->value() != 0; ++i)
        s.bfl22->click();
    EXPECT_EQ(strip->value(), 0);
    s.grddlClick(1);

    // A double tap adds only when the workstation orders by double taps.
    GintOrderMode = 1;
    s.grdspClick(0, 0);
    EXPECT_TRUE(saleLines().isEmpty());
    s.grdspDblClick(0, 0);
    EXPECT_EQ(saleLines(), QStringList{QStringLiteral("可乐 1")});
    GintOrderMode = 0;

    // The keypads type into the search box, which searches at every key; Enter adds the dish found.
    s.suiButton60->click();
    QApplication::setActiveWindow(&s);
    s.edtSearch->setFocus();
    auto key = [](QWidget* pad, const QString& caption) {
        for (QPushButton* b : pad->findChildren<QPushButton*>())
            if (b->text() == caption) {
                b->click();
                QApplication::processEvents();
                return;
            }
        ADD_FAILURE() << "no key " << caption.toStdString();
    };
    key(s.panlsz, QStringLiteral("字母"));
    EXPECT_TRUE(s.panlsz->isHidden());
    EXPECT_FALSE(s.panlzm->isHidden());
    key(s.panlzm, QStringLiteral("Y"));
    key(s.panlzm, QStringLiteral("X"));
    EXPECT_EQ(s.edtSearch->text(), QStringLiteral("yx")); // typed as a keyboard types them
    EXPECT_EQ(s.qsp->recordCount(), 1);
    key(s.panlzm, QStringLiteral("←┘"));
    EXPECT_EQ(saleLines(), QStringList({QStringLiteral("可乐 1"), QStringLiteral("鱼香肉丝 1")}));
    key(s.panlzm, QStringLiteral("数字"));
    EXPECT_FALSE(s.panlsz->isHidden());

    // The timers: the one-shot clicks "网络订单" once.
    EXPECT_EQ(s.Timddtx->interval(), 10000);
    EXPECT_EQ(s.tmrPrinterRemind->interval(), 5000);
    EXPECT_TRUE(s.tmrPrinterRemind->isActive());
    EXPECT_FALSE(s.Timddtx->isActive()); // this till does not handle online orders
    EXPECT_EQ(s.tmrFastFood->interval(), 200);
    EXPECT_TRUE(s.tmrFastFood->isSingleShot());
    EXPECT_FALSE(s.tmrFastFood->isActive());
    GboolOpenWebOrders = true;
    ASSERT_TRUE(ExecSql(QStringLiteral("delete from xsmx")));
    s.hide();
    s.show();
    EXPECT_TRUE(s.tmrFastFood->isActive());
    GintSelfhelp = 1;
    script.expect(Dialogs::Kind::Information, FunctionNotOpenText);
    s.tmrFastFoodTimer();
    EXPECT_FALSE(GboolOpenWebOrders);
    EXPECT_FALSE(s.tmrFastFood->isActive());
}

// A confirmed hand-over brings the next cashier's login and the screen's start again.
TEST_P(TakeAwayScreenTest, TheShiftHandOverLogsTheNextCashierIn)
{
    TfrmTakeAway& s = screen();
    for (const char* cashier : {"0001|张三", "0002|李四"}) {
        const QStringList parts = QString::fromUtf8(cashier).split(u'|');
        ASSERT_TRUE(InsertRecord(QStringLiteral("sky"),
                                 {QStringLiteral("SerialNumber"), QStringLiteral("Names")},
                                 {parts[0], parts[1]}));
    }
    CreateForm(skyjbfom);
    script.expectModal(QStringLiteral("skyjbfom"), [](TForm&) { return int(mrCancel); });
    s.bjb->click();
    EXPECT_EQ(s.rz2->text(), QStringLiteral("0001 - 张三"));

    script.expectModal(QStringLiteral("skyjbfom"), [](TForm&) {
        GboolShiftHandedOver = true;
        return int(mrOk);
    });
    script.expectModal(QStringLiteral("frmLogin"), [](TForm&) {
        GstrCashierNo = QStringLiteral("0002");
        GstrCashierName = QStringLiteral("李四");
        return int(mrOk);
    });
    s.bjb->click();
    GboolShiftHandedOver = false;
    EXPECT_EQ(s.rz2->text(), QStringLiteral("0002 - 李四"));
    EXPECT_TRUE(s.isVisible());
    delete skyjbfom;
    skyjbfom = nullptr;
}

// "添加临时菜" hands the temporary-dish dialog the sale it appends to; a first line takes the daily number as
// it writes, never the one the screen showed before.
TEST_P(TakeAwayScreenTest, TheTemporaryDishGoesToTheSale)
{
    TfrmTakeAway& s = screen();
    CreateForm(lscfom);
    auto addTemporaryDish = [&](const char* name) {
        script.expectModal(QStringLiteral("lscfom"), [&, name](TForm&) {
            lscfom->combmc->setEditText(QString::fromUtf8(name));
            lscfom->Edsj->setText(QStringLiteral("9.5"));
            lscfom->edsl->setText(QStringLiteral("2"));
            lscfom->Combdw->setEditText(QStringLiteral("份"));
            script.expect(Dialogs::Kind::Confirm, QString());
            lscfom->bqrClick();
            return lscfom->ModalResult;
        });
        s.suiImageButton1->click();
    };
    // The first line of a sale takes the daily number then: another till took the one the screen showed.
    EXPECT_EQ(s.txtrls->text(), QStringLiteral("00001"));
    addLine(QStringLiteral("0100"), QStringLiteral("01005"), QStringLiteral("宫保鸡丁"), "12.5", 1, 0);
    ASSERT_TRUE(ExecSql(QStringLiteral("update xsmx set bz9 = '00001', StartTime = '2024-03-02 18:00:00'")));
    addTemporaryDish("时价海鲜");
    EXPECT_EQ(s.txtrls->text(), QStringLiteral("00002"));
    EXPECT_EQ(count(QStringLiteral(
                        "select count(*) as n from xsmx where OddNumbers = '00000011' and bz9 = '00002'"),
                    {}),
              1);
    ASSERT_TRUE(ExecSql(QStringLiteral("delete from xsmx")));
    s.refreshQryXsmxOnetimesTakeAway();

    tapDish("可乐");
    script.expectModal(QStringLiteral("lscfom"), [&](TForm&) {
        EXPECT_EQ(lscfom->FfrmTakeAwayForLsc, &s);
        EXPECT_EQ(lscfom->FfrmAccountDetailsForLsc, nullptr);
        EXPECT_EQ(lscfom->lblOddNumbers->text(), QStringLiteral("00000011"));
        EXPECT_EQ(lscfom->lblBz9->text(), QStringLiteral("00001"));
        EXPECT_EQ(lscfom->lblWater->text(), QStringLiteral("1"));
        EXPECT_EQ(lscfom->lblStartime->text(), QStringLiteral("2024-03-02 18:05:09"));
        EXPECT_TRUE(lscfom->labzh->text().isEmpty());
        lscfom->combmc->setEditText(QStringLiteral("特价小炒"));
        lscfom->Edsj->setText(QStringLiteral("9.5"));
        lscfom->edsl->setText(QStringLiteral("2"));
        lscfom->Combdw->setEditText(QStringLiteral("份"));
        script.expect(Dialogs::Kind::Confirm, QString());
        lscfom->bqrClick();
        return lscfom->ModalResult;
    });
    s.suiImageButton1->click();
    EXPECT_EQ(saleLines(), QStringList({QStringLiteral("可乐 1"), QStringLiteral("特价小炒 2")}));
    EXPECT_EQ(s.txtys->text(), QStringLiteral("24"));
    delete lscfom;
    lscfom = nullptr;
}

PELLAGO_ON_BOTH_ENGINES(TakeAwayScreenTest);

} // namespace
