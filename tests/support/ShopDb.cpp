/*
 * Prepares tests that run once per database engine: the program folder is written and initialised
 * first, then a fresh database is opened and its target published to the test.
 */
#include "ShopDb.h"

#include "untPublicConst.h"

std::string EngineName(const ::testing::TestParamInfo<DbEngine>& info)
{
    return info.param == DbEngine::SQLite ? "SQLite" : "PostgreSQL";
}

void PrintTo(DbEngine engine, std::ostream* out) { *out << (engine == DbEngine::SQLite ? "SQLite" : "PostgreSQL"); }

void ShopDbTest::SetUp()
{
    folder.write(QStringLiteral("sn.ini"), QByteArrayLiteral("[Network]\r\nSingleVersion=s\r\n"));
    folder.init();
    if (engine() == DbEngine::PostgreSQL && !TestServer()) {
        if (qEnvironmentVariableIsSet("CI"))
            FAIL() << "no PostgreSQL test server (PELLAGO_TEST_PG_PORT is not set)";
        GTEST_SKIP() << "no PostgreSQL test server";
    }
    Result opened = m_db.open(engine(), GetDatabasePath());
    target = m_db.target();
    ASSERT_TRUE(opened.ok()) << opened.message().toStdString();
}

void ShopDbTest::TearDown()
{
    // GoogleTest calls this after a skipped or failed SetUp() too, so close() can run without a
    // database having been opened.
    m_db.close();
}
