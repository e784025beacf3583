/*
 * Runs the program's start and shutdown with scripted answers in place of a cashier. The fixture
 * prepares a program folder and a shop database with one cashier, then queues an answer for each
 * dialog the start will show: checks, cloud set-up, login and business model. Tests let the start
 * succeed, end it at one of these steps, or take the database away, and then look at the global
 * form pointers and the single-instance lock. Expectations must be queued before start() because
 * the dialogs run inside it.
 */
#include "ProgramBlock.h"

#include "AdminCheck.h"
#include "DbConnection.h"
#include "GlobalVal.h"
#include "ProgramFolder.h"
#include "ScriptedResponder.h"
#include "ShopDatabase.h"
#include "mainfrm.h"
#include "untDataBase.h"
#include "untDataModule.h"
#include "untIniFrm.h"
#include "untLogin.h"
#include "untPublicConst.h"
#include "wnBusinessModel.h"
#include "wnInitDate.h"

#include <QCoreApplication>
#include <QFile>

#include <QSqlDatabase>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

class ProgramBlockTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder.init();
        // Nothing here reaches a cloud.
        SnIni().writeString(QStringLiteral("Install"), QStringLiteral("ServicesUrl"),
                            QStringLiteral("http://127.0.0.1:1/VelmoraPlatform/services/"));
    }

    // The start-up checks and the cloud set-up as a cashier goes through them; either may end the start.
    void passStartSteps(bool checksEnd = false, bool setupAbandoned = false)
    {
        script.expectModal(QStringLiteral("frmInitDate"), [checksEnd](TForm& form) {
            // The flag is what ends the start here; the dialog itself returns mrOk in both cases.
            static_cast<TfrmInitDate&>(form).isNeedRestart = checksEnd;
            return int(mrOk);
        });
        // After failed checks the set-up dialog is not shown, so no answer is queued for it.
        if (checksEnd)
            return;
        script.expectModal(QStringLiteral("IniFrm"), [setupAbandoned](TForm& form) {
            static_cast<TIniFrm&>(form).FboolInifrmTerminate = setupAbandoned;
            return int(mrOk);
        });
    }

    void seedCashier()
    {
        ASSERT_TRUE(CreateShopDatabaseFile(GetDatabasePath()).ok());
        {
            // The inner block destroys the query and the connection handle before removeDatabase
            // below, which Qt requires for a connection that is no longer in use.
            QSqlDatabase seed = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("seed"));
            seed.setDatabaseName(GetDatabasePath());
            ASSERT_TRUE(seed.open());
            QSqlQuery insert(seed);
            insert.prepare(QStringLiteral("insert into sky (SerialNumber, Names, Pwd) values (?, ?, ?)"));
            // The table holds the digest of the password, while logIn() types the plain "123456";
            // both must stay in step.
            for (const QVariant& value : {QVariant(QStringLiteral("001")), QVariant(QStringLiteral("张丽")),
                                          QVariant(CashierPasswordDigest(QStringLiteral("123456")))})
                insert.addBindValue(value);
            ASSERT_TRUE(insert.exec());
            seed.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("seed"));
    }

    void logIn()
    {
        script.expectModal(QStringLiteral("frmLogin"), [](TForm& form) {
            auto& login = static_cast<TfrmLogin&>(form);
            login.edtLoginPwd->setText(QStringLiteral("123456"));
            // The click checks the password and sets ModalResult, which is handed back so that the
            // login's own verdict decides, not the script.
            login.btnLoginClick();
            return login.ModalResult;
        });
    }

    void chooseModel(bool chosen)
    {
        script.expectModal(QStringLiteral("frmBusinessModel"), [chosen](TForm& form) {
            // 1 stands for a chosen model and 0 for none; the dialog closes with mrOk either way.
            static_cast<TfrmBusinessModel&>(form).Fint = chosen ? 1 : 0;
            return int(mrOk);
        });
    }

    ProgramFolder folder;
    ScriptedResponder script;
};

TEST_F(ProgramBlockTest, ASecondFrontDeskIsRefused)
{
    // Takes the program's lock first, as a front desk already running would.
    SingleInstance running(TProgramBlock::MutexName);
    ASSERT_TRUE(running.acquire());
    script.expect(Dialogs::Kind::Warning, QStringLiteral("Velmora餐饮系统营业管理程序已经运行,不能再次启动！"));
    {
        TProgramBlock block;
        EXPECT_FALSE(block.start());
    }
    EXPECT_EQ(script.shownCaptions, QStringList({QStringLiteral("系统信息")}));
    EXPECT_EQ(dbm, nullptr);
    EXPECT_EQ(frmmain, nullptr);
    // The refused start must leave the lock with its first holder.
    EXPECT_TRUE(running.held());
}

