#include "DeskLock.h"

#include "BoardOperations.h"
#include "DeskBoard.h"
#include "DbConnection.h"
#include "DeskFixture.h"
#include "GlobalVal.h"
#include "OtherTill.h"
#include "untDataBase.h"

#include <QTest>
#include <QThread>

#include <latch>

namespace {

class DeskLockTest : public DeskDbTest
{
protected:
    void SetUp() override
    {
        DeskDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        addDesk(QStringLiteral("0001"), QStringLiteral("大厅一号"), 1, QStringLiteral("00011"));
        ASSERT_TRUE(board.loadDeskAccount().ok());
        desk = board.GetLstvData(QStringLiteral("0001"));
        ASSERT_NE(desk, nullptr);
    }

    int rowConflict()
    {
        return GetFieldInteger(QStringLiteral("SELECT Conflict FROM zzgl WHERE SerialNumber = ?"),
                               {QStringLiteral("0001")}, QStringLiteral("Conflict"))
            .valueOr(-1);
    }
    void setRowConflict(int machine)
    {
        ASSERT_TRUE(ExecSql(QStringLiteral("UPDATE zzgl SET Conflict = ? WHERE SerialNumber = ?"),
                            {machine, QStringLiteral("0001")}));
    }

    // The other till takes the table for its machine, on its own connection.
    void holdAs(OtherTill& till, int machine)
    {
        ResultOf<bool> held = false;
        till.run([&] { held = TryLockDesk(QStringLiteral("0001"), machine); });
        ASSERT_TRUE(held.ok()) << held.message().toStdString();
        ASSERT_TRUE(held.value());
    }

    // Ended connections leave the server a moment later; until then their session locks still stand.
    bool endedSessionsGone()
    {
        return engine() != DbEngine::PostgreSQL
            || QTest::qWaitFor([] { return !DeskHolderLives(QStringLiteral("0001")).valueOr(true); }, 10000);
    }

