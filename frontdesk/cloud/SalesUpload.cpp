/*
 * Sends paid bills to the cloud in batches and marks the rows the cloud accepts, so that they are
 * not picked again. UploadSalesBatch does one batch: find waiting bills, read their rows, send,
 * read the reply, mark. TUpdateXsmxThread repeats it while the program is closing and otherwise
 * stops after one. TSalesUploadRunner keeps one pass at a time and shares an atomic closing flag
 * with the thread. The thread's reports are queued to the main thread, where the global status and
 * the runner's state are changed.
 */
#include "SalesUpload.h"

#include "GlobalVal.h"
#include "SalesDocuments.h"
#include "untDataBase.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QSet>

namespace {

// A row waits while it is not marked: '0' as the writers leave it, and NULL or empty from older rows.
const QString WaitingSql = QStringLiteral(
    "SELECT w.OddNumbers AS OddNumbers FROM ("
    " SELECT OddNumbers, CheckoutTime AS t FROM xsmx WHERE Checkout = 1 AND COALESCE(ReturnPut, '') <> ?"
    " UNION ALL"
    " SELECT OddNumbers, PaymentTime AS t FROM fkd WHERE Checkout = 1 AND COALESCE(ReturnPut, '') <> ?"
    ") w"
    " WHERE EXISTS (SELECT 1 FROM fkd p WHERE p.OddNumbers = w.OddNumbers)"
    " GROUP BY w.OddNumbers ORDER BY min(COALESCE(w.t, '')), w.OddNumbers LIMIT ?");

// Used both to pick waiting rows and to mark them. The two uses must agree, or marked rows would
// be picked again.
const QString Uploaded = QStringLiteral("1");

// Elements whose text is not a whole number are skipped, and a value that is not an array yields
// no keys.
QList<qint64> wholeNumbers(const QJsonValue& array)
{
    QList<qint64> keys;
    for (const QJsonValue& element : array.toArray()) {
        bool ok = false;
        const qint64 key = CloudValueText(element).toLongLong(&ok);
        if (ok)
            keys.append(key);
    }
    return keys;
}

// With rows 5 and 6 sent and a reply naming 5, 6 and 9, the result is 5 and 6.
QList<qint64> sentOnly(const QList<qint64>& keys, const QSet<qint64>& sent)
{
    QList<qint64> out;
    for (qint64 key : keys)
        if (sent.contains(key))
            out.append(key);
    return out;
}

// The rows of the bills, in key order, and the set of their keys.
Result readRows(const QString& table, const SqlParams& bills, TQuery& query, QSet<qint64>& keys)
{
    // Takes all rows of the chosen bills, including those already marked, so a bill travels whole
    // even if one row made it wait. Only the table name and the placeholders are joined into the
    // text; bill numbers are bound.
    query.setSql(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE OddNumbers IN (") +
                     SqlPlaceholders(bills.size()) + QStringLiteral(") ORDER BY zj"),
                 bills);
    if (Result opened = query.open(); !opened)
        return opened;
    // The column is looked up once. With no rows the -1 is not used, as the loop does not run.
    const int zj = query.isEmpty() ? -1 : query.record(0).indexOf(QStringLiteral("zj"));
    for (int r = 0; r < query.recordCount(); ++r)
        keys.insert(query.record(r).value(zj).toLongLong());
    return Result::success();
}

} // namespace

ResultOf<QStringList> WaitingSalesBills(int limit)
{
    TQuery query(WaitingSql, {Uploaded, Uploaded, limit});
    if (Result opened = query.open(); !opened)
        return ResultOf<QStringList>::failure(opened.message());
    QStringList bills;
    for (; !query.eof(); query.next())
        bills.append(query.fieldString(QStringLiteral("OddNumbers")));
    return bills;
}

SalesUploadMarks ReadSalesUploadMarks(const QString& reply)
{
    // An unreadable reply gives two empty lists, so nothing is marked and the bills stay waiting.
    const auto parsed = ReadCloudReply(reply);
    if (!parsed)
        return {};
    return {wholeNumbers(parsed->object.value(QStringLiteral("storeData"))),
            wholeNumbers(parsed->object.value(QStringLiteral("payData")))};
}

Result MarkSalesUploaded(const SalesUploadMarks& marks)
{
    for (const auto& [table, keys] : {std::pair{QStringLiteral("xsmx"), marks.lines},
                                      std::pair{QStringLiteral("fkd"), marks.payments}}) {
        // An empty list has nothing to mark and would leave IN () without a value.
        if (keys.isEmpty())
            continue;
        // The mark comes first because it fills the placeholder in SET; the keys fill those in IN.
        SqlParams params{Uploaded};
        for (qint64 key : keys)
            params.append(key);
        if (!ExecSql(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ReturnPut = ? WHERE zj IN (") +
                         SqlPlaceholders(keys.size()) + u')',
                     params))
            return Result::failure(QStringLiteral("标记已上传失败"));
    }
    return Result::success();
}

SalesUploadBatch UploadSalesBatch(TTransferInfoService& rio, const CloudContext& context,
                                  const SalesUploadOptions& options)
{
    SalesUploadBatch out;
    const auto bills = WaitingSalesBills(options.batchBills);
    if (!bills) {
        out.failure = bills.message();
        return out;
    }
    if (bills.value().isEmpty()) {
        out.outcome = SalesUploadBatch::Outcome::NothingWaiting;
        return out;
    }
    out.bills = int(bills.value().size());
    SqlParams params;
    for (const QString& bill : bills.value())
        params.append(bill);

    TQuery lines, payments;
    QSet<qint64> lineKeys, paymentKeys;
    Result read = readRows(QStringLiteral("xsmx"), params, lines, lineKeys);
    // Payments are read only if the lines were, so a failure in either ends the batch before
    // anything is sent.
    if (read)
        read = readRows(QStringLiteral("fkd"), params, payments, paymentKeys);
    if (!read) {
        out.failure = read.message();
        return out;
    }
    if (lines.isEmpty() && payments.isEmpty())
        return out;

    out.call = UploadCloudSalesDetail(rio, context,
                                      CloudDocument(SalesLineRows(lines, options.trimCashier, context)),
                                      CloudDocument(PaymentRows(payments, context)));
    // Sent means the call was made, not that it succeeded; call.ok tells that.
    out.outcome = SalesUploadBatch::Outcome::Sent;
    if (!out.call.ok)
        return out;
    // Only what was sent is marked: a key of the reply that names another row leaves that row waiting.
    const SalesUploadMarks accepted = ReadSalesUploadMarks(out.call.reply);
    const SalesUploadMarks marks{sentOnly(accepted.lines, lineKeys), sentOnly(accepted.payments, paymentKeys)};
    // If marking fails, marked stays 0, which stops a closing pass from looping.
    if (MarkSalesUploaded(marks))
        out.marked = int(marks.lines.size() + marks.payments.size());
    return out;
}

CloudThreadResult TUpdateXsmxThread::Execute(TTransferInfoService& rio)
{
    bool succeeded = false;
    bool closing = false;
    for (;;) {
        // Read afresh for each batch, so one batch keeps one size and one rule for stopping even
        // if the flag changes while it is being sent.
        closing = FClosing->load();
        const SalesUploadBatch batch = UploadSalesBatch(
            rio, context, {closing ? SalesUploadClosingBatchBills : SalesUploadBatchBills, true});
        if (batch.outcome != SalesUploadBatch::Outcome::Sent) {
            // A closing pass that has emptied the queue also ends here, as not succeeded. The
            // ended report still sets GboolUploadDone then, because the closing flag is up.
            succeeded = false;
            break;
        }
        if (FReports.batchSent)
            FReports.batchSent(batch.call);
        succeeded = batch.call.ok;
        // An exit batch that marks nothing would send the same bills again and again.
        if (!succeeded || !closing || batch.marked == 0)
            break;
    }
    if (FReports.ended)
        FReports.ended(succeeded, closing);
    CloudThreadResult result;
    result.ok = succeeded;
    return result;
}

struct TSalesUploadRunner::State
{
    TSalesUploadRunner* owner = nullptr;
    std::optional<CloudOperation> pass;
    std::shared_ptr<std::atomic<bool>> closing;
};

namespace {

// Runs fn on the main thread's event loop, unless the runner is gone by then.
template <typename State, typename Fn> void post(const std::weak_ptr<State>& weak, Fn fn)
{
    // Queued even when called on the main thread, so fn does not run inside the caller.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [weak, fn = std::move(fn)] {
            if (const std::shared_ptr<State> state = weak.lock())
                fn(*state);
        },
        Qt::QueuedConnection);
}

} // namespace

