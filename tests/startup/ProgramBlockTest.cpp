/*
 * Runs the whole program start, TProgramBlock::start(), against a scripted cashier and checks how
 * far it gets and what it leaves behind. Each test prepares the program folder and the database,
 * queues the dialogs it expects in the order the start shows them (checks, cloud set-up, login,
 * business model, guide), and then starts a block. The globals for the forms, the database module
 * and the cashier show the outcome. NetworkStartTest repeats this with a PostgreSQL database in
 * place of the local file.
 */
#include "ProgramBlock.h"

#include "AdminCheck.h"
#include "DbConnection.h"
#include "FreshShopDb.h"
#include "GlobalVal.h"
#include "LocalCloud.h"
#include "ProgramFolder.h"
#include "ScriptedResponder.h"
#include "ShopDatabase.h"
#include "ShopSchema.h"
#include "gqspfrm.h"
#include "khxzfrm.h"
#include "mainfrm.h"
#include "scqrfrm.h"
#include "scrxzfrm.h"
#include "scxxfrm.h"
#include "spxzfrm.h"
#include "untDataBase.h"
#include "untDataModule.h"
#include "untIniFrm.h"
#include "untLogin.h"
#include "untPublicConst.h"
#include "WnTakeAway.h"
#include "untSchemaUpgrade.h"
#include "wnBusinessModel.h"
#include "Guidefrm.h"
#include "wnInitDate.h"
#include "wlddscfrm.h"
#include "wmscfrm.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

class ProgramBlockTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The folder has to be ready before sn.ini is written, since the tests replace and read
        // that same file through it.
        folder.init();
        // Nothing here reaches a cloud.
        SnIni().writeString(QStringLiteral("Install"), QStringLiteral("ServicesUrl"),
                            QStringLiteral("http://127.0.0.1:1/VelmoraPlatform/services/"));
    }

    // The start-up checks; they may end the start.
    void passStartChecks(bool checksEnd = false)
    {
        // The dialog closes with mrOk in both cases; isNeedRestart alone tells the start whether
        // to end.
        script.expectModal(QStringLiteral("frmInitDate"), [checksEnd](TForm& form) {
            static_cast<TfrmInitDate&>(form).isNeedRestart = checksEnd;
            return int(mrOk);
        });
    }

    // The start-up checks and the cloud set-up as a cashier goes through them; either may end the start.
    void passStartSteps(bool checksEnd = false, bool setupAbandoned = false)
    {
        passStartChecks(checksEnd);
        // A start that ends at the checks never reaches the cloud set-up, so no dialog is queued
        // for it.
        if (checksEnd)
            return;
        // As with the checks, the flag and not the modal result says that the set-up was
        // abandoned.
        script.expectModal(QStringLiteral("IniFrm"), [setupAbandoned](TForm& form) {
            static_cast<TIniFrm&>(form).FboolInifrmTerminate = setupAbandoned;
            return int(mrOk);
        });
    }

    void seedCashier()
    {
        // Seeds over a connection of its own, before the program opens the file. The inner block
        // lets the handle and the query go out of scope first, because removeDatabase() complains
        // about a connection still in use.
        ASSERT_TRUE(CreateShopDatabaseFile(GetDatabasePath()).ok());
        {
            QSqlDatabase seed = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("seed"));
            seed.setDatabaseName(GetDatabasePath());
            ASSERT_TRUE(seed.open());
            QSqlQuery insert(seed);
            insert.prepare(QStringLiteral("insert into sky (SerialNumber, Names, Pwd) values (?, ?, ?)"));
            // The values are bound by position: SerialNumber, Names, Pwd. The digest is of the
            // same password that logIn() types.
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
        // Returns the result the login form set itself, so a refused password is not passed off as
        // a successful login.
        script.expectModal(QStringLiteral("frmLogin"), [](TForm& form) {
            auto& login = static_cast<TfrmLogin&>(form);
            login.edtLoginPwd->setText(QStringLiteral("123456"));
            login.btnLoginClick();
            return login.ModalResult;
        });
    }

    void chooseModel(bool chosen, int mode = 0)
    {
        // Fint carries the choice: 1 lets the start go on, 0 ends it although the dialog returns
        // mrOk. GintTakeawayMode is a global and outlives the block, so a test that sets another
        // mode has to put it back to 0.
        script.expectModal(QStringLiteral("frmBusinessModel"), [chosen, mode](TForm& form) {
            static_cast<TfrmBusinessModel&>(form).Fint = chosen ? 1 : 0;
            GintTakeawayMode = mode;
            return int(mrOk);
        });
    }

    // A full-service shop without sales is walked through the guide; the cashier closes it.
    void closeGuide(bool* shown = nullptr)
    {
        // The flag is written when the dialog comes up, during start(), so the caller's variable
        // must live until then.
        script.expectModal(QStringLiteral("guidefom"), [shown](TForm& form) {
            if (shown)
                *shown = true;
            form.Close();
            return int(mrCancel);
        });
    }

    ProgramFolder folder;
    ScriptedResponder script;
};

