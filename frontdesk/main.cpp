#include "GlobalVal.h"
#include "ProcessControl.h"
#include "ProgramBlock.h"
#include "untPublicConst.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    // Before anything creates a file: the shop's data and traces are the owner's alone.
    ProcessControl::restrictNewFilesToOwner();
    QApplication app(argc, argv);
    InitPublicConst();
    const int code = RunProgramBlock();
    FreePublicConst();
    ClearGlobalValues();
    return code;
}
