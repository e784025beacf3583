/*
 * Checks reserving a desk at three levels: the date and time guards alone, ScheduleDeskAccount
 * against the database, and the reservation dialog over a loaded board. A reservation that
 * succeeds has to show in the in-memory TLstvData, in the desk's zzgl row and in a new ydjl row; a
 * refused one has to leave them as they were. The fixture seeds a desk and a waiter and pins the
 * clock, so the expected times follow from a fixed now. The dialog fixture builds on it and works
 * the form through scripted modal runs. One test races a reservation against an opening on two
 * threads.
 */
#include "ScheduleAccount.h"
#include "wnScheduleAccount.h"

#include "BoardOperations.h"
#include "Clock.h"
#include "DeskBoard.h"
#include "DeskFixture.h"
#include "DeskLock.h"
#include "GlobalVal.h"
#include "OpenAccount.h"
#include "OtherTill.h"
#include "ScriptedResponder.h"
#include "untDataBase.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTest>
#include <QThread>

#include <latch>

namespace {

QDateTime at(int y, int m, int d, int h, int min, int s, int ms = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s, ms));
}

TEST(HoldUntilGuards, ProposalAndGuardsTakeTheDateAndTimeTogether)
{
    // Noon itself still belongs to the morning: at 12:00:00 the proposal is 12:00:00, and one
    // second later it moves on to 18:00:00.
    EXPECT_EQ(ProposedHoldTime(at(2024, 3, 2, 11, 30, 0)), QStringLiteral("12:00:00"));
    EXPECT_EQ(ProposedHoldTime(at(2024, 3, 2, 12, 0, 0)), QStringLiteral("12:00:00"));
    EXPECT_EQ(ProposedHoldTime(at(2024, 3, 2, 12, 0, 1)), QStringLiteral("18:00:00"));
    // 2024 is a leap year, so February ends on the 29th; a date that already is the last of its
    // month maps to itself.
    EXPECT_EQ(LastDayOfMonth(QDate(2024, 2, 10)), QDate(2024, 2, 29));
    EXPECT_EQ(LastDayOfMonth(QDate(2024, 12, 31)), QDate(2024, 12, 31));

    // The half second matters. A hold time of 15:00:00 lies before 15:00:00.500, yet the case
    // below expects it to be kept, so the guard has to compare in whole seconds.
    const QDateTime now = at(2024, 3, 2, 15, 0, 0, 500);
    struct Case
    {
        QDate date;
        const char* time;
        QDate guardedDate;
        const char* guardedTime;
    } cases[] = {
        {QDate(2024, 3, 3), "12:00:00", QDate(2024, 3, 3), "12:00:00"}, // tomorrow noon, whatever the hour
        {QDate(2024, 3, 3), "00:00:00", QDate(2024, 3, 3), "00:00:00"},
        {QDate(2024, 3, 2), "16:00:00", QDate(2024, 3, 2), "16:00:00"}, // later today
        {QDate(2024, 3, 2), "15:00:00", QDate(2024, 3, 2), "15:00:00"}, // now, to the second
        {QDate(2024, 3, 2), "12:00:00", QDate(2024, 3, 2), "15:00:00"}, // earlier today: now
        {QDate(2024, 3, 2), "14:59:59", QDate(2024, 3, 2), "15:00:00"},
        {QDate(2024, 3, 1), "18:00:00", QDate(2024, 3, 31), "18:00:00"}, // yesterday: end of the month
        {QDate(2023, 12, 31), "23:00:00", QDate(2024, 3, 31), "23:00:00"},
        {QDate(2024, 3, 2), "29:75:00", QDate(2024, 3, 2), "29:75:00"}, // no time: left, refused on storing
        {QDate(2024, 3, 2), "1:00:00", QDate(2024, 3, 2), "1:00:00"},   // unfinished: left
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date.toString(Qt::ISODate).toStdString() + " " + c.time);
        // The time is guarded against the date GuardHoldDate returned, not the one entered. For
        // 2024-03-01 18:00:00 the date first becomes 2024-03-31, and on that day 18:00:00 is still
        // ahead and stays.
        const QDate date = GuardHoldDate(c.date, now);
        EXPECT_EQ(date, c.guardedDate);
        EXPECT_EQ(GuardHoldTime(date, QString::fromLatin1(c.time), now), QString::fromLatin1(c.guardedTime));
    }
    // Hours or minutes out of range, a blank inside the text and an empty text give no time, while
    // blanks around a complete time are ignored.
    EXPECT_FALSE(HoldTimeOf(QStringLiteral("29:75:00")));
    EXPECT_FALSE(HoldTimeOf(QStringLiteral("1 :00:00")));
    EXPECT_FALSE(HoldTimeOf(QStringLiteral("")));
    EXPECT_EQ(HoldTimeOf(QStringLiteral(" 23:59:59 ")), QTime(23, 59, 59));
    EXPECT_EQ(RetentionTimeOf(QDate(2015, 7, 31), QStringLiteral("18:00:00 ")),
              QStringLiteral("2015-07-31 18:00:00"));
}

