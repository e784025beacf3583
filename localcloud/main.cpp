// localcloud: the stand-in for the cloud web services.

#include "LocalCloudInstance.h"
#include "UpdateFolder.h"

#include <QCoreApplication>

#include <cstdio>

#include <sys/stat.h>

// Exits with 2 for bad options and 1 for a failed key or start. A key request is served before
// help, and both return without starting the instance.
int main(int argc, char** argv)
{
    // Everything it creates (the store with its accounts, the update folder, a signing key) is its owner's alone.
    ::umask(077);
    // Comes before arguments() and applicationDirPath(), which need the application object.
    QCoreApplication app(argc, argv);
    auto options = ParseLocalCloudOptions(app.arguments());
    if (!options) {
        std::fprintf(stderr, "localcloud: %s\n\n%s", options.message().toLocal8Bit().constData(),
                     LocalCloudHelpText().toLocal8Bit().constData());
        return 2;
    }
    if (!options.value().makeSigningKey.isEmpty()) {
        auto publicKey = UpdateFolder::makeSigningKey(options.value().makeSigningKey);
        if (!publicKey) {
            std::fprintf(stderr, "localcloud: %s\n", publicKey.message().toLocal8Bit().constData());
            return 1;
        }
        std::printf("public key: %s\n", publicKey.value().toLatin1().constData());
        return 0;
    }
    if (options.value().help) {
        std::fputs(LocalCloudHelpText().toLocal8Bit().constData(), stdout);
        return 0;
    }
    // Declared after app, so it is destroyed before it once exec() has returned.
    auto instance = LocalCloudInstance::start(options.value(), QCoreApplication::applicationDirPath());
    if (!instance) {
        std::fprintf(stderr, "localcloud: %s\n", instance.message().toLocal8Bit().constData());
        return 1;
    }
    std::printf("localcloud listening on %s\n", instance.value()->url().toLocal8Bit().constData());
    // Piped output is buffered and exec() blocks, so without the flush a process waiting for this
    // line would not see it.
    std::fflush(stdout);
    return app.exec();
}
