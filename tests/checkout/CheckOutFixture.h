#pragma once

#include "DeskAccountData.h"
#include "LstvData.h"
#include "PrintService.h"
#include "ShopDb.h"
#include "transferInfoService.h"
#include "untDataBase.h"

#include <QList>
#include <QString>

#include <memory>

// A shop database with one occupied table "01" (bill B001, opened 2026-12-26 11:00:00) and its record, the
// methods 现金, 微信, 代金券, 免单 and 欠款, two decimals rounded half away from zero, cashier 001 on machine 001, a
// clock fixed at 2026-12-26 12:30:00, and the payment ticket replaced by a recorder.
class CheckOutDbTest : public ShopDbTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // An open line of the bill at the table; PaidIn equals Money unless given.
    qint64 addLine(const QString& product, const char* price, double number, const char* paidIn = nullptr);
    // Any other column of a line.
    void setLine(qint64 zj, const QString& column, const QVariant& value);
    void addProduct(const QString& productNo, double stock);
    // An open payment row of the bill.
    qint64 addPayment(const QString& method, const char* amount, const QString& memberNo = {},
                      double memberDiscount = 1);

    std::unique_ptr<TQuery> query(const QString& sql, const SqlParams& params = {});
    Currency money(const QString& sql, const SqlParams& params = {});
    int integer(const QString& sql, const SqlParams& params = {});
    QString text(const QString& sql, const SqlParams& params = {});

    // "method amount flag checkout" of the bill's payment rows, by zj.
    QStringList paymentRows();

    static Currency yuan(const char* text) { return *Currency::parse(QString::fromLatin1(text)); }

    TLstvData desk;
    TTransferInfoService rio;
    QList<PrintServiceInput> tickets;
};
