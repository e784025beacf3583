#pragma once

// A shop on this machine "001" with a logged-in cashier, dishes with stock, couriers and surcharge items, and
// a way to ring up counter lines; the clock stands at noon of 2024-05-01.

#include "DeliveryCounter.h"
#include "ShopDb.h"

#include <QString>
#include <QStringList>

class TQuery;

// A counter line; the defaults are an open, unsent, discountable dish of 10.
struct CounterLine
{
    QString odd = QStringLiteral("00000011");
    QString product = QStringLiteral("10001");
    QString name = QStringLiteral("宫保鸡丁");
    double number = 1;
    QString price = QStringLiteral("10");
    QString paidIn{}; // empty: price x number
    QString isDiscount = QStringLiteral("是");
    QString flag = QStringLiteral("点菜");
    int waterNo = 1;
    int checkout = 0;
    QString bs3{};
    QString machine = QStringLiteral("001");
    QString daily = QStringLiteral("00007");
    QString startTime = QStringLiteral("2024-05-01 11:50:00");
};

// The take-away screen as the delivery forms see it: what they wrote is recorded.
class RecordingCounter : public TDeliveryCounter
{
public:
    QString CounterBillNumber() const override { return bill; }
    QString CounterDailyNumber() const override { return daily; }
    bool HasOpenLines() const override { return openLines; }
    QString CurrentOrderRemarks() const override { return remarks; }
    QString TableNumber() const override { return QStringLiteral("0000"); }
    QString TableName() const override { return QStringLiteral("快餐"); }
    void ShowDeliveryTotals(const QString& money, const QString& paidIn) override
    {
        writes.append(QStringLiteral("totals:") + money + u'|' + paidIn);
    }
    void ShowCounterBill(const TNextCounterSale& next, const QString& zero) override
    {
        writes.append(QStringLiteral("bill:") + next.oddNumbers + u'|' + next.dailyNumber + u'|' + zero);
    }

    void ShowLastSale(const QString& text) override { writes.append(QStringLiteral("sale:") + text); }
    void ClickCashDrawer() override { writes.append(QStringLiteral("drawer")); }

    QString bill = QStringLiteral("00000011");
    QString daily = QStringLiteral("00007");
    bool openLines = true;
    QString remarks{};
    QStringList writes{};
};

class DeliveryTest : public ShopDbTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    qint64 addLine(const CounterLine& line);
    void addDish(const QString& product, const QString& name, int stock);
    // One field of one row: "select <field> from <table> where <where>" with the values bound.
    QString field(const QString& table, const QString& field, const QString& where,
                  const QVariantList& values);
    // Every row of the statement as "a|b|c" over the named fields.
    QStringList rows(const QString& sql, const QVariantList& values, const QStringList& fields);
    int count(const QString& table, const QString& where = {}, const QVariantList& values = {});
    // Makes every statement of the event on the table fail, as a lost connection would.
    void refuse(const QString& table, const QString& event);
};
