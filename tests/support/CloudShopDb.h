#pragma once

#include "LocalCloud.h"
#include "ShopDb.h"

// A fresh shop database, as ShopDbTest gives it, with the cloud stand-in running and the front desk pointed at
// it with the demo shop's credentials. Subclasses that set up more return early when this SetUp did not finish.
class CloudShopDbTest : public ShopDbTest
{
protected:
    void SetUp() override;
    bool setUpFinished() const { return !IsSkipped() && !HasFatalFailure(); }

    virtual int cloudTimeoutMs() const { return 5000; }
    LocalCloud cloud;
};
