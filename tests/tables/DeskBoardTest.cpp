/*
 * Checks the table board without widgets: loading table records, building captions, filling the
 * status pane, enabling function keys and listing by state or class. The board keeps a record per
 * table in memory and a separate list of displayed items; GetLstvData finds a record by table
 * number and GetLstvItemsfromLstvData turns it into an index in that list. loadDeskAccount has to
 * come first, and several tests then change the database behind the board's back to show which
 * results come from memory and which from a fresh query.
 */
#include "DeskBoard.h"

#include "DeskCaption.h"
#include "DeskFixture.h"
#include "GlobalVal.h"
#include "untDataBase.h"

namespace {

// Captions show the time part alone, 18:05:09, while the status pane shows the full text.
const QString Opened = QStringLiteral("2024-03-01 18:05:09");

// Five tables chosen as counterexamples to one another: occupied with open and settled lines,
// free, settled, a class differing from another in letter case alone, and occupied without a bill.
class DeskBoardTest : public DeskDbTest
{
protected:
    void SetUp() override
    {
        DeskDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        addDesk(QStringLiteral("0001"), QStringLiteral("大厅一号"), 1, QStringLiteral("00015"), Opened,
                QStringLiteral("大厅"));
        // The two open lines come to 38.45 x 2 + 23.275 x 2 = 76.90 + 46.55 = 123.45. The next two
        // are settled, and one of them belongs to the previous bill, so a wrong filter would show
        // up in the total.
        addLine(QStringLiteral("0001"), QStringLiteral("00015"), QStringLiteral("宫保鸡丁"), "38.45", 2, 0);
        addLine(QStringLiteral("0001"), QStringLiteral("00015"), QStringLiteral("米饭"), "23.275", 2, 0);
        addLine(QStringLiteral("0001"), QStringLiteral("00015"), QStringLiteral("已结菜"), "99", 1, 1);
        addLine(QStringLiteral("0001"), QStringLiteral("00014"), QStringLiteral("上一单"), "50", 1, 1);
        addDesk(QStringLiteral("0002"), QStringLiteral("大厅二号"), 0, {}, {}, QStringLiteral("大厅"));
        addDesk(QStringLiteral("0003"), QStringLiteral("贵宾一号"), 4, QStringLiteral("00032"), Opened,
                QStringLiteral("VIP"));
        addLine(QStringLiteral("0003"), QStringLiteral("00032"), QStringLiteral("已结菜"), "80", 1, 1, 2);
        addDesk(QStringLiteral("0004"), QStringLiteral("小写区"), 0, {}, {}, QStringLiteral("vip"));
        // Occupied without an opening time and without a bill number; another table's stray lines have none.
        addDesk(QStringLiteral("0005"), QStringLiteral("五号"), 1);
        addLine(QStringLiteral("0009"), QString(), QStringLiteral("别桌的菜"), "10", 1, 0);
    }

    // Goes from table number to record to displayed item, so the table must be in the current
    // listing. A missing one is reported, and the index is raised to 0 to avoid reading at -1.
    const TDeskItem& item(const QString& serial)
    {
        const int index = board.GetLstvItemsfromLstvData(board.GetLstvData(serial));
        EXPECT_GE(index, 0) << serial.toStdString();
        return board.items()[std::max(0, index)];
    }
    // Does what choosing a tile does: finds its index and refreshes the pane. On failure the
    // caller gets an empty status after the message has been reported.
    TDeskStatus select(const QString& serial)
    {
        auto status =
            board.RefreshLstvtoRightStatus2(board.GetLstvItemsfromLstvData(board.GetLstvData(serial)));
        EXPECT_TRUE(status.ok()) << status.message().toStdString();
        return status.valueOr({});
    }

    TDeskBoard board;
};

TEST_P(DeskBoardTest, LoadsRecordsAndCaptions)
{
    // Has to happen before loading, as the rule that a discount of 0 becomes 1 is applied while
    // the record is read.
    ASSERT_TRUE(ExecSql(QStringLiteral("UPDATE zzgl SET CurDiscounted = 0 WHERE SerialNumber = ?"),
                        {QStringLiteral("0002")}));
    ASSERT_TRUE(board.loadDeskAccount().ok());
    ASSERT_EQ(board.FLstvDataList.count(), 5);
    EXPECT_EQ(board.FLstvDataList.at(0)->strSerialNumber, QStringLiteral("0001"));
    EXPECT_EQ(board.FLstvDataList.at(4)->strSerialNumber, QStringLiteral("0005"));

    // Surrounding blanks are ignored in the lookup.
    PLstvData first = board.GetLstvData(QStringLiteral("  0001 "));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->strOddNumbers, QStringLiteral("00015"));
    EXPECT_EQ(first->intGuestNumber, 4);
    EXPECT_EQ(first->douCurDiscounted, 1.0);
    EXPECT_EQ(board.GetLstvData(QStringLiteral("0002"))->douCurDiscounted, 1.0); // 0 loads as 1
    EXPECT_EQ(board.GetLstvData(QStringLiteral("0099")), nullptr);
    // What follows the bar does not matter, and the number is found without its leading zeros: 3
    // leads to 0003.
    EXPECT_EQ(board.GetLstvDataFromLstvCaption(QStringLiteral("3|x")),
              board.GetLstvData(QStringLiteral("0003")));

