/*
 * Turns rows of the table query into in-memory records and keeps those records for lookup by table
 * number. FillLstvData overwrites a record in place, so a reload can refresh one that is already
 * in the list without changing its address. statusText supplies the wording that goes with a state
 * number.
 */
#include "LstvData.h"

#include "untDataBase.h"

namespace DeskState {

QString statusText(int flag)
{
    switch (flag) {
    case Free:
        return QStringLiteral("空闲");
    case Occupied:
        return QStringLiteral("占用");
    case Reserved:
        return QStringLiteral("预订");
    case Disabled:
        return QStringLiteral("停用");
    case Settled:
        return QStringLiteral("结账");
    default:
        return QString();
    }
}

} // namespace DeskState

void FillLstvData(TLstvData& data, const TQuery& row, bool initialLoad)
{
    auto text = [&row](const char* field) { return row.fieldString(QString::fromLatin1(field)).trimmed(); };
    auto integer = [&row](const char* field) { return row.fieldInteger(QString::fromLatin1(field)); };
    data.intzj = integer("zj");
    data.strSerialNumber = text("SerialNumber");
    data.strDeskName = text("DeskName");
    data.strDeskExplain = text("DeskExplain");
    data.strClass = text("Class");
    data.intFlag = integer("Flag");
    data.strStatus = text("Status");
    data.strOddNumbers = text("OddNumbers");
    data.intGuestNumber = integer("GuestNumber");
    data.strStartTime = text("StartTime");
    data.strCheckoutTime = text("CheckoutTime");
    data.strServicerNo = text("ServicerNo");
    data.strServicerName = text("ServicerName");
    data.strGuestInfo = text("GuestInfo");
    data.strScheduledTime = text("ScheduledTime");
    data.strRetentionTime = text("RetentionTime");
    data.strMemberNo = text("MemberNo");
    data.douConsumption = row.fieldMoney(QStringLiteral("Consumption"));
    data.intWaterNo = integer("WaterNo");
    data.intConflict = integer("Conflict");
    data.strRemarks = row.fieldString(QStringLiteral("Remarks"));
    data.strExtension = text("Extension");
    data.douCurDiscounted = row.fieldDouble(QStringLiteral("CurDiscounted"));
    // Just an exact 0 is replaced: a stored 0.8 stays 0.8, and on a reload a stored 0 overwrites
    // the 1 set earlier.
    if (initialLoad && data.douCurDiscounted == 0)
        data.douCurDiscounted = 1;
    data.douCurDiscountYHed = row.fieldMoney(QStringLiteral("CurDiscountYHed"));
}

PLstvData TLstvDataList::add(std::unique_ptr<TLstvData> data)
{
    // The vector holds owning pointers, so when it grows the owners move and the records stay
    // where they are. data must not be null, because find reads through the entries.
    m_items.push_back(std::move(data));
    return m_items.back().get();
}

PLstvData TLstvDataList::find(const QString& serialNumber) const
{
    const QString wanted = serialNumber.trimmed();
    // Searches in insertion order, so of two records with the same number the one added first
    // wins. Numbers are compared as text: "1" does not find "0001".
    for (const auto& item : m_items) {
        if (item->strSerialNumber.trimmed() == wanted)
            return item.get();
    }
    return nullptr;
}