TEST_F(ProgramBlockTest, ASecondFrontDeskIsRefused)
{
    // Takes the program's own mutex first, so the block finds a front desk already running.
    SingleInstance running(TProgramBlock::MutexName);
    ASSERT_TRUE(running.acquire());
    script.expect(Dialogs::Kind::Warning, QStringLiteral("Velmora餐饮系统营业管理程序已经运行,不能再次启动！"));
    {
        TProgramBlock block;
        EXPECT_FALSE(block.start());
    }
    EXPECT_EQ(script.shownCaptions, QStringList({QStringLiteral("系统信息")}));
    // Still null, so the refusal came before the database and the main form were set up.
    EXPECT_EQ(dbm, nullptr);
    EXPECT_EQ(frmmain, nullptr);
    // The refused block is gone by now and must not have released the lock it failed to get.
    EXPECT_TRUE(running.held());
}

TEST_F(ProgramBlockTest, StartsWithTheDatabaseAndReleasesEverything)
{
    seedCashier();
    passStartSteps();
    logIn();
    chooseModel(true);
    // Needed because the seeded shop has no sales and the model is chosen with mode 0, the one
    // combination that brings up the guide.
    closeGuide();
    {
        // The block gets a scope of its own, since the checks after it are about what its
        // destructor releases.
        TProgramBlock block;
        ASSERT_TRUE(block.start());
        EXPECT_TRUE(GboolDbConnected);
        ASSERT_NE(frmmain, nullptr);
        EXPECT_TRUE(frmmain->windowTitle().startsWith(GMessageTexts[3]));
        EXPECT_EQ(GstrCashierName, QStringLiteral("张丽"));
        EXPECT_NE(gqspfom, nullptr);
        EXPECT_NE(spxzfom, nullptr);
        EXPECT_NE(khxzfom, nullptr);
        EXPECT_NE(frmTakeAway, nullptr);
        for (const TForm* delivery : std::initializer_list<const TForm*>{wlddscfom, wmscfom, scxxfom, scqrfom, scrxzfom})
            EXPECT_NE(delivery, nullptr);
        // "送  餐" of the board opens the delivery list without "本单送餐".
        script.expectModal(QStringLiteral("wmscfom"), [](TForm& form) {
            // The flag is up while the list is open from the board, and has to be down again once
            // the click returns.
            EXPECT_TRUE(GboolTakeAwayOpen);
            EXPECT_FALSE(static_cast<Twmscfom&>(form).bgz->isVisibleTo(&form));
            return int(mrOk);
        });
        frmmain->btnAll->click();
        EXPECT_FALSE(GboolTakeAwayOpen);
        SingleInstance second(TProgramBlock::MutexName);
        // The lock is held for as long as the block lives; the same attempt succeeds after the
        // scope ends.
        EXPECT_FALSE(second.acquire());
    }
    EXPECT_EQ(frmmain, nullptr);
    EXPECT_EQ(gqspfom, nullptr);
    EXPECT_EQ(spxzfom, nullptr);
    EXPECT_EQ(khxzfom, nullptr);
    EXPECT_EQ(frmTakeAway, nullptr);
    EXPECT_EQ(scqrfom, nullptr);
    EXPECT_EQ(wmscfom, nullptr);
    EXPECT_EQ(dbm, nullptr);
    SingleInstance after(TProgramBlock::MutexName);
    EXPECT_TRUE(after.acquire());
}