// Fixture with one free desk, 0003, whose row carries bill number 00032, and one waiter. data is
// the in-memory copy of that desk which the tests pass to ScheduleDeskAccount; it has to change on
// success and stay as it was on a refusal.
class ScheduleAccountTest : public DeskDbTest
{
protected:
    void SetUp() override
    {
        DeskDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        GboolUploading = false;
        // Now is 2015-07-21 10:15:00 for the whole test, so the hold date of 31 July in input()
        // lies ahead and 20 July counts as past.
        Clock::setFixed(at(2015, 7, 21, 10, 15, 0));
        ASSERT_TRUE(InsertRecord(QStringLiteral("fwy"), {QStringLiteral("JobNo"), QStringLiteral("User")},
                                 {QStringLiteral("0007"), QStringLiteral("小李")}));
        data = addDeskRecord(QStringLiteral("0003"), QStringLiteral("大厅三号"), DeskState::Free,
                             QStringLiteral("00032"));
        // Differs from the name of the seeded waiter, so a test can tell a replaced name from one
        // left standing.
        data.strServicerName = QStringLiteral("老王");
    }

    // A request that is accepted unless a test alters it. Its values still need tidying on the way
    // in: waiter 7 has to become 0007, and the blanks around the guest info and after the
    // scheduled time have to go before they are stored.
    TScheduleInput input(const QString& guests = QStringLiteral("6"),
                         const QString& servicer = QStringLiteral("7"))
    {
        TScheduleInput in;
        in.guestNumber = guests;
        in.servicerNo = servicer;
        in.guestInfo = QStringLiteral(" 王先生 ");
        in.scheduledTime = Clock::nowText() + u' ';
        in.holdDate = QDate(2015, 7, 31);
        in.holdTime = QStringLiteral("18:00:00");
        return in;
    }
    std::unique_ptr<TQuery> deskRow()
    {
        return query(QStringLiteral("select * from zzgl where SerialNumber = '0003'"));
    }
    std::unique_ptr<TQuery> reservations()
    {
        return query(QStringLiteral("select * from ydjl where DeskNo = '0003' order by zj"));
    }
    // Nothing of a refused reservation is left: the row, its record and ydjl as they were.
    void expectUntouched(const TLstvData& before, int rowFlag = DeskState::Free,
                         const QString& rowBill = QStringLiteral("00032"))
    {
        // The defaults describe 0003 as SetUp left it. Where another till has changed the row, the
        // test passes that till's flag and bill number, because those have to survive the refusal.
        auto row = deskRow();
        EXPECT_EQ(row->fieldInteger(QStringLiteral("Flag")), rowFlag);
        EXPECT_EQ(row->fieldString(QStringLiteral("OddNumbers")), rowBill);
        EXPECT_TRUE(row->fieldString(QStringLiteral("RetentionTime")).isEmpty());
        EXPECT_TRUE(reservations()->isEmpty());
        // before is a copy taken ahead of the refused call, so a record changed too early, ahead
        // of the refusal, shows up here.
        EXPECT_EQ(data.intFlag, before.intFlag);
        EXPECT_EQ(data.strRetentionTime, before.strRetentionTime);
        EXPECT_EQ(data.strServicerNo, before.strServicerNo);
    }

    TLstvData data;
};

