/*
 * Checks the rules beneath the member forms without any form: number texts, key filters, the card
 * checks for each operation, the reading of look-up replies and the masking of passwords. The
 * first three are plain functions tested with tables. The look-up tests go through
 * TTransferInfoService to a cloud that can be told what to reply or which call to fail. memberRow
 * and replyText build such replies, with a recognisable password that must not turn up in a
 * message.
 */
#include "CloudShopDb.h"
#include "MemberCardChecks.h"
#include "MemberKeyFilter.h"
#include "MemberLookup.h"
#include "MemberNumberText.h"
#include "transferInfoService.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// 0.1 + 0.2 is stored as 0.30000000000000004, so the text has to be rounded to fewer digits than
// the double holds to give "0.3". Negative zero loses its sign, and 1e20 is written out without an
// exponent.
TEST(MemberNumberTextTest, ShortestDecimalWithoutTrailingZeros)
{
    const struct
    {
        double value;
        const char* text;
    } doubles[] = {{100, "100"},       {12.5, "12.5"}, {0.85, "0.85"}, {-50, "-50"},
                   {0.85 * 100, "85"}, {0, "0"},       {-0.0, "0"},    {1e20, "100000000000000000000"},
                   {0.1 + 0.2, "0.3"}};
    for (const auto& c : doubles)
        EXPECT_EQ(MemberNumberText(c.value), QString::fromLatin1(c.text)) << c.value;
    // Currency amounts go through the same rule: "100.0000" loses its four zeros and the point,
    // and "12.50" becomes "12.5".
    EXPECT_EQ(MemberNumberText(*Currency::parse(u"100.0000")), QStringLiteral("100"));
    EXPECT_EQ(MemberNumberText(*Currency::parse(u"-50")), QStringLiteral("-50"));
    EXPECT_EQ(MemberNumberText(*Currency::parse(u"12.50")), QStringLiteral("12.5"));
}

TEST(MemberKeyFilterTest, EachFilterLetsItsCharactersThrough)
{
    using F = TMemberKeyFilter;
    // Card accepts the whole character range from A to z, which includes the six signs between Z
    // and a. That is why "[" and "_" pass, while "@" just before A and "{" just after z do not.
    // CardAlnum leaves those signs out.
    const struct
    {
        F filter;
        // Matters to the OneDot filters: with "1.5" in the edit a second dot is refused, with "15"
        // the first one is accepted.
        const char* text; // what the edit holds
        const char* accepted;
        const char* refused;
    } cases[] = {
        {F::Card, "", "09AZaz[\\]^_`", "@{ .-%'中"},
        {F::CardAlnum, "", "09AZaz", "[\\]^_`@{ .中"},
        {F::Number, "", "0189", "a.- 中"},
        {F::Amount, "1.5", "09.", "a-, "},
        {F::AmountOneDot, "1.5", "09", ".a-"},
        {F::AmountOneDot, "15", ".", "-"},
        {F::MemberNo, "V1.2", "09Az.", "[_-' "},
        {F::MemberNoOneDot, "V1.2", "09Az", ".[_"},
        {F::Any, "", "a.-[中 ", ""},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromLatin1(c.text);
        // The typed characters are decoded as UTF-8 because the lists contain 中, which Latin-1
        // cannot hold.
        for (const QChar typed : QString::fromUtf8(c.accepted))
            EXPECT_TRUE(MemberKeyAccepted(c.filter, typed, text))
                << int(c.filter) << " " << int(typed.unicode());
        for (const QChar typed : QString::fromUtf8(c.refused))
            EXPECT_FALSE(MemberKeyAccepted(c.filter, typed, text))
                << int(c.filter) << " " << int(typed.unicode());
        // Backspace and Return pass each filter; otherwise an entry could be neither corrected nor
        // submitted.
        for (const QChar control : {QChar(u'\b'), QChar(u'\r')})
            EXPECT_TRUE(MemberKeyAccepted(c.filter, control, text)) << int(c.filter);
    }
}

