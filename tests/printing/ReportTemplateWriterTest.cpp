// The template writer: what it writes parses back to the same template and prints the same ticket.
#include "ReportTemplateWriter.h"
#include "ReportRenderer.h"
#include "ReportTemplate.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Both prints of a template use this moment, so a printed time cannot make them differ.
const QDateTime Moment(QDate(2024, 5, 1), QTime(12, 30, 5));

// Two rows for every dataset a template names, with every field it reads; the values are numbers, so that
// sums and number forms work, and equal across datasets, so that linked rows find their header.
ReportData DataFor(const QByteArray& xml, const ReportTemplate& t)
{
    // Keyed by lower-case dataset name, because templates may write the same name in different
    // cases.
    QHash<QString, QStringList> fields;
    // Naming the key creates an empty entry, so a dataset of which no field is read still gets its
    // two rows.
    for (const QString& dataset : t.datasets)
        fields[dataset.toLower()];
    // Finds references such as dish."Class", giving dish as the dataset and Class as the field.
    static const QRegularExpression field(QStringLiteral(R"((\w+)\."([^"]+)\")"));
    // The search runs over the raw XML, where a quote inside an attribute may be written as an
    // entity; that is undone first, or group expressions would be missed.
    for (auto m = field.globalMatch(
             QString::fromUtf8(xml).replace(QStringLiteral("&quot;"), QStringLiteral("\"")));
         m.hasNext();) {
        const auto hit = m.next();
        QStringList& list = fields[hit.captured(1).toLower()];
        // The first spelling of a field is kept and later ones in another case are dropped, so no
        // field is listed twice.
        if (!list.contains(hit.captured(2), Qt::CaseInsensitive))
            list.append(hit.captured(2));
    }
    // A link field is read from both sides.
    const std::function<void(const ReportDataBlock&)> links = [&](const ReportDataBlock& block) {
        for (const ReportDataBlock& child : block.children) {
            // The parent's rows are compared with the child's by this field, yet the template
            // names it only in the link attribute, where the search above does not see it.
            for (const QString& dataset : {block.dataset, child.dataset}) {
                QStringList& list = fields[dataset.toLower()];
                if (!list.contains(child.link, Qt::CaseInsensitive))
                    list.append(child.link);
            }
            // Blocks nest to any depth, and each level links to the one directly above it.
            links(child);
        }
    };
    for (const ReportItem& item : t.items) {
        if (item.data)
            links(*item.data);
    }
    ReportData data;
    for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
        QList<QVariantList> rows;
        // One value fills a whole row: every field is 1.5 in the first and 2.5 in the second. So
        // the first row of a child dataset links to the first row of its parent, and the second to
        // the second.
        for (const char* value : {"1.5", "2.5"})
            rows.append(QVariantList(it.value().size(), QString::fromLatin1(value)));
        data.set(it.key(), ReportDataset(it.value(), rows));
    }
    // The inner quotes make these variables texts, while zdss below is a bare number because it
    // goes through number forms.
    for (const char* name : {"bbgs", "sky", "ksrq", "jsrq", "rjxf", "tjxf", "zsje", "yhje", "tcje", "tcsl",
                             "zjje", "zzfl", "yybs", "krzs"})
        data.setVariable(QString::fromLatin1(name), QStringLiteral("'12.5'"));
    data.setVariable(QStringLiteral("zdss"), QStringLiteral("12.5"));
    return data;
}

TEST(ReportTemplateWriterTest, EveryShippedTemplateComesBackTheSameAndPrintsTheSame)
{
    const QDir dir(QStringLiteral(PELLAGO_REPORT_DIR));
    const QStringList files = dir.entryList({QStringLiteral("*.fr3")});
    // A wrong or empty directory would otherwise pass without checking anything. 35 is three
    // single templates plus sixteen in two widths.
    ASSERT_GE(files.size(), 35);
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        QFile in(dir.filePath(file));
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        const QByteArray original = in.readAll();
        auto before = ReportTemplate::parse(original, file);
        ASSERT_TRUE(before.ok()) << before.message().toStdString();
        const QByteArray written = WriteReportTemplate(before.value());
        auto after = ReportTemplate::parse(written, file);
        ASSERT_TRUE(after.ok()) << after.message().toStdString() << "\n" << written.toStdString();
        EXPECT_TRUE(after.value() == before.value()) << written.toStdString();
        // Writing the parsed result again must give the same bytes, so repeated saving does not
        // keep changing a file.
        EXPECT_EQ(WriteReportTemplate(after.value()), written);

        // Built once from the original text and used for both prints, so only the template can
        // cause a difference.
        const ReportData data = DataFor(original, before.value());
        auto printedBefore = RenderReport(before.value(), data, Moment);
        ASSERT_TRUE(printedBefore.ok()) << printedBefore.message().toStdString();
        auto printedAfter = RenderReport(after.value(), data, Moment);
        ASSERT_TRUE(printedAfter.ok()) << printedAfter.message().toStdString();
        // Two nearly blank tickets would also be equal, so a minimum of printed lines is asked
        // for.
        EXPECT_GT(printedBefore.value().textLines().size(), 2);
        EXPECT_EQ(printedAfter.value().textLines(), printedBefore.value().textLines());
        // Lengths have to survive the writing without loss, as a rounded one would show up in the
        // height.
        EXPECT_DOUBLE_EQ(printedAfter.value().height, printedBefore.value().height);
    }
}