TEST_P(ScheduleAccountTest, ReservesAndTheOpeningFindsItsRow)
{
    ASSERT_TRUE(ScheduleDeskAccount(data, input()).ok());

    EXPECT_EQ(data.intFlag, DeskState::Reserved);
    EXPECT_EQ(data.strStatus, QStringLiteral("预订"));
    EXPECT_EQ(data.intGuestNumber, 6);
    EXPECT_EQ(data.strGuestInfo, QStringLiteral("王先生"));
    EXPECT_EQ(data.strServicerNo, QStringLiteral("0007"));
    EXPECT_EQ(data.strServicerName, QStringLiteral("小李"));
    EXPECT_EQ(data.strScheduledTime, QStringLiteral("2015-07-21 10:15:00"));
    EXPECT_EQ(data.strRetentionTime, QStringLiteral("2015-07-31 18:00:00"));

    auto row = deskRow();
    // zzgl takes the waiter's number but not the name, which goes into data and ydjl. The bill
    // number is still the one SetUp gave the row, so reserving must not touch it.
    const std::pair<const char*, QString> columns[] = {
        {"Flag", QStringLiteral("2")},
        {"Status", QStringLiteral("预订")},
        {"GuestNumber", QStringLiteral("6")},
        {"OddNumbers", QStringLiteral("00032")},
        {"ServicerNo", QStringLiteral("0007")},
        {"ServicerName", QString()}, // not written
        {"GuestInfo", QStringLiteral("王先生")},
        {"ScheduledTime", QStringLiteral("2015-07-21 10:15:00")},
        {"RetentionTime", QStringLiteral("2015-07-31 18:00:00")},
    };
    for (const auto& [column, value] : columns)
        EXPECT_EQ(row->fieldString(QString::fromLatin1(column)), value) << column;

    auto booked = reservations();
    ASSERT_EQ(booked->recordCount(), 1);
    const std::pair<const char*, QString> values[] = {
        {"ScheduledTime", QStringLiteral("2015-07-21 10:15:00")},
        {"DeskNo", QStringLiteral("0003")},
        {"DeskName", QStringLiteral("大厅三号")},
        {"Number", QStringLiteral("6")},
        {"GuestInfo", QStringLiteral("王先生")},
        {"RetentionTime", QStringLiteral("2015-07-31 18:00:00")},
        {"ServicerNo", QStringLiteral("0007")},
        {"ServicerName", QStringLiteral("小李")},
        {"Status", QStringLiteral("预订中")},
        {"Remarks", QString()},
    };
    for (const auto& [column, value] : values)
        EXPECT_EQ(booked->fieldString(QString::fromLatin1(column)), value) << column;

    // The guests arrive: the opening marks exactly this row.
    TOpenAccountInput arrival;
    arrival.guestNumber = QStringLiteral("6");
    arrival.startTime = Clock::nowText();
    arrival.reserved = true;
    // The two times are handed over just as ScheduleDeskAccount left them in data. They are the
    // same texts ydjl holds, so the opening can be matched with its reservation, whose status
    // moves from 预订中 to 客人已到.
    arrival.scheduledTime = data.strScheduledTime;
    arrival.retentionTime = data.strRetentionTime;
    ASSERT_TRUE(OpenDeskAccount(data, arrival).ok());
    EXPECT_EQ(reservations()->fieldString(QStringLiteral("Status")), QStringLiteral("客人已到"));
}

TEST_P(ScheduleAccountTest, GuestsAndWaiter)
{
    // An empty guest field counts as 1, but a typed 0 stays 0, and 0999 is read as the number 999
    // and so keeps within the limit. An empty waiter field leaves number and name empty; " 7 " is
    // trimmed, padded to 0007 and looked up.
    struct Case
    {
        const char* guests;
        const char* servicer;
        int expectedGuests;
        const char* servicerNo;
        const char* servicerName;
    } cases[] = {
        {"", "", 1, "", ""},
        {"0", " 7 ", 0, "0007", "小李"},
        {"0999", "8", 999, "0008", "老王"}, // no such waiter: the record's name stays
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.guests);
        // The cases run on desks 0501, 0502 and 0503, so each starts from a free row and finds
        // just its own record in ydjl.
        const QString serial = QStringLiteral("05%1").arg(++n, 2, 10, QChar(u'0'));
        TLstvData desk = addDeskRecord(serial, QStringLiteral("包间"), DeskState::Free);
        desk.strServicerName = QStringLiteral("老王");
        ASSERT_TRUE(
            ScheduleDeskAccount(desk, input(QString::fromUtf8(c.guests), QString::fromUtf8(c.servicer)))
                .ok());
        EXPECT_EQ(desk.intGuestNumber, c.expectedGuests);
        EXPECT_EQ(desk.strServicerNo, QString::fromUtf8(c.servicerNo));
        EXPECT_EQ(desk.strServicerName, QString::fromUtf8(c.servicerName));
        auto booked = query(QStringLiteral("select * from ydjl where DeskNo = ?"), {serial});
        EXPECT_EQ(booked->fieldInteger(QStringLiteral("Number")), c.expectedGuests);
        EXPECT_EQ(booked->fieldString(QStringLiteral("ServicerName")), QString::fromUtf8(c.servicerName));
    }
}