TEST(MemberCardChecksTest, EachOperationRefusesInItsOrder)
{
    using O = TCardOperation;
    // Sets only the four fields that these cases vary; the rest of the member keeps its defaults.
    auto card = [](const char* valueCard, int valid, const char* creditsCard, const char* state) {
        TVipMemberData m;
        m.strValueCard = QString::fromUtf8(valueCard);
        m.intValid = valid;
        m.strCreditsCard = QString::fromUtf8(creditsCard);
        m.strState = QString::fromUtf8(state);
        return m;
    };
    const TVipMemberData usable = card("是", 1, "是", "正常");
    // Breaks several rules at once, so the refusal reveals which check comes first: a top-up
    // complains about the missing stored value, a loss report about the disabled card.
    const TVipMemberData pointsOnlyDisabledLost = card("否", 0, "是", "挂失");
    const TVipMemberData noPointsLost = card("是", 1, "否", "挂失");
    const TVipMemberData disabledNoPoints = card("是", 0, "否", "正常");
    const TVipMemberData used = card("是", 1, "是", "用尽");
    const struct
    {
        // A reference to one of the members above, which live until the end of the test.
        const TVipMemberData& member;
        O operation;
        const char* refusal; // empty: accepted
    } cases[] = {
        {usable, O::TopUp, ""},
        {pointsOnlyDisabledLost, O::TopUp, "此卡不是储值卡,不能充值!"}, // stored-value before enabled
        {disabledNoPoints, O::TopUp, "此卡已经禁用！"},
        {used, O::TopUp, "此卡已经 用尽 不能充值!"},
        {usable, O::Refund, ""},
        {pointsOnlyDisabledLost, O::Refund, "此卡不是储值卡,不能退款!"},
        {used, O::Refund, "此卡已经 用尽 不能退款!"},
        {usable, O::PointsReturn, ""},
        {disabledNoPoints, O::PointsReturn, "此卡已经禁用！"}, // enabled before points card
        {noPointsLost, O::PointsReturn, "此卡不是积分卡,不能返还!"},
        {used, O::PointsReturn, "此卡已经用尽 不能返还!"},
        {noPointsLost, O::Cancel, ""}, // any state
        {disabledNoPoints, O::Cancel, "此卡已经禁用！"},
        {usable, O::ReportLoss, ""},
        {noPointsLost, O::ReportLoss, "此卡已经 挂失 不能再挂失!"},
        {pointsOnlyDisabledLost, O::ReportLoss, "此卡已经禁用！"},
        {noPointsLost, O::UndoLoss, ""},
        {usable, O::UndoLoss, "此卡未挂失,不能解挂!"},
        {pointsOnlyDisabledLost, O::UndoLoss, "此卡已经禁用！"},
        {noPointsLost, O::Replace, ""},
        {usable, O::Replace, "此卡未挂失,不能换卡!"},
        {pointsOnlyDisabledLost, O::Replace, "此卡已经禁用！"},
    };
    // The texts are compared exactly, including their spacing: top-up and refund put a space
    // before the state, points return does not.
    for (const auto& c : cases) {
        const Result checked = CheckMemberCard(c.member, c.operation);
        // An accepted card is compared as an empty text, so one comparison covers both outcomes.
        EXPECT_EQ(checked ? QString() : checked.message(), QString::fromUtf8(c.refusal)) << int(c.operation);
    }
}

// A member row of 35 values; the password at position 8.
QJsonArray memberRow(const QString& vipNo, const QJsonValue& balance = QStringLiteral("12.5"),
                     const QString& password = QStringLiteral("pw-2468"), int values = 35)
{
    // The name is padded with spaces so that a look-up can be seen to trim it. The assignments
    // reach position 18, so values must be at least 19; the tests use 35 and, for a row that is
    // too short, 34.
    QJsonArray row;
    for (int i = 0; i < values; ++i)
        row.append(QString());
    row[0] = vipNo;
    row[1] = QString(QStringLiteral("C-") + vipNo);
    row[2] = QStringLiteral("  林 ");
    row[4] = balance;
    row[5] = QStringLiteral("30");
    row[8] = password;
    row[17] = QStringLiteral("1");
    row[18] = QStringLiteral("正常");
    return row;
}

QString replyText(const QJsonValue& result, const QList<QJsonArray>& list, const QString& message = {})
{
    // The result is passed as a JSON value so that a test can send the text "0" as well as the
    // number 0. The compact form has no line breaks, and QJsonObject writes its keys in sorted
    // order, so data comes first.
    QJsonArray rows;
    for (const QJsonArray& row : list)
        rows.append(row);
    return QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("result"), result},
                                                       {QStringLiteral("message"), message},
                                                       {QStringLiteral("data"), rows}})
                                 .toJson(QJsonDocument::Compact));
}

// Fixture for look-ups against the cloud, with one client shared by the calls of a test.
class MemberLookupTest : public CloudShopDbTest
{
protected:
    int cloudTimeoutMs() const override { return 1500; }

