/*
 * Locates Qt's Chinese translation file through QLibraryInfo and installs it in the running
 * application.
 */
#include "QtTranslations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

namespace QtTranslations {

QString chineseFile()
{
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    return folder.isEmpty() ? QString() : QDir(folder).filePath(QStringLiteral("qtbase_zh_CN.qm"));
}

bool installChinese()
{
    auto* app = QCoreApplication::instance();
    if (!app)
        return false;
    // installTranslator takes no ownership, so the application as parent keeps the translator
    // alive and deletes it at the end.
    auto* translator = new QTranslator(app);
    if (!translator->load(chineseFile()) || !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return false;
    }
    return true;
}

} // namespace QtTranslations
