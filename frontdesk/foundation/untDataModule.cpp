/*
 * Picks the database from the edition letter in sn.ini and opens the main connection while the
 * data module is being constructed. DataModuleCreate leaves early at the first step that fails,
 * with the reason in m_failure and GboolDbConnected still false, so callers look at these after
 * construction. InitPublicConst has to run before, because the paths used here start with
 * GstrProgramDir.
 */
#include "untDataModule.h"

#include "DbConnection.h"
#include "GlobalVal.h"
#include "ShopDatabase.h"
#include "untPublicConst.h"

#include <QFile>

Tdbm* dbm = nullptr;

QString ReadRunMode(const QString& snIniText)
{
    static const QString Key = QStringLiteral("SingleVersion=");
    QString rest = snIniText;
    const auto at = rest.indexOf(Key);
    if (at >= 0)
        rest = rest.mid(at + Key.size());
    // "[Network]", a line break and "SingleVersion=n" give "n"; "SingleVersion=" followed by a
    // line break gives "s", because the break is trimmed away.
    const QString letter = rest.left(1).trimmed();
    return letter.isEmpty() ? QStringLiteral("s") : letter;
}

Tdbm::Tdbm() { DataModuleCreate(); }

Tdbm::~Tdbm() { DbConnection::closeMain(); }

void Tdbm::DataModuleCreate()
{
    m_failure.clear();
    GboolDbConnected = false;

    QFile snIni(GstrProgramDir + QStringLiteral("sn.ini"));
    if (Result readable = CheckSnIni(); !readable) {
        GstrRunMode = QStringLiteral("s");
        m_failure = readable.message();
        return;
    }
    if (!snIni.open(QIODevice::ReadOnly)) {
        GstrRunMode = QStringLiteral("s");
        m_failure = QStringLiteral("无法读取配置文件 %1").arg(snIni.fileName());
        return;
    }
    GstrRunMode = ReadRunMode(QString::fromUtf8(snIni.readAll()));

    DbTarget target;
    // The letter is compared exactly: a capital "N" or "S" ends in the error branch below.
    if (GstrRunMode == u"n") {
        auto udl = ReadDataConUdl(GstrProgramDir + QStringLiteral("datacon.udl"));
        if (!udl) {
            m_failure = udl.message();
            return;
        }
        target = udl.value();
    } else if (GstrRunMode == u"s") {
        target = DbTarget::sqlite(GetDatabasePath());
    } else {
        m_failure = QStringLiteral("sn.ini 中的版本设置“SingleVersion=%1”无效，应为 s（单机版）或 n（网络版），"
                                   "程序即将退出。")
                        .arg(GstrRunMode);
        return;
    }

    Result opened = DbConnection::openMain(target);
    if (!opened) {
        m_failure = opened.message();
        return;
    }
    // Nothing may use a database that cannot hold the shop; one without its tables gets them here.
    if (Result ready = PrepareShopDatabase(target); !ready) {
        // The connection is already open at this point, so it is closed again to match
        // GboolDbConnected, which stays false.
        DbConnection::closeMain();
        m_failure = ready.message();
        return;
    }
    if (target.engine == DbEngine::SQLite)
        QFile::setPermissions(target.sqlitePath, QFile::ReadOwner | QFile::WriteOwner);
    GboolDbConnected = true;
}

QSqlDatabase Tdbm::conGeneral() const { return DbConnection::forThisThread(); }

DbTarget GetConnectionString(const QString&) { return DbConnection::mainTarget(); }
