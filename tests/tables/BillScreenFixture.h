#pragma once

#include "DeskFixture.h"
#include "LstvData.h"
#include "untDataBase.h"

#include <memory>

// A shop with a small catalogue and an open table 0100 of bill 01005, as the bill screen finds them.
class BillScreenDbTest : public DeskDbTest
{
protected:
    void SetUp() override;

    void addDish(const QString& no, const QString& name, const QVariant& price, const QString& largeClass,
                 const QString& mnemonic = {}, const QString& barCode = {});
    void addSetMeal(const QString& no, const QString& name, const char* price);
    void addComponent(const QString& setNo, const QString& productNo, double number, const char* selected,
                      const QString& group);
    void addPayment(const QString& oddNumbers, int checkout);
    std::unique_ptr<TQuery> lines(const QString& where = QStringLiteral("1 = 1"),
                                  const SqlParams& params = {});
    int count(const QString& sql, const SqlParams& params);

    TLstvData desk;
};
