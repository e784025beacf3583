#pragma once

// The cloud operations a cashier waits for, each on a thread of its own. The starter waits in steps while the
// window keeps processing its events; each operation has its own result, so a thread whose wait was cancelled
// can never pass its late result off as that of a later operation: it is dropped.

#include "transferInfoService.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// What a finished operation leaves for its starter.
struct CloudThreadResult
{
    bool ok = false;
    QString message; // becomes GstrThreadReply
    QString log;     // becomes GstrThreadLog
    bool answered = false; // a reply was read (ok or refused); false: no reply, an empty or unreadable one
    // Process-wide values the operation yields, set on the starter's thread once the wait has ended.
    std::function<void()> apply;
};

class TCloudThread
{
public:
    virtual ~TCloudThread() = default;
    // The worker routine; runs on the operation's thread with a SOAP client of its own.
    virtual CloudThreadResult Execute(TTransferInfoService& rio) = 0;
    // Where the finished operation's flags go (GboolThreadDone/GboolThreadOk unless the class has its own).
    virtual void publish(const CloudThreadResult& result);
    // Clears the class's done flag, as the starter does before it starts the thread.
    virtual void resetDone();

    // The settings and identity as they stood when the operation was made, on the starter's thread.
    const CloudContext context = CloudContext::current();
};

// A running operation.
class CloudOperation
{
public:
    // Starts the operation on its own thread at once.
    static CloudOperation start(std::unique_ptr<TCloudThread> thread);

    bool done() const;
    CloudThreadResult result() const;
    const TCloudThread& thread() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

// The starter's wait: steps of sleepMs with the application's events processed between them, until the operation
// is done (true: its results are published) or cancelled returns true (false: the late result will be dropped).
bool WaitForCloudThread(CloudOperation& operation, int sleepMs = 150, const std::function<bool()>& cancelled = {});

// Starts the operation and waits for it; the result is the success flag, the message is GstrThreadReply.
bool RunCloudThread(std::unique_ptr<TCloudThread> thread, int sleepMs = 150,
                    const std::function<bool()>& cancelled = {});

class TGetCodeThread : public TCloudThread
{
public:
    explicit TGetCodeThread(QString astrMobile) : FstrMobile(std::move(astrMobile)) {}
    CloudThreadResult Execute(TTransferInfoService& rio) override;
    void publish(const CloudThreadResult& result) override;
    void resetDone() override;
    QString FstrMobile;
};

class TRegThread : public TCloudThread
{
public:
    // loginName, password, enterpriseName, address, email, mobile, verifyCode, agent, companyName, province,
    // city, area
    explicit TRegThread(QStringList values) : FstrValues(std::move(values)) {}
    CloudThreadResult Execute(TTransferInfoService& rio) override;
    void publish(const CloudThreadResult& result) override;
    void resetDone() override;
    QStringList FstrValues;
};

class TGetUsersThread : public TCloudThread
{
public:
    explicit TGetUsersThread(QString astrMobile) : FstrMobile(std::move(astrMobile)) {}
    CloudThreadResult Execute(TTransferInfoService& rio) override;
    QString FstrMobile;
};

class TMemberOperatorThread : public TCloudThread
{
public:
    // vipNo, cardNo, typeName, vipName, consumMoney, depositMoney, beforeMoney, afterMoney, operate,
    // operatePerson, storeCode
    explicit TMemberOperatorThread(QStringList values) : FstrValues(std::move(values)) {}
    CloudThreadResult Execute(TTransferInfoService& rio) override;
    QStringList FstrValues;
};

class TMemberConsumeThread : public TCloudThread
{
public:
    // url, method, vipNo, cardNo, money, getCredists, operate, operatePerson, storeCode, oddNumbers
    explicit TMemberConsumeThread(QStringList values) : FstrValues(std::move(values)) {}
    CloudThreadResult Execute(TTransferInfoService& rio) override;
    QStringList FstrValues;
};

class TMemberRefundThread : public TCloudThread
{
public:
    // vipNo, cardNo, money, operatePerson
    explicit TMemberRefundThread(QStringList values) : FstrValues(std::move(values)) {}
    CloudThreadResult Execute(TTransferInfoService& rio) override;
    QStringList FstrValues;
};

class TMemberCredistsRestoreThread : public TCloudThread
{
public:
    // vipNo, cardNo, typeName, vipName, getCredists, operate, operatePerson
    explicit TMemberCredistsRestoreThread(QStringList values) : FstrValues(std::move(values)) {}
    CloudThreadResult Execute(TTransferInfoService& rio) override;
    QStringList FstrValues;
};

class TMemberCreateNewCardThread : public TCloudThread
{
public:
    // the 34 values of the card, vipNo to remark
    explicit TMemberCreateNewCardThread(QStringList values) : FstrValues(std::move(values)) {}
    CloudThreadResult Execute(TTransferInfoService& rio) override;
    QStringList FstrValues;
};

class TEnterPriseLoginThread : public TCloudThread
{
public:
    // appName, appPwd, enterpriseNo, loginName, password, machineId, storeCode
    explicit TEnterPriseLoginThread(QStringList values) : FstrValues(std::move(values)) {}
    CloudThreadResult Execute(TTransferInfoService& rio) override;
    QStringList FstrValues;
};

class TBackcheckoutThread : public TCloudThread
{
public:
    TBackcheckoutThread(QString oddNumbers, QString storeCode, QString enterpriseNo, QString gcode)
        : FstrOddNumbers(std::move(oddNumbers)), FstrStoreCode(std::move(storeCode)),
          FstrEnterpriseNo(std::move(enterpriseNo)), Fstrgcode(std::move(gcode))
    {
    }
    CloudThreadResult Execute(TTransferInfoService& rio) override;
    QString FstrOddNumbers;
    QString FstrStoreCode;
    QString FstrEnterpriseNo;
    QString Fstrgcode;
};

class TcheckDataFromServerThread : public TCloudThread
{
public:
    explicit TcheckDataFromServerThread(QString astrStoreCode) : FstrStoreCode(std::move(astrStoreCode)) {}
    CloudThreadResult Execute(TTransferInfoService& rio) override;
    QString FstrStoreCode;
};

class TcheckAgentThread : public TCloudThread
{
public:
    explicit TcheckAgentThread(QString astrAgent) : FstrAgent(std::move(astrAgent)) {}
    CloudThreadResult Execute(TTransferInfoService& rio) override;
    QString FstrAgent;
};

