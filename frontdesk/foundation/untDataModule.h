#pragma once

// The data module: the front desk's one main connection conGeneral, opened on the edition sn.ini names.

#include "DbTarget.h"
#include "Result.h"

#include <QSqlDatabase>
#include <QString>

// The edition letter: the first character after the first "SingleVersion=" of the text (the file's first
// character when there is none), trimmed; "s" when that leaves nothing.
QString ReadRunMode(const QString& snIniText);

class Tdbm
{
public:
    // Creating the data module opens the database (DataModuleCreate).
    Tdbm();
    ~Tdbm();
    Tdbm(const Tdbm&) = delete;
    Tdbm& operator=(const Tdbm&) = delete;

    void DataModuleCreate();

    QSqlDatabase conGeneral() const;
    // Why the database could not be opened, in words for the cashier; empty after success.
    const QString& failure() const { return m_failure; }

private:
    QString m_failure;
};

extern Tdbm* dbm;

// The target of the main connection; every routine that opens a connection of its own uses it.
DbTarget GetConnectionString(const QString& aFile = {});
