#include "SalesUpload.h"

#include "CloudShopDb.h"
#include "GlobalVal.h"
#include "SalesDocuments.h"
#include "SettledSales.h"
#include "untDataBase.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

const QString Lines = QStringLiteral("xsmx");
const QString Payments = QStringLiteral("fkd");

class SalesUploadTest : public CloudShopDbTest
{
protected:
    void SetUp() override
    {
        CloudShopDbTest::SetUp();
        if (!setUpFinished())
            return;
        GstrCloudBranchName = QStringLiteral("人民路店");
        GstrCloudBranchPwd = QStringLiteral("rm8888");
        GboolUploadDone = false;
        GstrBackendStatus.clear();
    }

    void add(const SettledBill& bill) { ASSERT_TRUE(AddSettledBill(bill)) << bill.bill.toStdString(); }

    QList<qint64> keys(const QString& table, const QString& bill)
    {
        QList<qint64> out;
        auto rows = OpenQuery(QStringLiteral("SELECT zj FROM ") + table +
                                  QStringLiteral(" WHERE OddNumbers = ? ORDER BY zj"),
                              {bill});
        EXPECT_TRUE(rows.ok());
        if (rows)
            for (TQuery& q = *rows.value(); !q.eof(); q.next())
                out.append(q.value(QStringLiteral("zj")).toLongLong());
        return out;
    }

    SalesUploadBatch batch(int bills = SalesUploadBatchBills)
    {
        TTransferInfoService rio;
        return UploadSalesBatch(rio, CloudContext::current(), {bills, true});
    }

    // A canned storeDetailData reply in place of the stand-in's own.
    void cannedReply(const QString& reply)
    {
        const QJsonObject control{{QStringLiteral("reply"), QJsonObject{{QStringLiteral("storeDetailData"), reply}}}};
        ASSERT_TRUE(cloud.control(QJsonDocument(control).toJson(QJsonDocument::Compact)));
    }

    static bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 15000)
    {
        QDeadlineTimer deadline(timeoutMs);
        while (!condition() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return condition();
    }
};

// Which bills wait: a settled row not marked, NULL and empty marks included; a settled payment added to an
// uploaded bill; never a bill without payments or one still open; oldest first.
TEST_P(SalesUploadTest, WaitingBillsAreTheSettledUnmarkedOnesWithPaymentsOldestFirst)
{
    add({.bill = QStringLiteral("00001"), .linesMark = QVariant(), .paymentsMark = QStringLiteral("1"),
         .checkoutTime = QStringLiteral("2024-03-01 12:05:00")});
    add({.bill = QStringLiteral("00002"), .linesMark = QString(), .paymentsMark = QString(),
         .checkoutTime = QStringLiteral("2024-03-01 12:04:00")});
    add({.bill = QStringLiteral("00003"), .checkoutTime = QStringLiteral("2024-03-01 12:03:00")});
    add({.bill = QStringLiteral("00004"), .linesMark = QStringLiteral("1"), .paymentsMark = QStringLiteral("1"),
         .checkoutTime = QStringLiteral("2024-03-01 12:00:00")});
    // A credit repayment: the bill was uploaded whole, then a settled payment came.
    add({.bill = QStringLiteral("00005"), .payments = 0, .linesMark = QStringLiteral("1"),
         .checkoutTime = QStringLiteral("2024-03-01 11:00:00")});
    add({.bill = QStringLiteral("00005"), .lines = 0, .paymentsMark = QStringLiteral("1"),
         .checkoutTime = QStringLiteral("2024-03-01 11:00:00")});
    add({.bill = QStringLiteral("00005"), .lines = 0, .paymentsMark = QVariant(),
         .checkoutTime = QStringLiteral("2024-03-02 09:00:00")});
    // Settled lines without payments, older than everything: they never hold the others back.
    add({.bill = QStringLiteral("00006"), .payments = 0, .checkoutTime = QStringLiteral("2024-02-01 10:00:00")});
    // A bill still open.
    add({.bill = QStringLiteral("00007"), .checkoutTime = QStringLiteral("2024-02-01 10:00:00"), .checkout = 0});

    auto all = WaitingSalesBills(10);
    ASSERT_TRUE(all.ok()) << all.message().toStdString();
    EXPECT_EQ(all.value(), QStringList({QStringLiteral("00003"), QStringLiteral("00002"), QStringLiteral("00001"),
                                        QStringLiteral("00005")}));
    EXPECT_EQ(WaitingSalesBills(2).valueOr({}), QStringList({QStringLiteral("00003"), QStringLiteral("00002")}));
}

