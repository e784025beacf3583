#pragma once

// The background upload of settled sales: which bills wait, one batch (their lines and payments as the two
// documents, the call, the marks of what the cloud accepted), the pass of TUpdateXsmxThread on the
// cloud-operation runner, and the runner that keeps to one pass at a time.

#include "CloudWrappers.h"
#include "GetCodeThread.h"
#include "Result.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

inline constexpr int SalesUploadBatchBills = 10;
inline constexpr int SalesUploadClosingBatchBills = 30;

// The bills with a settled line or a settled payment that is not marked uploaded (ReturnPut other than '1',
// NULL and empty included), and with payments; oldest waiting row first, at most limit.
ResultOf<QStringList> WaitingSalesBills(int limit);

// The keys the cloud accepted: the whole numbers of the reply's storeData (xsmx) and payData (fkd). Nothing
// for a reply that is not JSON or has no result.
struct SalesUploadMarks
{
    QList<qint64> lines;
    QList<qint64> payments;
    bool isEmpty() const { return lines.isEmpty() && payments.isEmpty(); }
};
SalesUploadMarks ReadSalesUploadMarks(const QString& reply);
// ReturnPut '1' on the rows, one statement per table.
Result MarkSalesUploaded(const SalesUploadMarks& marks);

struct SalesUploadOptions
{
    int batchBills = SalesUploadBatchBills;
    bool trimCashier = true; // the cashier number and name of the lines are sent trimmed
};

struct SalesUploadBatch
{
    enum class Outcome {
        NothingWaiting, // no bill waits: nothing was sent
        NotSent,        // a database failure, or the chosen bills have no rows: nothing was sent
        Sent,           // the documents went to the cloud; call says how it answered
    };
    Outcome outcome = Outcome::NotSent;
    SalesUploadCall call;
    int bills = 0;
    int marked = 0; // rows marked uploaded
    QString failure; // the database's text when NotSent
};
// Chooses the bills, sends all their lines and payments and marks the rows the cloud accepted among those
// sent. Runs on any thread: the database through this thread's connection, the cloud through rio and context.
SalesUploadBatch UploadSalesBatch(TTransferInfoService& rio, const CloudContext& context,
                                  const SalesUploadOptions& options = {});

// One upload pass: a batch, or while the program closes batches of 30 until nothing waits, the cloud fails or
// a batch marks nothing. Reports each batch that reached for the cloud and its end through the callbacks,
// which run on the worker.
class TUpdateXsmxThread : public TCloudThread
{
public:
    struct Reports
    {
        std::function<void(const SalesUploadCall&)> batchSent;
        // succeeded: the last batch was accepted; closing: it ran as an exit batch.
        std::function<void(bool succeeded, bool closing)> ended;
    };
    TUpdateXsmxThread(std::shared_ptr<const std::atomic<bool>> closing, Reports reports)
        : FClosing(std::move(closing)), FReports(std::move(reports))
    {
    }
    CloudThreadResult Execute(TTransferInfoService& rio) override;
    // The pass shares no result value with the operations a cashier waits for.
    void publish(const CloudThreadResult&) override {}
    void resetDone() override {}

private:
    std::shared_ptr<const std::atomic<bool>> FClosing;
    Reports FReports;
};

// Keeps the upload to one pass at a time and hands its results to the process-wide values on this thread:
// GstrBackendStatus after each batch that reached for the cloud (then RefreshCon), GboolUploadDone when a pass
// ends without success, finds nothing more, or ends while the program closes. Lives on the main thread.
class TSalesUploadRunner
{
public:
    TSalesUploadRunner();
    ~TSalesUploadRunner();
    TSalesUploadRunner(const TSalesUploadRunner&) = delete;
    TSalesUploadRunner& operator=(const TSalesUploadRunner&) = delete;

    // Shows the status; called on this thread after GstrBackendStatus changed.
    std::function<void()> RefreshCon;

    bool running() const;
    // A tick's start: a pass unless one runs (false then). While the program closes a running pass goes on
    // in exit batches, and its end sets GboolUploadDone.
    bool start(bool closing);

private:
    struct State;
    std::shared_ptr<State> m_state;
};
