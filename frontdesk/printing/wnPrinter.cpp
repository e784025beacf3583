/*
 * Drives the printing of waiting tasks and shows them per printer. Two timers started in the
 * constructor ask the worker for ticks, a handler prompts it when tasks are queued, and each
 * finished tick comes back through tickDone. A third timer runs only between FormShow and
 * FormClose and rebuilds the table through loadSummary, as do refreshing, clearing and returning
 * from the details form. The global list of offline printers is emptied here once a successful
 * read finds nothing waiting.
 */
#include "wnPrinter.h"

#include "Dialogs.h"
#include "GlobalVal.h"
#include "PrintGrid.h"
#include "PrintService.h"
#include "wnDetails.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

TfrmPrinter* frmPrinter = nullptr;

namespace {

// The order must match the titles given to PrintGrid and the values loadSummary appends.
enum Column { ColPrinter, ColWaiting, ColOldest };

// Returns the timer stopped and owned by its parent. The constructor starts the two print timers,
// while the summary timer waits for FormShow.
QTimer* timer(QObject* parent, const char* name, int intervalMs)
{
    auto* result = new QTimer(parent);
    result->setObjectName(QString::fromLatin1(name));
    result->setInterval(intervalMs);
    return result;
}

QLabel* label(QWidget* parent, const char* name)
{
    auto* result = new QLabel(parent);
    result->setObjectName(QString::fromLatin1(name));
    return result;
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption)
{
    auto* result = new QPushButton(caption, parent);
    result->setObjectName(QString::fromLatin1(name));
    result->setMinimumSize(120, 48);
    return result;
}

} // namespace

TfrmPrinter::TfrmPrinter(QWidget* parent)
    : TForm(parent), Timefs(timer(this, "Timefs", KitchenIntervalMs)), timefs2(timer(this, "timefs2", BillIntervalMs)),
      Timedyj(timer(this, "Timedyj", SummaryIntervalMs)),
      grdPrinters(PrintGrid(this, "grdPrinters",
                            {QStringLiteral("打印机名称"), QStringLiteral("等待打印任务"),
                             QStringLiteral("下一打印任务进入准备时间")})),
      labdyj(label(this, "labdyj")), labzt(label(this, "labzt")), labzzdy(label(this, "labzzdy")),
      btnReturn(button(this, "btnReturn", QStringLiteral("返回"))),
      btnClear(button(this, "btnClear", QStringLiteral("清除任务"))),
      btnRefresh(button(this, "btnRefresh", QStringLiteral("刷新")))
{
    setObjectName(QStringLiteral("frmPrinter"));
    setWindowTitle(QStringLiteral("打印任务"));

    auto* status = new QHBoxLayout;
    status->addWidget(new QLabel(QStringLiteral("打印机："), this));
    status->addWidget(labdyj);
    status->addWidget(new QLabel(QStringLiteral("状态："), this));
    status->addWidget(labzt);
    status->addWidget(new QLabel(QStringLiteral("正在打印："), this));
    status->addWidget(labzzdy);
    status->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {btnRefresh, btnClear, btnReturn})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grdPrinters);
    layout->addLayout(status);
    layout->addLayout(buttons);
    resize(720, 460);

    connect(&m_worker, &PrintWorker::tickDone, this, &TfrmPrinter::tickDone);
    connect(Timefs, &QTimer::timeout, this, &TfrmPrinter::TimefsTimer);
    connect(timefs2, &QTimer::timeout, this, &TfrmPrinter::timefs2Timer);
    connect(Timedyj, &QTimer::timeout, this, &TfrmPrinter::TimedyjTimer);
    connect(btnReturn, &QPushButton::clicked, this, &TfrmPrinter::btnReturnClick);
    connect(btnClear, &QPushButton::clicked, this, &TfrmPrinter::btnClearClick);
    connect(btnRefresh, &QPushButton::clicked, this, &TfrmPrinter::btnRefreshClick);
    // The labels follow the table through this signal, so loadSummary does not set them itself.
    connect(grdPrinters, &QTableWidget::itemSelectionChanged, this, &TfrmPrinter::grdPrintersCurrentRowChanged);
    connect(grdPrinters, &QTableWidget::cellDoubleClicked, this, &TfrmPrinter::grdPrintersDblClick);

    // The print timers run from the program's start, whether or not the form is ever shown; what the print
    // service queues is printed at once.
    Timefs->start();
    timefs2->start();
    // The handler captures this form, so it must not outlive it; the destructor replaces it with
    // an empty one.
    SetPrintTasksQueuedHandler([this] { m_worker.printSoon(); });
}

// The destructor's body runs before the members are destroyed, so the handler is gone while
// m_worker still exists.
TfrmPrinter::~TfrmPrinter() { SetPrintTasksQueuedHandler({}); }

// The outcome of the request is dropped, since the next timeout asks again 1800 ms later.
void TfrmPrinter::TimefsTimer() { (void)m_worker.requestTick(PrintTimer::Kitchen); }

void TfrmPrinter::timefs2Timer() { (void)m_worker.requestTick(PrintTimer::Bill); }

