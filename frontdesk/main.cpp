#include "GlobalVal.h"
#include "ProgramBlock.h"
#include "untPublicConst.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    InitPublicConst();
    const int code = RunProgramBlock();
    FreePublicConst();
    ClearGlobalValues();
    return code;
}