// Every refusal leaves the table, its record and the reservation record as they were.
TEST_P(ScheduleAccountTest, RefusalsWriteNothing)
{
    // change spoils one thing in an otherwise valid request, so the refusal can be traced to it.
    // Guest text is not trimmed, unlike the waiter number: " 3" is refused and quoted back with
    // its blank. In 18:0:00 the minutes lack a digit, which is refused just like an impossible
    // time.
    struct Case
    {
        const char* what;
        std::function<void(TScheduleInput&)> change;
        QString refusal;
    } cases[] = {
        {"letters", [](TScheduleInput& in) { in.guestNumber = QStringLiteral("1a"); },
         QStringLiteral("1a不是数字")},
        {"blank", [](TScheduleInput& in) { in.guestNumber = QStringLiteral(" 3"); },
         QStringLiteral(" 3不是数字")},
        {"over 999", [](TScheduleInput& in) { in.guestNumber = QStringLiteral("1000"); },
         QStringLiteral("人数最大数量为999")},
        {"no time", [](TScheduleInput& in) { in.holdTime = QStringLiteral("29:75:00"); },
         ScheduleMessages::BadHoldTime},
        {"unfinished", [](TScheduleInput& in) { in.holdTime = QStringLiteral("18:0:00"); },
         ScheduleMessages::BadHoldTime},
        {"yesterday", [](TScheduleInput& in) { in.holdDate = QDate(2015, 7, 20); },
         ScheduleMessages::PastHoldDate},
    };
    const TLstvData before = data;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Built anew for each case, so that no change carries over to the next one. data on the
        // other hand is shared by the cases, since no refusal may alter it.
        TScheduleInput in = input();
        c.change(in);
        EXPECT_EQ(ScheduleDeskAccount(data, in).message(), c.refusal);
        expectUntouched(before);
    }

    // Not on the shop's tables at all.
    TLstvData missing = data;
    missing.strSerialNumber = QStringLiteral("0999");
    EXPECT_EQ(ScheduleDeskAccount(missing, input()).message(), ScheduleMessages::DeskMissing);
    // The fallback is the opposite of the expected answer, so a failed query fails the check
    // instead of passing for a result.
    EXPECT_FALSE(DeskRowExists(QStringLiteral("0999")).valueOr(true));
    EXPECT_TRUE(DeskRowExists(QStringLiteral("0003")).valueOr(false));
}

TEST_P(ScheduleAccountTest, ATableOpenedOrHeldElsewhereMeanwhileIsNotReserved)
{
    const TLstvData before = data;
    // Another till opened the table since the dialog listed it: its new bill must stay.
    ASSERT_TRUE(ExecSql(QStringLiteral("update zzgl set Flag = 1, Status = '占用', OddNumbers = '00033' "
                                       "where SerialNumber = '0003'")));
    // data still says the desk is free. The refusal therefore has to come from the row as it
    // stands now, not from the caller's copy.
    EXPECT_EQ(ScheduleDeskAccount(data, input()).message(), BoardMessages::SelectFreeToReserve);
    expectUntouched(before, DeskState::Occupied, QStringLiteral("00033"));
    EXPECT_EQ(deskRow()->fieldString(QStringLiteral("Status")), QStringLiteral("占用"));

    // Free again, but another till holds it.
    ASSERT_TRUE(ExecSql(QStringLiteral("update zzgl set Flag = 0, Status = '空闲', OddNumbers = '00032' "
                                       "where SerialNumber = '0003'")));
    setNetworkEdition(QStringLiteral("001"));
    OtherTill other;
    ResultOf<bool> held = false;
    // The lock is taken through OtherTill, so that it belongs to another till and not to the one
    // that reserves below.
    other.run([&] { held = TryLockDesk(QStringLiteral("0003"), 2); });
    ASSERT_TRUE(held.ok() && held.value());
    // Row and copy both say free again, which leaves the other till's lock as the reason for this
    // refusal.
    EXPECT_EQ(ScheduleDeskAccount(data, input()).message(), BoardMessages::SelectFreeToReserve);
    expectUntouched(before);

    // This till's own lock is no hindrance.
    ResultOf<bool> released = false;
    // The other till has to give its lock back itself before this till can take the desk with
    // LockDesk.
    other.run([&] { released = TryUnlockDesk(QStringLiteral("0003"), 2); });
    ASSERT_TRUE(released.ok() && released.value());
    ASSERT_TRUE(LockDesk(&data).ok());
    EXPECT_TRUE(ScheduleDeskAccount(data, input()).ok());
    EXPECT_EQ(deskRow()->fieldInteger(QStringLiteral("Flag")), DeskState::Reserved);
}