TEST_F(ProgramBlockTest, ASnIniWithoutTheEditionStartsAsASingleMachine)
{
    // Replaces the whole sn.ini with one that has no Network section. The start has to add
    // SingleVersion=s and leave the existing htcode alone.
    folder.write(QStringLiteral("sn.ini"), QByteArrayLiteral("[Setings]\r\nhtcode=001\r\n"));
    seedCashier();
    passStartSteps();
    logIn();
    chooseModel(false);
    TProgramBlock block;
    // Declining the model ends the start, but the cashier's name shows that it got past the login,
    // which saves scripting the guide.
    EXPECT_FALSE(block.start());
    EXPECT_EQ(GstrCashierName, QStringLiteral("张丽"));
    EXPECT_EQ(SnIni().readString(QStringLiteral("Network"), QStringLiteral("SingleVersion")), QStringLiteral("s"));
    EXPECT_EQ(SnIni().readString(QStringLiteral("Setings"), QStringLiteral("htcode")), QStringLiteral("001"));
}

TEST_F(ProgramBlockTest, TheCashierIsToldOnceWhileTheDatabaseIsAway)
{
    seedCashier();
    passStartSteps();
    logIn();
    chooseModel(true);
    closeGuide();
    TProgramBlock block;
    ASSERT_TRUE(block.start());
    ASSERT_TRUE(QFile::rename(GetDatabasePath(), GetDatabasePath() + QStringLiteral(".away")));
    // An open connection would go on working on the renamed file, so it is closed to make the next
    // statement open the path again and fail.
    DbConnection::forThisThread().close();
    // Two statements fail but a single warning is scripted below, which is how telling the cashier
    // once is checked. It is queued after both, so a notice raised inside ExecSql would come too
    // early.
    EXPECT_FALSE(ExecSql(QStringLiteral("UPDATE sky SET Names = ? WHERE SerialNumber = ?"),
                         {QStringLiteral("张丽"), QStringLiteral("001")}));
    EXPECT_FALSE(ExecSql(QStringLiteral("DELETE FROM dyrw")));
    // Told when the action that found it has ended, not in the middle of it.
    script.expect(Dialogs::Kind::Warning, DbConnection::LostNoticeText);
    // The notice waits in the event queue and is delivered here.
    QCoreApplication::processEvents();
    ASSERT_TRUE(QFile::rename(GetDatabasePath() + QStringLiteral(".away"), GetDatabasePath()));
    // No reconnect is asked for: with the file back in place, the next statement has to open it
    // again by itself.
    EXPECT_TRUE(ExecSql(QStringLiteral("DELETE FROM dyrw")));
}

TEST_F(ProgramBlockTest, EachStepCanEndTheStart)
{
    // Each case stops one step later than the one before: at the checks, at the cloud set-up, then
    // at the business model.
    struct Case
    {
        bool checksEnd;
        bool setupAbandoned;
        bool modelChosen;
    } cases[] = {{true, false, false}, {false, true, false}, {false, false, false}};
    seedCashier();
    for (const Case& c : cases) {
        passStartSteps(c.checksEnd, c.setupAbandoned);
        // Login and model are reached in the third case alone; queued for the others, they would
        // wait for dialogs that never come.
        if (!c.checksEnd && !c.setupAbandoned) {
            logIn();
            chooseModel(c.modelChosen);
        }
        TProgramBlock block;
        EXPECT_FALSE(block.start());
        // Checked while the block still lives, so start() itself must have left no form behind,
        // without help from the destructor.
        EXPECT_EQ(frmmain, nullptr);
        EXPECT_EQ(frmInitDate, nullptr);
        EXPECT_EQ(IniFrm, nullptr);
        EXPECT_EQ(frmBusinessModel, nullptr);
    }
}

// The guide follows the business model only in a full-service shop without sales; the start goes on after it.
TEST_F(ProgramBlockTest, TheGuideFollowsTheModelInAFullServiceShopWithoutSales)
{
    // The sales case has to stay last: its xsmx row remains in the database all cases share, and
    // would keep the guide away from any case after it.
    struct Case
    {
        const char* name;
        int mode;
        bool sales;
        bool guide;
    } cases[] = {{"full service", 0, false, true}, {"fast food", 1, false, false}, {"with sales", 0, true, false}};
    seedCashier();
    for (const Case& c : cases) {
        if (c.sales) {
            QSqlDatabase seed = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("sales"));
            seed.setDatabaseName(GetDatabasePath());
            ASSERT_TRUE(seed.open());
            QSqlQuery insert(seed);
            ASSERT_TRUE(insert.exec(QStringLiteral("insert into xsmx (OddNumbers) values ('00001')")));
            seed.close();
            // The handle is still in scope here, so it is emptied to let go of the connection
            // before removeDatabase().
            seed = QSqlDatabase();
            QSqlDatabase::removeDatabase(QStringLiteral("sales"));
        }
        passStartSteps();
        logIn();
        chooseModel(true, c.mode);
        // The guide is scripted just for the case that should show it; for the others the variable
        // simply stays false.
        bool shown = false;
        if (c.guide)
            closeGuide(&shown);
        {
            TProgramBlock block;
            EXPECT_TRUE(block.start()) << c.name;
            EXPECT_NE(frmmain, nullptr) << c.name;
            // The guide has to be gone once start() returns, while the main form is there.
            EXPECT_EQ(guidefom, nullptr) << c.name;
        }
        EXPECT_EQ(shown, c.guide) << c.name;
        // Undoes the global set by chooseModel(), so that the fast food mode does not carry over
        // to the next case or test.
        GintTakeawayMode = 0;
    }
}

