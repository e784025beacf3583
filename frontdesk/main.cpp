#include "GlobalVal.h"
#include "ProcessControl.h"
#include "ProgramBlock.h"
#include "QtTranslations.h"
#include "untPublicConst.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    // Before anything creates a file: the shop's data and traces are the owner's alone.
    ProcessControl::restrictNewFilesToOwner();
    QApplication app(argc, argv);
    // Without the translation Qt's own texts stay English; the message route still shows Chinese buttons.
    (void)QtTranslations::installChinese();
    InitPublicConst();
    const int code = RunProgramBlock();
    FreePublicConst();
    ClearGlobalValues();
    return code;
}