void TfrmPrinter::tickDone(PrintTimer timer)
{
    const QList<TickRow>& rows = m_worker.lastTick(timer).rows;
    // Goes from the last row backwards, so the label names the printer that printed most recently.
    // With printed A, printed B and then a row of another kind for C, it shows B. A tick that
    // printed nothing leaves the label as it was.
    for (auto it = rows.crbegin(); it != rows.crend(); ++it) {
        if (it->kind == TickRow::Kind::Printed) {
            labzzdy->setText(it->printer);
            break;
        }
    }
}

// Keeps the offline names first and adds a stuck printer only if its name is not there yet, so a
// printer that is both appears once. Before the print-task form exists, the offline names are the
// whole answer.
QStringList UnprintablePrinters()
{
    QStringList names = GOfflinePrinterList.names();
    if (frmPrinter) {
        for (const QString& name : frmPrinter->worker().stuckPrinters()) {
            if (!names.contains(name))
                names.append(name);
        }
    }
    return names;
}

void TfrmPrinter::FormShow()
{
    // Cleared before loadSummary, because selecting a row there fills the printer and state labels
    // again.
    labdyj->clear();
    labzt->clear();
    labzzdy->clear();
    // An empty table counts as proof that nothing waits only after a successful read. A failure is
    // not reported here: the summary timer reads again 3000 ms after its start and handles it
    // then.
    if (loadSummary() && grdPrinters->rowCount() == 0)
        GOfflinePrinterList.clear();
    if (!GOfflinePrinterList.isEmpty())
        checkPrinters(GOfflinePrinterList);
    Timedyj->start();
}

void TfrmPrinter::FormClose() { Timedyj->stop(); }

Result TfrmPrinter::loadSummary()
{
    auto waiting = WaitingByPrinter();
    if (!waiting)
        return waiting.result();
    // The selection is kept by printer name, not by row number, because rows move when a printer's
    // tasks are done. With B selected in A, B, the next list may hold only B, which is then
    // selected at row 0.
    const QString current = grdPrinters->currentRow() >= 0 ? GridText(grdPrinters, grdPrinters->currentRow(), ColPrinter)
                                                           : QString();
    grdPrinters->setRowCount(0);
    for (const WaitingPrinter& p : waiting.value()) {
        AppendGridRow(grdPrinters, {p.printer, QString::number(p.waiting), p.oldest});
        if (p.printer == current)
            grdPrinters->setCurrentCell(grdPrinters->rowCount() - 1, 0);
    }
    // Reached without a current row when nothing was selected before or the selected printer has
    // no waiting tasks left.
    if (grdPrinters->rowCount() > 0 && grdPrinters->currentRow() < 0)
        grdPrinters->setCurrentCell(0, 0);
    return Result::success();
}

void TfrmPrinter::summaryLost(const Result& failure)
{
    // Stopped before the message, so that no further timeout repeats the failed read while it is
    // displayed.
    Timedyj->stop();
    Dialogs::error(failure.message());
    // This only tells the event loop to end and then returns, so callers must still leave their
    // own work undone, as btnRefreshClick does.
    QCoreApplication::exit(1);
}

void TfrmPrinter::TimedyjTimer()
{
    if (const Result r = loadSummary(); !r)
        summaryLost(r);
}

void TfrmPrinter::btnRefreshClick()
{
    if (const Result r = loadSummary(); !r) {
        summaryLost(r);
        return;
    }
    if (grdPrinters->rowCount() == 0)
        GOfflinePrinterList.clear();
}

void TfrmPrinter::btnClearClick()
{
    if (!Dialogs::confirm(QStringLiteral("清除打印任务将导致未完成打印的单据无法打印，\r确定要清除吗?"), GMessageTexts[0]))
        return;
    // Both questions must be answered with yes, since this clears the tasks of all listed printers
    // and not just the selected one.
    if (!Dialogs::confirm(QStringLiteral("清除打印任务属于危险命令，未发生任务阻塞时请不要使用，\r确定要清除吗?"), GMessageTexts[0]))
        return;
    if (const Result r = ClearWaitingTasks(); !r) {
        Dialogs::error(r.message());
        return;
    }
    (void)loadSummary();
    Dialogs::information(QStringLiteral("清除完成!"), GMessageTexts[0]);
}

void TfrmPrinter::btnReturnClick() { Close(); }

void TfrmPrinter::grdPrintersCurrentRowChanged()
{
    const int row = grdPrinters->currentRow();
    // Emptying the table in loadSummary can leave no current row; the labels then keep their text
    // until a row is selected again.
    if (row < 0 || grdPrinters->rowCount() == 0)
        return;
    labdyj->setText(GridText(grdPrinters, row, ColPrinter));
    labzt->setText(QStringLiteral("正常"));
}

void TfrmPrinter::grdPrintersDblClick()
{
    const int row = grdPrinters->currentRow();
    const QString printer = row >= 0 ? PrinterName(GridText(grdPrinters, row, ColPrinter)) : QString();
    if (printer.isEmpty())
        return;
    TfrmDetails* details = nullptr;
    CreateForm(details);
    // Must be set before ShowModal, because the details form reads its tasks by this name as soon
    // as it is shown.
    details->FstrPrintName = printer;
    details->ShowModal();
    // The form is deleted here after each use, and the summary is read again because tasks may
    // have been deleted in it.
    delete details;
    (void)loadSummary();
}