TEST_F(ProgramBlockTest, AMissingDatabaseEndsWithItsReasonBeforeTheSetUp)
{
    // No database was seeded, and no cloud set-up is scripted: the start has to end between the
    // two.
    passStartChecks();
    script.expect(Dialogs::Kind::Error, QStringLiteral("数据库文件不存在"));
    TProgramBlock block;
    EXPECT_FALSE(block.start());
    EXPECT_EQ(frmmain, nullptr);
}

TEST_F(ProgramBlockTest, AnUnreadableSnIniIsKeptAndEndsTheStart)
{
    // The first file breaks UTF-8, as 0xC3 opens a two-byte sequence that 0x28 cannot continue.
    // The second is built by length and fill byte, since a string literal would end at its first
    // zero. The words are the part of the message that tells the two causes apart.
    struct Case
    {
        const char* name;
        QByteArray bytes;
        const char* words;
    } cases[] = {
        {"garbled", QByteArray("[Network]\r\nSingleVersion=s\r\n[Setings]\r\nStoreCode=\xC3\x28\xA0\xFF\r\n"),
         "UTF-8"},
        {"zeros", QByteArray(4096, '\0'), "空字符"},
    };
    seedCashier(); // taken for a new installation, the start would go on
    // Taken before the first start, so that each case can show that the unreadable file did not
    // replace the backup.
    const QByteArray kept = folder.read(QStringLiteral("sn.ini.bak"));
    for (const Case& c : cases) {
        folder.write(QStringLiteral("sn.ini"), c.bytes);
        // Not even the start-up checks are scripted, so the error has to come before them.
        script.expect(Dialogs::Kind::Error, folder.file(QStringLiteral("sn.ini")));
        TProgramBlock block;
        EXPECT_FALSE(block.start()) << c.name;
        // The responder collects texts over all cases, so the last one belongs to this start.
        EXPECT_TRUE(script.shownTexts.value(script.shownTexts.size() - 1).contains(QString::fromUtf8(c.words)))
            << c.name;
        // Byte for byte the same: the program must not write its defaults over a file it could not
        // read.
        EXPECT_EQ(folder.read(QStringLiteral("sn.ini")), c.bytes) << c.name;
        EXPECT_EQ(folder.read(QStringLiteral("sn.ini.bak")), kept) << c.name;
        EXPECT_EQ(dbm, nullptr);
    }
}

// Makes a file read-only for this process, root included (which the permission bits do not stop), and undoes it.
class ReadOnlyFile
{
public:
    // Permission bits are enough for an ordinary user. Root ignores them, so there the file gets
    // the immutable attribute, which not every file system supports; done() then stays false and
    // the test can skip.
    explicit ReadOnlyFile(QString path) : m_path(std::move(path))
    {
        if (::geteuid() != 0)
            m_done = QFile::setPermissions(m_path, QFile::ReadOwner);
        else
            m_done = QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), m_path}) == 0;
    }
    ~ReadOnlyFile()
    {
        // The attribute has to go first, because an immutable file refuses a change of permissions
        // and could not be deleted with its folder either.
        if (m_done && ::geteuid() == 0)
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), m_path});
        QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner);
    }
    // A copy would make the file writable again when the first of the two is destroyed.
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
    bool done() const { return m_done; }

private:
    QString m_path;
    bool m_done = false;
};