TSalesUploadRunner::TSalesUploadRunner() : m_state(std::make_shared<State>())
{
    m_state->owner = this;
}

TSalesUploadRunner::~TSalesUploadRunner()
{
    // A pass still running reports to nobody.
    m_state->owner = nullptr;
}

bool TSalesUploadRunner::running() const
{
    return m_state->pass.has_value();
}

bool TSalesUploadRunner::start(bool closing)
{
    // A second pass is not started. A closing request only raises the running pass's flag, which
    // the thread reads before its next batch and the ended report reads once more.
    if (running()) {
        if (closing)
            m_state->closing->store(true);
        return false;
    }
    // Shared ownership keeps the flag alive for the thread even if the runner goes first.
    auto closingFlag = std::make_shared<std::atomic<bool>>(closing);
    m_state->closing = closingFlag;
    const std::weak_ptr<State> weak = m_state;
    TUpdateXsmxThread::Reports reports;
    reports.batchSent = [weak](const SalesUploadCall& call) {
        post(weak, [call](State& state) {
            ApplySalesUploadCall(call);
            GstrBackendStatus = BackendStatusText(call.ok);
            if (state.owner && state.owner->RefreshCon)
                state.owner->RefreshCon();
        });
    };
    reports.ended = [weak](bool succeeded, bool ranClosing) {
        post(weak, [succeeded, ranClosing](State& state) {
            if (!state.pass)
                return;
            (void)WaitForCloudThread(*state.pass, 1);
            // Must come before start(true) below, which would otherwise find a pass running and
            // return false.
            state.pass.reset();
            const bool closingNow = state.closing->load();
            // The program began to close while the pass sent its last ordinary batch: the rest goes now.
            if (closingNow && !ranClosing && succeeded && state.owner && state.owner->start(true))
                return;
            // An ordinary pass that succeeds leaves the flag alone; failure, an empty queue or
            // closing sets it. When the closing pass was started above, its own report does this
            // later.
            if (!succeeded || closingNow)
                GboolUploadDone = true;
        });
    };
    m_state->pass = CloudOperation::start(std::make_unique<TUpdateXsmxThread>(closingFlag, std::move(reports)));
    return true;
}