// Against the stand-in: every line and payment of the chosen bills goes, NULL marks become '1', and a
// repayment on an uploaded bill sends the bill again and marks the new payment.
TEST_P(SalesUploadTest, AnAcceptedBatchMarksEveryRowItSent)
{
    add({.bill = QStringLiteral("00011"), .lines = 3, .payments = 2, .linesMark = QVariant(),
         .paymentsMark = QVariant()});
    add({.bill = QStringLiteral("00012"), .lines = 2, .payments = 0, .linesMark = QStringLiteral("1")});
    add({.bill = QStringLiteral("00012"), .lines = 0, .payments = 1, .paymentsMark = QStringLiteral("1")});
    add({.bill = QStringLiteral("00012"), .lines = 0, .payments = 1});

    const SalesUploadBatch sent = batch();
    ASSERT_EQ(sent.outcome, SalesUploadBatch::Outcome::Sent) << sent.failure.toStdString();
    EXPECT_TRUE(sent.call.ok) << sent.call.lastMessage.toStdString();
    EXPECT_EQ(sent.bills, 2);
    EXPECT_EQ(sent.marked, 9);
    EXPECT_EQ(MarkedRows(Lines, QStringLiteral("00011")), 3);
    EXPECT_EQ(MarkedRows(Payments, QStringLiteral("00011")), 2);
    EXPECT_EQ(MarkedRows(Lines, QStringLiteral("00012")), 2);
    EXPECT_EQ(MarkedRows(Payments, QStringLiteral("00012")), 2);
    EXPECT_EQ(StandInRows(cloud, QStringLiteral("sales_lines")), 5);
    EXPECT_EQ(StandInRows(cloud, QStringLiteral("payments")), 4);

    // Nothing waits any more: no call.
    EXPECT_EQ(batch().outcome, SalesUploadBatch::Outcome::NothingWaiting);
    EXPECT_EQ(StandInUploads(cloud, QStringLiteral("storeDetailData")), 1);
}

// The rows of the documents: 65 values per line with the cashier trimmed and the shop's identity in place of
// the branch columns, 23 per payment with the cashier as stored; the same as row by row.
TEST_P(SalesUploadTest, TheDocumentRowsCarryTheShopIdentityInTheirPlaces)
{
    add({.bill = QStringLiteral("00051"), .lines = 2, .payments = 1, .linesMark = QVariant()});
    const CloudContext shop = CloudContext::current();
    auto lines = OpenQuery(QStringLiteral("SELECT * FROM xsmx ORDER BY zj"));
    auto payments = OpenQuery(QStringLiteral("SELECT * FROM fkd ORDER BY zj"));
    ASSERT_TRUE(lines.ok() && payments.ok());
    const QList<QStringList> lineRows = SalesLineRows(*lines.value(), true, shop);
    const QList<QStringList> paymentRows = PaymentRows(*payments.value(), shop);
    ASSERT_EQ(lineRows.size(), 2);
    ASSERT_EQ(paymentRows.size(), 1);
    const QStringList& line = lineRows[0];
    ASSERT_EQ(line.size(), 65);
    EXPECT_EQ(line[1], u"00051");
    EXPECT_EQ(line[10], u"28.5");
    EXPECT_EQ(line[11], u"2");
    EXPECT_EQ(line[12], u"57");
    EXPECT_EQ(line[27], u"001");
    EXPECT_EQ(line.mid(57, 3), QStringList({QStringLiteral("8800001"), QStringLiteral("人民路店"),
                                            QStringLiteral("rm8888")}));
    EXPECT_EQ(line[60], QString()); // a NULL mark is an empty text
    EXPECT_EQ(line.mid(62), QStringList({QStringLiteral("13800138000"), QStringLiteral("大厅一号"),
                                         QStringLiteral("1000")}));
    const QStringList& payment = paymentRows[0];
    ASSERT_EQ(payment.size(), 23);
    EXPECT_EQ(payment[3], u"现金");
    EXPECT_EQ(payment[4], u"19");
    EXPECT_EQ(payment[14], u"001");
    EXPECT_EQ(payment.mid(18), QStringList({QStringLiteral("8800001"), QStringLiteral("人民路店"),
                                           QStringLiteral("rm8888"), QStringLiteral("0"),
                                           QStringLiteral("13800138000")}));
    // Row by row gives the same, the untrimmed cashier aside.
    lines.value()->first();
    EXPECT_EQ(SalesLineValues(*lines.value(), true, shop), line);
    EXPECT_EQ(SalesLineValues(*lines.value(), false, shop)[27], u" 001 ");
    EXPECT_EQ(PaymentValues(*payments.value(), shop), payment);
}

