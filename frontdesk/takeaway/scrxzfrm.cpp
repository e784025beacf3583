/*
 * Lists the couriers of table fwy by job number and writes the chosen one into the form that asked
 * for it. ShowCourierPicker runs the form modally; FormShow reopens qfwy and copies it into the
 * grid, and bqdClick goes back from the grid row to the record at the same position. That link
 * needs grid and query in step, so qfwy stays open until FormClose. GstrCourierPickerCaller
 * selects the receiving form and has to be set before a choice is made.
 */
#include "scrxzfrm.h"

#include "DeliveryFormUse.h"
#include "Dialogs.h"
#include "GlobalVal.h"
#include "PrintGrid.h"
#include "scxxfrm.h"
#include "untDataBase.h"
#include "wlddscfrm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

Tscrxzfom* scrxzfom = nullptr;

namespace {

QPushButton* button(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setMinimumSize(100, 48);
    return b;
}

} // namespace

Tscrxzfom::Tscrxzfom(QWidget* parent)
    : TForm(parent),
      DBGridEh1(PrintGrid(this, "DBGridEh1", {QStringLiteral("工号"), QStringLiteral("姓名")})),
      bfh(button(this, "bfh", QStringLiteral("返回"))), bqd(button(this, "bqd", QStringLiteral("确定"))),
      qfwy(new TQuery(this))
{
    setObjectName(QStringLiteral("scrxzfom"));
    setWindowTitle(QStringLiteral("送餐人选择"));
    qfwy->setObjectName(QStringLiteral("qfwy"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(bfh);
    buttons->addWidget(bqd);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(DBGridEh1, 1);
    layout->addLayout(buttons);
    resize(420, 480);

    connect(bqd, &QPushButton::clicked, this, &Tscrxzfom::bqdClick);
    connect(DBGridEh1, &QTableWidget::cellDoubleClicked, this, &Tscrxzfom::bqdClick);
    connect(bfh, &QPushButton::clicked, this, &Tscrxzfom::bfhClick);
}

void Tscrxzfom::FormShow()
{
    // The quotes make user a column name; unquoted it is a reserved word in SQL.
    ReopenQuery(*qfwy, QStringLiteral("select JobNo, \"user\" from fwy order by JobNo"));
    if (!qfwy->active())
        Dialogs::error(qfwy->lastError(), GMessageTexts[0]);
    DBGridEh1->setRowCount(0);
    // After a failed open the loop does not run and the grid stays empty, and bqdClick then
    // returns without writing.
    for (qfwy->first(); qfwy->active() && !qfwy->eof(); qfwy->next())
        AppendGridRow(DBGridEh1, {qfwy->fieldString(QStringLiteral("JobNo")),
                                  qfwy->fieldString(QStringLiteral("user"))});
    if (DBGridEh1->rowCount() > 0)
        DBGridEh1->selectRow(0);
}

void Tscrxzfom::FormClose()
{
    qfwy->close();
}

void Tscrxzfom::bqdClick()
{
    const int row = DBGridEh1->currentRow();
    // currentRow is -1 when no row is current; with 3 records, rows 0 to 2 pass.
    if (!qfwy->active() || qfwy->isEmpty() || row < 0 || row >= qfwy->recordCount())
        return;
    qfwy->moveTo(row);
    const QString name = qfwy->fieldString(QStringLiteral("user")).trimmed();
    const QString jobNo = qfwy->fieldString(QStringLiteral("JobNo")).trimmed();
    // Only the exact text wlddscfom selects the online form; any other value, empty included, goes
    // to scxxfom.
    if (GstrCourierPickerCaller == u"wlddscfom") {
        if (wlddscfom) {
            wlddscfom->edscr->setText(name);
            wlddscfom->labfwybh->setText(jobNo);
        }
    } else if (scxxfom) {
        scxxfom->edscr->setText(name);
        scxxfom->labfwybh->setText(jobNo);
    }
    setModalResultAndClose(mrOk);
}

void Tscrxzfom::bfhClick()
{
    Close();
}

void ShowCourierPicker(QWidget* parent)
{
    FormForUse<Tscrxzfom> picker(scrxzfom, parent);
    picker->ShowModal();
}