    TDeskBoard board;
    PLstvData desk = nullptr;
};

TEST_P(DeskLockTest, SingleMachineEditionNeverWritesTheLock)
{
    setRowConflict(7);
    EXPECT_TRUE(LockDesk(desk).ok());
    EXPECT_TRUE(UnlockDesk(desk).ok());
    EXPECT_EQ(rowConflict(), 7);
    EXPECT_EQ(desk->intConflict, 0);
    EXPECT_EQ(GetDeskConflict(desk).valueOr(-1), 7); // still read in both editions
}

TEST_P(DeskLockTest, LocksAndUnlocksForThisMachine)
{
    setNetworkEdition(QStringLiteral("010"));
    ASSERT_TRUE(LockDesk(desk).ok());
    EXPECT_EQ(rowConflict(), 10);
    EXPECT_EQ(desk->intConflict, 10);
    EXPECT_FALSE(DeskHeldByOther(desk->intConflict));
    EXPECT_TRUE(LockDesk(desk).ok()); // taking one's own lock again
    ASSERT_TRUE(UnlockDesk(desk).ok());
    EXPECT_EQ(rowConflict(), 0);
    EXPECT_EQ(desk->intConflict, 0);
}

TEST_P(DeskLockTest, AnotherTillsLockRefusesAndStays)
{
    setNetworkEdition(QStringLiteral("001"));
    OtherTill other;
    holdAs(other, 2);
    Result locked = LockDesk(desk);
    ASSERT_FALSE(locked.ok());
    EXPECT_EQ(locked.message(), QStringLiteral("此桌帐正在被其他前台操作,现在不能操作!"));
    EXPECT_EQ(desk->intConflict, 0); // the database did not change, so neither does the record
    EXPECT_TRUE(UnlockDesk(desk).ok());
    EXPECT_EQ(rowConflict(), 2); // the other till keeps its lock
    EXPECT_TRUE(DeskHeldByOther(GetDeskConflict(desk).valueOr(0)));
}

TEST_P(DeskLockTest, BadInputIsRefusedOrIgnored)
{
    setNetworkEdition(QStringLiteral("0a1"));
    EXPECT_FALSE(LockDesk(desk).ok());
    EXPECT_EQ(rowConflict(), 0);
    EXPECT_EQ(desk->intConflict, 0);

    setNetworkEdition(QStringLiteral("001"));
    EXPECT_TRUE(LockDesk(nullptr).ok());
    EXPECT_TRUE(UnlockDesk(nullptr).ok());
    EXPECT_EQ(GetDeskConflict(nullptr).valueOr(-1), 0);

    TLstvData gone;
    gone.strSerialNumber = QStringLiteral("0099");
    EXPECT_FALSE(LockDesk(&gone).ok()); // no row: nothing was locked
    EXPECT_EQ(gone.intConflict, 0);
    EXPECT_EQ(GetDeskConflict(&gone).valueOr(-1), 0);
    // A quote in the number is a value, not a statement.
    gone.strSerialNumber = QStringLiteral("0001' OR '1'='1");
    EXPECT_FALSE(LockDesk(&gone).ok());
    EXPECT_EQ(rowConflict(), 0);
}

TEST_P(DeskLockTest, TwoTillsRacingForOneTableNeverBothWin)
{
    constexpr int Rounds = 20;
    for (int round = 0; round < Rounds; ++round) {
        ASSERT_TRUE(endedSessionsGone()) << "round " << round;
        setRowConflict(0);
        std::latch start(2);
        std::latch tried(2);
        ResultOf<bool> results[2] = {false, false};
        QThread* tills[2];
        for (int till = 0; till < 2; ++till) {
            // Each worker thread has its own connection: two tills on one database. Both live until both have
            // tried: a till whose session has ended holds nothing.
            tills[till] = QThread::create([&, till] {
                start.arrive_and_wait();
                results[till] = TryLockDesk(QStringLiteral("0001"), till + 1);
                tried.arrive_and_wait();
            });
            tills[till]->start();
        }
        for (QThread* till : tills) {
            ASSERT_TRUE(till->wait(30000));
            delete till;
        }
        ASSERT_TRUE(results[0].ok()) << results[0].message().toStdString();
        ASSERT_TRUE(results[1].ok()) << results[1].message().toStdString();
        ASSERT_NE(results[0].value(), results[1].value()) << "round " << round;
        EXPECT_EQ(rowConflict(), results[0].value() ? 1 : 2);
    }
}

TEST_P(DeskLockTest, ATillThatDiedHoldingTheTableHoldsItNoLonger)
{
    setNetworkEdition(QStringLiteral("001"));
    OtherTill other;
    holdAs(other, 2);
    EXPECT_EQ(LockDesk(desk).message(), DeskHeldMessage()) << "refused while the other till lives";
    EXPECT_TRUE(DeskHeldByOtherTill(QStringLiteral("0001"), 2).valueOr(false));

    other.die();
    EXPECT_EQ(rowConflict(), 2) << "the dead till's number stays on the board";
    if (engine() == DbEngine::PostgreSQL) {
        // Its session has ended, and with it the lock: the board's held test passes and the table is taken.
        EXPECT_FALSE(DeskHeldByOtherTill(QStringLiteral("0001"), 2).valueOr(true));
        ASSERT_TRUE(LockDesk(desk).ok());
        EXPECT_EQ(rowConflict(), 1);
        EXPECT_EQ(desk->intConflict, 1);
        // Now this till holds it, for real: another one is refused.
        OtherTill third;
        ResultOf<bool> taken = true;
        third.run([&] { taken = TryLockDesk(QStringLiteral("0001"), 3); });
        EXPECT_TRUE(taken.ok() && !taken.value());
        ASSERT_TRUE(UnlockDesk(desk).ok());
        third.run([&] { taken = TryLockDesk(QStringLiteral("0001"), 3); });
        EXPECT_TRUE(taken.ok() && taken.value()) << "the lock went with the release";
    } else {
        // Nothing tells whether the holder of a file's lock lives: the table waits for that machine's login.
        EXPECT_EQ(LockDesk(desk).message(), DeskHeldMessage());
    }
}

TEST_P(DeskLockTest, ALoginFreesTheTablesLeftUnderItsOwnNumber)
{
    ASSERT_TRUE(InsertRecord(QStringLiteral("zzgl"), {QStringLiteral("SerialNumber"), QStringLiteral("Conflict")},
                             {QStringLiteral("0002"), 3}));
    setRowConflict(2);
    // The single-machine edition never writes the lock.
    GstrMachineNo = QStringLiteral("002");
    ASSERT_TRUE(ReleaseOwnDeskLocks().ok());
    EXPECT_EQ(rowConflict(), 2);

    setNetworkEdition(QStringLiteral("002"));
    ASSERT_TRUE(ReleaseOwnDeskLocks().ok());
    EXPECT_EQ(rowConflict(), 0);
    EXPECT_EQ(GetFieldInteger(QStringLiteral("SELECT Conflict FROM zzgl WHERE SerialNumber = ?"),
                              {QStringLiteral("0002")}, QStringLiteral("Conflict"))
                  .valueOr(-1),
              3)
        << "another machine's lock stays";
    GstrMachineNo = QStringLiteral("00a");
    EXPECT_TRUE(ReleaseOwnDeskLocks().ok()) << "a number that is none holds nothing";
}

PELLAGO_ON_BOTH_ENGINES(DeskLockTest);

} // namespace
