#pragma once

// Where the shop database is: the SQLite file of the single-machine edition, or the PostgreSQL server of the
// network edition as the OLE DB link file datacon.udl describes it.

#include "Result.h"
#include "ShopSchema.h"

#include <QString>

struct DbTarget
{
    DbEngine engine = DbEngine::SQLite;
    QString sqlitePath;
    QString host;
    int port = 5432;
    QString database;
    QString user;
    QString password;

    static DbTarget sqlite(const QString& path);
    // A description for messages and logs; never holds the password.
    QString describe() const;
    // Where the database is, in words for the cashier: the file, or the server, the database and the user.
    QString placeText() const;
};

// Reads an OLE DB link file: an "[oledb]" line, comment lines, then the init string (UTF-16 with BOM as
// Windows writes it, or UTF-8). Data Source "host" or "host,port" (an instance name after a backslash is
// dropped), Initial Catalog, User ID and Password map to the server connection.
ResultOf<DbTarget> ReadDataConUdl(const QString& path);
ResultOf<DbTarget> ParseOleDbInitString(const QString& initString);
