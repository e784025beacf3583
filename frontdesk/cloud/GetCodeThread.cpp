/*
 * Runs single cloud calls on detached background threads and hands their results back to the
 * waiting thread. RunCloudThread() resets the done flag, starts the operation and waits while
 * still processing events; the worker runs Execute() of the given class, mostly through
 * callWithRules(), which turns the reply into ok, message and log. Execute() writes no global
 * itself: what it wants to change there goes into the result's apply function. After the worker is
 * done, the waiting thread runs apply and then publish(), in that order.
 */
#include "GetCodeThread.h"

#include "GlobalVal.h"
#include "SalesDocuments.h"
#include "untDataBase.h"
#include "untPublicConst.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <mutex>
#include <thread>

// Shared by the CloudOperation and its worker thread. The mutex guards result; done is atomic so
// that it can be polled without the lock.
struct CloudOperation::State
{
    std::unique_ptr<TCloudThread> thread;
    std::mutex mutex;
    CloudThreadResult result;
    std::atomic<bool> done{false};
};

CloudOperation CloudOperation::start(std::unique_ptr<TCloudThread> thread)
{
    CloudOperation operation;
    operation.m_state = std::make_shared<State>();
    operation.m_state->thread = std::move(thread);
    // The worker holds its own reference to the state, so the thread object and its context
    // outlive a caller that gave up waiting and dropped the operation. The inner block ends the
    // service object before the result is handed over.
    std::thread([state = operation.m_state] {
        CloudThreadResult result;
        {
            TTransferInfoService rio(state->thread->context);
            result = state->thread->Execute(rio);
        }
        std::lock_guard lock(state->mutex);
        state->result = std::move(result);
        state->done = true; // last, after the results
    }).detach();
    return operation;
}

// An operation that was never started has no state and reports false forever, so waiting on it
// would not end. result() and thread() need a started operation, as they use the state unchecked.
bool CloudOperation::done() const { return m_state && m_state->done; }

CloudThreadResult CloudOperation::result() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->result;
}

const TCloudThread& CloudOperation::thread() const { return *m_state->thread; }

// The done flag is set last, so code that sees it finds the other values in place. TGetCodeThread
// and TRegThread report completion through flags of their own but share GstrThreadReply with this
// one.
void TCloudThread::publish(const CloudThreadResult& result)
{
    GboolThreadOk = result.ok;
    GstrThreadReply = result.message;
    GstrThreadLog = result.log;
    GboolThreadDone = true;
}

void TCloudThread::resetDone() { GboolThreadDone = false; }

// Keeps the calling thread responsive by processing events between short sleeps; sleepMs bounds
// both the event processing and the sleep. Returning false after a cancel does not end the call:
// the worker runs on to its end, and its result is neither applied nor published.
bool WaitForCloudThread(CloudOperation& operation, int sleepMs, const std::function<bool()>& cancelled)
{
    while (!operation.done()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, sleepMs);
        // Asked after the events have been processed, because a key or click handled there may be
        // what cancels the wait.
        if (cancelled && cancelled())
            return false;
        if (!operation.done())
            QThread::msleep(sleepMs);
    }
    const CloudThreadResult result = operation.result();
    // Applied before publishing, so the values from the reply are already in place when the done
    // flag goes up.
    if (result.apply)
        result.apply();
    // The worker no longer uses the object once done() is true, so it can be changed here although
    // thread() hands it out as const.
    const_cast<TCloudThread&>(operation.thread()).publish(result);
    return true;
}

bool RunCloudThread(std::unique_ptr<TCloudThread> thread, int sleepMs, const std::function<bool()>& cancelled)
{
    // Has to come before start(), which takes the thread object away. The log is cleared as well,
    // because the publish() of TGetCodeThread and of TRegThread leaves it alone and an older text
    // would remain.
    thread->resetDone();
    GstrThreadLog.clear();
    CloudOperation operation = CloudOperation::start(std::move(thread));
    if (!WaitForCloudThread(operation, sleepMs, cancelled))
        return false;
    return GboolThreadOk;
}

