/*
 * Covers the end of a cashier's shift and the screen lock. A shift is a row in skyjb whose
 * ShiftTime stays empty while it is open; the hand-over finds the earliest such row of this
 * cashier on this machine, prints a report from there to now, and on confirmation writes the end
 * time. A print must come before the confirmation, even if the print service refuses it. The
 * report request travels in globals, the result comes back in GboolShiftHandedOver, and the clock
 * is fixed where exact times matter. The lock tests need no database and compare the typed text
 * with GstrLockPwd.
 */
#include "skyjbfrm.h"
#include "spfrm.h"

#include "Clock.h"
#include "GlobalVal.h"
#include "ScriptedResponder.h"
#include "SettingsRoutes.h"
#include "FakePrinters.h"
#include "ReportPreview.h"
#include "SalesShop.h"
#include "cfdyfrm.h"
#include "ShiftHandOver.h"
#include "ShopDb.h"
#include "untDataBase.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {

const QString Cashier = QStringLiteral("001");
const QString Machine = QStringLiteral("003");

// An empty shiftTime makes an open shift. The function returns void because ASSERT_TRUE may only
// be used in such functions.
void addShift(const QString& cashier, const QString& machine, const QString& overTime,
              const QString& shiftTime)
{
    ASSERT_TRUE(
        InsertRecord(QStringLiteral("skyjb"),
                     {QStringLiteral("CashierNo"), QStringLiteral("CashierName"), QStringLiteral("OverTime"),
                      QStringLiteral("ShiftTime"), QStringLiteral("MachineNo"), QStringLiteral("Remarks")},
                     {cashier, QStringLiteral("张三"), overTime, shiftTime, machine, QString()}));
}

// Gives each row as cashier/machine/end, sorted by start, so an open shift ends in a slash, as in
// "001/004/". If the query fails, the message becomes the only entry and appears in the failed
// comparison.
QStringList shiftTimes()
{
    QStringList times;
    auto rows = OpenQuery(
        QStringLiteral("select CashierNo, MachineNo, OverTime, ShiftTime from skyjb order by OverTime"));
    if (!rows)
        return {rows.message()};
    TQuery& q = *rows.value();
    for (q.first(); !q.eof(); q.next())
        times.append(q.fieldString(QStringLiteral("CashierNo")) + QLatin1Char('/') +
                     q.fieldString(QStringLiteral("MachineNo")) + QLatin1Char('/') +
                     q.fieldString(QStringLiteral("ShiftTime")));
    return times;
}

class ShiftHandOverTest : public ShopDbTest
{
protected:
    void SetUp() override
    {
        ShopDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The hand-over form takes its cashier and machine from these login globals.
        GstrCashierNo = Cashier;
        GstrCashierName = QStringLiteral("张三");
        GstrMachineNo = Machine;
        // What is not this cashier's open shift on this machine: a closed shift, another machine's, another
        // cashier's, all earlier than any open one.
        addShift(Cashier, Machine, QStringLiteral("2024-02-01 08:00:00"),
                 QStringLiteral("2024-02-01 20:00:00"));
        addShift(Cashier, QStringLiteral("004"), QStringLiteral("2024-02-02 08:00:00"), QString());
        addShift(QStringLiteral("002"), Machine, QStringLiteral("2024-02-03 08:00:00"), QString());
    }
    void TearDown() override
    {
        // The fixed time is global too, and would otherwise stay in force for later tests.
        Clock::clearFixed();
        ShopDbTest::TearDown();
    }
};

