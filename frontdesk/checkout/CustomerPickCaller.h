#pragma once

// What the customer picker writes straight into the dialog that opened it, before that dialog reads the
// picker's results: mode "kc" the take-away checkout's signed customer (its edqdkh), mode "sc" the delivery
// information's customer (its edkh, eddh, edsj, eddz). The dialog implements it and hands itself to the
// picker before showing it.

#include "CustomerList.h"

class TCustomerPickCaller
{
public:
    virtual ~TCustomerPickCaller() = default;
    // Mode "kc": the chosen customer's name.
    virtual void WriteSignedCustomer(const QString& khNames) = 0;
    // Mode "sc": the chosen customer's name, telephone, mobile and address.
    virtual void WriteDeliveryCustomer(const TCustomer& customer) = 0;
};