// Texts that XML or our brackets treat specially, and every attribute the format knows, survive the writer.
TEST(ReportTemplateWriterTest, KeepsSpecialTextsAndEveryAttribute)
{
    // The hard spots are the doubled brackets, the "]" inside quoted parts of an expression, the
    // line break within a text and the space at the end of one.
    const QByteArray xml = R"(<report format="pellago" version="1">
  <page width="55" margin="2.25" font="Noto Serif CJK SC" size="8.5"/>
  <uses dataset="frxDBtw"/>
  <uses dataset="dbtc" empty="refuse"/>
  <title height="7.1">
    <text x="33.3%" y="0.4" w="20%" h="5" align="right" wrap="true" stretch="true" size="12" bold="true">a&lt;b &amp; "c" [[1]] 'd' ] </text>
    <line y="3" x="1" w="10" width="0.35" dash="true" size="11"/>
  </title>
  <data dataset="dbtc" group='dbtc."LargeClass" + &apos;]&apos;'>
    <group-header height="4"><text align="center">[dbtc."LargeClass"]</text></group-header>
    <row height="4.8"><text>[IF(dbtc."Number" &gt; 1, 'x]y', '')]
第二行</text></row>
    <row height="2"/>
    <data dataset="dbtcmx" link="bs1"><row height="3"><text>[dbtcmx."ProductName"]</text></row></data>
    <group-footer height="4"><line/></group-footer>
    <footer height="4"><text>合计</text></footer>
  </data>
</report>)";
    auto t = ReportTemplate::parse(xml, QStringLiteral("t.fr3"));
    ASSERT_TRUE(t.ok()) << t.message().toStdString();
    const QByteArray written = WriteReportTemplate(t.value());
    auto back = ReportTemplate::parse(written, QStringLiteral("t.fr3"));
    ASSERT_TRUE(back.ok()) << back.message().toStdString() << "\n" << written.toStdString();
    EXPECT_TRUE(back.value() == t.value()) << written.toStdString();
    // The first item is the title band, and its first object is the text with the special
    // characters.
    const ReportObject& text = back.value().items[0].band.objects[0];
    // The source form keeps the brackets doubled, as they were typed in the template.
    EXPECT_EQ(ReportTextSource(text.segments), QStringLiteral(R"(a<b & "c" [[1]] 'd' ] )"));
    // The percentage is taken of the inner width, 55 - 2 * 2.25 = 50.5, which gives 16.8165.
    EXPECT_DOUBLE_EQ(text.x, 0.333 * 50.5);
    // Only the dataset marked empty="refuse" belongs here, not every one that is used.
    EXPECT_EQ(back.value().mustHaveRows, QStringList{QStringLiteral("dbtc")});
    // dbtcmx has no uses element and is added by its data block, after the declared ones.
    EXPECT_EQ(back.value().datasets,
              (QStringList{QStringLiteral("frxDBtw"), QStringLiteral("dbtc"), QStringLiteral("dbtcmx")}));
}

TEST(ReportTemplateWriterTest, SavesOverTheOldFileOrLeavesItWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("dc80.fr3"));
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    // Closed before the save, so the old content is on disk and no handle is open on the file to
    // be replaced.
    old.close();
    auto t = ReportTemplate::load(QStringLiteral(PELLAGO_REPORT_DIR "/dc80.fr3"));
    ASSERT_TRUE(t.ok());
    ASSERT_TRUE(SaveReportTemplate(t.value(), path).ok());
    auto saved = ReportTemplate::load(path);
    ASSERT_TRUE(saved.ok()) << saved.message().toStdString();
    EXPECT_TRUE(saved.value() == t.value());
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("dc80.fr3")});

    // A place that cannot take the file: the failure names it, and nothing is written.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("cf80.fr3")));
    const Result refused = SaveReportTemplate(t.value(), dir.filePath(QStringLiteral("cf80.fr3")));
    ASSERT_FALSE(refused.ok());
    EXPECT_TRUE(refused.message().contains(QStringLiteral("cf80.fr3"))) << refused.message().toStdString();
    // The listing asks for files only, so the directory cf80.fr3 does not appear, but a leftover
    // temporary file would.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("dc80.fr3")});
}

} // namespace
