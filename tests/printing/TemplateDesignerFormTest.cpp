// The print service shown for editing templates, the sample rows of an order, and the designer over them:
// what it saves is what the next printout of that template prints.
#include "TemplateDesignerForm.h"
#include "QueuedTickets.h"
#include "SampleDatasets.h"
#include "TicketShop.h"
#include "cfdyfrm.h"

#include "GlobalVal.h"
#include "ProgramFolder.h"
#include "ScriptedResponder.h"
#include "untDataBase.h"
#include "untPublicConst.h"

#include <QDir>
#include <QLabel>

#include <gtest/gtest.h>

namespace {

// Object names of the buttons that print something. The test looks each one up by name under
// cfdyfom, so a button that is renamed or dropped fails the test with its name.
const QStringList ActionButtons{
    QStringLiteral("bdk"),     QStringLiteral("bcf"),     QStringLiteral("bdcfb"),  QStringLiteral("bcc"),
    QStringLiteral("bdpcc"),   QStringLiteral("bdc"),     QStringLiteral("bzd"),    QStringLiteral("bjq"),
    QStringLiteral("bdpjq"),   QStringLiteral("bfkd"),    QStringLiteral("bfcfkd"), QStringLiteral("bdpztd"),
    QStringLiteral("bhtbtd"),  QStringLiteral("bkcjzd"),  QStringLiteral("bwmscd"), QStringLiteral("bkccwbb"),
    QStringLiteral("bkcdpbb"), QStringLiteral("bkcflbb"), QStringLiteral("bzzflbb")};
// The part of ActionButtons expected to stay hidden in both passes. With a debug folder, bdk must
// show while bjq must not.
const QStringList WithoutRoutine{QStringLiteral("bjq"), QStringLiteral("bdpjq"), QStringLiteral("bfcfkd"),
                                 QStringLiteral("bdpztd")};

// Searches the descendants of cfdyfom by object name, so the form must exist first. The result is
// null when no button has that name; the loops below test for that before using it.
QPushButton* serviceButton(const QString& name)
{
    return cfdyfom->findChild<QPushButton*>(name);
}

// Without a debug folder only the designer buttons show; with one the printouts show too, except those the
// shop has no producer for.
TEST(TemplateEditorTest, OnlyTheDesignerButtonsShowWithoutADebugFolder)
{
    ProgramFolder folder;
    folder.init();
    // Created once for both passes: the debug folder appears while the form already exists, so the
    // visibility has to be worked out at each showing and not only at creation.
    CreateForm(cfdyfom);
    // The pass without the folder must come first. Nothing removes the debug folder again between
    // the passes, so the other order would leave it in place for both.
    for (bool debug : {false, true}) {
        SCOPED_TRACE(debug ? "debug" : "no debug");
        if (debug) {
            ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("debug")));
        }
        ScriptedResponder script;
        // The checks run while the form is showing. isVisible() is false for a child of a hidden
        // window, so before ShowModal every button would count as hidden.
        script.expectModal(QStringLiteral("cfdyfom"), [&](TForm&) -> int {
            for (const QString& name : ActionButtons) {
                QPushButton* b = serviceButton(name);
                if (!b) {
                    ADD_FAILURE() << name.toStdString();
                    continue;
                }
                // Both conditions must hold: without debug all these names are expected hidden,
                // with it only those in WithoutRoutine.
                EXPECT_EQ(b->isVisible(), debug && !WithoutRoutine.contains(name)) << name.toStdString();
            }
            EXPECT_EQ(serviceButton(QStringLiteral("bdk"))->text(), QStringLiteral("打开mx"));
            QStringList captions;
            for (const DesignerTemplate& entry : DesignerTemplates()) {
                QPushButton* b = serviceButton(QString::fromLatin1(entry.button));
                if (!b) {
                    ADD_FAILURE() << entry.button;
                    continue;
                }
                // No debug term here: the designer buttons are expected in both passes.
                EXPECT_TRUE(b->isVisible()) << entry.button;
                captions << b->text();
            }
            // The captions were gathered in the order of DesignerTemplates(), so the first and
            // last one pin both ends of that table.
            EXPECT_EQ(captions.first(), QStringLiteral("编辑一菜一打单"));
            EXPECT_EQ(captions.last(), QStringLiteral("编辑退款"));
            QStringList labels;
            for (const QLabel* l : cfdyfom->findChildren<QLabel*>())
                labels << l->text();
            EXPECT_TRUE(labels.contains(QStringLiteral("单号")));
            EXPECT_TRUE(labels.contains(QStringLiteral("厨房打印机宽度")));
            return int(mrCancel);
        });
        cfdyfom->ShowModal();
    }
    delete cfdyfom;
    // The pointer is global and outlives the test, so it is cleared after the delete; otherwise
    // later code would find a dangling form.
    cfdyfom = nullptr;
}