TEST_F(ProgramBlockTest, AnEmptyDatabaseFileIsSaidToBeOneBeforeTheSetUp)
{
    // The file exists but has no content, which is a different case from the missing file and gets
    // its own message.
    folder.write(QStringLiteral("data/qorvdbe.db"), QByteArray());
    passStartChecks();
    script.expect(Dialogs::Kind::Error, GetDatabasePath() + QStringLiteral(" 中没有门店的数据表"));
    TProgramBlock block;
    EXPECT_FALSE(block.start());
    // Nothing was made in it.
    ASSERT_TRUE(DbConnection::openMain(DbTarget::sqlite(GetDatabasePath())).ok());
    // Every table must still be missing. A failed query falls back to an empty list, so it cannot
    // pass for the full count.
    EXPECT_EQ(MissingShopTables().valueOr({}).size(), ShopSchema::tables().size());
    // The test opened this connection itself, so it also closes it.
    DbConnection::closeMain();
}

TEST_F(ProgramBlockTest, AReadOnlyDatabaseFileIsSaidToBeOneBeforeTheSetUp)
{
    seedCashier();
    // As a local it is undone before the fixture removes the folder, and after the block declared
    // below it is gone.
    ReadOnlyFile readOnly(GetDatabasePath());
    if (!readOnly.done())
        GTEST_SKIP() << "this machine cannot make a file read-only for this process";
    // Compared with the file after the start, to show that the refused start changed nothing in
    // it.
    const QByteArray before = folder.read(QStringLiteral("data/qorvdbe.db"));
    passStartChecks();
    script.expect(Dialogs::Kind::Error, GetDatabasePath() + QStringLiteral(" 不能写入"));
    TProgramBlock block;
    EXPECT_FALSE(block.start());
    EXPECT_FALSE(GboolDbConnected);
    EXPECT_EQ(folder.read(QStringLiteral("data/qorvdbe.db")), before);
}

TEST_F(ProgramBlockTest, TheNetworkEditionNamesTheFailureAndOpensTheLinkFileForEditing)
{
    // The value n selects the network edition, which looks for datacon.udl; the test writes none,
    // so the start fails on the link file.
    SnIni().writeString(QStringLiteral("Network"), QStringLiteral("SingleVersion"), QStringLiteral("n"));
    passStartChecks();
    script.expect(Dialogs::Kind::Error, QStringLiteral("数据库连接文件不存在"));
    script.expect(Dialogs::Kind::Warning, QStringLiteral("连接数据库失败即将退出系统，请检查数据库连接！"));
    TProgramBlock block;
    EXPECT_FALSE(block.start());
    // The responder records the files the program asks to open, so no editor is needed to check
    // this.
    EXPECT_EQ(script.opened, QStringList({folder.file(QStringLiteral("datacon.udl"))}));
}

// The network edition on a database of its own on the test server, which starts without a single table.
class NetworkStartTest : public ProgramBlockTest
{
protected:
    // Without a test server these tests are skipped on a developer's machine but fail where CI is
    // set, so a build server cannot pass them over unnoticed.
    void SetUp() override
    {
        ProgramBlockTest::SetUp();
        if (!TestServer()) {
            if (qEnvironmentVariableIsSet("CI"))
                FAIL() << "no PostgreSQL test server (PELLAGO_TEST_PG_PORT is not set)";
            GTEST_SKIP() << "no PostgreSQL test server";
        }
        Result created = server.create();
        ASSERT_TRUE(created.ok()) << created.message().toStdString();
    }

    // sn.ini names the network edition, datacon.udl the database, as an installer writes them.
    void pointAt(const DbTarget& target)
    {
        SnIni().writeString(QStringLiteral("Network"), QStringLiteral("SingleVersion"), QStringLiteral("n"));
        folder.write(QStringLiteral("datacon.udl"),
                     QStringLiteral("[oledb]\r\n; Everything after this line is an OLE DB initstring\r\n"
                                    "Provider=SQLOLEDB.1;Password=%1;Persist Security Info=True;User ID=%2;"
                                    "Initial Catalog=%3;Data Source=%4,%5\r\n")
                         .arg(target.password, target.user, target.database, target.host)
                         .arg(target.port)
                         .toUtf8());
    }

    // Destroyed before the members of the base fixture and after the test's own locals, so no
    // block is still using the database when it is dropped.
    EmptyServerDb server;
};

