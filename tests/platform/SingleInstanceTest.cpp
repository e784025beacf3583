#include "SingleInstance.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

TEST(SingleInstanceTest, OneHolderAtATimeAndNothingLeftBehind)
{
    const QString name = QStringLiteral("Velmora餐饮管理系统前台");
    SingleInstance first(name);
    SingleInstance second(name);
    ASSERT_TRUE(first.acquire());
    EXPECT_FALSE(second.acquire());
    EXPECT_TRUE(QFileInfo(first.lockPath()).fileName().startsWith(QStringLiteral("Velmora")));

    // The lock file stays, as a crashed holder would leave it; it does not block once its holder is gone.
    first.release();
    EXPECT_TRUE(QFileInfo::exists(first.lockPath()));
    EXPECT_TRUE(second.acquire());
    SingleInstance other(QStringLiteral("another program"));
    EXPECT_TRUE(other.acquire());
}

} // namespace