    bool cannedReply(const QString& method, const QString& text)
    {
        // The reply is embedded as a JSON string, so QJsonDocument escapes its quotes and even a
        // text that is not JSON can be sent. A new order for the same method takes over from the
        // previous one.
        return cloud.control(
            QJsonDocument(QJsonObject{{QStringLiteral("reply"), QJsonObject{{method, text}}}})
                .toJson(QJsonDocument::Compact));
    }

    TTransferInfoService rio;
};

TEST_P(MemberLookupTest, TheRepliesOfALookUp)
{
    using O = TMemberLookupOutcome;
    // 313 characters long, so the message must cut it: the first 200 are "<html>" and 194 times x.
    const QString notJson = QStringLiteral("<html>") + QString(300, u'x') + QStringLiteral("</html>");
    // Since data comes first, the password ends within the first 60 characters. A cut at 120
    // therefore keeps it and breaks off later in the same row, which is the case where masking has
    // to work on unfinished JSON.
    const QString cut = replyText(QStringLiteral("0"), {memberRow(QStringLiteral("V1"))}).left(120);
    // With two rows the last one wins, so V2 is expected. A row of 34 values and a balance of
    // "abc" make the reply unreadable instead of giving a member with gaps.
    const struct
    {
        const char* what;
        QString reply;
        O outcome;
        QString message;
        QString vipNo; // of the member found
        QString balance;
    } cases[] = {
        {"one row",
         replyText(QStringLiteral("0"), {memberRow(QStringLiteral("V1"))}),
         O::Found,
         {},
         QStringLiteral("V1"),
         QStringLiteral("12.5")},
        {"refused",
         replyText(QStringLiteral("1"), {}, QStringLiteral("会员卡不存在")),
         O::Refused,
         QStringLiteral("会员卡不存在"),
         {},
         {}},
        {"not JSON", notJson, O::Unreadable, QStringLiteral("查询失败:") + notJson.left(200), {}, {}},
        {"empty data", replyText(QStringLiteral("0"), {}), O::NoMember, QStringLiteral("无此会员！"), {}, {}},
        {"short row",
         replyText(QStringLiteral("0"), {memberRow(QStringLiteral("V1"), {}, {}, 34)}),
         O::Unreadable,
         {},
         {},
         {}},
        {"two rows",
         replyText(QStringLiteral("0"), {memberRow(QStringLiteral("V1")), memberRow(QStringLiteral("V2"))}),
         O::Found,
         {},
         QStringLiteral("V2"),
         QStringLiteral("12.5")},
        {"balance as a number",
         replyText(QStringLiteral("0"), {memberRow(QStringLiteral("V3"), 99.75)}),
         O::Found,
         {},
         QStringLiteral("V3"),
         QStringLiteral("99.75")},
        {"balance not a number",
         replyText(QStringLiteral("0"), {memberRow(QStringLiteral("V4"), QStringLiteral("abc"))}),
         O::Unreadable,
         {},
         {},
         {}},
        {"result as the number 0",
         replyText(0, {memberRow(QStringLiteral("V5"))}),
         O::Found,
         {},
         QStringLiteral("V5"),
         QStringLiteral("12.5")},
        {"cut short", cut, O::Unreadable, QStringLiteral("查询失败:") + MaskedMemberRows(cut), {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(cannedReply(QStringLiteral("queryOnevipMember"), c.reply));
        // The member of an earlier look-up never survives a look-up.
        GVipMember.strVipNo = QStringLiteral("EARLIER");
        // QueryVipMember reports through its result and also through GVipMember. The planted
        // number must be gone in each case, replaced by the member found or left empty.
        const TMemberLookup found =
            QueryVipMember(rio, {TMemberCall::QueryOneVipMember, QStringLiteral("88000001"), {}, {}});
        EXPECT_EQ(found.outcome, c.outcome) << found.message.toStdString();
        // The table leaves the message empty where the exact text is not fixed; for unreadable
        // replies the prefix is still checked below.
        if (!c.message.isEmpty()) {
            EXPECT_EQ(found.message, c.message);
        }
        if (c.outcome == O::Unreadable) {
            EXPECT_TRUE(found.message.startsWith(QStringLiteral("查询失败:")));
        }
        EXPECT_FALSE(found.message.contains(QStringLiteral("pw-2468"))); // the password is on no screen
        EXPECT_EQ(GVipMember.strVipNo, c.vipNo);
        // The balance is compared as text, so "12.5" sent as a string and 99.75 sent as a number
        // go through the same check. The name shows that the padding was removed.
        if (found.found()) {
            EXPECT_EQ(GVipMember.douSurplusMoney.toText(), c.balance);
            EXPECT_EQ(GVipMember.strVipName, QStringLiteral("林"));
        }
    }
}

// Each query fills just one of the three keys, so a key sent in the wrong place would find another
// member or none.
TEST_P(MemberLookupTest, BothCallsReachTheStandInWithTheirKeysAsText)
{
    TTransferInfoService& client = rio;
    struct Case
    {
        const char* what;
        TMemberQuery query;
        TMemberLookupOutcome outcome;
        QString vipNo;
    };
    const QList<Case> cases = {
        {"card",
         {TMemberCall::QueryOneVipMember, QStringLiteral("88000001"), {}, {}},
         TMemberLookupOutcome::Found,
         QStringLiteral("V0001")},
        {"member number",
         {TMemberCall::QueryOneVipMemberNew, {}, QStringLiteral("V0007"), {}},
         TMemberLookupOutcome::Found,
         QStringLiteral("V0007")},
        {"mobile as the person id",
         {TMemberCall::QueryOneVipMemberNew, {}, {}, QStringLiteral("13900000011")},
         TMemberLookupOutcome::Found,
         QStringLiteral("V0011")},
        // Quotes, "%" and markup are values, not SOAP or SQL.
        {"quotes and percent",
         {TMemberCall::QueryOneVipMemberNew, QStringLiteral("88'%<&>\""), {}, {}},
         TMemberLookupOutcome::Refused,
         {}},
    };
    for (const Case& c : cases) {
        const TMemberLookup found = LookUpMember(client, c.query);
        EXPECT_EQ(found.outcome, c.outcome) << c.what << ": " << found.message.toStdString();
        // A refused look-up must return an empty member, which the empty number in the last case
        // checks.
        EXPECT_EQ(found.member.strVipNo, c.vipNo) << c.what;
    }
    // unknownCard is true only when the cloud has answered that the card does not exist. The
    // replacement form needs this difference: a cloud that cannot be reached must not make a new
    // card number look free.
    EXPECT_TRUE(LookUpMember(client, cases.last().query).unknownCard());

    // A call that fails says nothing.
    ASSERT_TRUE(cloud.control(R"({"fail":["queryOnevipMemberNew"]})"));
    // The same query found V0007 above, so the failure order is the only reason for the different
    // outcome.
    const TMemberLookup failed = LookUpMember(client, cases[1].query);
    EXPECT_EQ(failed.outcome, TMemberLookupOutcome::NotReached);
    EXPECT_TRUE(failed.message.isEmpty());
    EXPECT_FALSE(failed.unknownCard());
}

// Runs the look-up tests on both database engines.
PELLAGO_ON_BOTH_ENGINES(MemberLookupTest);

TEST(MemberRowMaskTest, PositionEightOfEveryMemberRowIsMasked)
{
    const QString two =
        replyText(QStringLiteral("0"), {memberRow(QStringLiteral("V1")), memberRow(QStringLiteral("V2"))});
    // Two rows with one password each must give two masks, while the other values, such as V2,
    // stay readable.
    const QString masked = MaskedMemberRows(two);
    EXPECT_FALSE(masked.contains(QStringLiteral("pw-2468")));
    EXPECT_EQ(masked.count(QStringLiteral("\"***\"")), 2);
    EXPECT_TRUE(masked.contains(QStringLiteral("V2")));
    // Single quotes, a text cut short, and short rows below the threshold.
    const QString quoted = QStringLiteral("{data:[['V1','c','n','男','1','2','0','1','s3cr,et','金卡'");
    // The password contains a comma, so splitting the text at commas would leave part of it
    // visible. The row also has no closing bracket and uses single quotes.
    EXPECT_FALSE(MaskedMemberRows(quoted).contains(QStringLiteral("s3cr")));
    // This row has 10 values. With a threshold of 35 it does not count as a member row, and the
    // text comes back unchanged.
    EXPECT_EQ(MaskedMemberRows(quoted, 35), quoted);
    // Nine rows: the ninth row is a row, not a value.
    QList<QJsonArray> nine;
    // The ninth row stands at position eight of the outer list, just where a password stands
    // within a row. Counting without regard to nesting would mask the complete row.
    for (int i = 0; i < 9; ++i)
        nine.append(memberRow(QStringLiteral("V%1").arg(i)));
    const QString many = MaskedMemberRows(replyText(QStringLiteral("0"), nine));
    // Nine masks, one for each row, and V8 still present show that the position is counted within
    // the rows.
    EXPECT_EQ(many.count(QStringLiteral("\"***\"")), 9);
    EXPECT_TRUE(many.contains(QStringLiteral("V8")));
}

} // namespace