TEST_F(NetworkStartTest, AnEmptyServerDatabaseGetsTheShopTablesAndReachesTheCashierLogin)
{
    // This set-up has to be answered, so the local cloud takes over from the dead address written
    // in SetUp().
    LocalCloud cloud;
    ASSERT_TRUE(cloud.running()) << cloud.output().toStdString();
    cloud.useAsCloud();
    // The start's trace is read from this folder at the end of the test.
    QDir(folder.path()).mkdir(QStringLiteral("debug"));
    pointAt(server.target());

    passStartChecks();
    script.expectModal(QStringLiteral("IniFrm"), [](TForm& form) {
        auto& setup = static_cast<TIniFrm&>(form);
        EXPECT_EQ(setup.visiblePanel(), IniPanel::Welcome); // a new installation
        setup.Label5Click();
        setup.edtEnterpriseNo->setText(QStringLiteral("13800138000"));
        // Setting the text does not move the focus, so the handler for leaving the field is called
        // by hand.
        setup.edtEnterpriseNoExit();
        setup.cbbLoginUsers->setCurrentText(QStringLiteral("laojiefang"));
        setup.edtLoginPwd->setText(QStringLiteral("ljf123456"));
        setup.btnOk->click();
        // A form still on screen means the set-up was refused; its two message labels then give
        // the reason.
        EXPECT_FALSE(setup.isVisible()) << setup.lblServerInfo->text().toStdString()
                                        << setup.lblmessagelogin->text().toStdString();
        return setup.ModalResult;
    });
    // Nobody was seeded here, so the cashier who logs in must have come into the new tables during
    // this start.
    logIn();
    chooseModel(false); // the start ends after the login
    {
        // The block has to be gone before the test opens the main connection for itself further
        // down.
        TProgramBlock block;
        EXPECT_FALSE(block.start());
        EXPECT_EQ(GstrCashierName, QStringLiteral("张丽"));
        EXPECT_EQ(GstrStoreCode, QStringLiteral("8800001"));
    }

    const QString trace = QString::fromUtf8(folder.read(QStringLiteral("debug/database.txt")));
    // The database began empty, so the number of missing tables in the trace equals the size of
    // the whole schema.
    EXPECT_TRUE(trace.contains(QStringLiteral("缺少门店的数据表 %1 张").arg(ShopSchema::tables().size())))
        << trace.toStdString();
    EXPECT_TRUE(trace.contains(QStringLiteral("已建立门店的数据表"))) << trace.toStdString();
    ASSERT_TRUE(DbConnection::openMain(server.target()).ok());
    const auto missing = MissingShopTables();
    ASSERT_TRUE(missing.ok());
    EXPECT_TRUE(missing.value().isEmpty()) << missing.value().join(u',').toStdString();
    // The branch row must carry the same store code that the start put into GstrStoreCode.
    EXPECT_EQ(GetFieldString(QStringLiteral("select BranchNo from fd where zj = 1"), {}, QStringLiteral("BranchNo"))
                  .valueOr(QString()),
              QStringLiteral("8800001"));
    EXPECT_GT(GetFieldInteger(QStringLiteral("select count(*) as n from sky"), {}, QStringLiteral("n")).valueOr(0), 0);
}

TEST_F(NetworkStartTest, AServerDatabaseThatCannotHoldTheShopIsNamedWithItsCause)
{
    // A copy of the working target with another name: the server answers, but the database is not
    // there.
    DbTarget absent = server.target();
    absent.database += QStringLiteral("_absent");
    auto restricted = server.userWithoutCreateRight();
    ASSERT_TRUE(restricted.ok()) << restricted.message().toStdString();
    // The causes are words from the PostgreSQL server's own message, which must reach the cashier
    // and not be replaced by a general text.
    struct Case
    {
        DbTarget target;
        const char* cause;
    } cases[] = {
        {absent, "does not exist"},
        {restricted.value(), "permission denied"},
    };
    for (const Case& c : cases) {
        pointAt(c.target);
        passStartChecks();
        script.expect(Dialogs::Kind::Error, QStringLiteral("%1:%2 上的数据库 %3").arg(c.target.host).arg(c.target.port)
                                                .arg(c.target.database));
        script.expect(Dialogs::Kind::Warning, QStringLiteral("连接数据库失败即将退出系统"));
        // The list would otherwise still hold the link file opened in the case before.
        script.opened.clear();
        TProgramBlock block;
        EXPECT_FALSE(block.start());
        // Two notices are shown per start, the error and then the general warning, so the error is
        // the last but one.
        const QString shown = script.shownTexts.value(script.shownTexts.size() - 2);
        EXPECT_TRUE(shown.contains(QString::fromUtf8(c.cause))) << shown.toStdString();
        // The login data come from the link file, and the password must not turn up in a message
        // on the screen.
        EXPECT_FALSE(shown.contains(c.target.password)) << shown.toStdString();
        EXPECT_EQ(script.opened, QStringList({folder.file(QStringLiteral("datacon.udl"))}));
    }
}

} // namespace