// Adds the print service form to the ticket shop. The form lives strictly inside the shop's
// lifetime: it is created after the base SetUp and deleted before the base TearDown.
class TemplateDesignerFormTest : public TicketShopTest
{
protected:
    void SetUp() override
    {
        TicketShopTest::SetUp();
        // A skip or fatal failure in the base SetUp ends only that function. Without this check
        // the form would be created over a shop that was not set up.
        if (IsSkipped() || HasFatalFailure())
            return;
        CreateForm(cfdyfom);
    }
    void TearDown() override
    {
        // GoogleTest also calls TearDown after a skipped or failed SetUp. Deleting a null pointer
        // does nothing, so the early return above needs no case of its own.
        delete cfdyfom;
        cfdyfom = nullptr;
        TicketShopTest::TearDown();
    }

    // Reads one column as strings in row order. A missing dataset gives a marker row instead of an
    // empty list, so an expected {} means that the dataset is there and has no rows.
    static QStringList values(const ReportData& data, const QString& dataset, const QString& field)
    {
        QStringList out;
        const ReportDataset* rows = data.find(dataset);
        if (!rows)
            return {QStringLiteral("<no dataset>")};
        const int index = rows->fieldIndex(field);
        for (int r = 0; r < rows->rowCount(); ++r)
            out << rows->value(r, index).toString();
        return out;
    }
};

