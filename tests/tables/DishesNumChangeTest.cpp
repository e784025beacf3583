#include "DishesNumChange.h"

#include "BillScreen.h"
#include "BillScreenFixture.h"
#include "GlobalVal.h"
#include "ScriptedResponder.h"
#include "cfdyfrm.h"
#include "untDishesNumChange.h"
#include "wnAccountDetails.h"

#include <QApplication>
#include <QTest>

namespace {

Currency money(const char* text)
{
    return *Currency::parse(QString::fromLatin1(text));
}

TEST(DishesNumChangeInputTest, TypedQuantities)
{
    struct Case
    {
        const char* text;
        double quantity;
        bool tooLarge;
    } cases[] = {
        {"2", 2, false},      {"2.346", 2.35, false},   {"0.004", 0, false},  {".", 0, false},
        {"", 0, false},       {"abc", 0, false},        {"999", 999, false},  {"999.5", 999.5, true},
        {"1000", 1000, true}, {"100000", 100000, true}, {"0999", 999, false}, {" 12 ", 12, false},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromLatin1(c.text);
        EXPECT_DOUBLE_EQ(TypedDishQuantity(text), c.quantity) << c.text;
        EXPECT_EQ(DishQuantityTooLarge(text), c.tooLarge) << c.text;
    }
    EXPECT_EQ(CheckTypedDishQuantity(0).message(), DishesNumChangeText::Zero);
    EXPECT_EQ(CheckTypedDishQuantity(-1).message(), DishesNumChangeText::Negative);
    EXPECT_TRUE(CheckTypedDishQuantity(0.01).ok());
    EXPECT_TRUE(DishQuantityKeyAccepted(QStringLiteral("1"), u'.'));
    EXPECT_FALSE(DishQuantityKeyAccepted(QStringLiteral("1.5"), u'.'));
    EXPECT_FALSE(DishQuantityKeyAccepted(QStringLiteral("1"), u'-'));
    EXPECT_EQ(DishQuantityText(2.5), QStringLiteral("2.5"));
    EXPECT_EQ(DishQuantityText(3), QStringLiteral("3"));
}

class DishesNumChangeTest : public BillScreenDbTest
{
protected:
    struct Line
    {
        const char* flag = "点菜";
        double number = 3;
        double rate = 100;
        const char* discount = "0";
        const char* reduction = "0";
        const char* addOn = "0";
        int isOrder = 0;
    };
    // A line of price 100 (plus its add-on) of the bill, its paid-in by rule 4 (0 on a gift).
    qint64 addQuantityLine(const Line& l)
    {
        const Currency unit = Currency::fromYuan(100) + money(l.addOn);
        const Currency amount = unit.times(l.number);
        const QString flag = QString::fromUtf8(l.flag);
        const Currency paidIn =
            flag == LineText::Gift ? Currency() : amount - money(l.discount) - money(l.reduction);
        EXPECT_TRUE(InsertRecord(
            QStringLiteral("xsmx"),
            {QStringLiteral("SerialNumber"), QStringLiteral("OddNumbers"), QStringLiteral("ProductName"),
             QStringLiteral("Price"), QStringLiteral("Number"), QStringLiteral("Money"),
             QStringLiteral("DiscountRate"), QStringLiteral("DiscountMoney"),
             QStringLiteral("DiscountYHMoney"), QStringLiteral("PaidIn"), QStringLiteral("bf2"),
             QStringLiteral("Flag"), QStringLiteral("PriceMode"), QStringLiteral("SmallClass"),
             QStringLiteral("bs1"), QStringLiteral("IsOrder"), QStringLiteral("Checkout")},
            {desk.strSerialNumber, desk.strOddNumbers, QStringLiteral("宫保鸡丁"),
             Currency::fromYuan(100).toDbValue(), l.number, amount.toDbValue(), l.rate,
             money(l.discount).toDbValue(), money(l.reduction).toDbValue(), paidIn.toDbValue(),
             money(l.addOn).toDbValue(), flag, LineText::ListPrice, QStringLiteral("热菜"), QString(),
             l.isOrder, 0}));
        return maxKey();
    }
    qint64 maxKey()
    {
        auto q = query(QStringLiteral("select max(zj) as zj from xsmx"), {});
        return q->value(QStringLiteral("zj")).toLongLong();
    }
    TDeskAccountData line(qint64 zj)
    {
        auto loaded = LoadQuantityLine(desk.strOddNumbers, zj);
        EXPECT_TRUE(loaded.ok() && loaded.value()) << zj;
        return loaded.ok() && loaded.value() ? *loaded.value() : TDeskAccountData{};
    }
    qint64 addSetMeal2()
    {
        addSetMeal(QStringLiteral("T01"), QStringLiteral("双人套餐"), "58");
        addComponent(QStringLiteral("T01"), QStringLiteral("01001"), 1, "1", QStringLiteral("1"));
        addComponent(QStringLiteral("T01"), QStringLiteral("05001"), 2, "1", QStringLiteral("2"));
        auto bill = PrepareBillContext(desk);
        EXPECT_TRUE(bill.ok());
        TQuery set(QStringLiteral("select * from tc"), {});
        EXPECT_TRUE(set.open().ok());
        EXPECT_TRUE(AddSetMealToBill(bill.value(), SetMealFromQuery(set), 2, LineText::ServeNow).ok());
        auto head = query(QStringLiteral("select zj from xsmx where SmallClass = ?"), {LineText::SetMeal});
        return head->value(QStringLiteral("zj")).toLongLong();
    }
    QList<double> componentNumbers()
    {
        QList<double> numbers;
        auto q = query(QStringLiteral("select Number from xsmx where SmallClass <> ? order by Number"),
                       {LineText::SetMeal});
        for (int row = 0; row < q->recordCount(); ++row) {
            q->moveTo(row);
            numbers << q->fieldDouble(QStringLiteral("Number"));
        }
        return numbers;
    }
};

// Each case: the stored line, the typed quantity, the refusal or the amounts written.
TEST_P(DishesNumChangeTest, TheQuantityTable)
{
    struct Case
    {
        const char* name;
        Line stored;
        double typed;
        bool takeAway;
        const char* refused; // nothing written
        double number;
        const char* money;
        const char* discount;
        const char* reduction;
        const char* paidIn;
    } cases[] = {
        {"plain", {}, 1, false, nullptr, 1, "100", "0", "0", "100"},
        {"rate kept", {.rate = 80, .discount = "60"}, 2, false, nullptr, 2, "200", "40", "0", "160"},
        {"reduction stays", {.reduction = "50"}, 2, false, nullptr, 2, "200", "0", "50", "150"},
        {"rate and reduction",
         {.rate = 90, .discount = "30", .reduction = "20"},
         5,
         false,
         nullptr,
         5,
         "500",
         "50",
         "20",
         "430"},
        {"reduction too large", {.reduction = "250"}, 1, false, "优惠金额太大！", 0, "", "", "", ""},
        {"reduction equal to charged",
         {.rate = 50, .discount = "150", .reduction = "100"},
         2,
         false,
         "优惠金额太大！",
         0,
         "",
         "",
         "",
         ""},
        {"gift", {.flag = "赠送", .reduction = "300"}, 4, false, nullptr, 4, "400", "0", "400", "0"},
        {"flavour add-on", {.addOn = "2"}, 2, false, nullptr, 2, "204", "0", "0", "204"},
        {"return on the bill screen",
         {.flag = "退菜", .number = -2},
         1,
         false,
         "退菜明细不能改变数量!",
         0,
         "",
         "",
         "",
         ""},
        {"return on the take-away screen",
         {.flag = "退菜", .number = -2},
         1,
         true,
         nullptr,
         -1,
         "-100",
         "0",
         "0",
         "-100"},
        {"sent", {.isOrder = 1}, 2, false, "此菜品已经下单，不能改变数量！", 0, "", "", "", ""},
        {"zero", {}, 0, false, "数量不能为零！", 0, "", "", "", ""},
        {"negative", {}, -1, true, "数量不能为负值！", 0, "", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(ExecSql(QStringLiteral("delete from xsmx")));
        const qint64 zj = addQuantityLine(c.stored);
        const TDeskAccountData before = line(zj);
        Result changed = ChangeLineQuantity(desk.strOddNumbers, zj, c.typed, c.takeAway);
        const TDeskAccountData after = line(zj);
        if (c.refused) {
            EXPECT_EQ(changed.message(), QString::fromUtf8(c.refused));
            EXPECT_EQ(after, before);
            continue;
        }
        ASSERT_TRUE(changed.ok()) << changed.message().toStdString();
        EXPECT_DOUBLE_EQ(after.douNumber, c.number);
        EXPECT_EQ(after.douMoney, money(c.money));
        EXPECT_EQ(after.douDiscountMoney, money(c.discount));
        EXPECT_EQ(after.douDiscountYHMoney, money(c.reduction));
        EXPECT_EQ(after.douPaidIn, money(c.paidIn));
        EXPECT_EQ(after.douPaidIn, after.douMoney - after.douDiscountMoney - after.douDiscountYHMoney);
        EXPECT_EQ(after.strFlag, before.strFlag);
    }
}

TEST_P(DishesNumChangeTest, ALineRemovedSentOrSettledMeanwhileIsNotWritten)
{
    const qint64 zj = addQuantityLine({});
    EXPECT_EQ(ChangeLineQuantity(desk.strOddNumbers, zj + 100, 2, false).message(),
              DishesNumChangeText::LineGone);
    EXPECT_EQ(ChangeLineQuantity(QStringLiteral("09999"), zj, 2, false).message(),
              DishesNumChangeText::LineGone);
    ASSERT_TRUE(ExecSql(QStringLiteral("update xsmx set Checkout = 1 where zj = ?"), {zj}));
    EXPECT_EQ(ChangeLineQuantity(desk.strOddNumbers, zj, 2, false).message(), DishesNumChangeText::LineGone);
    ASSERT_TRUE(ExecSql(QStringLiteral("update xsmx set Checkout = 0, IsOrder = 1 where zj = ?"), {zj}));
    EXPECT_EQ(ChangeLineQuantity(desk.strOddNumbers, zj, 2, false).message(), DishesNumChangeText::Sent);
    EXPECT_DOUBLE_EQ(line(zj).douNumber, 3);
}

TEST_P(DishesNumChangeTest, ASetMealScalesItsComponents)
{
    const qint64 head = addSetMeal2();
    ASSERT_EQ(componentNumbers(), (QList<double>{2, 4}));
    // Another bill's set with the same link ending is left alone.
    const QString link = line(head).strbs1;
    ASSERT_TRUE(
        InsertRecord(QStringLiteral("xsmx"),
                     {QStringLiteral("OddNumbers"), QStringLiteral("ProductName"), QStringLiteral("Number"),
                      QStringLiteral("PriceMode"), QStringLiteral("SmallClass"), QStringLiteral("bs1"),
                      QStringLiteral("Checkout"), QStringLiteral("IsOrder")},
                     {QStringLiteral("09999"), QStringLiteral("可乐(套)"), 7.0, LineText::SetMeal,
                      QStringLiteral("酒水"), link, 0, 0}));

    ASSERT_TRUE(ChangeLineQuantity(desk.strOddNumbers, head, 3, false).ok());
    const TDeskAccountData set = line(head);
    EXPECT_DOUBLE_EQ(set.douNumber, 3);
    EXPECT_EQ(set.douMoney, Currency::fromYuan(174));
    EXPECT_EQ(set.douPaidIn, Currency::fromYuan(174));
    EXPECT_EQ(componentNumbers(), (QList<double>{3, 6, 7}));

    // A component alone is refused.
    auto component = query(QStringLiteral("select zj from xsmx where OddNumbers = ? and SmallClass <> ?"),
                           {desk.strOddNumbers, LineText::SetMeal});
    EXPECT_EQ(
        ChangeLineQuantity(desk.strOddNumbers, component->value(QStringLiteral("zj")).toLongLong(), 1, false)
            .message(),
        DishesNumChangeText::Component);

    // A set stored with quantity 0 cannot be scaled: nothing is written.
    ASSERT_TRUE(ExecSql(QStringLiteral("update xsmx set Number = 0 where zj = ?"), {head}));
    EXPECT_EQ(ChangeLineQuantity(desk.strOddNumbers, head, 2, false).message(),
              DishesNumChangeText::SetMealWithoutQuantity);
    EXPECT_DOUBLE_EQ(line(head).douNumber, 0);
    EXPECT_EQ(componentNumbers(), (QList<double>{3, 6, 7}));
}

class DishesNumChangeDialogTest : public DishesNumChangeTest
{
protected:
    void SetUp() override
    {
        DishesNumChangeTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        CreateForm(frmDishesNumChange);
    }
    void TearDown() override
    {
        delete frmAccountDetails;
        frmAccountDetails = nullptr;
        delete frmDishesNumChange;
        frmDishesNumChange = nullptr;
        delete cfdyfom;
        cfdyfom = nullptr;
        DishesNumChangeTest::TearDown();
    }
    void show(qint64 zj, bool takeAway, std::function<int(TForm&)> action)
    {
        ScriptedResponder script;
        frmDishesNumChange->FstrCaption = QStringLiteral("宫保鸡丁");
        frmDishesNumChange->FstrZjForNumChange = QString::number(zj);
        frmDishesNumChange->FstrOddNumbersforNumChange = desk.strOddNumbers;
        frmDishesNumChange->FpointCursor = QPoint(40, 60);
        frmDishesNumChange->FboolIsTakeAway = takeAway;
        frmDishesNumChange->FboolRetreatFoodForfrmDNumChange = true;
        script.expectModal(QStringLiteral("frmDishesNumChange"), std::move(action));
        frmDishesNumChange->ShowModal();
    }
};

TEST_P(DishesNumChangeDialogTest, KeysMessagesAndTheWrite)
{
    const qint64 zj = addQuantityLine({.reduction = "250"});
    show(zj, false, [](TForm& f) {
        auto& d = static_cast<TfrmDishesNumChange&>(f);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("宫保鸡丁 - 数量修改"));
        EXPECT_FALSE(d.FboolRetreatFoodForfrmDNumChange);
        EXPECT_EQ(d.lblHint->text(), QStringLiteral("回车确认，<ESC>取消"));
        EXPECT_EQ(d.edtNumber->text(), QStringLiteral("3"));
        EXPECT_EQ(d.edtNumber->selectedText(), QStringLiteral("3"));
        EXPECT_EQ(d.pos().x(), 40);
        EXPECT_GE(d.pos().y(), 60);
        QStringList keys;
        for (auto* key : d.panlsz->findChildren<QPushButton*>())
            keys << key->text();
        EXPECT_EQ(keys, QString::fromUtf8("1 2 3 4 5 6 7 8 9 0 · Del Backspace Enter").split(u' '));

        ScriptedResponder script;
        script.expect(Dialogs::Kind::Information, DishesNumChangeText::TooLarge);
        d.edtNumber->setText(QStringLiteral("1000"));
        EXPECT_EQ(d.edtNumber->text(), QStringLiteral("3"));
        // The filter takes digits and one point.
        d.edtNumber->clear();
        QTest::keyClicks(d.edtNumber, QStringLiteral("1a.2-4.6"));
        EXPECT_EQ(d.edtNumber->text(), QStringLiteral("1.246"));
        for (const char* empty : {".", "", "0.004"}) {
            script.expect(Dialogs::Kind::Information, DishesNumChangeText::Zero);
            d.edtNumber->setText(QString::fromLatin1(empty));
            QTest::keyClick(d.edtNumber, Qt::Key_Return);
            EXPECT_TRUE(d.isVisible()) << empty;
        }
        // At 1 the reduction of 250 would exceed what is charged: refused, the dialog stays.
        script.expect(Dialogs::Kind::Information, QStringLiteral("优惠金额太大！"));
        d.edtNumber->setText(QStringLiteral("1"));
        d.btnok->click();
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(d.edtNumber->selectedText(), QStringLiteral("1"));
        // The keypad types into the edit: "4", "·", "5", Backspace, Backspace, then Enter.
        d.edtNumber->clear();
        d.activateWindow();
        d.edtNumber->setFocus();
        auto key = [&d](const QString& text) {
            for (auto* button : d.panlsz->findChildren<QPushButton*>())
                if (button->text() == text)
                    button->click();
            QCoreApplication::sendPostedEvents();
        };
        for (const char* text : {"4", "·", "5"})
            key(QString::fromUtf8(text));
        EXPECT_EQ(d.edtNumber->text(), QStringLiteral("4.5"));
        key(QStringLiteral("Backspace"));
        key(QStringLiteral("Backspace"));
        EXPECT_EQ(d.edtNumber->text(), QStringLiteral("4"));
        key(QStringLiteral("Enter"));
        return d.ModalResult;
    });
    EXPECT_EQ(frmDishesNumChange->ModalResult, mrOk);
    EXPECT_DOUBLE_EQ(line(zj).douNumber, 4);
    EXPECT_EQ(line(zj).douPaidIn, Currency::fromYuan(150));

    // Esc and "取消" write nothing; the take-away return line shows its quantity positive.
    show(zj, false, [](TForm& f) {
        auto& d = static_cast<TfrmDishesNumChange&>(f);
        d.edtNumber->setText(QStringLiteral("2"));
        QTest::keyClick(d.edtNumber, Qt::Key_Escape);
        return d.ModalResult;
    });
    EXPECT_DOUBLE_EQ(line(zj).douNumber, 4);
    const qint64 ret = addQuantityLine({.flag = "退菜", .number = -2});
    show(ret, true, [](TForm& f) {
        auto& d = static_cast<TfrmDishesNumChange&>(f);
        EXPECT_EQ(d.edtNumber->text(), QStringLiteral("2"));
        d.edtNumber->setText(QStringLiteral("1"));
        d.btnok->click();
        return d.ModalResult;
    });
    EXPECT_DOUBLE_EQ(line(ret).douNumber, -1);
    EXPECT_EQ(line(ret).strFlag, LineText::Return);
}

TEST_P(DishesNumChangeDialogTest, ALineThatMayNotChangeIsToldAndTheDialogCloses)
{
    const qint64 sent = addQuantityLine({.isOrder = 1});
    show(sent, false, [](TForm& f) {
        auto& d = static_cast<TfrmDishesNumChange&>(f);
        ScriptedResponder script;
        script.expect(Dialogs::Kind::Information, DishesNumChangeText::Sent);
        d.edtNumber->setText(QStringLiteral("2"));
        d.btnok->click();
        EXPECT_FALSE(d.isVisible());
        return d.ModalResult;
    });
    EXPECT_DOUBLE_EQ(line(sent).douNumber, 3);
}

TEST_P(DishesNumChangeDialogTest, TheBillScreensQuantityColumnOpensIt)
{
    const qint64 zj = addQuantityLine({});
    CreateForm(cfdyfom);
    CreateForm(frmAccountDetails);
    ScriptedResponder script;
    script.expectModal(QStringLiteral("frmAccountDetails"), [&](TForm& f) {
        script.expectModal(QStringLiteral("frmDishesNumChange"), [](TForm& d) {
            auto& dialog = static_cast<TfrmDishesNumChange&>(d);
            EXPECT_EQ(dialog.windowTitle(), QStringLiteral("宫保鸡丁 - 数量修改"));
            dialog.edtNumber->setText(QStringLiteral("2"));
            dialog.btnok->click();
            return dialog.ModalResult;
        });
        auto& screen = static_cast<TfrmAccountDetails&>(f);
        screen.FintShowTime -= 1; // a touch in the screen's first second is ignored
        screen.dbgrdhDishesCellClick(0, 4);
        return int(mrCancel);
    });
    frmAccountDetails->ShowForDesk(&desk, nullptr);
    EXPECT_DOUBLE_EQ(line(zj).douNumber, 2);
}

PELLAGO_ON_BOTH_ENGINES(DishesNumChangeTest);
PELLAGO_ON_BOTH_ENGINES(DishesNumChangeDialogTest);

} // namespace
