#pragma once

#include <QThread>

#include <functional>

// Another till on the shop database: a thread whose own connection (its database session) stays open until
// the till ends, or dies with whatever it held.
class OtherTill
{
public:
    OtherTill();
    ~OtherTill();
    OtherTill(const OtherTill&) = delete;
    OtherTill& operator=(const OtherTill&) = delete;

    // Runs the job on the till's thread, so on its connection, and waits for it.
    void run(const std::function<void()>& job);
    // The till is gone without releasing anything, as a till that was killed: on PostgreSQL the server ends
    // its session and the call returns once it has; then its thread stops.
    void die();

private:
    void stop();

    QThread m_thread;
    QObject* m_context = nullptr; // lives on m_thread
};
