#pragma once

// A shop database with the shipped templates in its program folder, this machine as "02", and a way to queue
// one kitchen or bill ticket of a fresh bill line.

#include "PrintConsumer.h"
#include "PrintTask.h"

#include "ShopDb.h"

class PrintFixture : public ShopDbTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Queues a ticket of the type for a new line of the order A1 on the printer; returns the row's zj.
    qint64 queue(const QString& printer, const QString& type = PrintType::KitchenPerDish,
                 const QString& dish = QString());
    // -1 when the row is gone.
    int printMark(qint64 zj);
    int jobId(qint64 zj);
    QString remarks(qint64 zj);

    // A trigger on dyrw that runs the statement for every row the event touches; the statement is given for
    // SQLite and for PostgreSQL, where it becomes the body of a function of the same name.
    void addTrigger(const QString& name, const QString& event, const QString& sqlite, const QString& postgres);
    void dropTrigger(const QString& name);
    // Makes marking rows printed fail, the way a lost connection would, until the trigger is dropped.
    void refuseMarking() { addTrigger(QStringLiteral("refuse_mark"), QStringLiteral("BEFORE UPDATE OF PrintMark"),
                                      QStringLiteral("SELECT RAISE(ABORT, 'mark refused')"),
                                      QStringLiteral("RAISE EXCEPTION 'mark refused'")); }
    void allowMarking() { dropTrigger(QStringLiteral("refuse_mark")); }

private:
    int m_lines = 0;
};