// Fills order A1 together with rows that must stay out, loads the samples through the form, then
// compares one column of each dataset.
TEST_P(TemplateDesignerFormTest, SampleRowsAreTheOrdersAndTheFirstLogs)
{
    // The two dishes are entered in the opposite order to the one expected from frxDBmx, which
    // goes by class; mx must keep the order of entry.
    addLine({.name = QStringLiteral("宫保鸡丁"), .largeClass = QStringLiteral("热菜")});
    addLine({.name = QStringLiteral("拍黄瓜"), .largeClass = QStringLiteral("凉菜")});
    // The set meal and its part below share bs1 套1. Their small class separates them: 套餐 goes to
    // dbtc, 主食 to dbtcmx, and mx holds both.
    addLine({.name = QStringLiteral("双人套餐"),
             .bs1 = QStringLiteral("套1"),
             .smallClass = QStringLiteral("套餐")});
    addLine(
        {.name = QStringLiteral("米饭"), .bs1 = QStringLiteral("套1"), .smallClass = QStringLiteral("主食")});
    // A line of another order, which none of the expected lists contains.
    addLine({.name = QStringLiteral("别的单"), .odd = QStringLiteral("A2")});
    for (const auto& [odd, method] : {std::pair{"A1", "现金"}, std::pair{"A2", "微信"}})
        ASSERT_TRUE(InsertRecord(QStringLiteral("fkd"),
                                 {QStringLiteral("OddNumbers"), QStringLiteral("PaymentMethod")},
                                 {QString::fromUtf8(odd), QString::fromUtf8(method)}));
    // Both rows belong to A1 and differ in the machine, so only a choice by machine keeps 别的机器 out
    // of frxDBsc.
    for (const auto& [machine, customer] : {std::pair{"02", "张先生"}, std::pair{"03", "别的机器"}})
        ASSERT_TRUE(InsertRecord(
            QStringLiteral("sc"),
            {QStringLiteral("OddNumbers"), QStringLiteral("MachineNo"), QStringLiteral("Customer")},
            {QStringLiteral("A1"), QString::fromUtf8(machine), QString::fromUtf8(customer)}));
    // This row carries no order number and is still expected in frxDBhyczjl: the card log is not
    // picked by order.
    ASSERT_TRUE(InsertRecord(QStringLiteral("czjl"),
                             {QStringLiteral("SerialNumber"), QStringLiteral("Operate")},
                             {QStringLiteral("V0001"), QStringLiteral("充值")}));

    // The blanks around the number must be dropped before the lookup, or the datasets of the order
    // would come back empty.
    cfdyfom->eddh->setText(QStringLiteral(" A1 "));
    ASSERT_TRUE(cfdyfom->bdkClick().ok());
    const ReportData& data = cfdyfom->FSampleData;
    const struct
    {
        const char* dataset;
        const char* field;
        QStringList rows;
    } cases[] = {
        {"frxDBmx",
         "ProductName",
         {QStringLiteral("拍黄瓜"), QStringLiteral("宫保鸡丁")}}, // by class, no set meals
        {"frxDBmx2", "ProductName", {QStringLiteral("拍黄瓜"), QStringLiteral("宫保鸡丁")}},
        {"dbtc", "ProductName", {QStringLiteral("双人套餐")}},
        {"dbtcmx", "ProductName", {QStringLiteral("米饭")}},
        {"mx",
         "ProductName",
         {QStringLiteral("宫保鸡丁"), QStringLiteral("拍黄瓜"), QStringLiteral("双人套餐"),
          QStringLiteral("米饭")}},
        {"frxDBfkd2", "PaymentMethod", {QStringLiteral("现金")}},
        {"frxDBsc", "Customer", {QStringLiteral("张先生")}},
        {"frxDBhyczjl", "SerialNumber", {QStringLiteral("V0001")}},
        {"frxDBDhyck", "SerialNumber", {}},
        {"frxDBhy2", "SerialNumber", {}},
        {"frxDBzzczjl", "zj", {}},
        {"frxDBtw", "UserName", {QStringLiteral("湘味小馆")}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(values(data, QString::fromLatin1(c.dataset), QString::fromLatin1(c.field)), c.rows)
            << c.dataset;

    // A number with a quote in it is a value like any other.
    auto odd = OpenSampleDatasets(QStringLiteral("A1' OR '1'='1"), GstrMachineNo);
    ASSERT_TRUE(odd.ok()) << odd.message().toStdString();
    // Pasted into the SQL text, the quote would end the value and the OR would hold for each row,
    // so mx would return the lines added above instead of none.
    EXPECT_EQ(odd.value().find(QStringLiteral("mx"))->rowCount(), 0);
}

// "编辑票样" opens dc80 on an order's rows; a changed text shows in the preview, a faulty one is shown and
// not saved, and the next dish-check list prints what was saved.
TEST_P(TemplateDesignerFormTest, TheDishCheckListPrintsWhatTheDesignerSaved)
{
    // The quantity 2 is what makes the preview line read 宫保鸡丁 2 further down.
    addLine(
        {.name = QStringLiteral("宫保鸡丁"), .printer = QStringLiteral("热菜间"), .number = 2, .isOrder = 1});
    addLine({.name = QStringLiteral("拍黄瓜"),
             .printer = QStringLiteral("热菜间"),
             .largeClass = QStringLiteral("凉菜"),
             .isOrder = 1});
    // T01 and 前台 come back below when the list is queued and the printer queue is added. The width
    // 80 selects dc80, the template edited here.
    addBillPrinter(QStringLiteral("T01"), QStringLiteral("划菜单"), QStringLiteral("前台"),
                   QStringLiteral("80"));
    cfdyfom->eddh->setText(QStringLiteral("A1"));

    ScriptedResponder script;
    // A width without its template is refused, naming the file.
    cfdyfom->edkd->setCurrentText(QStringLiteral("44"));
    script.expect(Dialogs::Kind::Error, QStringLiteral("report/dc44.fr3"));
    // The button gives the kind and edkd the width: bbdc with 44 looks for dc44.fr3.
    serviceButton(QStringLiteral("bbdc"))->click();
    // A file of another report program is refused with the reason.
    cfdyfom->edkd->setCurrentText(QStringLiteral("80"));
    // Here the file exists, so the refusal must come from its content, unlike dc44 above.
    folder.write(QStringLiteral("report/zd80.fr3"),
                 R"(<?xml version="1.0" encoding="utf-8"?><TfrxReport Version="4.9.31"></TfrxReport>)");
    script.expect(Dialogs::Kind::Error, QStringLiteral("zd80.fr3 是其他报表软件的格式"));
    serviceButton(QStringLiteral("bbzd"))->click();

    // The handler runs inside the last click on bbdc below. The warning its faulty save raises is
    // therefore scripted after this block but still before that click.
    script.expectModal(QStringLiteral("frmTemplateDesigner"), [](TForm& form) {
        auto& d = static_cast<TTemplateDesignerForm&>(form);
        EXPECT_TRUE(d.previewPage().textLines().contains(QStringLiteral("宫保鸡丁 2")))
            << d.lblPreviewError->text().toStdString();
        // The second title holds the ticket's name.
        d.lstBands->setCurrentRow(1);
        // The object list belongs to the selected band, so the band has to be chosen before the
        // object.
        d.lstObjects->setCurrentRow(0);
        EXPECT_EQ(d.edText->toPlainText(), QStringLiteral("划菜单"));
        d.edText->setPlainText(QStringLiteral("划菜核对单"));
        EXPECT_TRUE(d.lblError->text().isEmpty());
        EXPECT_TRUE(d.previewPage().textLines().contains(QStringLiteral("划菜核对单")));

        // The bracket is never closed, so the text is refused. The model keeps the last good text,
        // which is why the preview still shows 划菜核对单.
        d.edText->setPlainText(QStringLiteral("划菜[frxDBmx2.\"DeskName\""));
        EXPECT_TRUE(d.lblError->text().contains(QStringLiteral("没有对应")))
            << d.lblError->text().toStdString();
        EXPECT_TRUE(d.previewPage().textLines().contains(QStringLiteral("划菜核对单")));
        d.btnSave->click(); // refused while the text is faulty

        d.edText->setPlainText(QStringLiteral("划菜核对单 "));
        QTextCursor end = d.edText->textCursor();
        // setPlainText leaves the cursor at the start, and the field goes in at the cursor.
        // Without this move it would land before the title.
        end.movePosition(QTextCursor::End);
        d.edText->setTextCursor(end);
        const auto fields = d.lstFields->findItems(QStringLiteral("frxDBmx2.\"DeskName\""), Qt::MatchExactly);
        // An ASSERT cannot be used in a lambda that returns a value, so the count is only expected
        // and the empty list is guarded against separately.
        EXPECT_EQ(fields.size(), 1);
        if (!fields.isEmpty())
            d.lstFields->setCurrentItem(fields.first());
        d.btnInsertField->click();
        EXPECT_EQ(d.edText->toPlainText(), QStringLiteral("划菜核对单 [frxDBmx2.\"DeskName\"]"));
        EXPECT_TRUE(d.previewPage().textLines().contains(QStringLiteral("划菜核对单 大厅1号")));
        d.btnSave->click();
        EXPECT_EQ(d.lblStatus->text(), QStringLiteral("已保存 dc80.fr3"));
        EXPECT_FALSE(d.designer().modified());
        return int(mrOk);
    });
    script.expect(Dialogs::Kind::Warning, QStringLiteral("改正后才能保存"));
    serviceButton(QStringLiteral("bbdc"))->click();

    ASSERT_TRUE(QueueDishCheckList({QStringLiteral("A1"), QStringLiteral("T01"), std::nullopt, true}).ok());
    // The queue carries the name given to addBillPrinter above, which ties the ticket for T01 to a
    // printer that exists.
    printers.addQueue(QStringLiteral("desk"), QStringLiteral("前台"));
    const PrintTick tick = consumer.tick(PrintTimer::Bill);
    ASSERT_EQ(tick.printed().size(), 1) << Describe(tick);
    const QStringList printed = consumer.printedPages().value(0).textLines();
    EXPECT_TRUE(printed.contains(QStringLiteral("划菜核对单 大厅1号"))) << printed.join(u'\n').toStdString();
    // contains() compares whole lines, so this fails only if the old title is still printed as a
    // line of its own.
    EXPECT_FALSE(printed.contains(QStringLiteral("划菜单")));
}

// Closing with changes not saved asks first; cancelling keeps the designer open.
TEST_P(TemplateDesignerFormTest, ClosingWithUnsavedChangesAsks)
{
    auto designer = TemplateDesigner::open(folder.file(QStringLiteral("report/cc80.fr3")));
    ASSERT_TRUE(designer.ok());
    // Kept as raw bytes so that even a rewrite with equal content but another layout would be
    // noticed at the end.
    const QByteArray before = folder.read(QStringLiteral("report/cc80.fr3"));
    TTemplateDesignerForm form(std::move(designer.value()));
    form.create();
    ScriptedResponder script;
    script.expectModal(QStringLiteral("frmTemplateDesigner"), [](TForm& f) {
        auto& d = static_cast<TTemplateDesignerForm&>(f);
        d.edPageWidth->setValue(60);
        EXPECT_TRUE(d.designer().modified());
        // The first click gets the answer false and the form stays open; the second gets true and
        // it closes. The two scripted confirmations below must keep that order.
        d.btnClose->click();
        EXPECT_TRUE(d.isVisible());
        d.btnClose->click();
        EXPECT_FALSE(d.isVisible());
        return d.ModalResult;
    });
    script.expect(Dialogs::Kind::Confirm, QStringLiteral("不保存就关闭吗"), false);
    script.expect(Dialogs::Kind::Confirm, QStringLiteral("不保存就关闭吗"), true);
    form.ShowModal();
    EXPECT_EQ(folder.read(QStringLiteral("report/cc80.fr3")), before);
}

// TEST_P bodies run only for parameters the suite is instantiated with, so the tests above depend
// on this line.
PELLAGO_ON_BOTH_ENGINES(TemplateDesignerFormTest);

} // namespace
