#include "CloudWrappers.h"
#include "GetCodeThread.h"

#include "GlobalVal.h"
#include "LocalCloud.h"
#include "ProgramFolder.h"
#include "ScriptedResponder.h"
#include "untPublicConst.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>

#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace {

class CloudThreadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder.init();
        ASSERT_TRUE(cloud.running()) << cloud.output().toStdString();
        cloud.useAsCloud();
    }
    ProgramFolder folder;
    LocalCloud cloud;
};

TEST_F(CloudThreadTest, AnOperationHandsBackItsResult)
{
    EXPECT_TRUE(RunCloudThread(std::make_unique<TGetCodeThread>(QStringLiteral("13912345678")), 10));
    EXPECT_TRUE(GboolCodeThreadDone);
    EXPECT_EQ(GstrThreadReply, QStringLiteral("验证码已发送，请查收！"));

    GstrEnterpriseNo.clear();
    // Done and ok are separate: a refused operation still counts as finished, with the reason left
    // in GstrThreadReply.
    EXPECT_FALSE(RunCloudThread(std::make_unique<TcheckAgentThread>(QStringLiteral("no-such-agent")), 10));
    EXPECT_TRUE(GboolThreadDone);
    EXPECT_FALSE(GboolThreadOk);
    EXPECT_FALSE(GstrThreadReply.isEmpty());
}

TEST_F(CloudThreadTest, ALateResultOfACancelledWaitIsDropped)
{
    ASSERT_TRUE(cloud.control(R"({"reset":true,"slow":{"validateMobile":1500}})"));
    auto slowThread = std::make_unique<TGetCodeThread>(QStringLiteral("13912345678"));
    // RunCloudThread is bypassed here, so the done flag is cleared by hand; a true left over from
    // an earlier operation would spoil the checks below.
    slowThread->resetDone();
    CloudOperation slow = CloudOperation::start(std::move(slowThread));
    EXPECT_FALSE(WaitForCloudThread(slow, 10, [] { return true; })); // the cashier cancels at once
    EXPECT_FALSE(GboolCodeThreadDone);

    // This runs while the reply held back for 1500 ms is still pending. Its refusal and its text
    // are what the late result must not overwrite.
    EXPECT_FALSE(RunCloudThread(std::make_unique<TcheckAgentThread>(QStringLiteral("no-such-agent")), 10));
    const QString second = GstrThreadReply;

    QElapsedTimer waited;
    waited.start();
    // Events are pumped because the completion may need this thread's event loop; the 20 s limit
    // keeps a lost reply from hanging the test.
    while (!slow.done() && waited.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_TRUE(slow.done());
    QCoreApplication::processEvents();
    EXPECT_FALSE(GboolCodeThreadDone); // nobody published the abandoned operation
    EXPECT_FALSE(GboolThreadOk);
    EXPECT_EQ(GstrThreadReply, second);
}

TEST_F(CloudThreadTest, AnUnreachableCloudGivesTheConnectionText)
{
    SnIni().writeString(QStringLiteral("Install"), QStringLiteral("ServicesUrl"),
                        QStringLiteral("http://127.0.0.1:1/VelmoraPlatform/services/"));
    EXPECT_FALSE(RunCloudThread(std::make_unique<TGetUsersThread>(QStringLiteral("13800138000")), 10));
    EXPECT_EQ(GstrThreadReply, QStringLiteral("服务器连接失败！"));

    TTransferInfoService rio;
    QString message;
    EXPECT_FALSE(CheckCloudConnection(rio, message));
    EXPECT_EQ(message, QStringLiteral("服务器连接失败！"));
    // A marker value shows that a failed call leaves the out parameter alone rather than clearing
    // it.
    QString data = QStringLiteral("kept");
    EXPECT_FALSE(VipConsume(rio, QString(), QStringLiteral("c1"), QStringLiteral("10"), QString(), QString(),
                            QString(), GstrStoreCode, QStringLiteral("00015"), data, message));
    EXPECT_EQ(message, QStringLiteral("服务器连接失败！"));
    EXPECT_EQ(data, QStringLiteral("kept"));

    ScriptedResponder script;
    script.expect(Dialogs::Kind::Information, QStringLiteral("连接服务器失败！"));
    // With no answer from the cloud the card counts as registered, and a dialog tells the user
    // about the connection.
    EXPECT_TRUE(IsVipCardRegistered(rio, QStringLiteral("c1"), QString()));
}

TEST_F(CloudThreadTest, StoreWrappersReadTheirReplies)
{
    TTransferInfoService rio;
    QString message;
    QString stores;
    ASSERT_TRUE(QueryCloudStores(rio, GstrAppName, GstrAppPwd, GstrEnterpriseNo, message, stores))
        << message.toStdString();
    EXPECT_EQ(GslCloudList.size(), 2);
    EXPECT_TRUE(GslCloudList.front().startsWith(QStringLiteral("8800001|")));
    ASSERT_TRUE(QueryCloudStores(rio, GstrAppName, GstrAppPwd, GstrEnterpriseNo, message, stores));
    EXPECT_EQ(GslCloudList.size(), 2); // a second call starts from an empty list

    EXPECT_TRUE(CheckCloudConnection(rio, message));
    EXPECT_TRUE(UploadBusinessMode(rio, QStringLiteral("1"), message)) << message.toStdString();
    EXPECT_EQ(GstrAppName, InstallSettings::cloudAppValue());

    // A wrong application credential is refused with a text of its own.
    GstrAppName = QStringLiteral("xyz");
    EXPECT_FALSE(CheckCloudConnection(rio, message));
}

TEST_F(CloudThreadTest, AMemberReplyNeverReachesTheTrace)
{
    QDir(folder.path()).mkdir(QStringLiteral("debug"));
    const QString member = QStringLiteral(
        R"({"result":"0","message":"查询成功","data":["V001","8800123","王小明","13912345678","E10ADC3949BA59AB"]})");
    // The member reply goes in as a string that itself holds JSON, so QJsonDocument has to escape
    // its inner quotes.
    QJsonObject control{
        {QStringLiteral("reset"), true},
        {QStringLiteral("reply"), QJsonObject{{QStringLiteral("queryOnevipMember"), member}}}};
    ASSERT_TRUE(cloud.control(QJsonDocument(control).toJson()));
    TTransferInfoService rio;
    EXPECT_TRUE(IsVipCardRegistered(rio, QStringLiteral("8800123"), QString()));
    const QString log = QString::fromUtf8(folder.read(QStringLiteral("debug/debug--xsmx.txt")));
    // The card number must appear, which also proves that the log was written; an empty log would
    // pass the exclusions below.
    EXPECT_TRUE(log.contains(QStringLiteral("CardNo:8800123,")));
    for (const char* part : {"王小明", "13912345678", "E10ADC3949BA59AB", "V001"})
        EXPECT_FALSE(log.contains(QString::fromUtf8(part))) << part << " in " << log.toStdString();
}

} // namespace
