/*
 * Writes ready-settled bills into the shop database and counts rows on both sides of an upload.
 * MarkedRows() queries the shop's own tables, while the two StandIn functions read the SQLite file
 * in the cloud process's store folder, through a connection opened for that one count. The
 * counting functions return -1 when the count could not be made, which keeps a failure apart from
 * a true zero.
 */
#include "SettledSales.h"

#include "untDataBase.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>

bool AddSettledBill(const SettledBill& b)
{
    QList<SqlParams> lines;
    // The values are positional and must keep the order of the xsmx column list below. Lines of a
    // bill differ only in product number and name: three lines get 1000, 1001 and 1002. Each sells
    // 2 at 28.5, hence 57 in both money columns. The cashier number has a blank on either side
    // here, but none in the payments.
    for (int i = 0; i < b.lines; ++i)
        lines.append({b.bill, 7, QStringLiteral("0001"), QStringLiteral("大厅一号"), QString::number(1000 + i),
                      QStringLiteral("宫保鸡丁%1").arg(i), QStringLiteral("份"), QStringLiteral("28.5"), 2,
                      QStringLiteral("57"), QStringLiteral("57"), QStringLiteral("点菜"), b.checkout,
                      QStringLiteral("2024-03-01 11:30:00"), b.checkoutTime, QStringLiteral(" 001 "),
                      QStringLiteral("张三"), QStringLiteral("001"), b.linesMark});
    QList<SqlParams> payments;
    // The first payment is in cash and later ones use the second method, so two payments give one
    // of each. The amount is fixed at 19 and does not follow the lines: a default bill has 57 in
    // its line and 19 in its payment.
    for (int i = 0; i < b.payments; ++i)
        payments.append({QStringLiteral("0001"), b.bill, i == 0 ? QStringLiteral("现金") : QStringLiteral("微信"),
                         QStringLiteral("19"), b.checkoutTime, QStringLiteral("付款"), b.checkout,
                         QStringLiteral("2024-03-01 11:30:00"), QStringLiteral("001"), QStringLiteral("张三"),
                         QStringLiteral("001"), b.paymentsMark});
    // The payments are written only once the lines have succeeded.
    return InsertRecords(QStringLiteral("xsmx"),
                         {QStringLiteral("OddNumbers"), QStringLiteral("WaterNo"), QStringLiteral("SerialNumber"),
                          QStringLiteral("DeskName"), QStringLiteral("ProductNo"), QStringLiteral("ProductName"),
                          QStringLiteral("Unit"), QStringLiteral("Price"), QStringLiteral("Number"),
                          QStringLiteral("Money"), QStringLiteral("PaidIn"), QStringLiteral("Flag"),
                          QStringLiteral("Checkout"), QStringLiteral("StartTime"), QStringLiteral("CheckoutTime"),
                          QStringLiteral("CashierNo"), QStringLiteral("CashierName"), QStringLiteral("MachineNo"),
                          QStringLiteral("ReturnPut")},
                         lines) &&
           InsertRecords(QStringLiteral("fkd"),
                         {QStringLiteral("DeskNo"), QStringLiteral("OddNumbers"), QStringLiteral("PaymentMethod"),
                          QStringLiteral("PaymentMoney"), QStringLiteral("PaymentTime"), QStringLiteral("Flag"),
                          QStringLiteral("Checkout"), QStringLiteral("StartTime"), QStringLiteral("CashierNo"),
                          QStringLiteral("CashierName"), QStringLiteral("MachineNo"), QStringLiteral("ReturnPut")},
                         payments);
}

int MarkedRows(const QString& table, const QString& bill)
{
    // The table name is joined in because a placeholder can bind values only. A row whose
    // ReturnPut is NULL is not counted, as a comparison with NULL is never true.
    auto n = GetFieldInteger(QStringLiteral("SELECT count(*) AS n FROM ") + table +
                                 QStringLiteral(" WHERE OddNumbers = ? AND ReturnPut = ?"),
                             {bill, QStringLiteral("1")}, QStringLiteral("n"));
    return n.valueOr(-1);
}

namespace {

int standInCount(const LocalCloud& cloud, const QString& sql, const QVariantList& params)
{
    // A random connection name keeps this from replacing a connection that is already registered.
    const QString name = QUuid::createUuid().toString();
    int count = -1;
    {
        // The handle and the query live in this inner block so that both are gone before
        // removeDatabase(), which needs the connection to be out of use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(QDir(cloud.storeDir()).filePath(QStringLiteral("localcloud.db")));
        if (db.open()) {
            QSqlQuery q(db);
            q.prepare(sql);
            for (const QVariant& p : params)
                q.addBindValue(p);
            if (q.exec() && q.next())
                count = q.value(0).toInt();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return count;
}

} // namespace

int StandInUploads(const LocalCloud& cloud, const QString& method)
{
    return standInCount(cloud, QStringLiteral("select count(*) from uploads where method = ?"), {method});
}

// Any name other than payments counts sales_lines.
int StandInRows(const LocalCloud& cloud, const QString& table)
{
    // Only the two kept tables are asked for; the name is never input.
    const QString kept = table == u"payments" ? QStringLiteral("payments") : QStringLiteral("sales_lines");
    return standInCount(cloud, QStringLiteral("select count(*) from ") + kept, {});
}