TEST_P(ScheduleAccountTest, AFailingReservationRowLeavesTheTableFree)
{
    const TLstvData before = data;
    // Without ydjl the reservation record cannot be written. The desk row and data must then show
    // nothing of the attempt, so a change to zzgl may not stand without its ydjl row.
    ASSERT_TRUE(ExecSql(QStringLiteral("DROP TABLE ydjl")));
    EXPECT_FALSE(ScheduleDeskAccount(data, input()).ok());
    auto row = deskRow();
    EXPECT_EQ(row->fieldInteger(QStringLiteral("Flag")), DeskState::Free);
    EXPECT_TRUE(row->fieldString(QStringLiteral("RetentionTime")).isEmpty());
    EXPECT_EQ(data.intFlag, before.intFlag);
    EXPECT_EQ(data.strServicerNo, before.strServicerNo);
}

// Till 001 reserves the table from its list while till 002 takes it and opens it, each on its own connection:
// one of them has it first, and the other never writes over it.
TEST_P(ScheduleAccountTest, ReservingAgainstOpeningOnOneTable)
{
    setNetworkEdition(QStringLiteral("001"));
    GstrWorkstationNo = QStringLiteral("009");
    constexpr int Rounds = 8;
    int reservedFirst = 0;
    for (int round = 0; round < Rounds; ++round) {
        SCOPED_TRACE(round);
        // Each round starts over from a free desk without hold times and, after the delete, from
        // an empty ydjl. Otherwise a reservation of an earlier round would upset the record counts
        // below.
        ASSERT_TRUE(ExecSql(
            QStringLiteral("update zzgl set Flag = 0, Status = '空闲', Conflict = 0, "
                           "ScheduledTime = NULL, RetentionTime = NULL where SerialNumber = '0003'")));
        ASSERT_TRUE(ExecSql(QStringLiteral("delete from ydjl")));
        // Holds both threads until the two have arrived, so the one started first gets no head
        // start.
        std::latch start(2);
        // A fresh copy per round: the reserving thread changes it on success, while data has to
        // stay the free desk for the next round.
        TLstvData reserving = data;
        // The threads write both results through references, so they may be read only after wait()
        // has returned for both.
        Result reserved = Result::success();
        Result opened = Result::success();
        QThread* reserver = QThread::create([&] {
            start.arrive_and_wait();
            reserved = ScheduleDeskAccount(reserving, input());
        });
        QThread* opener = QThread::create([&] {
            start.arrive_and_wait();
            // The board's way: take the lock, read the table, open it as it then stands.
            auto locked = TryLockDesk(QStringLiteral("0003"), 2);
            // A lock that cannot be had ends the opening as a failure, which the check after the
            // threads have finished reports with this text.
            if (!locked || !locked.value()) {
                opened = Result::failure(QStringLiteral("not locked"));
                return;
            }
            auto row = OpenQuery(QStringLiteral("select * from zzgl where SerialNumber = '0003'"));
            if (!row) {
                opened = row.result();
                return;
            }
            TLstvData desk;
            FillLstvData(desk, *row.value(), false);
            TOpenAccountInput in;
            in.guestNumber = QStringLiteral("2");
            in.startTime = Clock::nowText();
            // desk was read under the lock, so it shows who came first. If the reservation did,
            // the opening goes through as the arrival of those guests and carries their times; if
            // not, it is an ordinary opening with empty times.
            in.reserved = desk.intFlag == DeskState::Reserved;
            in.scheduledTime = desk.strScheduledTime;
            in.retentionTime = desk.strRetentionTime;
            opened = OpenDeskAccount(desk, in);
            (void)TryUnlockDesk(QStringLiteral("0003"), 2);
        });
        reserver->start();
        opener->start();
        // Joins both threads before any result is looked at. The limit of 30 seconds turns a
        // deadlock between the two connections into a failed test instead of a hang.
        // QThread::create leaves the thread object to the caller, hence the delete.
        for (QThread* till : {reserver, opener}) {
            ASSERT_TRUE(till->wait(30000));
            delete till;
        }
        // The opening has to succeed in either order, while the reservation may come too late.
        // That is why only the outcome of the reservation splits the checks that follow.
        ASSERT_TRUE(opened.ok()) << opened.message().toStdString();
        auto row = deskRow();
        EXPECT_EQ(row->fieldInteger(QStringLiteral("Flag")), DeskState::Occupied);
        EXPECT_EQ(row->fieldString(QStringLiteral("OddNumbers")), QStringLiteral("00031"));
        auto booked = reservations();
        if (reserved.ok()) {
            ++reservedFirst;
            // The opening found the reservation and kept its times.
            ASSERT_EQ(booked->recordCount(), 1);
            EXPECT_EQ(booked->fieldString(QStringLiteral("Status")), QStringLiteral("客人已到"));
            EXPECT_EQ(row->fieldString(QStringLiteral("RetentionTime")),
                      QStringLiteral("2015-07-31 18:00:00"));
        } else {
            // The opening came first: the reservation has to be refused with the usual message and
            // leave no record, no hold time and an unchanged copy.
            EXPECT_EQ(reserved.message(), BoardMessages::SelectFreeToReserve);
            EXPECT_TRUE(booked->isEmpty());
            EXPECT_TRUE(row->fieldString(QStringLiteral("RetentionTime")).isEmpty());
            EXPECT_EQ(reserving.intFlag, DeskState::Free);
        }
    }
    // Which side wins is up to the scheduler, so the number of rounds won by the reservation is
    // recorded and not asserted.
    RecordProperty("reservedFirst", reservedFirst);
}

