#pragma once

#include "BillScreen.h"
#include "DeskAccountData.h"
#include "DeskFixture.h"
#include "TakeAwayAdd.h"

#include <QString>

// A shop database for the counter of machine 001: cashier 007 张三, a fixed clock (2024-03-02 11:30:00), a
// few dishes and set meals, and the counter's first sale 0000001 + "1".
class TakeAwayDbTest : public DeskDbTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // An sp row; the other columns are those a counter line copies.
    void addDish(const QString& productNo, const QString& name, const char* price, const QString& bs1 = {},
                 const QString& mnemonic = {});
    // A tc row and its contents (product, quantity per set, default choice, food group).
    void addSetMeal(const QString& packageNo, const QString& name, const char* price,
                    const QString& mnemonic = {});
    void addContent(const QString& packageNo, const QString& productNo, double number, bool selected,
                    const QString& foodGroup = QStringLiteral("1"));
    void soldOut(const QString& productNo, const QString& date);

    // The catalogue rows as the screen reads them.
    TDishRow dish(const QString& productNo);
    TSetMealRow setMeal(const QString& packageNo);

    // Adds through the counter's routines to the current sale.
    ResultOf<TTakeAwayAdded> addDishToSale(const QString& productNo, TEntryMode mode = TEntryMode::Order);
    ResultOf<TTakeAwayAdded> addSetMealToSale(const QString& packageNo, TEntryMode mode = TEntryMode::Order);

    // The open lines of the sale, in order of entry.
    QList<TDeskAccountData> saleLines(const QString& oddNumbers = {});
    QList<qint64> saleKeys(const QString& oddNumbers = {});
    QString column(qint64 zj, const QString& name);

    // A counter line of another sale with the given state.
    void addCounterLine(const QString& machineNo, int waterNo, int checkout, const QString& bs3,
                        const QString& remarks = QStringLiteral("快餐外卖"));

    QString bill() const;
};

Currency Money(const char* text);
