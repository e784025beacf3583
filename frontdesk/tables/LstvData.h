#pragma once

// The in-memory record of one dining table (a zzgl row) and the list that owns the records of the board.

#include "Currency.h"

#include <QString>

#include <memory>
#include <vector>

class TQuery;

// Table states: Flag and its Status text are always written together.
namespace DeskState {
inline constexpr int Free = 0;
inline constexpr int Occupied = 1;
inline constexpr int Reserved = 2;
inline constexpr int Disabled = 3;
inline constexpr int Settled = 4;
QString statusText(int flag); // "空闲", "占用", "预订", "停用", "结账"; empty for an unknown flag
} // namespace DeskState

struct TLstvData
{
    int intzj = 0;
    QString strSerialNumber;
    QString strDeskName;
    QString strDeskExplain;
    QString strClass;
    int intFlag = 0;
    QString strStatus;
    QString strOddNumbers;
    int intGuestNumber = 0;
    QString strStartTime;
    QString strCheckoutTime;
    QString strServicerNo;
    QString strServicerName;
    QString strGuestInfo;
    QString strScheduledTime;
    QString strRetentionTime;
    QString strMemberNo;
    Currency douConsumption; // money: kept exact, the name is the one the other forms use
    int intWaterNo = 0;
    int intConflict = 0;
    QString strRemarks;
    QString strExtension;
    double douCurDiscounted = 1; // a rate
    Currency douCurDiscountYHed;
};
using PLstvData = TLstvData*;

// Copies the 24 zzgl columns of the query's current row; texts are trimmed except Remarks. At the initial
// load a CurDiscounted of 0 becomes 1; a reload copies it as it is.
void FillLstvData(TLstvData& data, const TQuery& row, bool initialLoad);

// Owns the records; other forms hold plain pointers that stay valid until the list is cleared.
class TLstvDataList
{
public:
    PLstvData add(std::unique_ptr<TLstvData> data);
    // The first record whose trimmed table number equals the trimmed argument; nullptr when none.
    PLstvData find(const QString& serialNumber) const;
    int count() const { return int(m_items.size()); }
    PLstvData at(int index) const { return m_items[size_t(index)].get(); }
    void clear() { m_items.clear(); }

private:
    std::vector<std::unique_ptr<TLstvData>> m_items;
};
