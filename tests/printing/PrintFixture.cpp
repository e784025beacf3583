/*
 * Builds a shop for the printing tests and lets them queue tickets, read back the dyrw row, and
 * hang triggers on dyrw. SetUp sets the globals, the clock and the templates on top of the base
 * database; TearDown undoes the clock and the offline list before the base's own TearDown.
 */
#include "PrintFixture.h"

#include "Clock.h"
#include "GlobalVal.h"
#include "untDataBase.h"

#include <QDir>
#include <QFile>

void PrintFixture::SetUp()
{
    ShopDbTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
        return;
    GstrMachineNo = QStringLiteral("02");
    GstrAppDir = folder.path();
    // A global that outlives a test, so a printer left on it would still count as offline in the
    // next one.
    GOfflinePrinterList.clear();
    Clock::setFixed(QDateTime(QDate(2024, 5, 1), QTime(12, 30, 5)));
    const QDir source(QStringLiteral(PELLAGO_REPORT_DIR));
    for (const QString& file : source.entryList({QStringLiteral("*.fr3")}))
        ASSERT_TRUE(QFile::copy(source.filePath(file), folder.file(QStringLiteral("report/") + file)));
    ASSERT_TRUE(InsertRecord(QStringLiteral("sjtw"), {QStringLiteral("UserName")}, {QStringLiteral("湘味小馆")}));
}

void PrintFixture::TearDown()
{
    Clock::clearFixed();
    GOfflinePrinterList.clear();
    ShopDbTest::TearDown();
}

// Without a dish name the lines are called 菜1, 菜2 and so on. A bill type selects all lines of the
// order and the zd template, any other type just the new line and cf.
qint64 PrintFixture::queue(const QString& printer, const QString& type, const QString& dish)
{
    const QString name = dish.isEmpty() ? QStringLiteral("菜") + QString::number(++m_lines) : dish;
    auto line = InsertReturningKey(
        QStringLiteral("INSERT INTO xsmx (OddNumbers, DeskName, ProductName, Number, Price, Money, Unit, LargeClass, "
                       "IsOrder, Checkout, bf1) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0, 0, 0) RETURNING zj"),
        {QStringLiteral("A1"), QStringLiteral("大厅1号"), name, 2, QStringLiteral("64.25"), QStringLiteral("128.5"),
         QStringLiteral("份"), QStringLiteral("热菜")});
    EXPECT_TRUE(line.ok()) << line.message().toStdString();
    PrintTask task;
    task.printType = type;
    const bool bill = IsBillPrintType(type);
    task.reportFile = ReportFilePath(bill ? QStringLiteral("zd") : QStringLiteral("cf"), QStringLiteral("80"));
    task.printer = printer;
    task.search[0] = bill ? PrintStatement::named(PrintStatementKey::OrderLines, {QStringLiteral("A1")})
                          : PrintStatement::named(PrintStatementKey::OrderLine, {line.valueOr(0)});
    task.oddNumbers = QStringLiteral("A1");
    task.parameters = bill ? QStringLiteral("128.50") : QString();
    EXPECT_TRUE(QueuePrintTask(task).ok());
    // The highest key is taken as the row just queued, so nothing else may write to dyrw in
    // between; if it cannot be read the result is 0.
    return GetFieldString(QStringLiteral("SELECT zj FROM dyrw ORDER BY zj DESC LIMIT 1"), {}, QStringLiteral("zj"))
        .valueOr({})
        .toLongLong();
}

int PrintFixture::printMark(qint64 zj)
{
    auto q = OpenQuery(QStringLiteral("SELECT PrintMark FROM dyrw WHERE zj = ?"), {zj});
    // A failed query gives the same -1 as a missing row.
    if (!q || q.value()->isEmpty())
        return -1;
    return q.value()->fieldInteger(QStringLiteral("PrintMark"));
}

int PrintFixture::jobId(qint64 zj)
{
    return GetFieldInteger(QStringLiteral("SELECT JobId FROM dyrw WHERE zj = ?"), {zj}, QStringLiteral("JobId")).valueOr(-1);
}

QString PrintFixture::remarks(qint64 zj)
{
    return GetFieldString(QStringLiteral("SELECT Remarks FROM dyrw WHERE zj = ?"), {zj}, QStringLiteral("Remarks"))
        .valueOr(QStringLiteral("?"));
}

void PrintFixture::addTrigger(const QString& name, const QString& event, const QString& sqlite, const QString& postgres)
{
    if (engine() == DbEngine::SQLite) {
        ASSERT_TRUE(ExecSql(QStringLiteral("CREATE TRIGGER ") + name + u' ' + event + QStringLiteral(" ON dyrw BEGIN ")
                            + sqlite + QStringLiteral("; END")));
        return;
    }
    // A PostgreSQL trigger cannot hold statements, it calls a function; RETURN NEW lets the row's
    // change go ahead. OR REPLACE matters when a name is used again, since dropTrigger leaves the
    // function behind.
    ASSERT_TRUE(ExecSql(QStringLiteral("CREATE OR REPLACE FUNCTION ") + name + QStringLiteral("() RETURNS trigger LANGUAGE plpgsql AS "
                                                                                   "$$ BEGIN ")
                        + postgres + QStringLiteral("; RETURN NEW; END $$")));
    ASSERT_TRUE(ExecSql(QStringLiteral("CREATE TRIGGER ") + name + u' ' + event
                        + QStringLiteral(" ON dyrw FOR EACH ROW EXECUTE FUNCTION ") + name + QStringLiteral("()")));
}

void PrintFixture::dropTrigger(const QString& name)
{
    // PostgreSQL names triggers per table, so it wants the table here; SQLite's DROP TRIGGER
    // accepts no ON part.
    ASSERT_TRUE(ExecSql(QStringLiteral("DROP TRIGGER ") + name
                        + (engine() == DbEngine::SQLite ? QString() : QStringLiteral(" ON dyrw"))));
}
