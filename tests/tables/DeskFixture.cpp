#include "DeskFixture.h"

#include "GlobalVal.h"
#include "LstvData.h"
#include "untDataBase.h"

void DeskDbTest::SetUp()
{
    ShopDbTest::SetUp();
    GstrRunMode = QStringLiteral("s");
    GstrMachineNo = QStringLiteral("001");
    GSystenInfo.strgcode = GstrMachineNo;
    GintAccurate = 0;
    GintCalculationMethod = 0;
}

void DeskDbTest::addDesk(const QString& serial, const QString& name, int flag, const QString& oddNumbers,
                         const QString& startTime, const QString& deskClass)
{
    ASSERT_TRUE(
        InsertRecord(QStringLiteral("zzgl"),
                     {QStringLiteral("SerialNumber"), QStringLiteral("DeskName"), QStringLiteral("Class"),
                      QStringLiteral("Flag"), QStringLiteral("Status"), QStringLiteral("OddNumbers"),
                      QStringLiteral("StartTime"), QStringLiteral("GuestNumber"), QStringLiteral("Conflict"),
                      QStringLiteral("CurDiscounted")},
                     {serial, name, deskClass, flag, DeskState::statusText(flag), oddNumbers,
                      startTime.isEmpty() ? QVariant() : QVariant(startTime), flag == 1 ? 4 : 0, 0, 1.0}))
        << serial.toStdString();
}

void DeskDbTest::addLine(const QString& serial, const QString& oddNumbers, const QString& product,
                         const char* price, double number, int checkout, int waterNo)
{
    const Currency unit = *Currency::parse(QString::fromLatin1(price));
    const Currency money = unit.times(number);
    ASSERT_TRUE(
        InsertRecord(QStringLiteral("xsmx"),
                     {QStringLiteral("SerialNumber"), QStringLiteral("OddNumbers"), QStringLiteral("WaterNo"),
                      QStringLiteral("ProductName"), QStringLiteral("Price"), QStringLiteral("Number"),
                      QStringLiteral("Money"), QStringLiteral("PaidIn"), QStringLiteral("Checkout"),
                      QStringLiteral("IsOrder")},
                     {serial, oddNumbers, waterNo, product, unit.toDbValue(), number, money.toDbValue(),
                      money.toDbValue(), checkout, 1}));
}

void DeskDbTest::setNetworkEdition(const QString& machineNo)
{
    GstrRunMode = QStringLiteral("n");
    GstrMachineNo = machineNo;
    GSystenInfo.strgcode = machineNo;
}
