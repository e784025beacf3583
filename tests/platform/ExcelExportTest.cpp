/*
 * Exports small item models to xlsx files and reads the result back without the exporter's help,
 * so the checks rest on the bytes on disk. zipMember unpacks one XML part of the archive, Workbook
 * turns those parts into cells keyed by reference, and the tests compare these with a table. The
 * remaining tests cover the refusals and failures, where the return value, the boxes recorded by
 * the responder and the state of the temporary folder matter.
 */
#include "ExcelExport.h"

#include "ScriptedResponder.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtEndian>

#include <gtest/gtest.h>

#include <zlib.h>

namespace {

// One member of a zip archive, found through the central directory.
QByteArray zipMember(const QByteArray& zip, const QString& name)
{
    // Zip headers store their numbers in little-endian order at unaligned offsets, so both readers
    // take a byte position and convert from there.
    const auto u16 = [&zip](qsizetype at) { return qFromLittleEndian<quint16>(zip.constData() + at); };
    const auto u32 = [&zip](qsizetype at) { return qFromLittleEndian<quint32>(zip.constData() + at); };
    // The end-of-directory record sits at the tail of the archive, hence the search from the back.
    // It holds the entry count at offset 10 and the start of the central directory at offset 16.
    const qsizetype end = zip.lastIndexOf(QByteArray("PK\x05\x06", 4));
    if (end < 0)
        return {};
    qsizetype entry = u32(end + 16);
    for (int i = 0, count = u16(end + 10); i < count; ++i) {
        const quint16 nameLength = u16(entry + 28);
        // An entry is 46 fixed bytes followed by name, extra field and comment, each of variable
        // length. A 15-byte name with no extra field or comment puts the next entry 61 bytes on.
        const qsizetype next = entry + 46 + nameLength + u16(entry + 30) + u16(entry + 32);
        if (zip.mid(entry + 46, nameLength) != name.toUtf8()) {
            entry = next;
            continue;
        }
        const quint16 method = u16(entry + 10);
        const quint32 packed = u32(entry + 20);
        const quint32 size = u32(entry + 24);
        const qsizetype local = u32(entry + 42);
        // The local header repeats the name and has an extra field whose length may differ from
        // the central one, so both lengths are read again here. The packed size comes from the
        // central directory because a streamed archive may leave it zero in the local header.
        const QByteArray data = zip.mid(local + 30 + u16(local + 26) + u16(local + 28), packed);
        if (method == 0)
            return data;
        QByteArray out(size, '\0');
        z_stream stream{};
        // Negative window bits select raw deflate, as zip members carry no zlib header or
        // checksum.
        inflateInit2(&stream, -MAX_WBITS);
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
        stream.avail_in = uInt(data.size());
        stream.next_out = reinterpret_cast<Bytef*>(out.data());
        stream.avail_out = uInt(out.size());
        const int status = inflate(&stream, Z_FINISH);
        inflateEnd(&stream);
        // The buffer has the recorded size, so one call must reach the end of the stream. Damaged
        // data, or more data than recorded, yields an empty array.
        return status == Z_STREAM_END ? out : QByteArray();
    }
    return {};
}

// The value stays as text even for numbers, so "12.5" and "12.50" remain distinguishable.
struct Cell
{
    bool isText = false;
    QString value;
    bool bold = false;
};

// The cells of the first sheet by reference ("A1"), shared strings resolved, bold read from the styles.
struct Workbook
{
    QString sheetName;
    QHash<QString, Cell> cells;