namespace {

// How a class words the outcome of its call.
enum class Refused { MessageIfNamed, Message };
// Chooses the message for a reply that cannot be parsed: the fixed bad-data text, whatever message
// CloudMessageSoFar() finds in the raw text (possibly none), that message with the bad-data text
// as fallback, or nothing.
enum class Unreadable { BadData, MessageSoFar, MessageSoFarOrBadData, Empty };

// The defaults describe the common case; each class names only where it differs. Without an
// emptyMessage, an empty reply fails with a blank message, so callers must go by ok and not by the
// text.
struct CallRules
{
    QString service{};
    QString method{};
    QStringList values{};
    QString successCode = QStringLiteral("0");
    QString emptyMessage{}; // the message left by an empty reply
    Refused refused = Refused::MessageIfNamed;
    Unreadable unreadable = Unreadable::BadData;
    bool messageOnSuccess = false; // the reply's message also on success
};


// Calls the method and words the result; onSuccess takes what the class keeps from a successful reply.
// resultCode, when given, receives the reply's result code (empty when the reply could not be read).
CloudThreadResult callWithRules(TTransferInfoService& rio, const CloudContext& context, const CallRules& rules,
                                const std::function<bool(const CloudReply&, CloudThreadResult&)>& onSuccess = {},
                                QString* resultCode = nullptr)
{
    CloudThreadResult result;
    auto reply = rio.call(context.wsdlUrl(rules.service), rules.method, rules.values);
    if (!reply) {
        result.message = CloudConnectFailedText();
        return result;
    }
    if (reply.value().isEmpty()) {
        result.message = rules.emptyMessage;
        return result;
    }
    const auto parsed = ReadCloudReply(reply.value());
    if (!parsed) {
        switch (rules.unreadable) {
        case Unreadable::BadData: result.message = CloudBadDataText(); break;
        case Unreadable::MessageSoFar: result.message = CloudMessageSoFar(reply.value()); break;
        case Unreadable::Empty: break;
        case Unreadable::MessageSoFarOrBadData: {
            const QString soFar = CloudMessageSoFar(reply.value());
            result.message = soFar.isEmpty() ? CloudBadDataText() : soFar;
            break;
        }
        }
        return result;
    }
    // From here on the cloud has given a readable answer, even if it is a refusal. A failed
    // connection, an empty reply and an unreadable one all return earlier with answered unset.
    result.answered = true;
    if (resultCode)
        *resultCode = parsed->result;
    // MessageIfNamed looks for the word "message" anywhere in the raw reply; without it, the
    // bad-data text stands in for a message that would be blank.
    if (!parsed->succeeded(rules.successCode)) {
        if (rules.refused == Refused::Message)
            result.message = parsed->message;
        else
            result.message = reply.value().contains(u"message") ? parsed->message : CloudBadDataText();
        return result;
    }
    // Set before onSuccess runs, so that function can replace it, as TRegThread does. It can also
    // turn an accepted reply into a failure by returning false, as the login does when values are
    // missing.
    result.message = rules.messageOnSuccess ? parsed->message : QString();
    result.ok = onSuccess ? onSuccess(*parsed, result) : true;
    return result;
}


} // namespace

// A successful call leaves the message blank under these rules, so the confirmation shown to the
// user is put in afterwards.
CloudThreadResult TGetCodeThread::Execute(TTransferInfoService& rio)
{
    CloudThreadResult result = callWithRules(
        rio, context, {.service = QStringLiteral("registerService"), .method = QStringLiteral("validateMobile"),
              .values = {context.appValue, context.appValue, FstrMobile}, .emptyMessage = CloudBadDataText()});
    if (result.ok)
        result.message = QStringLiteral("验证码已发送，请查收！");
    return result;
}

void TGetCodeThread::publish(const CloudThreadResult& result)
{
    GboolThreadOk = result.ok;
    GstrThreadReply = result.message;
    GboolCodeThreadDone = true;
}

void TGetCodeThread::resetDone() { GboolCodeThreadDone = false; }

CloudThreadResult TRegThread::Execute(TTransferInfoService& rio)
{
    QStringList values{context.appValue, context.appValue};
    values << FstrValues;
    CloudThreadResult result = callWithRules(
        rio, context,
        {.service = QStringLiteral("registerService"), .method = QStringLiteral("enterPriseregister"),
         .values = values, .emptyMessage = CloudBadDataText(), .unreadable = Unreadable::MessageSoFar},
        [](const CloudReply& reply, CloudThreadResult& out) {
            out.message = CloudBadDataText(); // the starter reads the message only on failure
            // The reply's values are copied into the function, since the reply is gone by the time
            // the waiting thread runs it.
            out.apply = [loginName = reply.member(QStringLiteral("loginName")),
                         mobile = reply.member(QStringLiteral("mobile")),
                         storeCode = reply.member(QStringLiteral("storeCode")),
                         password = reply.member(QStringLiteral("password"))] {
                GstrCloudLoginName = loginName;
                GstrEnterpriseNo = mobile;
                GstrStoreCode = storeCode;
                GstrCloudBranchPwd = password;
            };
            return true;
        });
    if (!result.ok) {
        // The starter's values are cleared before the call; a failed registration leaves them empty.
        result.apply = [] {
            GstrCloudLoginName.clear();
            GstrEnterpriseNo.clear();
            GstrCloudBranchName.clear();
            GstrCloudBranchPwd.clear();
        };
    }
    return result;
}

