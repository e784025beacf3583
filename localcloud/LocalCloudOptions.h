#pragma once

// The command line of localcloud.

#include "LocalCloudDefaults.h"
#include "Result.h"

#include <QHash>
#include <QString>
#include <QStringList>

struct LocalCloudOptions
{
    int port = LocalCloud::DefaultPort;
    QString storeDir;
    QString host = LocalCloud::DefaultHost;
    QString appName = LocalCloud::DefaultAppName;
    QString ns = LocalCloud::DefaultNamespace;
    QString demoFile; // empty: demo-shop.json beside the executable
    int scaleMenu = 0;
    QHash<QString, int> slowMs;
    QStringList failing;
    bool help = false;
};

// The options of the arguments (the program name first); a failure names what is wrong.
ResultOf<LocalCloudOptions> ParseLocalCloudOptions(const QStringList& arguments);
QString LocalCloudHelpText();
