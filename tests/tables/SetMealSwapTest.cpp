/*
 * Checks that one component of a set meal on a bill can be swapped for another dish of the same
 * group. The fixture writes set T01 to a bill twice over, which gives a head line and component
 * lines joined by the value in bs1. The tests then work upwards: splitting the group text, finding
 * the head's quantity, writing the swap by line key, and running the dialog. The dialog is reached
 * from the account details screen (mode "dc") or from a TTakeAwayCaller (mode "kc"). Mode,
 * package, group and set count travel to it in globals, so these must be filled before it is
 * shown.
 */
#include "SetMealSwap.h"

#include "BillScreenFixture.h"
#include "GlobalVal.h"
#include "ScriptedResponder.h"
#include "TakeAwayCaller.h"
#include "tcghfrm.h"
#include "wnAccountDetails.h"

namespace {

// A field counts only once a bar closes it: "T01" holds no bar and gives no group, "T01|2" gives
// the package but leaves the food group empty, and "T01|2|" gives both. In "|3|x|" the package is
// empty, 3 is the food group and the rest is ignored.
TEST(SetMealSwapGroupTest, TheGroupOfALine)
{
    struct Case
    {
        const char* tcnrTh;
        bool found;
        const char* packageNo;
        const char* foodGroupNo;
    } cases[] = {
        {"", false, "", ""},        {"T01", false, "", ""},     {"T01|2|", true, "T01", "2"},
        {"T01|2", true, "T01", ""}, {"T01||", true, "T01", ""}, {"|3|x|", true, "", "3"},
    };
    for (const Case& c : cases) {
        const std::optional<TSwapGroup> group = SplitSwapGroup(QString::fromLatin1(c.tcnrTh));
        ASSERT_EQ(group.has_value(), c.found) << c.tcnrTh;
        if (group) {
            EXPECT_EQ(group->PackageNo, QString::fromLatin1(c.packageNo)) << c.tcnrTh;
            EXPECT_EQ(group->FoodGroupNo, QString::fromLatin1(c.foodGroupNo)) << c.tcnrTh;
        }
    }
}

class SetMealSwapTest : public BillScreenDbTest
{
protected:
    void SetUp() override
    {
        BillScreenDbTest::SetUp();
        // A return inside the base SetUp only leaves the base, so a skip or a fatal failure there
        // has to be checked again before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        addSetMeal(QStringLiteral("T01"), QStringLiteral("双人套餐"), "58");
        // 01001 and 01002 share group 2 while 05001 sits in group 3, so asking for the
        // alternatives of group 2 has to give exactly one row, 01002.
        addComponent(QStringLiteral("T01"), QStringLiteral("01001"), 1, "1", QStringLiteral("2"));
        addComponent(QStringLiteral("T01"), QStringLiteral("01002"), 1, "0", QStringLiteral("2"));
        addComponent(QStringLiteral("T01"), QStringLiteral("05001"), 1, "0", QStringLiteral("3"));
        // The tcnr row gets its own name and unit here, and the tests below expect these texts in
        // the dialog and on the swapped line.
        ASSERT_TRUE(ExecSql(QStringLiteral("update tcnr set ProductName = ?, Unit = ? where ProductNo = ?"),
                            {QStringLiteral("鱼香肉丝"), QStringLiteral("份"), QStringLiteral("01002")}));
        auto bill = PrepareBillContext(desk);
        ASSERT_TRUE(bill.ok());
        TQuery set(QStringLiteral("select * from tc"), {});
        ASSERT_TRUE(set.open().ok());
        // The set is added with quantity 2, the number that SetMealCount and the dialog's set
        // count are compared with later.
        ASSERT_TRUE(AddSetMealToBill(bill.value(), SetMealFromQuery(set), 2, LineText::ServeNow).ok());
    }
    QString link() { return lines()->fieldString(QStringLiteral("bs1")); }
};

// The head line is read as the head, wherever the engine returns it.
TEST_P(SetMealSwapTest, TheSetsQuantityIsTheHeadLines)
{
    // The link is read before bs1 is changed below, because link() takes it from the first line
    // returned, and the old head is about to move to "other".
    const QString set = link();
    EXPECT_EQ(SetMealCount(set).valueOr(-1), 2);
    // A component written before the head of the same link (a link re-used by a later write).
    ASSERT_TRUE(ExecSql(QStringLiteral("update xsmx set bs1 = ? where SmallClass = ?"),
                        {QStringLiteral("other"), LineText::SetMeal}));
    addLine(desk.strSerialNumber, desk.strOddNumbers, QStringLiteral("双人套餐"), "58", 3, 0, 5);
    // The line just added is the one still without a link, so this turns it into the new head,
    // written after its component.
    ASSERT_TRUE(
        ExecSql(QStringLiteral("update xsmx set bs1 = ?, SmallClass = ? where bs1 is null or bs1 = ''"),
                {set, LineText::SetMeal}));
    // With the component at 6 and the head at 3, a count taken from the first row of the link
    // would give 6 instead of 3.
    ASSERT_TRUE(ExecSql(QStringLiteral("update xsmx set Number = 6 where bs1 = ? and SmallClass <> ?"),
                        {set, LineText::SetMeal}));
    EXPECT_EQ(SetMealCount(set).valueOr(-1), 3);
    // An unknown link is a successful count of 0; a failed query would show up as -1.
    EXPECT_EQ(SetMealCount(QStringLiteral("none")).valueOr(-1), 0);
}

TEST_P(SetMealSwapTest, TheDialogSwapsTheCurrentLine)
{
    CreateForm(frmAccountDetails);
    CreateForm(tcghfom);
    // The head line changed since: on PostgreSQL it is no longer first in the table's natural order.
    ASSERT_TRUE(
        ExecSql(QStringLiteral("update xsmx set Flavor = '' where SmallClass = ?"), {LineText::SetMeal}));
    ScriptedResponder script;
    script.expectModal(QStringLiteral("frmAccountDetails"), [&](TForm& screen) {
        auto* swap = screen.findChild<QPushButton*>(QStringLiteral("tcgh"));
        // The head line names no group: nothing opens.
        frmAccountDetails->qryXsmx->moveTo(0);
        swap->click();
        frmAccountDetails->qryXsmx->moveTo(1);
        // This expectation is added only after the click on the head line, so it belongs to the
        // second click, on the component line.
        script.expectModal(QStringLiteral("tcghfom"), [&](TForm& f) {
            auto& d = static_cast<Ttcghfom&>(f);
            EXPECT_EQ(GstrSwapMode, QStringLiteral("dc"));
            EXPECT_EQ(GstrSwapPackageNo, QStringLiteral("T01"));
            EXPECT_EQ(GstrSwapFoodGroupNo, QStringLiteral("2"));
            EXPECT_EQ(GdouSwapPackageCount, 2);
            EXPECT_EQ(d.grdtcnrh->rowCount(), 1);
            EXPECT_EQ(d.grdtcnrh->item(0, 1)->text(), QStringLiteral("鱼香肉丝"));
            EXPECT_EQ(d.grdtcnrhFooter->item(0, 0)->text(), QStringLiteral("记录数"));
            EXPECT_EQ(d.grdtcnrhFooter->item(0, 1)->text(), QStringLiteral("1"));
            EXPECT_EQ(d.grdtcnrhFooter->item(0, 2)->text(), QStringLiteral("1"));
            // The signal takes the place of a real double click on the first row; the form then
            // sets the ModalResult that is returned as the dialog's answer.
            emit d.grdtcnrh->cellDoubleClicked(0, 1);
            return d.ModalResult;
        });
        swap->click();
        // The grid is read while the screen is still open, so the lines must have been loaded
        // again after the swap. The name carries the suffix (套), which the dialog's own list does
        // not show.
        EXPECT_EQ(frmAccountDetails->dbgrdhDishes->model()->index(1, 2).data().toString(), QStringLiteral("鱼香肉丝(套)"));
        script.expect(Dialogs::Kind::Confirm, QStringLiteral("此单有未下单菜品，要下单吗？"), false);
        screen.findChild<QPushButton*>(QStringLiteral("suiButton1"))->click();
        return screen.ModalResult;
    });
    frmAccountDetails->ShowForDesk(&desk, nullptr);

    // Leaving out the head by its SmallClass makes the swapped component the first row.
    auto rows = lines(QStringLiteral("SmallClass <> ?"), {LineText::SetMeal});
    const TDeskAccountData line = XsmxFromQuery(*rows);
    EXPECT_EQ(line.strProductNo, QStringLiteral("01002"));
    EXPECT_EQ(line.strProductName, QStringLiteral("鱼香肉丝(套)"));
    EXPECT_EQ(line.strUnit, QStringLiteral("份"));
    EXPECT_EQ(line.strename, QStringLiteral("dish 01002"));
    EXPECT_EQ(line.douCostPrice.toText(), QStringLiteral("4"));
    EXPECT_EQ(line.strKitchenPrinting, QStringLiteral("厨房一"));
    // The quantity follows the set count handed to the dialog: 2 here, and 3 in the take-away test
    // below.
    EXPECT_EQ(line.douNumber, 2);
    // Price, money, link and group stay: it is swapped again within the group.
    EXPECT_TRUE(line.douPrice.isZero() && line.douMoney.isZero() && line.douPaidIn.isZero());
    EXPECT_EQ(line.strbs1, link());
    EXPECT_EQ(rows->fieldString(QStringLiteral("TcnrTh")), QStringLiteral("T01|2|"));

    // The form pointers and flags are globals that outlive the test, so they are put back for
    // whichever test runs next.
    delete tcghfom;
    tcghfom = nullptr;
    delete frmAccountDetails;
    frmAccountDetails = nullptr;
    GboolUploading = false;
}

// The choice is read while the line is still open, and the line then changes behind it.
// SwapSetMealComponent has to judge the row as it is now, found by zj, and answers LineGone both
// for an ordered line and for a deleted one.
TEST_P(SetMealSwapTest, ALineSentOrRemovedMeanwhileIsNotWritten)
{
    TQuery alternatives;
    SetSwapAlternatives(alternatives, QStringLiteral("T01"), QStringLiteral("2"));
    ASSERT_TRUE(alternatives.open().ok());
    ASSERT_EQ(alternatives.recordCount(), 1);
    auto choice = SwapChoiceFromQuery(alternatives);
    ASSERT_TRUE(choice.ok());
    auto component = lines(QStringLiteral("SmallClass <> ?"), {LineText::SetMeal});
    const qint64 zj = component->fieldInteger(QStringLiteral("zj"));
    ASSERT_TRUE(ExecSql(QStringLiteral("update xsmx set IsOrder = 1")));
    EXPECT_EQ(SwapSetMealComponent(zj, choice.value(), 2).message(), SetMealSwapText::LineGone);
    ASSERT_TRUE(ExecSql(QStringLiteral("delete from xsmx where zj = ?"), {zj}));
    EXPECT_EQ(SwapSetMealComponent(zj, choice.value(), 2).message(), SetMealSwapText::LineGone);
    // No row for 01002 means that a swap on a deleted key does not insert a new line.
    EXPECT_EQ(count(QStringLiteral("select count(*) as n from xsmx where ProductNo = '01002'"), {}), 0);
}

// Supplies a fixed line key and counts the reload requests. The dialog keeps a plain pointer to
// it, so the object must live until the dialog is done with it.
struct FakeCounter : TTakeAwayCaller
{
    qint64 CurrentLineKey() const override { return line; }
    void ReloadLines() override { ++reloads; }
    qint64 line = 0;
    int reloads = 0;
};

TEST_P(SetMealSwapTest, TheTakeAwayCallersCurrentLineIsSwapped)
{
    CreateForm(tcghfom);
    FakeCounter counter;
    counter.line =
        lines(QStringLiteral("SmallClass <> ?"), {LineText::SetMeal})->fieldInteger(QStringLiteral("zj"));
    // No screen opens the dialog here, so the test fills the globals itself.
    GstrSwapMode = QStringLiteral("kc");
    GstrSwapPackageNo = QStringLiteral("T01");
    GstrSwapFoodGroupNo = QStringLiteral("2");
    // 3 differs from the 2 sets on the bill, so a Number of 3 afterwards can only have come from
    // this global.
    GdouSwapPackageCount = 3;
    tcghfom->FfrmAccountDetailsForTcgh = nullptr;
    tcghfom->FfrmTakeAwayForTcgh = &counter;
    ScriptedResponder script;
    script.expectModal(QStringLiteral("tcghfom"), [&](TForm& f) {
        // No row is picked first; the group has a single alternative, and the button takes it.
        static_cast<Ttcghfom&>(f).bjz->click();
        return f.ModalResult;
    });
    Dialogs::showModal(*tcghfom);
    EXPECT_EQ(counter.reloads, 1);
    auto line = lines(QStringLiteral("zj = ?"), {counter.line});
    EXPECT_EQ(line->fieldString(QStringLiteral("ProductName")), QStringLiteral("鱼香肉丝(套)"));
    EXPECT_EQ(line->fieldDouble(QStringLiteral("Number")), 3);
    delete tcghfom;
    tcghfom = nullptr;
}

// GoogleTest runs a TEST_P only through an instantiation such as this one. The plain TEST above
// needs no database and stays outside it.
PELLAGO_ON_BOTH_ENGINES(SetMealSwapTest);

} // namespace
