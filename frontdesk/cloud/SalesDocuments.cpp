#include "SalesDocuments.h"

#include "transferInfoService.h"
#include "untDataBase.h"

#include <QLocale>

namespace {

enum class Form { Integer, Number, Text, TrimmedText };

QString valueOf(const TQuery& row, const QString& column, Form form)
{
    const QVariant value = row.value(column);
    switch (form) {
    case Form::Integer:
        return QString::number(value.isNull() ? 0 : value.toLongLong());
    case Form::Number: {
        if (value.isNull())
            return QStringLiteral("0");
        // Money columns come back as decimal text: keep them exact.
        if (value.typeId() == QMetaType::QString)
            return Currency::fromVariant(value).toText();
        return QString::number(value.toDouble(), 'g', 15);
    }
    case Form::TrimmedText:
        return value.toString().trimmed();
    case Form::Text:
        return value.toString();
    }
    return QString();
}

QStringList values(const TQuery& row, const QList<std::pair<const char*, Form>>& columns)
{
    QStringList out;
    for (const auto& [name, form] : columns)
        out.append(valueOf(row, QString::fromLatin1(name), form));
    return out;
}

} // namespace

QStringList SalesLineValues(const TQuery& line, bool trimCashier, const CloudContext& shop)
{
    using enum Form;
    const Form cashier = trimCashier ? TrimmedText : Text;
    QStringList out = values(line, {{"zj", Integer},        {"OddNumbers", Text},       {"WaterNo", Integer},
                                    {"StartTime", Text},    {"CheckoutTime", Text},     {"SerialNumber", Text},
                                    {"BarCode", Text},      {"ProductName", Text},      {"ename", Text},
                                    {"Unit", Text},         {"Price", Number},          {"Number", Number},
                                    {"Money", Number},      {"Flavor", Text},           {"DiscountRate", Number},
                                    {"DiscountMoney", Number}, {"DiscountYHMoney", Number},
                                    {"AfterDiscountPrice", Number}, {"PaidIn", Number}, {"ServiceMark", Text},
                                    {"PriceMode", Text},    {"IsDiscount", Text},       {"LargeClass", Text},
                                    {"InClass", Text},      {"SmallClass", Text},       {"MemberNo", Text},
                                    {"MemberCardCode", Text}, {"CashierNo", cashier},   {"CashierName", cashier},
                                    {"ServicerNo", Text},   {"ServicerName", Text},     {"CostPrice", Number},
                                    {"MachineNo", Text},    {"Flag", Text},             {"RetreatReason", Text},
                                    {"GuestNumber", Number}, {"GuestInfo", Text},       {"MethodPayment", Text},
                                    {"IsCommission", Text}, {"CommissionMoney", Number}, {"IntegralMulti", Integer},
                                    {"Checkout", Integer},  {"KitchenPrinting", Text},  {"KitchenPrintingTimes", Integer},
                                    {"OrderMachine", Text}, {"OrderName", Text},        {"IsOrder", Integer},
                                    {"Remarks", Text},      {"OrderRemarks", Text},     {"OrderTimes", Integer},
                                    {"OrderTime", Text},    {"bs1", Text},              {"bs2", Text},
                                    {"bs3", Text},          {"bf1", Number},            {"bf2", Number},
                                    {"bf3", Number}});
    out << shop.storeCode << shop.branchName << shop.branchPwd;
    out << values(line, {{"ReturnPut", Text}, {"MaterialCalculation", Text}});
    out << shop.enterpriseNo;
    out << values(line, {{"DeskName", Text}, {"ProductNo", Text}});
    return out;
}

QStringList PaymentValues(const TQuery& payment, const CloudContext& shop)
{
    using enum Form;
    QStringList out = values(payment, {{"zj", Integer},          {"DeskNo", Text},        {"OddNumbers", Text},
                                       {"PaymentMethod", Text},  {"PaymentMoney", Number}, {"PaymentTime", Text},
                                       {"Flag", Text},           {"Checkout", Integer},    {"Customer", Text},
                                       {"MemberNo", Text},       {"MemberCardNo", Text},   {"MemberDiscount", Number},
                                       {"MemberIntegral", Number}, {"StartTime", Text},    {"CashierNo", Text},
                                       {"CashierName", Text},    {"MachineNo", Text},      {"Remarks", Text}});
    out << shop.storeCode << shop.branchName << shop.branchPwd;
    out << values(payment, {{"ReturnPut", Text}});
    out << shop.enterpriseNo;
    return out;
}

QString CloudDocument(const QList<QStringList>& rows)
{
    QStringList written;
    for (const QStringList& row : rows) {
        QStringList quoted;
        for (QString value : row) {
            value.replace(u'\\', QStringLiteral("\\\\"));
            value.replace(u'\'', QStringLiteral("\\'"));
            quoted.append(u'\'' + value + u'\'');
        }
        written.append(u'[' + quoted.join(u',') + u']');
    }
    return QStringLiteral("{message:查询成功,result:0,data:[") + written.join(u',') + QStringLiteral("]}");
}
