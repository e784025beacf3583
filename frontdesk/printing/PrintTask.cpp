/*
 * Writes the rows of the print queue and turns their texts back into data. A dataset's source is
 * stored as compact JSON by encode(); decode() accepts only that form, and run() then yields the
 * rows, from a statement in the fixed list or from the kept snapshot. QueuePrintTasks() expands
 * each task into one row per copy and inserts them all with a single call. Template paths read
 * from the queue are checked against the report folder by StoredReportFile().
 */
#include "PrintTask.h"

#include "Clock.h"
#include "GlobalVal.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

const QStringList& BillPrintTypes()
{
    static const QStringList types{PrintType::DishCheck, PrintType::PreBill, PrintType::Payment,
                                   PrintType::SplitPayment, PrintType::FastFoodBill};
    return types;
}

bool IsBillPrintType(const QString& type) { return BillPrintTypes().contains(type); }

// QString::trimmed() removes white space only and would leave a NUL at the end of a name, so both
// ends are walked by hand. Blanks inside the name stay, and a name of nothing but blanks becomes
// empty, since the first loop then stops at end.
QString PrinterName(const QString& name)
{
    qsizetype start = 0;
    qsizetype end = name.size();
    const auto blank = [](QChar c) { return c.isSpace() || c.unicode() < 0x20 || c.category() == QChar::Other_Control; };
    while (start < end && blank(name[start]))
        ++start;
    while (end > start && blank(name[end - 1]))
        --end;
    return name.mid(start, end - start);
}

namespace {

struct NamedStatement
{
    QString key;
    QString sql;
    // The number of ? placeholders in sql; decode() and run() refuse a statement with more or
    // fewer params, so it must change together with the text.
    int values;
};

const QList<NamedStatement>& namedStatements()
{
    static const QList<NamedStatement> statements{
        {PrintStatementKey::OrderLine, QStringLiteral("SELECT * FROM xsmx WHERE zj = ?"), 1},
        {PrintStatementKey::OrderLines, QStringLiteral("SELECT * FROM xsmx WHERE OddNumbers = ? ORDER BY zj"), 1},
    };
    return statements;
}

// The pointer leads into the static list and stays valid; an unknown or empty key gives null.
const NamedStatement* findStatement(const QString& key)
{
    for (const NamedStatement& s : namedStatements()) {
        if (s.key == key)
            return &s;
    }
    return nullptr;
}

Result refused() { return Result::failure(QStringLiteral("打印任务的查询不是本系统写的，不能执行")); }

} // namespace

PrintStatement PrintStatement::named(QString key, SqlParams params)
{
    PrintStatement s;
    s.key = std::move(key);
    s.params = std::move(params);
    return s;
}

PrintStatement PrintStatement::snapshot(ReportDataset rows)
{
    PrintStatement s;
    s.rows = std::move(rows);
    return s;
}