PELLAGO_ON_BOTH_ENGINES(ScheduleAccountTest);

// The dialog over a loaded board, as the main window shows it.
class ScheduleDialogTest : public ScheduleAccountTest
{
protected:
    void SetUp() override
    {
        ScheduleAccountTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Replaces the 10:15 of the base fixture by one second past noon, where the proposed hold
        // time changes from 12:00:00 to 18:00:00.
        Clock::setFixed(at(2015, 7, 21, 12, 0, 1));
        addDesk(QStringLiteral("0004"), QStringLiteral("大厅四号"), DeskState::Occupied,
                QStringLiteral("00041"));
        addDesk(QStringLiteral("0005"), QStringLiteral("雅座"), DeskState::Free);
        // Comes after the desks are added, because the board knows what the tables held when it
        // was loaded; a desk added later is missing from it.
        ASSERT_TRUE(board.loadDeskAccount().ok());
        form.create();
        form.Ffrmmain = &board;
    }
    // Finds a child control by type and object name, and names it in the failure message if there
    // is none. ASSERT_NE cannot be used here, as it needs a function returning void.
    template <typename T> T* control(TForm& f, const char* name)
    {
        auto* c = f.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }

    // Members are destroyed in reverse order, so the form goes before the board it points to.
    TDeskBoard board;
    TfrmScheduleAccount form;
    ScriptedResponder script;
};

