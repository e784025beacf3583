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

private:
    int m_lines = 0;
};
