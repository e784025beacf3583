// Build step: writes the empty shop database that a new program folder ships with.
#include "ShopDatabase.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: mkshopdb <new database file>\n");
        return 2;
    }
    QFile::remove(args[1]);
    Result result = CreateShopDatabaseFile(args[1]);
    if (!result) {
        std::fprintf(stderr, "%s\n", result.message().toUtf8().constData());
        return 1;
    }
    return 0;
}