TEST_P(ScheduleDialogTest, TheDialogAsACashierUsesIt)
{
    form.FLstvData = board.GetLstvData(QStringLiteral("0003"));
    // This body runs inside form.ShowModal() further down. The answer to the confirmation is
    // registered before that call too, so it is ready when the last Return reserves.
    script.expectModal(QStringLiteral("frmScheduleAccount"), [&](TForm& f) {
        auto* combo = control<QComboBox>(f, "combzh");
        auto* guests = control<QLineEdit>(f, "edtGuestNumber");
        auto* servicer = control<QLineEdit>(f, "edtServicerNo");
        auto* info = control<QLineEdit>(f, "edtGuestInfo");
        auto* date = control<QDateEdit>(f, "dtpSchedule");
        auto* time = control<QLineEdit>(f, "medtSchedule");
        EXPECT_EQ(f.windowTitle(), QStringLiteral("预订管理"));
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items.append(combo->itemText(i));
        // The occupied desk 0004 is not offered, though the board has it.
        EXPECT_EQ(items, (QStringList{QStringLiteral("0003|大厅三号"), QStringLiteral("0005|雅座")}));
        EXPECT_EQ(combo->currentText(), QStringLiteral("0003|大厅三号"));
        EXPECT_EQ(guests->text(), QStringLiteral("1"));
        EXPECT_TRUE(servicer->text().isEmpty());
        EXPECT_EQ(control<QLabel>(f, "lblScheduleTimeValue")->text(), QStringLiteral("2015-07-21 12:00:01"));
        EXPECT_EQ(date->date(), QDate(2015, 7, 31));
        EXPECT_EQ(time->text(), QStringLiteral("18:00:00")); // after noon

        // The guards: yesterday goes back to the month's end; a time of day already past today becomes now,
        // while tomorrow keeps any time.
        date->setDate(QDate(2015, 7, 20));
        EXPECT_EQ(date->date(), QDate(2015, 7, 31));
        date->setDate(QDate(2015, 7, 21));
        time->setText(QStringLiteral("09:00:00"));
        EXPECT_EQ(time->text(), QStringLiteral("12:00:01"));
        date->setDate(QDate(2015, 7, 22));
        time->setText(QStringLiteral("09:00:00"));
        EXPECT_EQ(time->text(), QStringLiteral("09:00:00"));

        combo->lineEdit()->setFocus();
        QTest::keyClick(combo->lineEdit(), Qt::Key_A); // only digits reach the chooser
        EXPECT_EQ(combo->currentText(), QStringLiteral("0003|大厅三号"));
        guests->setFocus();
        guests->clear();
        control<QPushButton>(f, "b4")->click();
        control<QPushButton>(f, "b2")->click();
        control<QPushButton>(f, "bb")->click();
        // Delivers what the clicks may have left in the event queue before the text is read.
        QCoreApplication::processEvents();
        EXPECT_EQ(guests->text(), QStringLiteral("4"));
        // Return moves on from guests to waiter to guest info; in the last of these it starts the
        // reservation instead.
        QTest::keyClick(guests, Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), servicer);
        QTest::keyClicks(servicer, QStringLiteral("7"));
        QTest::keyClick(servicer, Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), info);
        info->setText(QStringLiteral("靠窗"));
        QTest::keyClick(info, Qt::Key_Return); // reserves
        EXPECT_FALSE(f.isVisible());
        return f.ModalResult;
    });
    script.expect(Dialogs::Kind::Question, ScheduleMessages::Confirm, true);
    form.ShowModal();

    EXPECT_TRUE(form.Fboolresult);
    // The form has to hand back the board's own record, not a copy, so the board shows the
    // reservation without being loaded again.
    ASSERT_EQ(form.FcurLstvData, board.GetLstvData(QStringLiteral("0003")));
    EXPECT_EQ(form.FcurLstvData->intFlag, DeskState::Reserved);
    EXPECT_EQ(form.FcurLstvData->intGuestNumber, 4);
    EXPECT_EQ(form.FcurLstvData->strServicerName, QStringLiteral("小李"));
    // Date and time are the last ones entered, 22 July and 09:00:00, not the 31 July and 18:00:00
    // the dialog proposed.
    EXPECT_EQ(form.FcurLstvData->strRetentionTime, QStringLiteral("2015-07-22 09:00:00"));
    EXPECT_EQ(deskRow()->fieldString(QStringLiteral("RetentionTime")), QStringLiteral("2015-07-22 09:00:00"));
    EXPECT_EQ(reservations()->recordCount(), 1);
    EXPECT_EQ(script.shownCaptions, QStringList{QStringLiteral("系统信息")});
}