    // A file that cannot be opened leaves the name and cells empty, which the expectations then
    // report. Strings and styles are read before the sheet because its cells refer to both by
    // index.
    explicit Workbook(const QString& path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return;
        const QByteArray zip = file.readAll();

        QXmlStreamReader book(zipMember(zip, QStringLiteral("xl/workbook.xml")));
        while (!book.atEnd())
            if (book.readNext() == QXmlStreamReader::StartElement && book.name() == u"sheet")
                sheetName = book.attributes().value(QStringLiteral("name")).toString();

        QStringList strings;
        // Text cells hold an index into this list, which matches as long as each shared string
        // consists of a single t element.
        QXmlStreamReader shared(zipMember(zip, QStringLiteral("xl/sharedStrings.xml")));
        while (!shared.atEnd())
            if (shared.readNext() == QXmlStreamReader::StartElement && shared.name() == u"t")
                strings.append(shared.readElementText());

        // Boldness takes two steps: a cell's style number picks an entry in xfFonts, and that font
        // id picks one in boldFonts. With xfFonts {0, 1} and boldFonts {false, true}, style 1 is
        // bold.
        QList<bool> boldFonts;
        QList<int> xfFonts;
        bool inFont = false;
        bool inCellXfs = false;
        QXmlStreamReader styles(zipMember(zip, QStringLiteral("xl/styles.xml")));
        while (!styles.atEnd()) {
            const auto token = styles.readNext();
            const bool start = token == QXmlStreamReader::StartElement;
            if (token != QXmlStreamReader::StartElement && token != QXmlStreamReader::EndElement)
                continue;
            if (styles.name() == u"font") {
                inFont = start;
                if (start)
                    boldFonts.append(false);
            } else if (styles.name() == u"b" && start && inFont) {
                boldFonts.last() = true;
            } else if (styles.name() == u"cellXfs") {
                // The styles part also has xf elements under cellStyleXfs; counting those would
                // shift the indexes that cells use.
                inCellXfs = start;
            } else if (styles.name() == u"xf" && start && inCellXfs) {
                xfFonts.append(styles.attributes().value(QStringLiteral("fontId")).toInt());
            }
        }

        QXmlStreamReader sheet(zipMember(zip, QStringLiteral("xl/worksheets/sheet1.xml")));
        while (!sheet.atEnd()) {
            if (sheet.readNext() != QXmlStreamReader::StartElement || sheet.name() != u"c")
                continue;
            const QString ref = sheet.attributes().value(QStringLiteral("r")).toString();
            // A cell without an s attribute converts to 0, the default style.
            const int style = sheet.attributes().value(QStringLiteral("s")).toInt();
            Cell cell;
            cell.isText = sheet.attributes().value(QStringLiteral("t")) == u"s";
            cell.bold =
                style < xfFonts.size() && xfFonts[style] < boldFonts.size() && boldFonts[xfFonts[style]];
            // Consumes the children up to the end of the cell; others, such as a formula, are
            // skipped so that only v supplies the value.
            while (sheet.readNextStartElement()) {
                if (sheet.name() == u"v") {
                    const QString v = sheet.readElementText();
                    cell.value = cell.isText ? strings.value(v.toInt()) : v;
                } else {
                    sheet.skipCurrentElement();
                }
            }
            cells.insert(ref, cell);
        }
    }
};

// Builds three rows that mix strings, numbers and empty strings in the same columns. The parent
// owns the model, and the model owns its items.
QStandardItemModel* billModel(QObject* parent)
{
    auto* model = new QStandardItemModel(0, 4, parent);
    model->setHorizontalHeaderLabels(
        {QStringLiteral("单号"), QStringLiteral("备注"), QStringLiteral("名称"), QStringLiteral("金额")});
    const auto item = [](const QVariant& value) {
        auto* i = new QStandardItem;
        i->setData(value, Qt::DisplayRole);
        return i;
    };
    model->appendRow({item(QStringLiteral("0001")), item(QStringLiteral("不出")),
                      item(QStringLiteral(" 宫保鸡丁 ")), item(12.5)});
    model->appendRow({item(7), item(QString()), item(QStringLiteral("0002")), item(QStringLiteral("12.50"))});
    model->appendRow({item(QStringLiteral("0003")), item(QString()), item(QString()), item(3)});
    return model;
}

// Each test gets a fresh fixture. Members are destroyed in reverse order, so owner deletes the
// models before the temporary folder is removed.
class ExcelExportTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QObject owner;
    ScriptedResponder responder;
};