    // Open lines only (76.90 + 46.55): the settled line and the previous bill do not count.
    EXPECT_EQ(item(QStringLiteral("0001")).caption, QStringLiteral("0001|大厅一号\r\n18:05:09    ￥123.45"));
    EXPECT_EQ(item(QStringLiteral("0001")).flag, 1);
    // A settled table shows number and name alone, although it has a bill and an opening time.
    EXPECT_EQ(item(QStringLiteral("0003")).caption, QStringLiteral("0003|贵宾一号"));
    // Without an opening time the second line starts with the gap that normally follows it. The 10
    // of table 0009's stray line is not added.
    EXPECT_EQ(item(QStringLiteral("0005")).caption, QStringLiteral("0005|五号\r\n    ￥0"));

    ASSERT_TRUE(board.loadDeskAccount().ok()); // a second call keeps the records
    // Compares addresses: callers hold on to PLstvData pointers, which a repeated load must not
    // invalidate.
    EXPECT_EQ(board.GetLstvData(QStringLiteral("0001")), first);
}

TEST_P(DeskBoardTest, StatusPaneOfAnOccupiedTable)
{
    ASSERT_TRUE(board.loadDeskAccount().ok());
    const TDeskStatus status = select(QStringLiteral("0001"));
    EXPECT_EQ(status.desk, QStringLiteral("0001|大厅一号"));
    EXPECT_EQ(status.state, QStringLiteral("占用"));
    EXPECT_EQ(status.guests, QStringLiteral("4"));
    EXPECT_EQ(status.oddNumbers, QStringLiteral("00015"));
    EXPECT_EQ(status.startTime, Opened);
    EXPECT_TRUE(status.detailsVisible);
    ASSERT_EQ(status.lines.size(), 2);
    EXPECT_EQ(status.lines[0].productName, QStringLiteral("宫保鸡丁"));
    EXPECT_EQ(status.lines[0].quantity, QStringLiteral("2"));
    EXPECT_EQ(status.lines[0].amount, QStringLiteral("76.90"));
    EXPECT_EQ(status.lines[1].amount, QStringLiteral("46.55"));
    // Sum of the quantities, 2 + 2, not the number of lines.
    EXPECT_EQ(status.numbers, QStringLiteral("4"));
    EXPECT_EQ(status.moneys, QStringLiteral("123.45"));
    EXPECT_EQ(status.paidIns, QStringLiteral("123.45"));
    EXPECT_EQ(status.search, QStringLiteral("0001"));
    EXPECT_TRUE(status.keys.sbtnCheckOut);
    EXPECT_FALSE(status.keys.SpeedButtonClearA); // one open line keeps clearing disabled
}

// An empty bill number matches other rows with an empty one, so lines cannot be picked by bill
// number alone; the table number has to agree as well.
TEST_P(DeskBoardTest, StatusPaneShowsNoLinesOfAnotherBill)
{
    ASSERT_TRUE(board.loadDeskAccount().ok());
    const TDeskStatus noBill = select(QStringLiteral("0005"));
    EXPECT_TRUE(noBill.lines.isEmpty()); // the stray line of table 0009 has the same empty bill number
    EXPECT_EQ(noBill.moneys, QStringLiteral("0"));
    EXPECT_TRUE(noBill.keys.SpeedButtonClearA); // occupied without open lines

    const TDeskStatus free = select(QStringLiteral("0002"));
    EXPECT_EQ(free.state, QStringLiteral("空闲"));
    EXPECT_FALSE(free.detailsVisible);
    EXPECT_TRUE(free.lines.isEmpty());
    EXPECT_TRUE(free.keys.SpeedButtonOA);
    EXPECT_TRUE(free.keys.SpeedButtonSA);
    EXPECT_FALSE(free.keys.SpeedButtonBackMoney);
}