TEST_P(ScheduleDialogTest, TheDialogRefusesAndCancels)
{
    // A table the board does not show yet.
    addDesk(QStringLiteral("0006"), QStringLiteral("新桌"), DeskState::Free);
    script.expectModal(QStringLiteral("frmScheduleAccount"), [&](TForm& f) {
        auto* combo = control<QComboBox>(f, "combzh");
        auto* guests = control<QLineEdit>(f, "edtGuestNumber");
        auto* reserve = control<QPushButton>(f, "btydqr");
        EXPECT_TRUE(combo->currentText().isEmpty()); // opened without a table
        // These are 0003, 0005 and 0006. The last was added after the board was loaded, so the
        // list has to come from the tables and not from the board.
        EXPECT_EQ(combo->count(), 3);

        guests->setText(QStringLiteral("2x")); // pasted
        reserve->click();
        EXPECT_EQ(guests->selectedText(), QStringLiteral("2x"));
        // The limit is checked as the text changes, so this message appears without a click,
        // unlike the one for 2x.
        guests->setText(QStringLiteral("1000")); // back to 1
        EXPECT_EQ(guests->text(), QStringLiteral("1"));

        // Three desks, three outcomes: 0999 is in no table and is reported missing, 0006 draws no
        // message, and 0004 is on the board but occupied and is refused as not free.
        combo->setEditText(QStringLiteral("0999"));
        reserve->click();
        combo->setEditText(QStringLiteral("0006"));
        reserve->click(); // in zzgl, not on the board: nothing said, nothing done
        combo->setEditText(QStringLiteral("0004|大厅四号"));
        reserve->click();
        EXPECT_EQ(combo->lineEdit()->selectedText(), QStringLiteral("0004|大厅四号"));
        // 0005 is free and on the board, so this click gets as far as the confirmation. Answering
        // it with No leaves the dialog open.
        combo->setCurrentIndex(combo->findText(QStringLiteral("0005|雅座")));
        reserve->click(); // answered No
        EXPECT_TRUE(f.isVisible());
        auto* time = control<QLineEdit>(f, "medtSchedule");
        time->setFocus();
        QTest::keyClick(time, Qt::Key_Escape); // cancels
        EXPECT_FALSE(f.isVisible());
        return f.ModalResult;
    });
    // Listed in the order in which the dialog raises them. The silent click on 0006 has no entry;
    // it falls between the missing desk and the occupied one.
    script.expect(Dialogs::Kind::Information, QStringLiteral("2x不是数字"));
    script.expect(Dialogs::Kind::Information, QStringLiteral("人数最大数量为999"));
    script.expect(Dialogs::Kind::Information, ScheduleMessages::DeskMissing);
    script.expect(Dialogs::Kind::Information, BoardMessages::SelectFreeToReserve);
    script.expect(Dialogs::Kind::Question, ScheduleMessages::Confirm, false);
    form.ShowModal();

    EXPECT_EQ(script.shownCaptions.first(), QStringLiteral("提示"));
    EXPECT_FALSE(form.Fboolresult);
    EXPECT_TRUE(query(QStringLiteral("select * from ydjl"))->isEmpty());
    EXPECT_EQ(query(QStringLiteral("select count(*) as n from zzgl where Flag = 2"))
                  ->fieldInteger(QStringLiteral("n")),
              0);
}

// What only the reservation itself can find: a time that is none, a table another till opened while the
// dialog was open.
TEST_P(ScheduleDialogTest, TheDialogTellsWhatTheReservationRefuses)
{
    form.FLstvData = board.GetLstvData(QStringLiteral("0005"));
    script.expectModal(QStringLiteral("frmScheduleAccount"), [&](TForm& f) {
        auto* time = control<QLineEdit>(f, "medtSchedule");
        auto* reserve = control<QPushButton>(f, "btydqr");
        // An impossible time is neither corrected on entry nor caught before the confirmation. The
        // question therefore comes first, then the refusal, and the focus goes to the time field.
        time->setText(QStringLiteral("29:75:00"));
        reserve->click();
        EXPECT_EQ(QApplication::focusWidget(), time);
        time->setText(QStringLiteral("20:00:00"));
        // Changes the table behind the board's back. The board still has 0005 as free, so the
        // dialog asks for confirmation again, and the refusal comes from the reservation's own
        // look at the row.
        EXPECT_TRUE(ExecSql(QStringLiteral("update zzgl set Flag = 1, Status = '占用', OddNumbers = '00051' "
                                           "where SerialNumber = '0005'")));
        reserve->click();
        EXPECT_TRUE(f.isVisible());
        control<QPushButton>(f, "btqx")->click();
        return f.ModalResult;
    });
    script.expect(Dialogs::Kind::Question, ScheduleMessages::Confirm, true);
    script.expect(Dialogs::Kind::Information, ScheduleMessages::BadHoldTime);
    script.expect(Dialogs::Kind::Question, ScheduleMessages::Confirm, true);
    script.expect(Dialogs::Kind::Information, BoardMessages::SelectFreeToReserve);
    form.ShowModal();

    EXPECT_FALSE(form.Fboolresult);
    // The refused reservation does not refresh the board, which still shows the desk as free,
    // while the row keeps the other till's flag and bill number.
    EXPECT_EQ(board.GetLstvData(QStringLiteral("0005"))->intFlag, DeskState::Free);
    auto row = query(QStringLiteral("select * from zzgl where SerialNumber = '0005'"));
    EXPECT_EQ(row->fieldString(QStringLiteral("OddNumbers")), QStringLiteral("00051"));
    EXPECT_EQ(row->fieldInteger(QStringLiteral("Flag")), DeskState::Occupied);
    EXPECT_TRUE(query(QStringLiteral("select * from ydjl"))->isEmpty());
}

PELLAGO_ON_BOTH_ENGINES(ScheduleDialogTest);

} // namespace
