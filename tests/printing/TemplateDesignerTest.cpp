// The designer's template model: each step shows in the preview and is saved as shown; a refused step changes
// nothing.
#include "TemplateDesigner.h"
#include "DesignerTemplates.h"
#include "GlobalVal.h"
#include "ReportTemplateWriter.h"
#include "TemplateDesignerForm.h"

#include "ScriptedResponder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// A fixed print time keeps the footer predictable (打印时间:2024-05-01 12:30:05) and lets two previews
// of the same template be compared line by line.
const QDateTime Moment(QDate(2024, 5, 1), QTime(12, 30, 5));

// Three dishes in two classes, with rows of one class next to each other: 热菜 has two, 凉菜 one.
// There is deliberately no dbtcmx here; the form test relies on the preview failing for lack of
// it.
ReportData Sample()
{
    ReportData data;
    // The order of these names must match the order of the values in line() below, as a row is a
    // plain list matched by position.
    const QStringList fields{QStringLiteral("ProductName"), QStringLiteral("Number"),
                             QStringLiteral("LargeClass"),  QStringLiteral("DeskName"),
                             QStringLiteral("GuestNumber"), QStringLiteral("OddNumbers"),
                             QStringLiteral("StartTime"),   QStringLiteral("OrderName")};
    // Only the dish, quantity and class differ between rows. The other values are constant, so a
    // text using DeskName or OrderName has one predictable result.
    const auto line = [](const char* dish, int number, const char* largeClass) {
        return QVariantList{QString::fromUtf8(dish),
                            number,
                            QString::fromUtf8(largeClass),
                            QStringLiteral("大厅1号"),
                            4,
                            QStringLiteral("A1"),
                            QStringLiteral("2024-05-01 12:00:00"),
                            QStringLiteral("小王")};
    };
    data.set(QStringLiteral("frxDBmx2"),
             ReportDataset(fields, {line("宫保鸡丁", 2, "热菜"), line("水煮鱼", 1, "热菜"),
                                    line("拍黄瓜", 3, "凉菜")}));
    // The single row behind the shop's title, the line that disappears when band 0 is removed.
    data.set(QStringLiteral("frxDBtw"),
             ReportDataset({QStringLiteral("UserName")}, {{QStringLiteral("湘味小馆")}}));
    return data;
}

// Works on a copy of dc80.fr3 in a temporary folder, so saving never touches the template in the
// report folder. Tests reach the copy through open() and check the result through lines().
class TemplateDesignerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("dc80.fr3"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(PELLAGO_REPORT_DIR "/dc80.fr3"), path));
        // A copied file takes over the permissions of its source. With a read-only source, save()
        // could not write the copy.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    }

    // Reads the file anew at each call, so a call after save() shows what reached the disk. The
    // sample rows are not part of the template: a designer fresh from here must not count as
    // modified.
    TemplateDesigner open()
    {
        auto designer = TemplateDesigner::open(path);
        EXPECT_TRUE(designer.ok()) << designer.message().toStdString();
        designer.value().setSampleData(Sample());
        return std::move(designer.value());
    }

    // The preview's text at the fixed moment. A failed preview is reported as a test failure and
    // gives an empty list, so callers need no check of their own.
    static QStringList lines(const TemplateDesigner& designer)
    {
        auto page = designer.preview(Moment);
        EXPECT_TRUE(page.ok()) << page.message().toStdString();
        return page.ok() ? page.value().textLines() : QStringList();
    }

    // The row band of the data block (dc80: items 0-7 are bands, 8 the data block).
    static constexpr int Data = 8;
    // A path holds the top-level index, the indices of nested blocks, the part and the row index.
    // {Data, {0}, Block} is thus the first block nested in the data block.
    static BandPath row() { return {Data, {}, BandPath::Part::Row, 0}; }

    QTemporaryDir dir;
    QString path;
};

