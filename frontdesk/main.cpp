#include "GlobalVal.h"
#include "ProgramBlock.h"
#include "QtTranslations.h"
#include "untPublicConst.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // Without the translation Qt's own texts stay English; the message route still shows Chinese buttons.
    (void)QtTranslations::installChinese();
    InitPublicConst();
    const int code = RunProgramBlock();
    FreePublicConst();
    ClearGlobalValues();
    return code;
}
