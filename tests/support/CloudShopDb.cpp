/*
 * Points the front desk at the cloud only once it runs.
 */
#include "CloudShopDb.h"

void CloudShopDbTest::SetUp()
{
    ShopDbTest::SetUp();
    if (!setUpFinished())
        return;
    ASSERT_TRUE(cloud.running()) << cloud.output().toStdString();
    cloud.useAsCloud(cloudTimeoutMs());
}
