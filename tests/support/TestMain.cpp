// Test main: an offscreen application with Qt's Chinese texts, a private runtime folder per process
// (single-instance locks of parallel test processes never meet), then GoogleTest.
#include "QtTranslations.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    QApplication app(argc, argv);
    // As the programs do; a test of Qt's own texts tells whether the translation is installed.
    (void)QtTranslations::installChinese();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
