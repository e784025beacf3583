#pragma once

#include "DbTarget.h"
#include "FreshShopDb.h"
#include "ProgramFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// A fresh, empty shop database on the engine, opened as the main connection, in a throw-away program folder.
// Without a server the PostgreSQL case is skipped, except under CI, where it fails.
class ShopDbTest : public ::testing::TestWithParam<DbEngine>
{
protected:
    void SetUp() override;
    void TearDown() override;

    DbEngine engine() const { return GetParam(); }
    ProgramFolder folder;
    DbTarget target;

private:
    FreshShopDb m_db;
};

std::string EngineName(const ::testing::TestParamInfo<DbEngine>& info);
// How GoogleTest prints an engine in test names and messages.
void PrintTo(DbEngine engine, std::ostream* out);

#define PELLAGO_ON_BOTH_ENGINES(Suite)                                                                           \
    INSTANTIATE_TEST_SUITE_P(Engines, Suite, ::testing::Values(DbEngine::SQLite, DbEngine::PostgreSQL), EngineName)
