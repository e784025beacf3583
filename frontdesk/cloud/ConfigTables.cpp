/*
 * Builds, for each configuration method, a TableSpec: the service to ask, the local table, the
 * statement that clears it, the columns to fill and a lambda that turns a reply row into values.
 * ConfigTableSpec looks the method up in a hash and runs its builder, so each call gets a fresh
 * spec. Values are matched to columns by position, and most column lists come from ShopSchema, so
 * a column added or moved there needs the same change in its builder's lambda. No builder calls
 * the cloud or writes a table; the one database read sits in the prepare step of systemInfo.
 */
#include "ConfigTables.h"

#include "ConfigDownload.h"
#include "GlobalVal.h"
#include "ShopSchema.h"

#include <QHash>

namespace {

// Column names in schema order, minus the first skipKey of them. With 1 the leading key is
// dropped; with 0 the list is whole, for tables whose first column is filled from the reply.
QStringList columnsOf(const QString& table, int skipKey = 1)
{
    // The table has to be one ShopSchema knows, as the result of find is dereferenced directly.
    QStringList columns = ShopSchema::find(table)->columnNames();
    // mid copies from the given index to the end, so the order of the remaining columns stays that
    // of the schema.
    return columns.mid(skipKey);
}

// Columns of a table whose auto key comes first, without the key.
QStringList dataColumns(const QString& table)
{
    // For these tables the database numbers the inserted rows itself. A row's key can therefore
    // change with a download, and other data should not hold on to it.
    return columnsOf(table, 1);
}

// The name is joined into the text because SQL cannot bind a table name as a parameter. Pass only
// literals, as the builders below do.
QString deleteAll(const QString& table)
{
    return QStringLiteral("delete from ") + table;
}

} // namespace

// The comparison is exact after trimming: " 01 " gives "true", while "NULL" in capitals matches
// neither list and comes back as it is. A text that already reads "true" or "false" also passes
// through unchanged, which flagValue relies on.
void YesNoToBoolText(const QString& aText, QString& aResult)
{
    // Trimming makes a copy before aResult is assigned, so the caller may pass the same string for
    // both parameters.
    const QString t = aText.trimmed();
    static const QStringList yes = {QStringLiteral("是"), QStringLiteral("1"), QStringLiteral("01")};
    static const QStringList no = {QStringLiteral("否"), QStringLiteral("0"), QStringLiteral("00"),
                                   QStringLiteral("null")};
    if (yes.contains(t))
        aResult = QStringLiteral("true");
    else if (no.contains(t))
        aResult = QStringLiteral("false");
    else
        aResult = t;
}