void TRegThread::publish(const CloudThreadResult& result)
{
    GboolRegThreadOk = result.ok;
    GstrThreadReply = result.message;
    GboolRegThreadDone = true;
}

void TRegThread::resetDone() { GboolRegThreadDone = false; }

// The user list travels in the log field, one trimmed value per line, and reaches GstrThreadLog
// through publish().
CloudThreadResult TGetUsersThread::Execute(TTransferInfoService& rio)
{
    return callWithRules(rio, context,
                         {.service = QStringLiteral("storeService"), .method = QStringLiteral("queryUserList"),
                          .values = {context.appValue, context.appValue, FstrMobile}, .emptyMessage = CloudBadDataText()},
                         [](const CloudReply& reply, CloudThreadResult& out) {
                             out.log = CloudTrimmedValues(reply.data).join(QStringLiteral("\r\n"));
                             return true;
                         });
}

CloudThreadResult TMemberOperatorThread::Execute(TTransferInfoService& rio)
{
    QStringList values{context.appValue, context.appValue, context.enterpriseNo};
    values << FstrValues;
    return callWithRules(rio, context, {.service = QStringLiteral("vipInfoService"),
                               .method = QStringLiteral("vipMemberRechargeAndDonate"), .values = values,
                               .refused = Refused::Message, .unreadable = Unreadable::MessageSoFar,
                               .messageOnSuccess = true});
}

// Goes past callWithRules(): the first entry of FstrValues is the service address itself, the
// second is not sent, and the rest follow the three context values. For {url, x, a, b} the call
// carries name, password, enterprise number, a, b. Here ok only means that a reply came back;
// message is then the raw reply, and the caller has to read from it whether the cloud accepted.
CloudThreadResult TMemberConsumeThread::Execute(TTransferInfoService& rio)
{
    CloudThreadResult result;
    QStringList values{context.appName, context.appPwd, context.enterpriseNo};
    values << FstrValues.mid(2);
    auto reply = rio.call(FstrValues.value(0), QStringLiteral("vipConsume"), values);
    result.ok = reply.ok();
    result.message = reply.ok() ? reply.value() : reply.message();
    return result;
}

CloudThreadResult TMemberRefundThread::Execute(TTransferInfoService& rio)
{
    QStringList values{context.appName, context.appPwd, context.enterpriseNo};
    values << FstrValues << context.storeCode;
    return callWithRules(rio, context, {.service = QStringLiteral("vipInfoService"), .method = QStringLiteral("Refund"),
                               .values = values, .emptyMessage = CloudBadDataText(), .refused = Refused::Message,
                               .unreadable = Unreadable::MessageSoFarOrBadData, .messageOnSuccess = true});
}

CloudThreadResult TMemberCredistsRestoreThread::Execute(TTransferInfoService& rio)
{
    QStringList values{context.appValue, context.appValue, context.enterpriseNo};
    values << FstrValues << context.storeCode;
    CloudThreadResult result =
        callWithRules(rio, context, {.service = QStringLiteral("vipInfoService"), .method = QStringLiteral("vipMemberRestore"),
                            .values = values, .emptyMessage = CloudBadDataText(), .refused = Refused::Message,
                            .unreadable = Unreadable::MessageSoFarOrBadData, .messageOnSuccess = true});
    // Set whatever the outcome, so both globals are assigned after a refused call too. The values
    // are the caller's own input, the first two entries of FstrValues in swapped order, not
    // something read from the reply.
    result.apply = [cardNo = FstrValues.value(1), vipNo = FstrValues.value(0)] {
        GstrVipCardNo = cardNo;
        GstrVipNo = vipNo;
    };
    return result;
}

// Empty and unreadable replies both fail without a message, and a success leaves it blank as well,
// so only ok tells them apart. A refusal carries the cloud's own message.
CloudThreadResult TMemberCreateNewCardThread::Execute(TTransferInfoService& rio)
{
    QStringList values{context.appName, context.appPwd, context.enterpriseNo};
    values << FstrValues;
    CloudThreadResult result =
        callWithRules(rio, context, {.service = QStringLiteral("vipInfoService"), .method = QStringLiteral("OneVipMemberCardAdd"),
                            .values = values, .refused = Refused::Message, .unreadable = Unreadable::Empty});
    return result;
}