QString PrintStatement::encode() const
{
    // The compact text of {"rows": rows->toJson()}.
    if (rows)
        return QString::fromUtf8(QByteArrayLiteral("{\"rows\":") + rows->toJsonText() + '}');
    // OrderLine with the value 42 becomes {"params":[42],"statement":"xsmx.line"}, the form that
    // decode() takes back.
    QJsonObject object;
    object.insert(QStringLiteral("statement"), key);
    object.insert(QStringLiteral("params"), QJsonArray::fromVariantList(params));
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

ResultOf<std::optional<PrintStatement>> PrintStatement::decode(const QString& text)
{
    // A normal case, not an error: QueuePrintTasks() writes an empty text for each search slot
    // that is not used.
    if (text.trimmed().isEmpty())
        return std::optional<PrintStatement>();
    // Malformed text gives a null document, which is not an object and so is refused here too.
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    if (!doc.isObject())
        return refused();
    const QJsonObject object = doc.object();
    if (object.contains(QStringLiteral("rows"))) {
        // Kept rows must stand alone; an object that also names a statement is refused, so it is
        // never unclear which of the two applies.
        if (object.size() != 1)
            return refused();
        auto rows = ReportDataset::fromJson(object.value(QStringLiteral("rows")).toObject());
        if (!rows)
            return rows.result();
        return std::optional<PrintStatement>(snapshot(rows.value()));
    }
    // A missing or non-text key reads as empty and finds no statement. With both members required,
    // a size of 2 leaves no room for a third one.
    const NamedStatement* statement = findStatement(object.value(QStringLiteral("statement")).toString());
    const QJsonValue values = object.value(QStringLiteral("params"));
    if (!statement || object.size() != 2 || !values.isArray() || values.toArray().size() != statement->values)
        return refused();
    SqlParams params;
    for (const QJsonValue& value : values.toArray()) {
        // JSON has one number type, so whole numbers are told apart by value: 7 is bound as an
        // integer, while for 7.5 toInteger() gives 0, the comparison fails and it stays a double.
        // Booleans, nulls, arrays and objects are refused.
        if (value.isString())
            params.append(value.toString());
        else if (value.isDouble() && value.toDouble() == double(value.toInteger()))
            params.append(value.toInteger());
        else if (value.isDouble())
            params.append(value.toDouble());
        else
            return refused();
    }
    return std::optional<PrintStatement>(named(statement->key, params));
}

ResultOf<ReportDataset> PrintStatement::run() const
{
    if (rows)
        return *rows;
    // Looked up and counted again, because named() takes any key and values without a check and
    // such a statement need not have passed through decode().
    const NamedStatement* statement = findStatement(key);
    if (!statement || params.size() != statement->values)
        return refused();
    auto query = OpenQuery(statement->sql, params);
    if (!query)
        return query.result();
    return ReportDataset::fromQuery(*query.value());
}

// GstrAppDir has to end with a slash, since none is added here.
QString ReportFilePath(const QString& base, const QString& width)
{
    return GstrAppDir + QStringLiteral("report/") + base + width.trimmed() + QStringLiteral(".fr3");
}

ResultOf<QString> StoredReportFile(const QString& stored)
{
    // The path is cleaned first, so that ".." parts are resolved before the folder is compared: a
    // path through report/../ ends outside and is refused. The folder must match exactly, which
    // also rules out subfolders.
    const QString path = QDir::cleanPath(stored.trimmed());
    const QFileInfo file(path);
    if (file.isAbsolute() && file.suffix().compare(QLatin1String("fr3"), Qt::CaseInsensitive) == 0
        && file.path() == QDir::cleanPath(GstrAppDir + QStringLiteral("report")))
        return path;
    return Result::failure(QStringLiteral("打印模板“%1”不在本系统的report文件夹中，不能打印").arg(stored));
}

// When several rows name the printer, the one with the lowest zj decides.
ResultOf<QString> PrinterWidth(const QString& printer)
{
    return GetFieldString(QStringLiteral("SELECT width FROM dyj WHERE Printer = ? ORDER BY zj LIMIT 1"),
                          {printer}, QStringLiteral("width"));
}

Result QueuePrintTask(const PrintTask& task, int copies) { return QueuePrintTasks({{task, copies}}); }

Result QueuePrintTasks(const QList<PrintTaskCopies>& tasks)
{
    // The order must match the values built below: four leading ones, the five searches, then six
    // more, 15 in all.
    static const QStringList columns{
        QStringLiteral("PrintMark"),  QStringLiteral("PrintType"), QStringLiteral("ReportFile"),
        QStringLiteral("Printer"),    QStringLiteral("Search1"),   QStringLiteral("Search2"),
        QStringLiteral("Search3"),    QStringLiteral("Search4"),   QStringLiteral("Search5"),
        QStringLiteral("StartTime"),  QStringLiteral("PrintTime"), QStringLiteral("OddNumbers"),
        QStringLiteral("Parameters"), QStringLiteral("MachineNo"), QStringLiteral("Remarks")};
    // One click's rows carry one time.
    const QString now = Clock::nowText();
    QList<SqlParams> rows;
    for (const auto& [task, copies] : tasks) {
        if (copies <= 0)
            continue;
        // A new row starts with PrintMark 0, and its printer name is normalised so that it
        // compares equal to other names passed through PrinterName().
        SqlParams values{0, task.printType, task.reportFile, PrinterName(task.printer)};
        for (const auto& statement : task.search)
            values.append(statement ? statement->encode() : QString());
        values << now << QString() << task.oddNumbers << task.parameters << GstrMachineNo << QString();
        for (int i = 0; i < copies; ++i)
            rows.append(values);
    }
    if (!InsertRecords(QStringLiteral("dyrw"), columns, rows))
        return Result::failure(QStringLiteral("打印任务写入失败"));
    return Result::success();
}
