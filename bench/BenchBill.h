#pragma once

// The open bill the bill benchmarks order into: bill 000112 (water number 12) of table 0001 大厅一号, taken
// by cashier 0001 on machine 001.
#include "DeskAccountData.h"
#include "GlobalVal.h"
#include "LstvData.h"
#include "untDataBase.h"

// Dish n of the benchmarks' menu.
inline TDishRow BenchDish(int n)
{
    TDishRow d;
    d.ProductNo = QString::number(1000 + n);
    d.ProductName = QStringLiteral("宫保鸡丁%1").arg(n);
    d.Unit = QStringLiteral("份");
    d.Price = Currency::fromUnits(125000 + n * 10000);
    d.LargeClass = QStringLiteral("热菜");
    d.KitchenPrinting = QStringLiteral("厨房一");
    return d;
}

// Makes the bill the current order, as the bill screen does when it opens it.
inline void UseBenchBill()
{
    GstrMachineNo = QStringLiteral("001");
    GstrCashierNo = QStringLiteral("0001");
    GstrCashierName = QStringLiteral("张三");
    GstrOddNumbers = QStringLiteral("000112");
    GintWaterNo = 12;
    GstrSerialNumber = QStringLiteral("0001");
    GstrDeskName = QStringLiteral("大厅一号");
    GstrStartTime = QStringLiteral("2024-03-02 11:30:00");
    GintOrderTimes = 1;
}

// The bill's table as occupied, in the record and as its zzgl row, inside the caller's transaction.
inline bool OccupyBenchDesk(TLstvData& desk)
{
    desk.strSerialNumber = GstrSerialNumber;
    desk.strDeskName = GstrDeskName;
    desk.intFlag = DeskState::Occupied;
    desk.strStatus = DeskState::statusText(DeskState::Occupied);
    desk.strOddNumbers = GstrOddNumbers;
    desk.intWaterNo = GintWaterNo;
    desk.strStartTime = GstrStartTime;
    return InsertRecord(QStringLiteral("zzgl"),
                        {QStringLiteral("SerialNumber"), QStringLiteral("DeskName"), QStringLiteral("Flag"),
                         QStringLiteral("Status"), QStringLiteral("OddNumbers"), QStringLiteral("WaterNo"),
                         QStringLiteral("StartTime"), QStringLiteral("Conflict")},
                        {desk.strSerialNumber, desk.strDeskName, desk.intFlag, desk.strStatus, desk.strOddNumbers,
                         desk.intWaterNo, desk.strStartTime, 0});
}