TEST_P(DeskBoardTest, NothingSelected)
{
    ASSERT_TRUE(board.loadDeskAccount().ok());
    auto status = board.RefreshLstvtoRightStatus2(-1);
    ASSERT_TRUE(status.ok());
    EXPECT_TRUE(status.value().desk.isEmpty());
    // Tables 0002 and 0004 are free, which is enough for a reservation. Members not named in the
    // initializer keep their defaults, so this compares the complete set of keys.
    EXPECT_TRUE(status.value().keys == (TFunctionKeys{.SpeedButtonSA = true}));

    // The records are not loaded again, yet the result changes: whether a free table exists is
    // asked of the database.
    ASSERT_TRUE(ExecSql(QStringLiteral("UPDATE zzgl SET Flag = 1")));
    status = board.RefreshLstvtoRightStatus2(-1);
    ASSERT_TRUE(status.ok());
    EXPECT_TRUE(status.value().keys == TFunctionKeys{}); // no free table: no reservation either
}

TEST_P(DeskBoardTest, AntiCheckoutNeedsTheSettingAndSettledLines)
{
    ASSERT_TRUE(board.loadDeskAccount().ok());
    // The key depends on this global as well as on settled lines, so it is switched on here and
    // off again at the end to see both sides.
    GintIsAntiSettlement = 1;
    EXPECT_TRUE(select(QStringLiteral("0003")).keys.SpeedButtonBackMoney);
    EXPECT_TRUE(select(QStringLiteral("0003")).keys.SpeedButtonClearA);
    // A free table with settled lines of an earlier bill.
    ASSERT_TRUE(ExecSql(QStringLiteral("UPDATE xsmx SET SerialNumber = ? WHERE OddNumbers = ?"),
                        {QStringLiteral("0002"), QStringLiteral("00014")}));
    EXPECT_TRUE(select(QStringLiteral("0002")).keys.SpeedButtonBackMoney);
    EXPECT_FALSE(select(QStringLiteral("0004")).keys.SpeedButtonBackMoney);
    GintIsAntiSettlement = 0;
    EXPECT_FALSE(select(QStringLiteral("0003")).keys.SpeedButtonBackMoney);
}

TEST_P(DeskBoardTest, ListingByStateAndClass)
{
    ASSERT_TRUE(board.loadDeskAccount().ok());
    // Reduces the displayed items to their table numbers in display order, so content and order
    // are checked together.
    auto serials = [this] {
        QStringList list;
        for (const TDeskItem& item : board.items())
            list.append(GetSerialNumberFromLstv(item.caption));
        return list.join(u',');
    };
    ASSERT_TRUE(board.ListDesksByFlag(QStringLiteral("1")).ok());
    EXPECT_EQ(serials(), QStringLiteral("0001,0005"));
    EXPECT_EQ(board.classStripColor(), ClassStripLoadedColor);
    ASSERT_TRUE(board.ListDesksByFlag(QString()).ok());
    EXPECT_EQ(serials(), QStringLiteral("0001,0002,0003,0004,0005"));
    // A flag that is not a plain number is refused, and the list is emptied rather than left
    // showing the previous result.
    EXPECT_FALSE(board.ListDesksByFlag(QStringLiteral("1 OR 1=1")).ok());
    EXPECT_TRUE(board.items().isEmpty());

    // Class names are matched exactly: Latin capitals are not folded.
    ASSERT_TRUE(board.ShowDeskClass(QStringLiteral("VIP")).ok());
    EXPECT_EQ(serials(), QStringLiteral("0003"));
    EXPECT_EQ(board.classStripColor(), ClassStripFilterColor);
    ASSERT_TRUE(board.ShowDeskClass(QStringLiteral("vip")).ok());
    EXPECT_EQ(serials(), QStringLiteral("0004"));
    // The quotes are part of the name looked for; no class is called that, so the listing succeeds
    // with no tables.
    ASSERT_TRUE(board.ShowDeskClass(QStringLiteral("大厅' OR '1'='1")).ok());
    EXPECT_TRUE(board.items().isEmpty());

    ASSERT_TRUE(InsertRecord(QStringLiteral("zzfl"), {QStringLiteral("DeskClass")}, {QStringLiteral("VIP")}));
    ASSERT_TRUE(
        InsertRecord(QStringLiteral("zzfl"), {QStringLiteral("DeskClass")}, {QStringLiteral("大厅")}));
    board.loadDeskType();
    EXPECT_EQ(board.deskClasses(), (QStringList{QStringLiteral("VIP"), QStringLiteral("大厅")}));
}

