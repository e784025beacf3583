#pragma once

// A shop database with the shipped templates whose bill printer (GstrAccountPrinter, 80 mm in dyj) is a queue
// of the private CUPS scheduler, and the print service cfdyfom created as the program does.

#include "CupsTestQueues.h"
#include "PrintFixture.h"

#include <QString>

class BillPrinterFixture : public PrintFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Nothing was handed to the bill printer.
    void expectNothingPrinted();
    // The text of the bill printer's last PDF, once it has printed that many jobs.
    QString printedText(int jobs = 1);

    QString billPrinter; // the back office's name of the queue
    QString queue;

private:
    CupsTestQueues m_cups;
};
