#pragma once

#include "ShopDb.h"

#include <QString>

// A shop database with the settings of the board: two decimals, rounding half away from zero, machine 001.
class DeskDbTest : public ShopDbTest
{
protected:
    void SetUp() override;

    // A zzgl row; flag 1 is written with Status "占用" and so on.
    void addDesk(const QString& serial, const QString& name, int flag, const QString& oddNumbers = {},
                 const QString& startTime = {}, const QString& deskClass = {});
    // An xsmx line of the bill; its PaidIn equals its money.
    void addLine(const QString& serial, const QString& oddNumbers, const QString& product, const char* price,
                 double number, int checkout, int waterNo = 1);
    void setNetworkEdition(const QString& machineNo);
};