// Unlike the other calls, this one counts result code "5" as success, and FstrValues is sent as it
// is, without values from the context in front.
CloudThreadResult TEnterPriseLoginThread::Execute(TTransferInfoService& rio)
{
    QString code;
    CloudThreadResult result = callWithRules(
        rio, context,
        {.service = QStringLiteral("storeService"), .method = QStringLiteral("userLoginNew"), .values = FstrValues,
         .successCode = QStringLiteral("5"), .emptyMessage = CloudBadDataText(),
         .unreadable = Unreadable::MessageSoFar},
        [](const CloudReply& reply, CloudThreadResult& out) {
            const QStringList data = CloudTrimmedValues(reply.data);
            // The assignments below index up to data[4], so a shorter list has to be refused here;
            // the login then fails although its code was "5".
            if (data.size() < 5)
                return false;
            out.apply = [data] {
                GstrEnterpriseNo = data[0];
                GstrWebshopSerialNumber = data[1];
                GstrStoreCode = data[1];
                GstrCloudBranchName = data[2];
                GstrCloudLoginName = data[3];
                GstrMachineNo = data[4];
                // The agent is taken only from a reply of exactly six values; with any other count
                // GstrAgent keeps what it had.
                if (data.size() == 6)
                    GstrAgent = data[5];
            };
            return true;
        },
        &code);
    // The result code is kept whatever the outcome; -1 when it is no whole number.
    bool isNumber = false;
    // A code of "5" gives 5. When the connection failed or the reply was unreadable, the code is
    // still empty, the conversion fails and -1 is stored.
    const int loginResult = code.toInt(&isNumber);
    // Wraps the function set on success instead of replacing it: the old one is captured before
    // the assignment. After a failed login it is empty, hence the check before calling it.
    result.apply = [values = result.apply, loginResult = isNumber ? loginResult : -1] {
        GintLoginResult = loginResult;
        if (values)
            values();
    };
    return result;
}

// Builds two documents from the local database, the sales lines from xsmx and the payments from
// fkd, both for the same order number, and sends them in one call. If either query fails or finds
// no rows, nothing is sent and the default result goes back without a message.
CloudThreadResult TBackcheckoutThread::Execute(TTransferInfoService& rio)
{
    CloudThreadResult result;
    TQuery lines(QStringLiteral("select * from xsmx where OddNumbers = ?"), {FstrOddNumbers});
    if (!lines.open() || lines.isEmpty())
        return result;
    QList<QStringList> lineRows;
    for (; !lines.eof(); lines.next())
        lineRows.append(SalesLineValues(lines, false, context));
    TQuery payments(QStringLiteral("select * from fkd where OddNumbers = ?"), {FstrOddNumbers});
    if (!payments.open() || payments.isEmpty())
        return result;
    QList<QStringList> paymentRows;
    for (; !payments.eof(); payments.next())
        paymentRows.append(PaymentValues(payments, context));
    result = callWithRules(rio, context,
                           {.service = QStringLiteral("bussinessDataService"),
                            .method = QStringLiteral("storePayCheckOutNew"),
                            .values = {context.appValue, context.appValue, FstrOddNumbers, FstrStoreCode, Fstrgcode,
                                       CloudDocument(lineRows), CloudDocument(paymentRows)},
                            .emptyMessage = CloudBadDataText(), .refused = Refused::Message,
                            .unreadable = Unreadable::BadData});
    return result;
}

// The reply's message is passed on for success and refusal alike, so ok has to be read along with
// it. The same holds for TcheckAgentThread.
CloudThreadResult TcheckDataFromServerThread::Execute(TTransferInfoService& rio)
{
    return callWithRules(rio, context, {.service = QStringLiteral("queryBusinessData"), .method = QStringLiteral("havBusinessData"),
                               .values = {context.appValue, context.appValue, FstrStoreCode}, .refused = Refused::Message,
                               .unreadable = Unreadable::MessageSoFar, .messageOnSuccess = true});
}

CloudThreadResult TcheckAgentThread::Execute(TTransferInfoService& rio)
{
    return callWithRules(rio, context, {.service = QStringLiteral("configCheckAgentService"),
                               .method = QStringLiteral("checkAgentInfo"), .values = {context.appValue, context.appValue, FstrAgent},
                               .refused = Refused::Message, .unreadable = Unreadable::MessageSoFar,
                               .messageOnSuccess = true});
}