// The period handed to the report: the earliest open row's start (a restart opens a second row), else the
// end's day from midnight; the card-log period as values, never as SQL text.
TEST_P(ShiftHandOverTest, ThePeriodStartsAtTheEarliestOpenShift)
{
    // In the first case 14:00 is inserted before 09:30, so the start must be chosen by value and
    // not by insertion order. The second case ends two dates later, so the card period needs a
    // date for each end: "2024-03-01 22:15:00" is split into 2024-03-01 and 22:15:00. The third
    // has no open row and starts at 00:00:00 of the end's day.
    struct Case
    {
        const char* name;
        QStringList openRows;
        QString end;
        QString start;
        ReportCardPeriod card;
    } cases[] = {
        {"same day",
         {QStringLiteral("2024-03-02 14:00:00"), QStringLiteral("2024-03-02 09:30:00")},
         QStringLiteral("2024-03-02 18:45:10"),
         QStringLiteral("2024-03-02 09:30:00"),
         {QStringLiteral("2024-03-02"), QStringLiteral("09:30:00"), QStringLiteral("2024-03-02"),
          QStringLiteral("18:45:10")}},
        {"across midnight",
         {QStringLiteral("2024-03-01 22:15:00")},
         QStringLiteral("2024-03-03 02:05:00"),
         QStringLiteral("2024-03-01 22:15:00"),
         {QStringLiteral("2024-03-01"), QStringLiteral("22:15:00"), QStringLiteral("2024-03-03"),
          QStringLiteral("02:05:00")}},
        {"no open row",
         {},
         QStringLiteral("2024-03-02 18:45:10"),
         QStringLiteral("2024-03-02 00:00:00"),
         {QStringLiteral("2024-03-02"), QStringLiteral("00:00:00"), QStringLiteral("2024-03-02"),
          QStringLiteral("18:45:10")}},
    };
    for (const Case& c : cases) {
        // Null and empty both count as open. Only this cashier's rows on this machine go, so the
        // fixture's other rows remain in every case; as they start in February, a lookup that
        // ignored cashier, machine or ShiftTime would return one of them.
        ASSERT_TRUE(ExecSql(QStringLiteral("delete from skyjb where CashierNo = ? and MachineNo = ? and "
                                           "(ShiftTime is null or ShiftTime = '')"),
                            {Cashier, Machine}));
        for (const QString& start : c.openRows)
            addShift(Cashier, Machine, start, QString());
        const QDateTime end = QDateTime::fromString(c.end, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        auto start = ShiftStartTime(Cashier, Machine, end);
        ASSERT_TRUE(start) << c.name << start.message().toStdString();
        EXPECT_EQ(start.value(), c.start) << c.name;

        // Old values are planted first, so the checks show that applying a request overwrites the
        // card period and clears the report class.
        GReportCardPeriod = {};
        GstrReportClass = QStringLiteral("old");
        // The same period is requested twice; only the mode differs, "dy" for printing and "yl"
        // for the preview.
        for (bool preview : {false, true}) {
            ApplyShiftReportRequest(MakeShiftReportRequest(start.value(), c.end, preview));
            EXPECT_EQ(GstrReportKind, QStringLiteral("jb")) << c.name;
            EXPECT_EQ(GstrPrintOrPreview, preview ? QStringLiteral("yl") : QStringLiteral("dy")) << c.name;
            EXPECT_EQ(GstrReportStartTime, c.start) << c.name;
            EXPECT_EQ(GstrReportEndTime, c.end) << c.name;
            EXPECT_TRUE(GstrReportClass.isEmpty()) << c.name;
            EXPECT_EQ(GReportCardPeriod, c.card) << c.name;
        }
    }
}

// Each print counts in labbb; the confirm is refused before a print and then closes every open row of
// this cashier on this machine once, and nothing else.
TEST_P(ShiftHandOverTest, ConfirmingClosesTheOpenShiftsAfterAPrint)
{
    // Two open rows of one cashier: the earlier gives the start shown on the form, and both must
    // be closed in the end.
    addShift(Cashier, Machine, QStringLiteral("2024-03-02 09:30:00"), QString());
    addShift(Cashier, Machine, QStringLiteral("2024-03-02 14:00:00"), QString());
    // The form shows this moment as the end of the shift, and the same text is expected in
    // ShiftTime after confirming.
    Clock::setFixed(QDateTime(QDate(2024, 3, 2), QTime(18, 45, 10)));
    GboolShiftHandedOver = false;
    CreateForm(skyjbfom);
    ScriptedResponder script;
    script.expectModal(QStringLiteral("skyjbfom"), [&](TForm& form) {
        auto* jb = static_cast<Tskyjbfom*>(&form);
        EXPECT_EQ(jb->labkssj->text(), QStringLiteral("2024-03-02 09:30:00"));
        EXPECT_EQ(jb->labjssj->text(), QStringLiteral("2024-03-02 18:45:10"));
        EXPECT_EQ(jb->labskybh->text(), Cashier);
        // The print counter is hidden until something has been printed.
        EXPECT_FALSE(jb->labbb->isVisible());
        // Nothing is printed yet, so this click brings the first scripted notice and leaves the
        // form open.
        jb->suiButton1->click();
        EXPECT_TRUE(jb->isVisible());
        // No print service here: its refusal is shown and the print still counts.
        jb->bqd->click();
        // The second print is a preview and counts like the first, which makes the counter "02".
        jb->ckyl->setChecked(true);
        jb->bqd->click();
        EXPECT_EQ(jb->labbb->text(), QStringLiteral("02"));
        EXPECT_EQ(GstrPrintOrPreview, QStringLiteral("yl"));
        jb->suiButton1->click(); // cancelled
        EXPECT_FALSE(GboolShiftHandedOver);
        // The cancelled question left the form open and the shift untouched, so the same button
        // can be pressed again.
        jb->suiButton1->click();
        return jb->ModalResult;
    });
    // The entries follow the clicks: the refusal before a print, one error for each of the two
    // prints, then the question answered no and yes.
    script.expect(Dialogs::Kind::Information, QStringLiteral("请先打印交班报表!"));
    script.expect(Dialogs::Kind::Error, QStringLiteral("打印服务没有启动"));
    script.expect(Dialogs::Kind::Error, QStringLiteral("打印服务没有启动"));
    script.expect(Dialogs::Kind::Confirm, QStringLiteral("确认交班吗?"), false);
    script.expect(Dialogs::Kind::Confirm, QStringLiteral("确认交班吗?"), true);
    EXPECT_EQ(skyjbfom->ShowModal(), mrOk);
    EXPECT_TRUE(GboolShiftHandedOver);
    // Sorted by start, the three fixture rows come first and unchanged, with the two open ones
    // still open. The rows that started at 09:30 and 14:00 both end at 18:45:10.
    EXPECT_EQ(shiftTimes(),
              (QStringList{QStringLiteral("001/003/2024-02-01 20:00:00"), QStringLiteral("001/004/"),
                           QStringLiteral("002/003/"), QStringLiteral("001/003/2024-03-02 18:45:10"),
                           QStringLiteral("001/003/2024-03-02 18:45:10")}));
    delete skyjbfom;
    skyjbfom = nullptr;
}

TEST_P(ShiftHandOverTest, CancellingWritesNothing)
{
    addShift(Cashier, Machine, QStringLiteral("2024-03-02 09:30:00"), QString());
    // Comparing the whole table before and after also catches a write to another cashier's or
    // machine's row.
    const QStringList before = shiftTimes();
    GboolShiftHandedOver = false;
    CreateForm(skyjbfom);
    ScriptedResponder script;
    script.expectModal(QStringLiteral("skyjbfom"), [&](TForm& form) {
        static_cast<Tskyjbfom&>(form).suiButton2->click();
        return form.ModalResult;
    });
    EXPECT_EQ(skyjbfom->ShowModal(), mrCancel);
    EXPECT_FALSE(GboolShiftHandedOver);
    EXPECT_EQ(shiftTimes(), before);
    delete skyjbfom;
    skyjbfom = nullptr;
}

// The hand-over says whether it was confirmed; the main window swaps in the login only then.
TEST_P(ShiftHandOverTest, TheHandOverSaysWhetherItWasConfirmed)
{
    addShift(Cashier, Machine, QStringLiteral("2024-03-02 09:30:00"), QString());
    CreateForm(skyjbfom);
    // Cancelling goes first because it leaves the shift open, so the confirming pass still has a
    // row to close.
    for (bool confirmed : {false, true}) {
        ScriptedResponder script;
        script.expectModal(QStringLiteral("skyjbfom"), [&](TForm& form) {
            auto& jb = static_cast<Tskyjbfom&>(form);
            // Both passes print first, since the confirm button is refused before a print. The
            // print service form is not created in this test, hence the error expected below in
            // each pass.
            jb.bqd->click();
            (confirmed ? jb.suiButton1 : jb.suiButton2)->click();
            return jb.ModalResult;
        });
        script.expect(Dialogs::Kind::Error, QStringLiteral("打印服务没有启动"));
        if (confirmed)
            script.expect(Dialogs::Kind::Confirm, QStringLiteral("确认交班吗?"), true);
        ShowShiftHandOver();
        EXPECT_EQ(GboolShiftHandedOver, confirmed);
    }
    delete skyjbfom;
    skyjbfom = nullptr;
}

// The print goes to the print service's shift report with the receipt width; its refusal is shown and the
// print still counts, so the hand-over can be confirmed.
TEST_P(ShiftHandOverTest, ThePrintAsksThePrintServiceForTheShiftReport)
{
    GstrAccountWidth = QStringLiteral("58");
    // Creating this form is what makes the print service available; without it the print ends in
    // 打印服务没有启动, as in the tests above.
    CreateForm(cfdyfom);
    CreateForm(skyjbfom);
    ScriptedResponder script;
    script.expectModal(QStringLiteral("skyjbfom"), [&](TForm& form) {
        auto& jb = static_cast<Tskyjbfom&>(form);
        jb.bqd->click();
        EXPECT_EQ(jb.labbb->text(), QStringLiteral("01"));
        // The width has been carried from GstrAccountWidth into the print service's own field.
        EXPECT_EQ(cfdyfom->edkd->currentText(), QStringLiteral("58"));
        return mrCancel;
    });
    // No bill in the shift: the cash report refuses.
    script.expect(Dialogs::Kind::Error, QStringLiteral("没有营业数据！"));
    skyjbfom->ShowModal();
    delete skyjbfom;
    skyjbfom = nullptr;
    delete cfdyfom;
    cfdyfom = nullptr;
}

// With sales in the shift the print is the shift report of the whole shift, across midnight: previewed when
// "打印交班报表前预览" is ticked, else printed at once on the bill printer.
TEST_P(ShiftHandOverTest, ThePrintIsTheShiftReportOfTheWholeShift)
{
    // The report templates are copied into the test's own folder, and GstrAppDir is then pointed
    // at it so that the print finds them under report/.
    const QDir source(QStringLiteral(PELLAGO_REPORT_DIR));
    for (const QString& file : source.entryList({QStringLiteral("kccwbb*.fr3")}))
        ASSERT_TRUE(QFile::copy(source.filePath(file), folder.file(QStringLiteral("report/") + file)));
    GstrAppDir = folder.path();
    ASSERT_TRUE(SeedSalesShop());
    ASSERT_TRUE(InsertRecord(QStringLiteral("sjtw"), {QStringLiteral("UserName")}, {QStringLiteral("湘味小馆")}));
    GstrAccountPrinter = QStringLiteral("前台");
    GstrAccountWidth = QStringLiteral("80");
    // The printer row repeats the name and width held in the globals, so both sources agree on the
    // bill printer.
    ASSERT_TRUE(InsertRecord(QStringLiteral("dyj"), {QStringLiteral("Printer"), QStringLiteral("width")},
                             {GstrAccountPrinter, GstrAccountWidth}));
    FakePrinters printers;
    // The queue is called "front" and takes the bill printer's name as its second argument, so the
    // job has to reach it through that name.
    printers.addQueue(QStringLiteral("front"), GstrAccountPrinter);
    // The shift runs from 22:00 on 30 April to 13:00 on 1 May, so a report limited to the day of
    // printing would show another start.
    addShift(Cashier, Machine, QStringLiteral("2024-04-30 22:00:00"), QString());
    Clock::setFixed(QDateTime(QDate(2024, 5, 1), QTime(13, 0)));
    CreateForm(cfdyfom);
    CreateForm(skyjbfom);
    ScriptedResponder script;
    // The text is copied out here because it is checked after the preview window has closed.
    QStringList lines;
    script.expectModal(QStringLiteral("skyjbfom"), [&](TForm& form) {
        auto& jb = static_cast<Tskyjbfom&>(form);
        jb.ckyl->setChecked(true);
        // Added from inside the outer form's script, just before the click that opens the preview.
        script.expectModal(QStringLiteral("frmReportPreview"), [&](TForm& preview) {
            lines = static_cast<TReportPreviewForm&>(preview).page().textLines();
            return int(mrOk);
        });
        jb.bqd->click();
        // The box is cleared for the second click, which must print without opening another
        // preview.
        jb.ckyl->setChecked(false);
        jb.bqd->click();
        return int(mrCancel);
    });
    skyjbfom->ShowModal();
    const QString text = lines.join(u'\n');
    for (const QString& part : {QStringLiteral("报表:(收款员交班报表)"), QStringLiteral("开始:2024-04-30 22:00:00"),
                                QStringLiteral("结束:2024-05-01 13:00:00"), QStringLiteral("收款合计:32.00"),
                                QStringLiteral("账单数:2")})
        EXPECT_TRUE(text.contains(part)) << part.toStdString() << "\n" << text.toStdString();
    // Two clicks but one job: the preview sends nothing to the printer.
    EXPECT_EQ(printers.jobs.size(), 1);
    // An error from the print service would be listed here, so an empty list means that neither
    // print was refused.
    EXPECT_TRUE(script.shownTexts.isEmpty()) << script.shownTexts.join(u'\n').toStdString();
    delete skyjbfom;
    skyjbfom = nullptr;
    delete cfdyfom;
    cfdyfom = nullptr;
}

PELLAGO_ON_BOTH_ENGINES(ShiftHandOverTest);

// The lock stays until the login password is typed: a wrong one and the window's close command are refused.
TEST(ScreenLockTest, OnlyTheLoginPasswordUnlocks)
{
    GstrCashierNo = Cashier;
    GstrCashierName = QStringLiteral("张三");
    // UnlocksScreen and the form both check against this global, so it is set before the lock is
    // shown.
    GstrLockPwd = QStringLiteral("4711");
    CreateForm(spfom);
    ScriptedResponder script;
    script.expectModal(QStringLiteral("spfom"), [&](TForm& form) {
        auto& lock = static_cast<Tspfom&>(form);
        EXPECT_EQ(lock.txtsky->text(), QStringLiteral("001 - 张三"));
        EXPECT_FALSE(lock.labcw->isVisible());
        EXPECT_EQ(lock.edmm->echoMode(), QLineEdit::Password);
        // 471 is only the beginning of 4711, so a comparison that accepted a prefix would unlock
        // here.
        for (int digit : {4, 7, 1})
            lock.digits[digit]->click();
        lock.bjs->click();
        EXPECT_TRUE(lock.isVisible());
        EXPECT_TRUE(lock.labcw->isVisible());
        EXPECT_EQ(lock.labcw->text(), QStringLiteral("收款员口令错误！"));
        // The refused text stays in the field but is selected, so new input would replace it.
        EXPECT_EQ(lock.edmm->selectedText(), QStringLiteral("471"));
        // QWidget::close returns false when the window does not accept the close event, so the
        // lock is still up.
        EXPECT_FALSE(lock.close()); // the system close command
        EXPECT_TRUE(lock.isVisible());
        lock.bb->click();
        for (int digit : {4, 7, 1, 1})
            lock.digits[digit]->click();
        lock.bb->click();
        lock.digits[1]->click();
        lock.be->click();
        EXPECT_FALSE(lock.isVisible());
        return lock.ModalResult;
    });
    spfom->ShowModal();
    // Shown again, the lock starts over.
    script.expectModal(QStringLiteral("spfom"), [&](TForm& form) {
        // The same form object is shown a second time, and the text and error label of the first
        // round must not be carried over.
        auto& lock = static_cast<Tspfom&>(form);
        EXPECT_TRUE(lock.edmm->text().isEmpty());
        EXPECT_FALSE(lock.labcw->isVisible());
        // This round sets the text directly, so the unlock does not depend on the digit buttons.
        lock.edmm->setText(QStringLiteral("4711"));
        lock.bjs->click();
        EXPECT_FALSE(lock.isVisible());
        return lock.ModalResult;
    });
    spfom->ShowModal();
    EXPECT_TRUE(UnlocksScreen(QStringLiteral("4711")));
    // The comparison is exact: a trailing space is not trimmed and makes the password wrong.
    EXPECT_FALSE(UnlocksScreen(QStringLiteral("4711 ")));
    delete spfom;
    spfom = nullptr;
}

} // namespace