// Hiding column 1 leaves B blank instead of moving later columns left. The integer 7 under 单号 is
// expected as text but the integer 3 under 金额 as a number, so the variant's type alone does not
// decide. The string "12.50" keeps its trailing zero, and the blanks around 宫保鸡丁 are trimmed.
TEST_F(ExcelExportTest, TitlesAreBoldTextStaysTextAndHiddenColumnsStayEmpty)
{
    const QString file = dir.filePath(QStringLiteral("欠款单.xlsx"));
    ASSERT_TRUE(ExportGridToExcel(*billModel(&owner), file, {1}));
    const Workbook book(file);
    EXPECT_EQ(book.sheetName, QStringLiteral("数据库数据"));

    const struct
    {
        const char16_t* ref;
        bool isText;
        const char16_t* value;
        bool bold;
    } expected[] = {
        {u"A1", true, u"单号", true},  {u"C1", true, u"名称", true},      {u"D1", true, u"金额", true},
        {u"A2", true, u"0001", false}, {u"C2", true, u"宫保鸡丁", false}, {u"D2", false, u"12.5", false},
        {u"A3", true, u"7", false},    {u"C3", true, u"0002", false},     {u"D3", true, u"12.50", false},
        {u"A4", true, u"0003", false}, {u"D4", false, u"3", false},
    };
    for (const auto& e : expected) {
        const QString ref = QString::fromUtf16(e.ref);
        ASSERT_TRUE(book.cells.contains(ref)) << ref.toStdString();
        const Cell& cell = book.cells[ref];
        EXPECT_EQ(cell.isText, e.isText) << ref.toStdString();
        EXPECT_EQ(cell.value, QString::fromUtf16(e.value)) << ref.toStdString();
        EXPECT_EQ(cell.bold, e.bold) << ref.toStdString();
    }
    // The hidden column and the empty cells are not written.
    for (const char16_t* absent : {u"B1", u"B2", u"B3", u"C4", u"E1"})
        EXPECT_FALSE(book.cells.contains(QString::fromUtf16(absent)))
            << QString::fromUtf16(absent).toStdString();
    // Equal counts rule out extra cells that the list above does not name.
    EXPECT_EQ(book.cells.size(), std::size(expected));
    EXPECT_TRUE(responder.shownTexts.isEmpty());
}

TEST_F(ExcelExportTest, AnEmptyGridIsRefusedWithAWarningAndWritesNothing)
{
    // Two columns but no rows: it is the lack of rows that counts as empty.
    auto* empty = new QStandardItemModel(0, 2, &owner);
    const QString file = dir.filePath(QStringLiteral("empty.xlsx"));
    responder.expect(Dialogs::Kind::Warning, QStringLiteral("数据为空不能进行保存"));
    EXPECT_FALSE(ExportGridToExcel(*empty, file));
    EXPECT_EQ(responder.shownCaptions, QStringList({QStringLiteral("警告")}));
    EXPECT_FALSE(QFile::exists(file));
}

// An empty file name counts as success: the result is true, with no box and no file.
TEST_F(ExcelExportTest, NoFileNameDoesNothing)
{
    EXPECT_TRUE(ExportGridToExcel(*billModel(&owner), QString()));
    EXPECT_TRUE(responder.shownTexts.isEmpty());
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

TEST_F(ExcelExportTest, AFileThatCannotBeWrittenIsReported)
{
    // The parent folders do not exist, so opening fails whatever rights the user has.
    const QString file = dir.filePath(QStringLiteral("missing/folder/list.xlsx"));
    // writeTable reports through its Result, with the path in the message, while ExportGridToExcel
    // shows a box. The single caption at the end confirms that the first call showed none.
    const Result written = ExcelExport::writeTable(*billModel(&owner), file, QStringLiteral("Sheet1"));
    EXPECT_FALSE(written.ok());
    EXPECT_TRUE(written.message().contains(file));

    responder.expect(Dialogs::Kind::Information, QStringLiteral("保存Excel文件失败"));
    EXPECT_FALSE(ExportGridToExcel(*billModel(&owner), file));
    EXPECT_EQ(responder.shownCaptions, QStringList({QStringLiteral("提示")}));
}

} // namespace