// What the reply accepts is marked, and only that: partial acceptance, none, keys that are no whole number
// or were never sent, and replies that cannot be read.
TEST_P(SalesUploadTest, OnlyTheKeysTheReplyAcceptsAreMarked)
{
    add({.bill = QStringLiteral("00021"), .lines = 3, .payments = 2});
    const QList<qint64> lines = keys(Lines, QStringLiteral("00021"));
    const QList<qint64> payments = keys(Payments, QStringLiteral("00021"));
    ASSERT_EQ(lines.size(), 3);
    ASSERT_EQ(payments.size(), 2);
    const QString line0 = QString::number(lines[0]);
    const QString pay1 = QString::number(payments[1]);
    struct Case
    {
        QString reply;
        bool ok;
        int linesMarked;
        int paymentsMarked;
    } cases[] = {
        // Partial acceptance, a key as text, a fraction, a key never sent, a boolean.
        {QStringLiteral(R"({"result":"0","message":"上传成功","storeData":[%1,"x",1.5,999999,true],"payData":["%2"]})")
             .arg(line0, pay1),
         true, 1, 1},
        // Accepted, but nothing of it.
        {QStringLiteral(R"({"result":0,"message":"上传成功","storeData":[],"payData":[]})"), true, 0, 0},
        // Only the payments.
        {QStringLiteral(R"({"result":"0","storeData":[],"payData":[%1]})").arg(pay1), true, 0, 1},
        {QStringLiteral("上传成功"), false, 0, 0},
        {QStringLiteral(R"({"message":"ok","storeData":[%1]})").arg(line0), false, 0, 0},
        {QStringLiteral(R"({"result":"3","message":"拒绝","storeData":[%1]})").arg(line0), false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply.toStdString());
        ASSERT_TRUE(ExecSql(QStringLiteral("UPDATE xsmx SET ReturnPut = ?"), {QStringLiteral("0")}));
        ASSERT_TRUE(ExecSql(QStringLiteral("UPDATE fkd SET ReturnPut = ?"), {QStringLiteral("0")}));
        cannedReply(c.reply);
        const SalesUploadBatch sent = batch();
        ASSERT_EQ(sent.outcome, SalesUploadBatch::Outcome::Sent);
        EXPECT_EQ(sent.call.ok, c.ok);
        EXPECT_EQ(sent.marked, c.linesMarked + c.paymentsMarked);
        EXPECT_EQ(MarkedRows(Lines, QStringLiteral("00021")), c.linesMarked);
        EXPECT_EQ(MarkedRows(Payments, QStringLiteral("00021")), c.paymentsMarked);
        // A bill partly marked is chosen again, whole.
        EXPECT_EQ(WaitingSalesBills(10).valueOr({}), QStringList{QStringLiteral("00021")});
    }
}

