/*
 * Sends upload, delete and undo requests through the fixture's answer() and compares each reply
 * with what store() holds afterwards. The helpers build rows of the length a sales line or a
 * payment has, with the identifying values at their fixed positions, and document() turns rows
 * into the text that is sent. The first test is one long sequence in which each step works on the
 * rows the earlier ones left, so its order matters. The other tests rely on finding no uploads or
 * sales lines at their start.
 */
#include "LocalCloudFixture.h"
#include "SalesDocuments.h"

namespace {

using namespace DemoShopValues;

using UploadHandlersTest = LocalCloudTest;

// A missing or non-text result gives an empty string. That equals none of the expected codes, so a
// reply without a result cannot pass.
QString result(const QJsonObject& reply)
{
    return reply.value(QStringLiteral("result")).toString();
}

// A document exactly as the front desk writes it.
QString document(const QList<QStringList>& rows) { return CloudDocument(rows); }

// A sales line of 65 values: key, bill, machine (33rd), store (58th), enterprise (63rd); the rest filler.
QStringList salesLine(const QString& zj, const QString& bill, const QString& storeCode = StoreCode,
                      const QString& enterpriseNo = EnterpriseNo)
{
    QStringList row;
    // Each filler carries its own position, v0 to v64, so values that change places show up when a
    // kept row is compared with the one sent.
    for (int i = 0; i < 65; ++i)
        row.append(QStringLiteral("v%1").arg(i));
    // The positions named above count from 1, the indexes from 0: the 33rd value is row[32], the
    // 58th row[57], the 63rd row[62].
    row[0] = zj;
    row[1] = bill;
    row[32] = QStringLiteral("001");
    row[57] = storeCode;
    row[62] = enterpriseNo;
    return row;
}

// A payment of 23 values: key, bill (3rd), machine (17th), store (19th), enterprise (23rd).
QStringList payment(const QString& zj, const QString& bill, const QString& storeCode = StoreCode)
{
    QStringList row;
    for (int i = 0; i < 23; ++i)
        row.append(QStringLiteral("p%1").arg(i));
    row[0] = zj;
    row[2] = bill;
    row[16] = QStringLiteral("001");
    row[18] = storeCode;
    row[22] = EnterpriseNo;
    return row;
}

// Keeps the order in which the store returns the rows, so a comparison with a list such as 101,
// 102 checks the order too.
QList<qint64> keys(const QList<KeptRow>& rows)
{
    QList<qint64> out;
    for (const KeptRow& row : rows)
        out.append(row.zj);
    return out;
}

// Follows one bill through upload, repeat and deletion. Of the five lines sent, 101 and 102 are
// kept; 103 has 64 values instead of 65, 104 names another store and 105 another enterprise. Of
// the two payments 55 is kept, while the one whose key is x is not a number and is left out. The
// reply is still 0: a row that was not accepted shows only by its key missing from the returned
// lists.
TEST_F(UploadHandlersTest, AnUploadIsKeptAndTheAcceptedKeysComeBack)
{
    // The same question is asked before and after the upload, and the code goes from 3 to 0. The
    // other store still gets 3 afterwards, so the answer depends on the store asked about.
    const QStringList business{App, App, StoreCode};
    EXPECT_EQ(result(answer(QStringLiteral("havBusinessData"), business)), QStringLiteral("3"));

    QStringList quoted = salesLine(QStringLiteral("102"), QStringLiteral("00015"));
    // Quote, comma, brackets and backslash all have a meaning in the document format, so this
    // value shows that they survive writing, parsing and storing.
    quoted[7] = QStringLiteral("it's, [ok] \\ 'x'");
    QStringList shortLine = salesLine(QStringLiteral("103"), QStringLiteral("00015"));
    shortLine.removeLast();
    const QList<QStringList> lines{
        salesLine(QStringLiteral("101"), QStringLiteral("00015")), quoted, shortLine,
        salesLine(QStringLiteral("104"), QStringLiteral("00016"), QStringLiteral("9999999")),
        salesLine(QStringLiteral("105"), QStringLiteral("00016"), StoreCode, QStringLiteral("13000000000"))};
    const QList<QStringList> payments{payment(QStringLiteral("55"), QStringLiteral("00015")),
                                      payment(QStringLiteral("x"), QStringLiteral("00015"))};
    const QJsonObject reply =
        answer(QStringLiteral("storeDetailData"), {App, App, document(lines), document(payments)});
    ASSERT_EQ(result(reply), QStringLiteral("0"))
        << reply.value(QStringLiteral("message")).toString().toStdString();
    // The keys come back as JSON numbers although the rows carry them as text; an array of strings
    // would not compare equal.
    EXPECT_EQ(reply.value(QStringLiteral("storeData")).toArray(), (QJsonArray{101, 102}));
    EXPECT_EQ(reply.value(QStringLiteral("payData")).toArray(), (QJsonArray{55}));

    const QList<KeptRow> kept = store().keptRows(KeptTable::SalesLines, StoreCode);
    // Ends the test if rows are missing, because kept[1] below would then be out of range.
    ASSERT_EQ(keys(kept), (QList<qint64>{101, 102}));
    EXPECT_EQ(kept[1].values, quoted); // read back exactly as the till had it
    EXPECT_EQ(kept[1].oddNumbers, QStringLiteral("00015"));
    EXPECT_EQ(keys(store().keptRows(KeptTable::Payments, StoreCode)), QList<qint64>{55});
    const QList<Upload> uploads = store().uploads(QStringLiteral("storeDetailData"));
    ASSERT_EQ(uploads.size(), 1);
    EXPECT_EQ(uploads[0].document1, document(lines));
    EXPECT_EQ(uploads[0].document2, document(payments));
    EXPECT_EQ(uploads[0].storeCode, StoreCode);
    EXPECT_EQ(uploads[0].oddNumbers, QStringLiteral("00015"));
    EXPECT_EQ(uploads[0].machineNo, QStringLiteral("001"));
    EXPECT_EQ(result(answer(QStringLiteral("havBusinessData"), business)), QStringLiteral("0"));
    EXPECT_EQ(result(answer(QStringLiteral("havBusinessData"), {App, App, OtherStoreCode})),
              QStringLiteral("3"));

    // Sent again (a bill partly confirmed before), a line replaces what the cloud had.
    QStringList changed = salesLine(QStringLiteral("101"), QStringLiteral("00015"));
    changed[12] = QStringLiteral("99");
    ASSERT_EQ(result(answer(QStringLiteral("storeDetailData"),
                            {App, App, document({changed}),
                             document({payment(QStringLiteral("55"), QStringLiteral("00015"))})})),
              QStringLiteral("0"));
    const QList<KeptRow> again = store().keptRows(KeptTable::SalesLines, StoreCode);
    ASSERT_EQ(keys(again), (QList<qint64>{101, 102}));
    EXPECT_EQ(again[0].values, changed);

    // Undoing the checkout deletes rows by key, store and enterprise.
    const QString deleteLines = document({{QStringLiteral("101"), StoreCode, EnterpriseNo},
                                          {QStringLiteral("102"), QStringLiteral("9999999"), EnterpriseNo}});
    EXPECT_EQ(result(answer(QStringLiteral("storeDetailDataDelete"), {App, App, deleteLines})),
              QStringLiteral("0"));
    EXPECT_EQ(keys(store().keptRows(KeptTable::SalesLines, StoreCode)), QList<qint64>{102});
    EXPECT_EQ(result(answer(QStringLiteral("storePayDataDelete"),
                            {App, App, document({{QStringLiteral("55"), StoreCode, EnterpriseNo}})})),
              QStringLiteral("0"));
    EXPECT_TRUE(store().keptRows(KeptTable::Payments, StoreCode).isEmpty());
    EXPECT_EQ(store().uploads(QStringLiteral("storeDetailDataDelete")).value(0).document1, deleteLines);
    // Two storeDetailData uploads and one of each delete make four; the havBusinessData questions
    // leave no record.
    EXPECT_EQ(store().uploads().size(), 4);
}

// With payments alone the reply has no storeData entry at all, not an empty one. The text is
// recorded as document2, the same place payments take in a storeDetailData upload. Payment 62
// names store 1 and is left out without spoiling the reply for 61.
TEST_F(UploadHandlersTest, PaymentsAloneAreKeptToo)
{
    const QString payments =
        document({payment(QStringLiteral("61"), QStringLiteral("00030")),
                  payment(QStringLiteral("62"), QStringLiteral("00030"), QStringLiteral("1"))});
    const QJsonObject reply = answer(QStringLiteral("storePayData"), {App, App, payments});
    EXPECT_EQ(result(reply), QStringLiteral("0"));
    EXPECT_EQ(reply.value(QStringLiteral("payData")).toArray(), QJsonArray{61});
    EXPECT_FALSE(reply.contains(QStringLiteral("storeData")));
    EXPECT_EQ(keys(store().keptRows(KeptTable::Payments, StoreCode)), QList<qint64>{61});
    EXPECT_EQ(store().uploads(QStringLiteral("storePayData")).value(0).document2, payments);
    EXPECT_EQ(store().salesLineCount(StoreCode), 0);
}

// Each entry must get its own code and a message, and leave nothing in the store. The meaning of a
// code depends on the method: for uploads and deletes 2 is an unreadable document and 3 a document
// without a usable row, while storePayCheckOutNew gives 2 for an unknown store and 3 for a missing
// bill or an unreadable document.
TEST_F(UploadHandlersTest, UploadsItCannotUseAreRefusedAndNotKept)
{
    const QString line = document({salesLine(QStringLiteral("1"), QStringLiteral("00001"))});
    const QString pay = document({payment(QStringLiteral("1"), QStringLiteral("00001"))});
    // Parses without trouble and is sent with an empty list of payments, so the store named in the
    // row is what leaves nothing to keep.
    const QString foreign =
        document({salesLine(QStringLiteral("1"), QStringLiteral("00001"), QStringLiteral("9999999"))});
    struct Case
    {
        const char* what;
        QString method;
        QStringList values;
        const char* result;
    } cases[] = {
        {"wrong application", QStringLiteral("storeDetailData"), {App, QStringLiteral("x"), line, pay}, "1"},
        {"no document", QStringLiteral("storeDetailData"), {App, App, QStringLiteral("rows"), pay}, "2"},
        {"broken payments",
         QStringLiteral("storeDetailData"),
         {App, App, line, QStringLiteral("{data:[['1'}")},
         "2"},
        {"nothing of a known store",
         QStringLiteral("storeDetailData"),
         {App, App, foreign, document({})},
         "3"},
        {"payments, wrong application", QStringLiteral("storePayData"), {App, QStringLiteral("x"), pay}, "1"},
        {"payments, no document",
         QStringLiteral("storePayData"),
         {App, App, QStringLiteral("{data:[['1']")},
         "2"},
        {"payments, rows of the wrong kind", QStringLiteral("storePayData"), {App, App, line}, "3"},
        {"delete, wrong application",
         QStringLiteral("storeDetailDataDelete"),
         {QStringLiteral("x"), App, line},
         "1"},
        {"delete, no document", QStringLiteral("storePayDataDelete"), {App, App, QString()}, "2"},
        {"delete, foreign rows",
         QStringLiteral("storeDetailDataDelete"),
         {App, App, document({{QStringLiteral("1"), QStringLiteral("9999999"), EnterpriseNo}})},
         "3"},
        {"undo, unknown store",
         QStringLiteral("storePayCheckOutNew"),
         {App, App, QStringLiteral("00001"), QStringLiteral("1"), QStringLiteral("001"), line, pay},
         "2"},
        {"undo, no bill",
         QStringLiteral("storePayCheckOutNew"),
         {App, App, QString(), StoreCode, QStringLiteral("001"), line, pay},
         "3"},
        {"undo, no document",
         QStringLiteral("storePayCheckOutNew"),
         {App, App, QStringLiteral("00001"), StoreCode, QStringLiteral("001"), line, QStringLiteral("x")},
         "3"},
        {"undo, wrong application",
         QStringLiteral("storePayCheckOutNew"),
         {QStringLiteral("x"), App, QStringLiteral("00001"), StoreCode, QStringLiteral("001"), line, pay},
         "1"},
    };
    for (const Case& c : cases) {
        const QJsonObject reply = answer(c.method, c.values);
        EXPECT_EQ(result(reply), QString::fromLatin1(c.result)) << c.what;
        EXPECT_FALSE(reply.value(QStringLiteral("message")).toString().isEmpty()) << c.what;
    }
    EXPECT_TRUE(store().uploads().isEmpty());
    // The case with broken payments also sends a usable sales line. This count shows that the line
    // is not kept when the other document cannot be read.
    EXPECT_EQ(store().salesLineCount(StoreCode), 0);
}

// Bill, store and machine are values of the request itself here, and the record follows them: it
// shows machine 002, although the rows inside both documents carry 001.
TEST_F(UploadHandlersTest, AnUndoneCheckoutIsRecordedAsSent)
{
    const QString lines = document({salesLine(QStringLiteral("7"), QStringLiteral("00021"))});
    const QString payments = document({payment(QStringLiteral("8"), QStringLiteral("00021"))});
    const QJsonObject reply =
        answer(QStringLiteral("storePayCheckOutNew"),
               {App, App, QStringLiteral("00021"), StoreCode, QStringLiteral("002"), lines, payments});
    EXPECT_EQ(result(reply), QStringLiteral("0"));
    const QList<Upload> kept = store().uploads(QStringLiteral("storePayCheckOutNew"));
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(kept[0].storeCode, StoreCode);
    EXPECT_EQ(kept[0].oddNumbers, QStringLiteral("00021"));
    EXPECT_EQ(kept[0].machineNo, QStringLiteral("002"));
    EXPECT_EQ(kept[0].document1, lines);
    EXPECT_EQ(kept[0].document2, payments);
    EXPECT_FALSE(kept[0].receivedAt.isEmpty());
    EXPECT_EQ(store().salesLineCount(StoreCode), 0); // the reopened bill is not business data
}

} // namespace