TEST_F(ProgramBlockTest, StartsWithTheDatabaseAndReleasesEverything)
{
    seedCashier();
    passStartSteps();
    logIn();
    chooseModel(true);
    {
        TProgramBlock block;
        ASSERT_TRUE(block.start());
        EXPECT_TRUE(GboolDbConnected);
        ASSERT_NE(frmmain, nullptr);
        EXPECT_TRUE(frmmain->windowTitle().startsWith(GMessageTexts[3]));
        EXPECT_EQ(GstrCashierName, QStringLiteral("张丽"));
        // While the block lives, a second holder of the same name is turned away; after the scope
        // the name is free again.
        SingleInstance second(TProgramBlock::MutexName);
        EXPECT_FALSE(second.acquire());
    }
    EXPECT_EQ(frmmain, nullptr);
    EXPECT_EQ(dbm, nullptr);
    SingleInstance after(TProgramBlock::MutexName);
    EXPECT_TRUE(after.acquire());
}

TEST_F(ProgramBlockTest, TheCashierIsToldOnceWhileTheDatabaseIsAway)
{
    seedCashier();
    passStartSteps();
    logIn();
    chooseModel(true);
    TProgramBlock block;
    ASSERT_TRUE(block.start());
    ASSERT_TRUE(QFile::rename(GetDatabasePath(), GetDatabasePath() + QStringLiteral(".away")));
    // An open file stays usable after a rename, so the connection is closed to make the next
    // statement look for the missing path.
    DbConnection::forThisThread().close();
    EXPECT_FALSE(ExecSql(QStringLiteral("UPDATE sky SET Names = ? WHERE SerialNumber = ?"),
                         {QStringLiteral("张丽"), QStringLiteral("001")}));
    // The second failure must not add a second notice; one expectation is queued below for both.
    EXPECT_FALSE(ExecSql(QStringLiteral("DELETE FROM dyrw")));
    // Told when the action that found it has ended, not in the middle of it.
    script.expect(Dialogs::Kind::Warning, DbConnection::LostNoticeText);
    // The notice waits in the event loop, so it appears here. Its expectation is queued after the
    // failed statements, which pins that it was not shown during them.
    QCoreApplication::processEvents();
    ASSERT_TRUE(QFile::rename(GetDatabasePath() + QStringLiteral(".away"), GetDatabasePath()));
    EXPECT_TRUE(ExecSql(QStringLiteral("DELETE FROM dyrw")));
}

TEST_F(ProgramBlockTest, EachStepCanEndTheStart)
{
    // Each row ends the start one step later than the row before: at the checks, at the set-up, at
    // the model choice. Later flags in a row have no effect once an earlier step ends the start.
    struct Case
    {
        bool checksEnd;
        bool setupAbandoned;
        bool modelChosen;
    } cases[] = {{true, false, false}, {false, true, false}, {false, false, false}};
    seedCashier();
    for (const Case& c : cases) {
        passStartSteps(c.checksEnd, c.setupAbandoned);
        // Login and model choice are scripted only for the row that gets that far.
        if (!c.checksEnd && !c.setupAbandoned) {
            logIn();
            chooseModel(c.modelChosen);
        }
        // Destroyed at the end of each round, which frees the lock for the next start.
        TProgramBlock block;
        EXPECT_FALSE(block.start());
        EXPECT_EQ(frmmain, nullptr);
        EXPECT_EQ(frmInitDate, nullptr);
        EXPECT_EQ(IniFrm, nullptr);
        EXPECT_EQ(frmBusinessModel, nullptr);
    }
}

TEST_F(ProgramBlockTest, AMissingDatabaseEndsWithItsReason)
{
    // No database was seeded, so the start passes both dialogs and then fails on the missing file
    // before a login.
    passStartSteps();
    script.expect(Dialogs::Kind::Error, QStringLiteral("数据库文件不存在"));
    TProgramBlock block;
    EXPECT_FALSE(block.start());
    EXPECT_EQ(frmmain, nullptr);
}

TEST_F(ProgramBlockTest, TheNetworkEditionOpensTheLinkFileForEditing)
{
    // "n" selects the network edition; a new sn.ini holds "s".
    SnIni().writeString(QStringLiteral("Network"), QStringLiteral("SingleVersion"), QStringLiteral("n"));
    passStartSteps();
    script.expect(Dialogs::Kind::Warning, QStringLiteral("连接数据库失败即将退出系统，请检查数据库连接！"));
    TProgramBlock block;
    EXPECT_FALSE(block.start());
    // The responder records what would have been opened, so no editor starts during the test.
    EXPECT_EQ(script.opened, QStringList({folder.file(QStringLiteral("datacon.udl"))}));
}

} // namespace
