#pragma once

#include "SingleInstance.h"

#include <memory>

// The front desk's start-up block: one front desk per machine, the start-up steps, the long-lived forms in their
// fixed order, the message loop; the lock, the forms and the data module are released on every path.
class TProgramBlock
{
public:
    static const QString MutexName;

    TProgramBlock();
    ~TProgramBlock();
    TProgramBlock(const TProgramBlock&) = delete;
    TProgramBlock& operator=(const TProgramBlock&) = delete;

    // Runs the steps up to the creation of the long-lived forms; false when the program is to end.
    bool start();
    // The message loop, until the application quits.
    int run();

private:
    void release();

    SingleInstance m_instance;
    bool m_formsCreated = false;
};

// The whole block, as the program's main runs it.
int RunProgramBlock();
