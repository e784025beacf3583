#pragma once

#include "LstvData.h"
#include "ShopDb.h"
#include "untDataBase.h"

#include <QString>

#include <memory>
#include <span>
#include <utility>

// A shop database with the settings of the board: two decimals, rounding half away from zero, machine 001,
// which is not the workstation that keeps water.ini. A clock a test fixes is cleared at teardown.
class DeskDbTest : public ShopDbTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A zzgl row; flag 1 is written with Status "占用" and so on.
    void addDesk(const QString& serial, const QString& name, int flag, const QString& oddNumbers = {},
                 const QString& startTime = {}, const QString& deskClass = {});
    // A zzgl row as addDesk writes it, and the record the board holds for it.
    TLstvData addDeskRecord(const QString& serial, const QString& name, int flag,
                            const QString& oddNumbers = {}, const QString& startTime = {});
    // An xsmx line of the bill; its PaidIn equals its money.
    void addLine(const QString& serial, const QString& oddNumbers, const QString& product, const char* price,
                 double number, int checkout, int waterNo = 1);
    void setNetworkEdition(const QString& machineNo);
    // The rows of a query, opened; an empty query (and a failure) when it cannot be run.
    std::unique_ptr<TQuery> query(const QString& sql, const SqlParams& params = {});

    using ColumnTexts = std::span<const std::pair<const char*, QString>>;
    // The one log row (zzczjl) of the table: an operation on the table alone (no new table, bill or dish, no
    // remarks) on machine 001, with the given columns.
    void expectOneLogRow(const QString& serial, ColumnTexts columns);
};