// The documents carry the branch password: neither a refused nor an accepted upload writes them to the trace.
TEST_P(SalesUploadTest, TheDocumentsNeverReachTheTrace)
{
    QDir(folder.path()).mkdir(QStringLiteral("debug"));
    add({.bill = QStringLiteral("00031")});
    cannedReply(QStringLiteral(R"({"result":"3","message":"拒绝"})"));
    SalesUploadBatch refused = batch();
    EXPECT_FALSE(refused.call.ok);
    ApplySalesUploadCall(refused.call);
    ASSERT_TRUE(cloud.control(R"({"reset":true})"));
    SalesUploadBatch accepted = batch();
    EXPECT_TRUE(accepted.call.ok);
    ApplySalesUploadCall(accepted.call);
    const QString trace = QString::fromUtf8(folder.read(QStringLiteral("debug/debug--xsmx.txt")));
    EXPECT_TRUE(trace.contains(QStringLiteral("拒绝")));
    EXPECT_FALSE(trace.contains(QStringLiteral("rm8888")));
    EXPECT_FALSE(trace.contains(QStringLiteral("宫保鸡丁")));
}

// One pass at a time: a start while a pass waits for the cloud starts none and leaves the done flag to the
// running pass; an ordinary pass that succeeds leaves it alone, one that fails sets it, and each shows the
// status.
TEST_P(SalesUploadTest, OnePassAtATimeAndItsStatus)
{
    add({.bill = QStringLiteral("00041")});
    ASSERT_TRUE(cloud.control(R"({"slow":{"storeDetailData":600}})"));
    int refreshed = 0;
    TSalesUploadRunner runner;
    runner.RefreshCon = [&] { ++refreshed; };
    ASSERT_TRUE(runner.start(false));
    EXPECT_TRUE(runner.running());
    EXPECT_FALSE(runner.start(false));
    ASSERT_TRUE(waitUntil([&] { return !runner.running(); }));
    EXPECT_EQ(StandInUploads(cloud, QStringLiteral("storeDetailData")), 1);
    EXPECT_EQ(MarkedRows(Lines, QStringLiteral("00041")), 1);
    EXPECT_FALSE(GboolUploadDone);
    EXPECT_EQ(GstrBackendStatus, QStringLiteral("后台访问正常"));
    EXPECT_EQ(refreshed, 1);

    // Nothing waits: no call, the status stays, the flag is set.
    ASSERT_TRUE(runner.start(false));
    ASSERT_TRUE(waitUntil([&] { return !runner.running(); }));
    EXPECT_TRUE(GboolUploadDone);
    EXPECT_EQ(refreshed, 1);
    EXPECT_EQ(StandInUploads(cloud, QStringLiteral("storeDetailData")), 1);

    GboolUploadDone = false;
    add({.bill = QStringLiteral("00042")});
    cloud.stop();
    ASSERT_TRUE(runner.start(false));
    ASSERT_TRUE(waitUntil([&] { return !runner.running(); }));
    EXPECT_TRUE(GboolUploadDone);
    EXPECT_EQ(GstrBackendStatus, QStringLiteral("无法访问后台"));
    EXPECT_EQ(refreshed, 2);
    EXPECT_EQ(MarkedRows(Lines, QStringLiteral("00042")), 0);
}

// While the program closes the pass goes on in batches of 30 until nothing waits; a batch that marks nothing
// ends it.
TEST_P(SalesUploadTest, TheExitPassRepeatsUntilNothingWaitsOrNothingIsMarked)
{
    for (int i = 0; i < 45; ++i)
        add({.bill = QStringLiteral("1%1").arg(i, 4, 10, QLatin1Char('0'))});
    TSalesUploadRunner runner;
    ASSERT_TRUE(runner.start(true));
    ASSERT_TRUE(waitUntil([&] { return GboolUploadDone; }));
    EXPECT_FALSE(runner.running());
    EXPECT_EQ(StandInUploads(cloud, QStringLiteral("storeDetailData")), 2);
    EXPECT_TRUE(WaitingSalesBills(100).valueOr({QStringLiteral("?")}).isEmpty());

    // An upload that is accepted but marks nothing is sent once.
    GboolUploadDone = false;
    add({.bill = QStringLiteral("20001")});
    cannedReply(QStringLiteral(R"({"result":"0","message":"上传成功","storeData":[],"payData":[]})"));
    ASSERT_TRUE(runner.start(true));
    ASSERT_TRUE(waitUntil([&] { return GboolUploadDone; }));
    EXPECT_FALSE(runner.running());
    EXPECT_EQ(WaitingSalesBills(100).valueOr({}), QStringList{QStringLiteral("20001")});
}

PELLAGO_ON_BOTH_ENGINES(SalesUploadTest);

} // namespace