// Runs each step on a fresh template, compares the preview with the lines expected to appear and
// disappear, then saves and reopens to see that the file gives the same report and preview.
TEST_F(TemplateDesignerTest, EachStepShowsInThePreviewAndIsSavedAsShown)
{
    using Step = std::function<Result(TemplateDesigner&)>;
    // Builds a step that changes only the text: it takes a copy of the object, edits it and hands
    // the whole object back, so position and style stay as they were. The captures are by value
    // because the step runs after this helper has returned.
    const auto text = [](BandPath band, int index, QString content) {
        return [=](TemplateDesigner& d) {
            DesignerObject o = d.objects(band).value(index);
            o.text = content;
            return d.setObject(band, index, o);
        };
    };
    // Entries in shown and gone are whole preview lines, not fragments: after the dish moves to
    // the footer, the row's line is 2 and no longer 宫保鸡丁 2.
    const struct
    {
        const char* name;
        Step step;
        QStringList shown;
        QStringList gone;
    } cases[] = {
        {"a changed title",
         text({1}, 0, QStringLiteral("划菜核对单")),
         {QStringLiteral("划菜核对单")},
         {QStringLiteral("划菜单")}},
        {"a field inserted into a text",
         text({1}, 0, QStringLiteral("划菜单[frxDBmx2.\"DeskName\"]")),
         {QStringLiteral("划菜单大厅1号")},
         {}},
        {"a new title band with a text",
         [](TemplateDesigner& d) {
             // The new title becomes item 0 and the old items move down by one, so the text is
             // then added to {0}.
             if (const Result r = d.addBand(0, QStringLiteral("title")); !r)
                 return r;
             auto added = d.addObject({0}, ReportObject::Kind::Text);
             if (!added)
                 return added.result();
             // addObject hands back the index of the new object, which is needed to fetch and
             // replace it. COUNT over the three sample rows makes the text 第3道.
             DesignerObject o = d.objects({0}).value(added.value());
             o.text = QStringLiteral("第[COUNT(frxDBmx2)]道");
             return d.setObject({0}, added.value(), o);
         },
         {QStringLiteral("第3道")},
         {}},
        {"the group header removed",
         [](TemplateDesigner& d) {
             // Only the header goes. The rows still print, while the class name, which came from
             // the header, does not.
             return d.removeBand({Data, {}, BandPath::Part::GroupHeader});
         },
         {QStringLiteral("宫保鸡丁 2")},
         {QStringLiteral("凉菜")}},
        {"a second row per dish",
         [](TemplateDesigner& d) {
             if (const Result r = d.addRow({Data, {}, BandPath::Part::Block}); !r)
                 return r;
             // Rows are counted from 0, so the row just added to the block has index 1. It starts
             // empty, which makes its first object index 0.
             const BandPath second{Data, {}, BandPath::Part::Row, 1};
             auto added = d.addObject(second, ReportObject::Kind::Text);
             if (!added)
                 return added.result();
             DesignerObject o = d.objects(second).value(0);
             o.text = QStringLiteral("备注:[frxDBmx2.\"OrderName\"]");
             return d.setObject(second, 0, o);
         },
         {QStringLiteral("备注:小王")},
         {}},
        {"the dish text moved to the footer",
         [](TemplateDesigner& d) { return d.moveObject(row(), 0, {11}); },
         {QStringLiteral("打印时间:2024-05-01 12:30:05 宫保鸡丁"), QStringLiteral("2")},
         {QStringLiteral("宫保鸡丁 2")}},
        {"no grouping",
         [](TemplateDesigner& d) {
             // The arguments after the dataset are the link and the group. Without a group the
             // three rows form one run, so the header prints once with the first row's class, 热菜,
             // and 凉菜 never appears.
             return d.setDataBlock({Data, {}, BandPath::Part::Block}, QStringLiteral("frxDBmx2"), QString(),
                                   QString());
         },
         {QStringLiteral("热菜")},
         {QStringLiteral("凉菜")}},
        {"a removed band",
         [](TemplateDesigner& d) { return d.removeBand({0}); },
         {QStringLiteral("划菜单")},
         {QStringLiteral("湘味小馆")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // QFile::copy does not overwrite an existing file, so the previous case's saved template
        // must be removed before the fresh copy.
        ASSERT_TRUE(QFile::remove(path));
        ASSERT_TRUE(QFile::copy(QStringLiteral(PELLAGO_REPORT_DIR "/dc80.fr3"), path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        TemplateDesigner designer = open();
        EXPECT_FALSE(designer.modified());
        const Result r = c.step(designer);
        ASSERT_TRUE(r.ok()) << r.message().toStdString();
        EXPECT_TRUE(designer.modified());
        // Taken before saving, so that the reopened file can be compared with what was on screen.
        const QStringList shown = lines(designer);
        for (const QString& s : c.shown)
            EXPECT_TRUE(shown.contains(s)) << s.toStdString() << "\n" << shown.join(u'\n').toStdString();
        for (const QString& s : c.gone)
            EXPECT_FALSE(shown.contains(s)) << s.toStdString() << "\n" << shown.join(u'\n').toStdString();
        ASSERT_TRUE(designer.save().ok());
        EXPECT_FALSE(designer.modified());
        TemplateDesigner reopened = open();
        // The model and the preview are compared separately: a property lost in writing might not
        // alter the sample's text lines.
        EXPECT_TRUE(reopened.report() == designer.report());
        EXPECT_EQ(lines(reopened), shown);
    }
}

// Covers the page, band heights, the order of bands, the band list and nested blocks on one
// designer. The steps build on each other, so their order matters.
TEST_F(TemplateDesignerTest, PageAndBandOrderAndHeights)
{
    TemplateDesigner designer = open();
    // The arguments are width, margin, font and font size. 53 with a margin of 2 on each side
    // leaves 49 for the content.
    ASSERT_TRUE(designer.setPage(53, 2, QStringLiteral("Noto Sans CJK SC"), 10).ok());
    auto page = designer.preview(Moment);
    ASSERT_TRUE(page.ok());
    EXPECT_DOUBLE_EQ(page.value().width, 53);
    const double before = page.value().height;
    ASSERT_TRUE(designer.setBandHeight({2}, 10.0).ok());
    // Band 2 of dc80 is 4.8 high, so setting it to 10 must lengthen the page by exactly 5.2.
    EXPECT_NEAR(designer.preview(Moment).value().height - before, 10.0 - 4.8, 1e-9);

    // The two titles swap; a band at the end moves no further.
    ASSERT_TRUE(designer.moveBand({1}, -1).ok());
    EXPECT_EQ(lines(designer).mid(0, 2), (QStringList{QStringLiteral("划菜单"), QStringLiteral("湘味小馆")}));
    // Item 11 is the last one: 0-7 are titles and headers, 8 the data block, 9 and 10 the
    // summaries, 11 the footer.
    EXPECT_FALSE(designer.moveBand({11}, 1).ok());
    EXPECT_FALSE(designer.moveBand({0}, -1).ok());

    // The band list names every band in print order, a data block's bands below it.
    QStringList labels;
    // The list is longer than the items: the block's header, row and footer have entries of their
    // own, so after the block a list position is no longer an item index.
    for (const DesignerBand& b : designer.bands())
        labels << QString(b.depth, u'>') + b.label;
    EXPECT_EQ(labels, (QStringList{QStringLiteral("标题"), QStringLiteral("标题"), QStringLiteral("页头"),
                                   QStringLiteral("页头"), QStringLiteral("页头"), QStringLiteral("页头"),
                                   QStringLiteral("页头"), QStringLiteral("页头"),
                                   QStringLiteral("数据 frxDBmx2 分组 frxDBmx2.\"LargeClass\""),
                                   QStringLiteral(">组头"), QStringLiteral(">行 1"), QStringLiteral(">组尾"),
                                   QStringLiteral("汇总"), QStringLiteral("汇总"), QStringLiteral("页脚")}));

    // A nested block over the set-meal parts, linked to its header by bs1, and a line in the header.
    ASSERT_TRUE(
        designer
            .addChildBlock({Data, {}, BandPath::Part::Block}, QStringLiteral("dbtcmx"), QStringLiteral("bs1"))
            .ok());
    // Adding a block also enters its dataset in the template's list of required ones.
    EXPECT_TRUE(designer.report().datasets.contains(QStringLiteral("dbtcmx")));
    ASSERT_TRUE(designer.removeBand({Data, {0}, BandPath::Part::Block}).ok());
    // A dataset that only the removed block read is no longer required.
    EXPECT_FALSE(designer.report().datasets.contains(QStringLiteral("dbtcmx")));
    // The template already prints rules of its own, so the count before is taken and only the
    // difference of one is checked.
    const int rules = int(lines(designer).count(QStringLiteral("----")));
    ASSERT_TRUE(designer.addObject({2}, ReportObject::Kind::Line).ok());
    EXPECT_EQ(lines(designer).count(QStringLiteral("----")), rules + 1);
}

// Each step must fail with a message containing the given words and leave both the report and the
// modified flag as they were.
TEST_F(TemplateDesignerTest, ARefusedStepChangesNothing)
{
    using Step = std::function<Result(TemplateDesigner&)>;
    const auto text = [](QString content) {
        return [=](TemplateDesigner& d) {
            DesignerObject o = d.objects({1}).value(0);
            o.text = content;
            return d.setObject({1}, 0, o);
        };
    };
    // The path of the top-level data block, shared by the two cases that give it a faulty group or
    // link.
    const BandPath block{Data, {}, BandPath::Part::Block};
    const struct
    {
        const char* name;
        Step step;
        // A part of the expected message; it shows that the step was refused for the intended
        // reason and not for another.
        const char* says;
    } cases[] = {
        {"an expression without its end", text(QStringLiteral("合计:[SUM(frxDBmx2.\"Number\"")),
         "没有对应的"},
        {"a faulty expression", text(QStringLiteral("合计:[SUM(frxDBmx2.\"Number\",)]")), "表达式"},
        {"a faulty group",
         [&](TemplateDesigner& d) {
             return d.setDataBlock(block, QStringLiteral("frxDBmx2"), {}, QStringLiteral("frxDBmx2.("));
         },
         "表达式"},
        {"a link on a top-level block",
         [&](TemplateDesigner& d) {
             // A link ties a nested block to the row of the block around it. A top-level block has
             // none around it.
             return d.setDataBlock(block, QStringLiteral("frxDBmx2"), QStringLiteral("bs1"), {});
         },
         "关联"},
        {"a page narrower than its margins",
         [](TemplateDesigner& d) { return d.setPage(6, 3, QStringLiteral("Noto Sans CJK SC"), 9); }, "边距"},
        {"a negative height", [](TemplateDesigner& d) { return d.setBandHeight({2}, -1); }, "高度"},
        {"a band that is not there", [](TemplateDesigner& d) { return d.removeBand({40}); }, "带区"},
        {"an object that is not there", [](TemplateDesigner& d) { return d.removeObject({2}, 9); }, "对象"},
        {"a band of unknown kind", [](TemplateDesigner& d) { return d.addBand(0, QStringLiteral("page")); },
         "page"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // No step here succeeds or is saved, so the same file can be opened again for each case
        // without a fresh copy.
        TemplateDesigner designer = open();
        // A copy, not a reference: a reference would follow the designer's changes and always
        // compare equal.
        const ReportTemplate before = designer.report();
        const Result r = c.step(designer);
        ASSERT_FALSE(r.ok());
        EXPECT_TRUE(r.message().contains(QString::fromUtf8(c.says))) << r.message().toStdString();
        EXPECT_TRUE(designer.report() == before);
        EXPECT_FALSE(designer.modified());
    }
    EXPECT_FALSE(TemplateDesigner::checkText(QStringLiteral("[IF(1, 'a')")).ok());
    // A doubled bracket stands for a literal one, so what follows is plain text and needs no valid
    // expression.
    EXPECT_TRUE(TemplateDesigner::checkText(QStringLiteral("[[不是表达式]")).ok());
}

// First opens files directly, one missing and one of a foreign format, then goes through the
// designer buttons' table, which builds the file name from the button and the width.
TEST_F(TemplateDesignerTest, FilesThatCannotBeEditedAreRefusedByName)
{
    auto missing = TemplateDesigner::open(dir.filePath(QStringLiteral("cf44.fr3")));
    ASSERT_FALSE(missing.ok());
    EXPECT_TRUE(missing.message().contains(QStringLiteral("cf44.fr3"))) << missing.message().toStdString();

    const QString other = dir.filePath(QStringLiteral("zd80.fr3"));
    QFile file(other);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(
        R"(<?xml version="1.0" encoding="utf-8"?><TfrxReport Version="4.9.31"><TfrxReportPage/></TfrxReport>)");
    // Closing writes out the buffered content; opened before that, the template could still look
    // empty.
    file.close();
    auto foreign = TemplateDesigner::open(other);
    ASSERT_FALSE(foreign.ok());
    EXPECT_TRUE(foreign.message().contains(QStringLiteral("其他报表软件的格式")))
        << foreign.message().toStdString();
    EXPECT_TRUE(foreign.message().contains(QStringLiteral("zd80.fr3")));

    // The designer buttons' files: a width without its file is refused naming the file; the card tickets come
    // in one width.
    GstrAppDir = dir.path() + u'/';
    // The button files are looked for in report below the program folder. Only dc80 and bk are put
    // there, so other names must be refused.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("report")));
    ASSERT_TRUE(QFile::copy(path, dir.filePath(QStringLiteral("report/dc80.fr3"))));
    ASSERT_TRUE(QFile::copy(QStringLiteral(PELLAGO_REPORT_DIR "/bk.fr3"),
                            dir.filePath(QStringLiteral("report/bk.fr3"))));
    // Finds a table entry by its button. The names are C strings, so they are compared by content
    // and not by address.
    const auto entry = [](const char* button) {
        for (const DesignerTemplate& e : DesignerTemplates()) {
            if (qstrcmp(e.button, button) == 0)
                return e;
        }
        return DesignerTemplate{};
    };
    // Pins the size of the table: adding or removing a designer button has to be reflected here.
    EXPECT_EQ(DesignerTemplates().size(), 21);
    // The blank before 80 is dropped; otherwise the name would become dc 80.fr3 and not be found.
    EXPECT_EQ(DesignerTemplateFile(entry("bbdc"), QStringLiteral(" 80")).valueOr({}),
              dir.filePath(QStringLiteral("report/dc80.fr3")));
    // The width is passed but does not enter the name: this entry has the single file bk.fr3.
    EXPECT_EQ(DesignerTemplateFile(entry("Button4"), QStringLiteral("80")).valueOr({}),
              dir.filePath(QStringLiteral("report/bk.fr3")));
    // Covers a missing width, a missing kind at a valid width, a width that is not a plain number
    // and a missing single-width file. The third must be refused for the width itself, before it
    // can become part of a path.
    const struct
    {
        const char* button;
        const char* width;
        const char* says;
    } refused[] = {{"bbdc", "44", "dc44.fr3"},
                   {"bbcf", "80", "cf80.fr3"},
                   {"bbdc", "../80", "宽度"},
                   {"Button3", "80", "tk.fr3"}};
    for (const auto& c : refused) {
        auto file = DesignerTemplateFile(entry(c.button), QString::fromUtf8(c.width));
        ASSERT_FALSE(file.ok()) << c.button;
        EXPECT_TRUE(file.message().contains(QString::fromUtf8(c.says))) << file.message().toStdString();
    }
    // The global outlives this test while the temporary folder does not, so later tests must not
    // find the old path in it.
    GstrAppDir.clear();
}

// The form's controls are the model's steps: bands and objects added, moved and removed, their properties
// set, a faulty group shown and kept out.
TEST_F(TemplateDesignerTest, TheFormsControlsEditTheTemplate)
{
    TTemplateDesignerForm form(open());
    form.create();
    // Counts anew at each call, since adding and removing bands changes the list.
    const auto rows = [&] { return form.lstBands->count(); };
    const int before = rows();

    // The selected band decides where the new one goes: after row 0, so it becomes row 1 and is
    // selected in turn.
    form.lstBands->setCurrentRow(0);
    form.cbBandKind->setCurrentIndex(0); // 标题
    form.btnAddBand->click();
    ASSERT_EQ(rows(), before + 1);
    EXPECT_EQ(form.lstBands->currentRow(), 1);
    form.btnAddText->click();
    // The new text object is already selected, so the editors act on it. Each change reaches the
    // model at once, without a step to apply it.
    form.edText->setPlainText(QStringLiteral("新标题"));
    form.cbAlign->setCurrentIndex(1);
    form.chkBold->setChecked(true);
    form.edX->setValue(5);
    const DesignerObject added = form.designer().objects({1}).value(0);
    EXPECT_EQ(added.text, QStringLiteral("新标题"));
    EXPECT_EQ(added.align, Qt::AlignHCenter);
    EXPECT_TRUE(added.bold);
    EXPECT_DOUBLE_EQ(added.x, 5);
    EXPECT_EQ(form.previewPage().textLines().value(1), QStringLiteral("新标题"));

    // The selection moves along with the band. The next click relies on this, as it acts on the
    // object of the band now at 0.
    form.btnBandUp->click();
    EXPECT_EQ(form.lstBands->currentRow(), 0);
    EXPECT_EQ(form.previewPage().textLines().value(0), QStringLiteral("新标题"));
    form.btnObjectDown->click(); // onto the shop's title below
    // The title's only object has left its band for the next one, which now holds two. The empty
    // band stays until it is removed below.
    EXPECT_TRUE(form.designer().objects({0}).isEmpty());
    EXPECT_EQ(form.designer().objects({1}).size(), 2);
    EXPECT_EQ(form.lstBands->currentRow(), 1);
    form.lstBands->setCurrentRow(0);
    form.btnRemoveBand->click();
    EXPECT_EQ(rows(), before);

    // Here the list row equals the item index, because the eight items above the block take one
    // row each.
    form.lstBands->setCurrentRow(Data);
    EXPECT_TRUE(form.lstBands->currentItem()->text().startsWith(QStringLiteral("数据 frxDBmx2")));
    EXPECT_EQ(form.cbDataset->currentText(), QStringLiteral("frxDBmx2"));
    form.edGroup->setText(QStringLiteral("frxDBmx2.("));
    // setText does not emit editingFinished, which Qt sends only for user input, so the signal is
    // raised by hand to make the form take the value over.
    Q_EMIT form.edGroup->editingFinished();
    EXPECT_TRUE(form.lblError->text().contains(QStringLiteral("表达式")))
        << form.lblError->text().toStdString();
    // The field holds the faulty text, but the model still has the last valid group.
    EXPECT_EQ(form.designer().block({Data, {}, BandPath::Part::Block})->group->source(),
              QStringLiteral("frxDBmx2.\"LargeClass\""));
    // An empty field is valid and means no grouping; it also clears the error left by the faulty
    // one.
    form.edGroup->clear();
    Q_EMIT form.edGroup->editingFinished();
    EXPECT_TRUE(form.lblError->text().isEmpty());
    EXPECT_FALSE(form.designer().block({Data, {}, BandPath::Part::Block})->group.has_value());
    form.chkGroupHeader->setChecked(false);
    EXPECT_FALSE(form.designer().block({Data, {}, BandPath::Part::Block})->groupHeader.present);

    ScriptedResponder script;
    // The button asks twice, first for the dataset and then for the field that links it, so the
    // answers must be scripted in this order.
    script.expectInput(Dialogs::Kind::Input, QStringLiteral("dbtcmx"));
    script.expectInput(Dialogs::Kind::Input, QStringLiteral("bs1"));
    form.btnAddDetail->click();
    // Stops the test when the count is wrong, because the next line reaches into child 0.
    ASSERT_EQ(form.designer().block({Data, {}, BandPath::Part::Block})->children.size(), 1);
    EXPECT_EQ(form.designer().block({Data, {0}, BandPath::Part::Block})->link, QStringLiteral("bs1"));
    // The sample rows have no set-meal parts: the preview says so instead of showing a page.
    EXPECT_TRUE(form.lblPreviewError->text().contains(QStringLiteral("dbtcmx")))
        << form.lblPreviewError->text().toStdString();
    // The page shown before is cleared as well, so a stale preview cannot be taken for the current
    // template.
    EXPECT_TRUE(form.previewPage().items.isEmpty());
    form.lstBands->setCurrentRow(Data + 2); // below the block and its one row
    EXPECT_TRUE(form.lstBands->currentItem()->text().contains(QStringLiteral("dbtcmx")));
    form.btnRemoveBand->click();
    // With the nested block gone, nothing reads dbtcmx any more and the preview works again.
    EXPECT_TRUE(form.lblPreviewError->text().isEmpty());

    form.lstBands->setCurrentRow(2);
    // The height goes to the band selected in the line above, again item 2, since the rows before
    // the data block match the items.
    form.edBandHeight->setValue(9);
    EXPECT_DOUBLE_EQ(form.designer().band({2})->height, 9);
    form.edPageWidth->setValue(60);
    EXPECT_DOUBLE_EQ(form.previewPage().width, 60);
    // A data block added after the first title is selected, with its row below it.
    form.lstBands->setCurrentRow(0);
    form.cbBandKind->setCurrentIndex(5); // 数据
    // Chosen before the button is pressed, because the new data block takes its dataset from this
    // box.
    form.cbDataset->setCurrentText(QStringLiteral("frxDBtw"));
    form.btnAddBand->click();
    EXPECT_EQ(form.lstBands->currentRow(), 1);
    EXPECT_EQ(form.lstBands->item(1)->text(), QStringLiteral("数据 frxDBtw"));
    // Bands inside a block are indented in the list, so the blanks are trimmed before comparing.
    EXPECT_EQ(form.lstBands->item(2)->text().trimmed(), QStringLiteral("行 1"));
    EXPECT_TRUE(form.designer().modified());
}

} // namespace