namespace {

// The flag columns hold 1 and 0; a text that is neither true nor false stays and fails as no number.
QString flagValue(const QString& boolText)
{
    // Case is ignored here because YesNoToBoolText hands through texts such as "True" with their
    // own spelling.
    if (boolText.compare(u"true", Qt::CaseInsensitive) == 0)
        return QStringLiteral("1");
    if (boolText.compare(u"false", Qt::CaseInsensitive) == 0)
        return QStringLiteral("0");
    // Returning the text unchanged, rather than choosing 0, keeps an unexpected value from quietly
    // becoming a "no".
    return boolText;
}

// Chains the two conversions, from the cloud's wording to the stored digit: "是" becomes "true" and
// then "1"; "00" becomes "false" and then "0"; "TRUE" passes the first step untouched and still
// ends as "1".
QString yesNoFlag(const QString& text)
{
    QString converted;
    YesNoToBoolText(text, converted);
    return flagValue(converted);
}

// The plainest form of a spec, shared by several builders below: the whole table is emptied, the
// key column is left out, and reply position 0 goes to the first column after the key, position 1
// to the second, and so on.
TableSpec speczzflConfig()
{
    return TableSpec{.method = QStringLiteral("zzflConfig"),
                     .service = QStringLiteral("configzzService"),
                     .table = QStringLiteral("zzfl"),
                     .deleteSql = deleteAll(QStringLiteral("zzfl")),
                     .columns = dataColumns(QStringLiteral("zzfl")),
                     .values = [](RowReader& r) {
                         // Three values for the columns that dataColumns names; the list has to
                         // stay as long as that column list and in its order.
                         return ValueList{r.trimmed(0), r.text(1), r.text(2)};
                     }};
}

TableSpec speczzdyjConfig()
{
    return TableSpec{
        .method = QStringLiteral("zzdyjConfig"),
        .service = QStringLiteral("configzzService"),
        .table = QStringLiteral("zzdyj"),
        .deleteSql = deleteAll(QStringLiteral("zzdyj")),
        .columns = dataColumns(QStringLiteral("zzdyj")),
        .values = [](RowReader& r) {
            return ValueList{r.trimmed(0), r.trimmed(1), r.trimmedOrEmpty(2), r.trimmed(3), r.trimmed(4)};
        }};
}

TableSpec specdyjConfig()
{
    return TableSpec{.method = QStringLiteral("dyjConfig"),
                     .service = QStringLiteral("configzzService"),
                     .table = QStringLiteral("dyj"),
                     .deleteSql = deleteAll(QStringLiteral("dyj")),
                     .columns = dataColumns(QStringLiteral("dyj")),
                     .values = [](RowReader& r) {
                         return ValueList{r.trimmed(0), r.trimmed(1), r.trimmed(2)};
                     }};
}

TableSpec specywyConfig()
{
    return TableSpec{.method = QStringLiteral("ywyConfig"),
                     .service = QStringLiteral("configryService"),
                     .table = QStringLiteral("ywy"),
                     .deleteSql = deleteAll(QStringLiteral("ywy")),
                     .columns = dataColumns(QStringLiteral("ywy")),
                     .values = [](RowReader& r) {
                         return ValueList{r.trimmed(0), r.trimmed(1), r.trimmed(2)};
                     }};
}

// A partial replacement: only rows with Flag 0 are deleted. The rows that survive are recognised
// by SerialNumber, which rowKey takes from reply position 0, so a table with an open bill is not
// entered twice. For example, if table 12 stays, the reply's row 12 is left out.
TableSpec speczzglConfig()
{
    // Tables in use keep their row and their bill; the cloud's row of the same number is not appended.
    return TableSpec{.method = QStringLiteral("zzglConfig"),
                     .service = QStringLiteral("configzzService"),
                     .table = QStringLiteral("zzgl"),
                     .deleteSql = QStringLiteral("delete from zzgl where Flag = ?"),
                     .deleteParams = {0},
                     .columns = dataColumns(QStringLiteral("zzgl")),
                     .values =
                         [](RowReader& r) {
                             // Positions 0 to 20 keep their place except position 5, where the
                             // fixed text "空闲" replaces whatever the cloud sent, so a newly
                             // written table starts as idle. Two constants follow the reply's
                             // fields, which makes 23 values in all.
                             return ValueList{r.trimmed(0),        r.trimmed(1),       r.text(2),
                                              r.text(3),           r.text(4),          QStringLiteral("空闲"),
                                              r.text(6),           r.text(7),          r.text(8),
                                              r.text(9),           r.text(10),         r.text(11),
                                              r.text(12),          r.text(13),         r.text(14),
                                              r.text(15),          r.text(16),         r.text(17),
                                              r.text(18),          r.text(19),         r.text(20),
                                              QStringLiteral("1"), QStringLiteral("0")};
                         },
                     .keptKeyColumns = {QStringLiteral("SerialNumber")},
                     .rowKey = [](RowReader& r) { return r.trimmed(0); }};
}

TableSpec spectclyConfig()
{
    return TableSpec{.method = QStringLiteral("tclyConfig"),
                     .service = QStringLiteral("configsyService"),
                     .table = QStringLiteral("tcly"),
                     .deleteSql = deleteAll(QStringLiteral("tcly")),
                     .columns = dataColumns(QStringLiteral("tcly")),
                     .values = [](RowReader& r) {
                         return ValueList{r.trimmed(0), r.text(1), r.text(2)};
                     }};
}

// The delete and the kept key work as a pair: the delete spares the meals that unpaid xsmx lines
// refer to, and the key on PackageNo then holds back the cloud's row for those same meals.
// Changing one without the other would give duplicates or missing meals.
TableSpec spectcConfig()
{
    // Set meals on open bills stay. A NULL product number must not empty the NOT IN list.
    return TableSpec{.method = QStringLiteral("tcConfig"),
                     .service = QStringLiteral("configdlService"),
                     .table = QStringLiteral("tc"),
                     .deleteSql = QStringLiteral(
                         "delete from tc where PackageNo is null or PackageNo not in (select ProductNo "
                         "from xsmx where Checkout = ? and LargeClass = ? and ProductNo is not null)"),
                     .deleteParams = {0, QStringLiteral("套餐")},
                     .columns = dataColumns(QStringLiteral("tc")),
                     .values =
                         [](RowReader& r) {
                             // Position 0 is trimmed here exactly as in rowKey, so the number that
                             // is stored and the number that is compared have the same form.
                             return ValueList{r.trimmed(0), r.text(1), r.text(2), r.text(3),
                                              r.text(4),    r.text(5), r.text(6), r.text(7)};
                         },
                     .keptKeyColumns = {QStringLiteral("PackageNo")},
                     .rowKey = [](RowReader& r) { return r.trimmed(0); }};
}

// Spares set meal contents by ProductNo, for unpaid xsmx lines whose PriceMode is "套餐", where
// tcConfig looks at LargeClass. The parameters are bound in the order of the question marks,
// Checkout first. The explicit null test is needed because a null ProductNo compared with a filled
// NOT IN list gives unknown, and the row would stay.
TableSpec spectcnrConfig()
{
    return TableSpec{.method = QStringLiteral("tcnrConfig"),
                     .service = QStringLiteral("configdlService"),
                     .table = QStringLiteral("tcnr"),
                     .deleteSql = QStringLiteral(
                         "delete from tcnr where ProductNo is null or ProductNo not in (select "
                         "ProductNo from xsmx where Checkout = ? and PriceMode = ? and ProductNo is "
                         "not null)"),
                     .deleteParams = {0, QStringLiteral("套餐")},
                     .columns = dataColumns(QStringLiteral("tcnr")),
                     .values =
                         [](RowReader& r) {
                             // One product can belong to several set meals, so the product at
                             // position 0 does not identify a row by itself. The key therefore
                             // puts position 6 in front of it, in the same order as keptKeyColumns
                             // lists PackageName and ProductNo.
                             return ValueList{r.trimmed(0), r.trimmed(1), r.text(2),    r.text(3),
                                              r.text(4),    r.trimmed(5), r.trimmed(6), r.trimmed(7),
                                              r.trimmed(8), r.trimmed(9)};
                         },
                     .keptKeyColumns = {QStringLiteral("PackageName"), QStringLiteral("ProductNo")},
                     .rowKey = [](RowReader& r) -> QString { return r.trimmed(6) + r.trimmed(0); }};
}

// Takes the full column list, unlike most builders: the reply's position 0 fills the table's first
// column, so no key may be skipped.
TableSpec specskyConfig()
{
    return TableSpec{.method = QStringLiteral("skyConfig"),
                     .service = QStringLiteral("configryService"),
                     .table = QStringLiteral("sky"),
                     .deleteSql = deleteAll(QStringLiteral("sky")),
                     .columns = columnsOf(QStringLiteral("sky"), 0),
                     .values = [](RowReader& r) {
                         ValueList values{r.trimmed(0), r.text(1), r.text(2)};
                         // Positions 3 to 14 follow the first three, giving 15 values, with each
                         // position landing in the column of the same index.
                         for (int i = 3; i <= 14; ++i)
                             values.append(r.text(i));
                         return values;
                     }};
}

TableSpec speckwConfig()
{
    return TableSpec{.method = QStringLiteral("kwConfig"),
                     .service = QStringLiteral("configdlService"),
                     .table = QStringLiteral("kw"),
                     .deleteSql = deleteAll(QStringLiteral("kw")),
                     .columns = dataColumns(QStringLiteral("kw")),
                     .values = [](RowReader& r) {
                         return ValueList{r.trimmed(0), r.text(1), r.text(2), r.text(3)};
                     }};
}

TableSpec specjsxmConfig()
{
    return TableSpec{.method = QStringLiteral("jsxmConfig"),
                     .service = QStringLiteral("configsyService"),
                     .table = QStringLiteral("jsxm"),
                     .deleteSql = deleteAll(QStringLiteral("jsxm")),
                     .columns = dataColumns(QStringLiteral("jsxm")),
                     .values = [](RowReader& r) {
                         return ValueList{r.trimmed(0), r.text(1), r.text(2), r.text(3)};
                     }};
}

TableSpec specfwyConfig()
{
    return TableSpec{.method = QStringLiteral("fwyConfig"),
                     .service = QStringLiteral("configryService"),
                     .table = QStringLiteral("fwy"),
                     .deleteSql = deleteAll(QStringLiteral("fwy")),
                     .columns = dataColumns(QStringLiteral("fwy")),
                     .values = [](RowReader& r) {
                         // Six values, positions 0 to 5, in the order of the columns after the
                         // key.
                         return ValueList{r.trimmed(0), r.text(1), r.text(2),
                                          r.text(3),    r.text(4), r.text(5)};
                     }};
}

// The widest row of the product tables: positions 0 to 37 are copied without gaps or reordering,
// so position n fills the nth column after the key, counting from 0. The loops are split only
// where a position is read in another way.
TableSpec specspConfig()
{
    return TableSpec{.method = QStringLiteral("spConfig"),
                     .service = QStringLiteral("configdlService"),
                     .table = QStringLiteral("sp"),
                     .deleteSql = deleteAll(QStringLiteral("sp")),
                     .columns = dataColumns(QStringLiteral("sp")),
                     .values = [](RowReader& r) {
                         // The runs have to join up exactly: 0, then 1 to 9, 10 to 12, 13 to 26,
                         // 27, 28 to 36 and 37, which makes 38 values. A bound that is off by one
                         // would shift every later value into the wrong column.
                         ValueList values{r.trimmed(0)};
                         for (int i = 1; i <= 9; ++i)
                             values.append(r.text(i));
                         values << r.trimmed(10) << r.trimmed(11) << r.trimmed(12);
                         for (int i = 13; i <= 26; ++i)
                             values.append(r.text(i));
                         values << r.trimmedOrEmpty(27);
                         for (int i = 28; i <= 36; ++i)
                             values.append(r.text(i));
                         // The last position is read through optional, unlike the rest of the row.
                         values << r.optional(37);
                         return values;
                     }};
}

// Fills two tables from one reply: dl takes the classes, and xl takes an additional row for
// certain of them. Both belong to the same spec, so they are replaced together.
TableSpec specdlConfig()
{
    // These class names are supplied by the program instead of being read from the reply. Each
    // becomes a row of "00", the name and an empty text, in the column order that the values
    // lambda below also follows.
    const QStringList builtIn = {QStringLiteral("全部"), QStringLiteral("套餐"), QStringLiteral("临时菜"),
                                 QStringLiteral("加收")};
    QList<ValueList> fixed;
    for (const QString& name : builtIn)
        fixed.append({QStringLiteral("00"), name, QString()});
    return TableSpec{.method = QStringLiteral("dlConfig"),
                     .service = QStringLiteral("configdlService"),
                     .table = QStringLiteral("dl"),
                     .deleteSql = deleteAll(QStringLiteral("dl")),
                     .columns = dataColumns(QStringLiteral("dl")),
                     .values =
                         [](RowReader& r) {
                             return ValueList{r.trimmed(0), r.trimmed(1), r.text(2)};
                         },
                     .rowKey = [](RowReader& r) { return r.trimmed(0); },
                     .fixedRows = fixed,
                     .fixedKeys = builtIn,
                     .extraTable = QStringLiteral("xl"),
                     .extraColumns = {QStringLiteral("SmallClass"), QStringLiteral("InClass"),
                                      QStringLiteral("LargeClass")},
                     .extraValues = [](RowReader& r) -> std::optional<ValueList> {
                         // A class whose position 3 says "否" gets an xl row that has only
                         // LargeClass filled, from position 1; any other class adds nothing to xl.
                         // The size is tested first because a shorter row has no position 3 to
                         // read.
                         if (r.size() > 3 && r.trimmed(3) == u"否")
                             return ValueList{QString(), QString(), r.trimmed(1)};
                         return std::nullopt;
                     }};
}

TableSpec specczspConfig()
{
    return TableSpec{.method = QStringLiteral("czspConfig"),
                     .service = QStringLiteral("configdlService"),
                     .table = QStringLiteral("czsp"),
                     .deleteSql = deleteAll(QStringLiteral("czsp")),
                     .columns = dataColumns(QStringLiteral("czsp")),
                     .values = [](RowReader& r) {
                         return ValueList{r.trimmed(0), r.text(1), r.text(2)};
                     }};
}

// The reply supplies the first column of ka as well, so the column list is taken whole. Position 0
// also serves as the row key for firstOfKeyOnly, so a card type that the reply repeats is meant to
// be entered once.
TableSpec specqueryAllVipType()
{
    return TableSpec{.method = QStringLiteral("queryAllVipType"),
                     .service = QStringLiteral("vipInfoService"),
                     .table = QStringLiteral("ka"),
                     .deleteSql = deleteAll(QStringLiteral("ka")),
                     .columns = columnsOf(QStringLiteral("ka"), 0),
                     .values =
                         [](RowReader& r) {
                             return ValueList{r.trimmed(0), r.trimmed(1), r.trimmed(2), r.text(3), r.text(4),
                                              r.text(5),    r.trimmed(6), r.text(7),    r.text(8), r.text(9)};
                         },
                     .rowKey = [](RowReader& r) { return r.trimmed(0); },
                     .firstOfKeyOnly = true};
}

// Payment methods, with two special cases: some names have a fixed reception flag whatever the
// cloud says, and the "免单" row is not stored as a method but remembered in a global flag.
TableSpec specfkfsConfig()
{
    return TableSpec{
        .method = QStringLiteral("fkfsConfig"),
        .service = QStringLiteral("configsyService"),
        .table = QStringLiteral("fkfs"),
        .deleteSql = deleteAll(QStringLiteral("fkfs")),
        .columns = dataColumns(QStringLiteral("fkfs")),
        .values =
            [](RowReader& r) {
                const QString method = r.trimmed(0);
                // The cloud's flag is converted first and then overruled by name: "现金" is always 1
                // and "欠款" always 0. Any other method keeps its converted flag.
                QString reception = yesNoFlag(r.text(1));
                if (method == u"现金")
                    reception = QStringLiteral("1");
                else if (method == u"欠款")
                    reception = QStringLiteral("0");
                // The order differs from the reply: a constant "0" comes second, and position 3 is
                // placed before position 2. A reply row of "刷卡", "是", "x", "否" is stored as "刷卡",
                // "0", "1", "0", "x".
                return ValueList{method, QStringLiteral("0"), reception, yesNoFlag(r.text(3)), r.text(2)};
            },
        .skip =
            [](RowReader& r) {
                // Returning false lets the row go on to the values lambda; true drops it.
                if (r.trimmed(0) != u"免单")
                    return false;
                // The predicate has a side effect: meeting this row turns the global on. It must
                // therefore be run on the reply's rows, even though it yields nothing to store.
                GboolFreeOrderMethod = true;
                return true;
            }};
}

// One reply row feeds both xtcs, from positions 0 to 39, and sjtw, from positions 40 to 44. The
// prepare and values lambdas share one string through a shared_ptr, which outlives this function.
// Prepare has to run before the rows are read, and before the delete, because the stamp it saves
// lives in the very table that is emptied.
TableSpec specsystemInfo()
{
    // The schema stamp is the shop's own: the cloud never overwrites it.
    auto version = std::make_shared<QString>();
    QStringList sjtwColumns = dataColumns(QStringLiteral("sjtw"));
    return TableSpec{
        .method = QStringLiteral("systemInfo"),
        .service = QStringLiteral("appOperateService"),
        .table = QStringLiteral("xtcs"),
        .deleteSql = deleteAll(QStringLiteral("xtcs")),
        .columns = columnsOf(QStringLiteral("xtcs"), 0),
        .values =
            [version](RowReader& r) {
                // The pointer is followed when a row is read, not when the spec is built, so the
                // values pick up what prepare has stored by then.
                ValueList values{r.trimmed(0), r.trimmedOrEmpty(1), r.trimmedOrEmpty(2)};
                for (int i = 3; i <= 36; ++i)
                    values.append(r.text(i));
                // The local stamp takes index 38, and the reply's own position 38 is passed over.
                // With 0 to 2, 3 to 36, 37, the stamp and 39, the row has 40 values.
                values << r.trimmed(37) << *version << r.text(39);
                return values;
            },
        .requireRows = true,
        .extraTable = QStringLiteral("sjtw"),
        .extraColumns = sjtwColumns,
        .extraValues = [](RowReader& r) -> std::optional<ValueList> {
            // A value is returned for every row, so each xtcs row brings exactly one sjtw row.
            return ValueList{r.trimmed(40), r.trimmed(41), r.trimmed(42), r.trimmed(43), r.trimmed(44)};
        },
        .prepare =
            [version] {
                *version = GetFieldString(QStringLiteral("select Databaseversion from xtcs"), {},
                                          QStringLiteral("Databaseversion"))
                               .valueOr(QString());
            }};
}

// The reply's order is not the table's order here, so each value is placed by hand. Position 0 is
// not used, and columns the reply has no value for receive an empty text to keep the later ones in
// place.
TableSpec specworkstationInfo()
{
    return TableSpec{.method = QStringLiteral("workstationInfo"),
                     .service = QStringLiteral("appOperateService"),
                     .table = QStringLiteral("gzz"),
                     .deleteSql = deleteAll(QStringLiteral("gzz")),
                     .columns = dataColumns(QStringLiteral("gzz")),
                     .values = [](RowReader& r) {
                         // The port number is the fourth character of a four-character port name:
                         // "COM3" gives "3" and "LPT1" gives "1". An empty text, a name without a
                         // final digit or a longer one such as "COM12" gives "0". The length is
                         // checked first, so the index is never out of range.
                         const QString port = r.text(6);
                         const QString portNumber =
                             port.size() == 4 && port[3].isDigit() ? port.mid(3, 1) : QStringLiteral("0");
                         // 18 values for the columns after the key. Position 13 is read only from
                         // a row of exactly 14 fields; a row of 13 gets an empty text in the last
                         // column.
                         return ValueList{
                             r.trimmed(1), r.trimmed(2),  r.trimmed(3),
                             r.trimmed(4), QString(),     r.trimmed(5),
                             QString(),    r.text(8),     portNumber,
                             r.text(7),    r.trimmed(9),  QString(),
                             QString(),    QString(),     r.text(10),
                             r.text(11),   r.trimmed(12), r.size() == 14 ? r.trimmed(13) : QString()};
                     }};
}

TableSpec specordermachineInfo()
{
    return TableSpec{.method = QStringLiteral("ordermachineInfo"),
                     .service = QStringLiteral("appOperateService"),
                     .table = QStringLiteral("pda"),
                     .deleteSql = deleteAll(QStringLiteral("pda")),
                     .columns = dataColumns(QStringLiteral("pda")),
                     .values = [](RowReader& r) {
                         // The reply gives the first three columns; the two empty texts fill the
                         // rest, so the row is as long as the column list.
                         return ValueList{r.trimmed(0), r.trimmed(1), r.trimmed(2), QString(), QString()};
                     }};
}

// Names its columns itself instead of asking ShopSchema, because only these five are written and
// the reply has them in another order.
TableSpec specqueryAllUser()
{
    return TableSpec{.method = QStringLiteral("queryAllUser"),
                     .service = QStringLiteral("appService"),
                     .table = QStringLiteral("czy"),
                     .deleteSql = deleteAll(QStringLiteral("czy")),
                     .columns = {QStringLiteral("SerialNumber"), QStringLiteral("UserName"),
                                 QStringLiteral("LoginName"), QStringLiteral("Pwd"), QStringLiteral("Level")},
                     .values = [](RowReader& r) {
                         // A missing name can arrive as the word "null"; a single blank is stored
                         // in its place, so that the word does not appear as a user's name.
                         const QString name = r.trimmed(1);
                         // SerialNumber comes from position 4, UserName from 1, LoginName from 0
                         // and Pwd from 2. Level is not taken from the reply: each downloaded user
                         // gets "2".
                         return ValueList{r.trimmed(4), name == u"null" ? QStringLiteral(" ") : name,
                                          r.trimmed(0), r.trimmed(2), QStringLiteral("2")};
                     }};
}

// The tables by their configuration method.
const QHash<QString, TableSpec (*)()>& specs()
{
    // Built once, on the first call, and holds function pointers rather than finished specs, so a
    // spec's lambdas and shared state are created per request. A hash has no useful order; the
    // sequence of a full download comes from StoreDownloadSteps. A new table needs its entry here
    // to be found.
    static const QHash<QString, TableSpec (*)()> all = {
        {QStringLiteral("zzflConfig"), speczzflConfig},
        {QStringLiteral("zzdyjConfig"), speczzdyjConfig},
        {QStringLiteral("dyjConfig"), specdyjConfig},
        {QStringLiteral("ywyConfig"), specywyConfig},
        {QStringLiteral("zzglConfig"), speczzglConfig},
        {QStringLiteral("tclyConfig"), spectclyConfig},
        {QStringLiteral("tcConfig"), spectcConfig},
        {QStringLiteral("tcnrConfig"), spectcnrConfig},
        {QStringLiteral("skyConfig"), specskyConfig},
        {QStringLiteral("kwConfig"), speckwConfig},
        {QStringLiteral("jsxmConfig"), specjsxmConfig},
        {QStringLiteral("fwyConfig"), specfwyConfig},
        {QStringLiteral("spConfig"), specspConfig},
        {QStringLiteral("dlConfig"), specdlConfig},
        {QStringLiteral("czspConfig"), specczspConfig},
        {QStringLiteral("queryAllVipType"), specqueryAllVipType},
        {QStringLiteral("fkfsConfig"), specfkfsConfig},
        {QStringLiteral("systemInfo"), specsystemInfo},
        {QStringLiteral("workstationInfo"), specworkstationInfo},
        {QStringLiteral("ordermachineInfo"), specordermachineInfo},
        {QStringLiteral("queryAllUser"), specqueryAllUser},
    };
    return all;
}
} // namespace

// The name must match an entry exactly, including case. An unknown method gives nullopt, which the
// caller has to test before using the spec.
std::optional<TableSpec> ConfigTableSpec(const QString& method)
{
    // For a key that is absent, value returns a default-constructed entry, which for a function
    // pointer is null; that is what the next test catches.
    const auto builder = specs().value(method);
    if (!builder)
        return std::nullopt;
    // Running the builder at this point gives each systemInfo request its own stamp string, so one
    // download cannot see the stamp saved by another.
    return builder();
}
