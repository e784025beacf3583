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
    QString initialCashierPassword = LocalCloud::DefaultInitialCashierPassword;
    QString ns = LocalCloud::DefaultNamespace;
    QString demoFile; // empty: demo-shop.json beside the executable
    int scaleMenu = 0;
    QHash<QString, int> slowMs;
    QStringList failing;
    QString updatesDir;     // the update folder served under /uploadfiles/; empty: "updates" in the store
    QString signingKeyFile; // the secret key the served files are signed with; empty: no signatures
    QString makeSigningKey; // write a new key pair to this file, print the public key and end
    bool help = false;
};

// The options of the arguments (the program name first); a failure names what is wrong.
ResultOf<LocalCloudOptions> ParseLocalCloudOptions(const QStringList& arguments);
QString LocalCloudHelpText();