// Changes a table directly in the database, as another till would, and checks when the record in
// memory follows.
TEST_P(DeskBoardTest, NetworkEditionReloadsFromTheDatabase)
{
    ASSERT_TRUE(board.loadDeskAccount().ok());
    PLstvData second = board.GetLstvData(QStringLiteral("0002"));
    ASSERT_TRUE(ExecSql(QStringLiteral("UPDATE zzgl SET Flag = 1, Status = ?, OddNumbers = ?, StartTime = ?, "
                                       "Conflict = 2 WHERE SerialNumber = ?"),
                        {QStringLiteral("占用"), QStringLiteral("00021"), Opened, QStringLiteral("0002")}));
    addLine(QStringLiteral("0002"), QStringLiteral("00021"), QStringLiteral("茶"), "5", 1, 0);

    // The single-machine edition keeps what the writers put into the record.
    board.refreshDeskAccount(second);
    EXPECT_EQ(second->intFlag, 0);

    setNetworkEdition(QStringLiteral("001"));
    // In the network edition, selecting the table reads its row again. The update goes into the
    // existing record, so the pointer taken earlier shows the new values, and caption and state of
    // the displayed item follow.
    const TDeskStatus status = select(QStringLiteral("0002"));
    EXPECT_EQ(second->intFlag, 1);
    EXPECT_EQ(second->intConflict, 2);
    EXPECT_EQ(status.paidIns, QStringLiteral("5"));
    EXPECT_EQ(item(QStringLiteral("0002")).caption, QStringLiteral("0002|大厅二号\r\n18:05:09    ￥5"));
    EXPECT_EQ(item(QStringLiteral("0002")).flag, 1);

    // A row that disappeared leaves the record as it was.
    ASSERT_TRUE(ExecSql(QStringLiteral("DELETE FROM zzgl WHERE SerialNumber = ?"), {QStringLiteral("0002")}));
    board.refreshDeskAccount(second);
    EXPECT_EQ(second->strOddNumbers, QStringLiteral("00021"));
}

TEST_P(DeskBoardTest, ATableAddedLaterHasNoRecordAndTouchesNoOther)
{
    ASSERT_TRUE(board.loadDeskAccount().ok());
    // Shares bill number 00015 with table 0001 on purpose: a lookup by bill alone would show that
    // table's lines here.
    addDesk(QStringLiteral("0006"), QStringLiteral("新桌"), 1, QStringLiteral("00015"), Opened);
    ASSERT_TRUE(board.ListDesksByFlag(QString()).ok());
    int index = -1;
    // The table has no record, so its position must be found through the caption instead of
    // GetLstvData.
    for (int i = 0; i < board.items().size(); ++i)
        if (board.items()[i].caption.startsWith(QStringLiteral("0006|")))
            index = i;
    ASSERT_GE(index, 0);
    EXPECT_EQ(board.GetLstvDataFromLstvCaption(board.items()[index].caption), nullptr);
    auto status = board.RefreshLstvtoRightStatus2(index);
    ASSERT_TRUE(status.ok());
    EXPECT_EQ(status.value().desk, QStringLiteral("0006|新桌"));
    EXPECT_TRUE(status.value().lines.isEmpty()); // not the lines of table 0001's bill
    // Without a record no key is enabled, not even reserving, which is allowed when nothing is
    // selected.
    EXPECT_TRUE(status.value().keys == TFunctionKeys{});
    EXPECT_EQ(board.EnabledFunctionKeysStatus(nullptr), TFunctionKeys{});
}

TEST_P(DeskBoardTest, SetLstvDataStateChangesMemoryOnly)
{
    ASSERT_TRUE(board.loadDeskAccount().ok());
    PLstvData second = board.GetLstvData(QStringLiteral("0002"));
    board.SetLstvDataState(second, 1, 3, 6, QStringLiteral("占用"), QStringLiteral("00023"),
                           QStringLiteral("生日"), QStringLiteral("07"), Opened);
    EXPECT_EQ(second->intFlag, 1);
    EXPECT_EQ(second->intWaterNo, 3);
    EXPECT_EQ(second->intGuestNumber, 6);
    EXPECT_EQ(second->strOddNumbers, QStringLiteral("00023"));
    EXPECT_EQ(second->strGuestInfo, QStringLiteral("生日"));
    EXPECT_EQ(second->strServicerNo, QStringLiteral("07"));
    EXPECT_EQ(second->strStartTime, Opened);
    // The row still says free: storing the new state is left to the caller. The fallback of -1
    // keeps a failed query from looking like that 0.
    EXPECT_EQ(GetFieldInteger(QStringLiteral("SELECT Flag FROM zzgl WHERE SerialNumber = ?"),
                              {QStringLiteral("0002")}, QStringLiteral("Flag"))
                  .valueOr(-1),
              0);
    // A null record, as the lookup gives for an unknown table, must be accepted without a crash.
    board.SetLstvDataState(nullptr, 1, 1, 1, {}, {}, {}, {}, {});
}

PELLAGO_ON_BOTH_ENGINES(DeskBoardTest);

} // namespace
