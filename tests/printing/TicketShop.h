#pragma once

// A shop database with bill lines, printers and the shipped templates, for the ticket producers' tests.

#include "FakePrinters.h"
#include "PrintConsumer.h"
#include "PrintTask.h"
#include "PrintFixture.h"

#include <QString>
#include <QStringList>

#include <memory>

// One bill line; the defaults are an ordered, unsent, open dish.
struct TestLine
{
    QString name{};
    QString printer{};
    QString largeClass = QStringLiteral("热菜");
    double number = 1;
    QString price = QStringLiteral("10");
    QString money = QStringLiteral("10");
    QString paidIn{}; // empty: as money
    int isOrder = 0;
    int checkout = 0;
    QString bs1{};
    double bf1 = 0;
    QString serviceMark = QStringLiteral("正常");
    QString productNo{};
    QString flavor{};
    QString smallClass{};
    QString bs2{};
    QString odd = QStringLiteral("A1");
    QString desk = QStringLiteral("大厅1号");
};

class TicketShopTest : public PrintFixture
{
protected:
    void SetUp() override;

    qint64 addLine(const TestLine& line);
    void addPrinter(const QString& printer, const QString& width);
    void addBillPrinter(const QString& desk, const QString& bill, const QString& printer,
                        const QString& width);

    // The queued rows, oldest first.
    std::unique_ptr<TQuery> tasks();
    // Each queued row as "PrintType|template file|Printer", oldest first.
    QStringList taskSummaries();
    // The values of one field in the rows a queued row keeps in Search<slot> (1-5).
    QStringList kept(int task, int slot, const QString& field);
    QString lineField(qint64 zj, const QString& field);

    FakePrinters printers;
    PrintConsumer consumer;
};
