/*
 * Describes where the database is and reads that description from a UDL file. ReadDataConUdl
 * decodes the file and picks its one connection line, splitInitString cuts the line into name and
 * value pairs, and ParseOleDbInitString turns them into a PostgreSQL target. Failures come back as
 * texts for the user; a target without host or database name is refused, while a missing user or
 * password is let through.
 */
#include "DbTarget.h"

#include <QFile>
#include <QStringDecoder>

DbTarget DbTarget::sqlite(const QString& path)
{
    DbTarget target;
    target.engine = DbEngine::SQLite;
    target.sqlitePath = path;
    return target;
}

QString DbTarget::describe() const
{
    if (engine == DbEngine::SQLite)
        return sqlitePath;
    // Shows the user but leaves out the password, as placeText does, whose text goes into
    // connection error messages.
    return QStringLiteral("%1:%2/%3 (%4)").arg(host).arg(port).arg(database, user);
}

QString DbTarget::placeText() const
{
    if (engine == DbEngine::SQLite)
        return QStringLiteral("数据库文件 %1").arg(sqlitePath);
    return QStringLiteral("数据库服务器 %1:%2 上的数据库 %3（用户 %4）").arg(host).arg(port).arg(database, user);
}

namespace {

// Splits "a=1;b='x;y';c=\"z\"" into pairs; names compare without case.
QList<std::pair<QString, QString>> splitInitString(const QString& text)
{
    QList<std::pair<QString, QString>> pairs;
    qsizetype pos = 0;
    while (pos < text.size()) {
        const auto equals = text.indexOf(u'=', pos);
        // Text without a further "=" holds no pair and is dropped.
        if (equals < 0)
            break;
        const QString name = text.mid(pos, equals - pos).trimmed();
        qsizetype valueStart = equals + 1;
        // Skips the spaces so that a quote after them is still seen as the start of a quoted
        // value.
        while (valueStart < text.size() && text[valueStart] == u' ')
            ++valueStart;
        QString value;
        if (valueStart < text.size() && (text[valueStart] == u'"' || text[valueStart] == u'\'')) {
            const QChar quote = text[valueStart];
            qsizetype i = valueStart + 1;
            while (i < text.size()) {
                if (text[i] == quote) {
                    // Inside quotes 'it''s' reads as it's; a single quote mark ends the value.
                    if (i + 1 < text.size() && text[i + 1] == quote) { // doubled quote stands for one
                        value += quote;
                        i += 2;
                        continue;
                    }
                    break;
                }
                value += text[i++];
            }
            // Looks for the semicolon only from the closing quote on, so those inside the value do
            // not split it. Without a closing quote the value runs to the end of the text and this
            // gives -1.
            pos = text.indexOf(u';', i);
        } else {
            const auto end = text.indexOf(u';', valueStart);
            value = text.mid(valueStart, end < 0 ? -1 : end - valueStart).trimmed();
            pos = end;
        }
        if (!name.isEmpty())
            pairs.append({name, value});
        if (pos < 0)
            break;
        // Steps over the semicolon to the start of the next name.
        ++pos;
    }
    return pairs;
}

} // namespace

ResultOf<DbTarget> ParseOleDbInitString(const QString& initString)
{
    DbTarget target;
    target.engine = DbEngine::PostgreSQL;
    // Names not listed here are ignored, and when a name is repeated the later value wins.
    for (const auto& [name, value] : splitInitString(initString)) {
        const QString key = name.toLower();
        if (key == u"data source" || key == u"server") {
            QString source = value;
            // The port is cut off before the instance name: "shop\MAIN,5433" gives port 5433 and
            // leaves "shop\MAIN", which becomes host "shop". Without a comma the port keeps the
            // target's default.
            const auto comma = source.indexOf(u',');
            if (comma >= 0) {
                bool ok = false;
                const int port = source.mid(comma + 1).trimmed().toInt(&ok);
                if (!ok || port <= 0 || port > 65535)
                    return ResultOf<DbTarget>::failure(
                        QStringLiteral("数据库连接文件中的端口“%1”无效。").arg(source.mid(comma + 1).trimmed()));
                target.port = port;
                source = source.left(comma);
            }
            const auto backslash = source.indexOf(u'\\');
            if (backslash >= 0)
                source = source.left(backslash);
            source = source.trimmed();
            if (source == u"." || source.compare(u"(local)", Qt::CaseInsensitive) == 0)
                source = QStringLiteral("localhost");
            target.host = source;
        } else if (key == u"initial catalog" || key == u"database") {
            target.database = value;
        } else if (key == u"user id" || key == u"uid") {
            target.user = value;
        } else if (key == u"password" || key == u"pwd") {
            target.password = value;
        }
    }
    if (target.host.isEmpty())
        return ResultOf<DbTarget>::failure(QStringLiteral("数据库连接文件中没有数据库服务器地址（Data Source）。"));
    if (target.database.isEmpty())
        return ResultOf<DbTarget>::failure(QStringLiteral("数据库连接文件中没有数据库名称（Initial Catalog）。"));
    return target;
}

ResultOf<DbTarget> ReadDataConUdl(const QString& path)
{
    QFile file(path);
    if (!file.exists())
        return ResultOf<DbTarget>::failure(QStringLiteral("数据库连接文件不存在：%1").arg(path));
    if (!file.open(QIODevice::ReadOnly))
        return ResultOf<DbTarget>::failure(QStringLiteral("无法读取数据库连接文件：%1").arg(path));
    const QByteArray bytes = file.readAll();
    QString text;
    // The byte order mark picks the encoding and is cut off, or it would stick to the first line
    // and hide a leading "[" or ";". Without a mark the bytes are read as UTF-8.
    if (bytes.startsWith("\xFF\xFE"))
        text = QStringDecoder(QStringDecoder::Utf16LE).decode(bytes.mid(2));
    else if (bytes.startsWith("\xEF\xBB\xBF"))
        text = QString::fromUtf8(bytes.mid(3));
    else
        text = QString::fromUtf8(bytes);
    QString initString;
    for (QString line : text.split(u'\n')) {
        // Also removes the carriage return that a Windows line end leaves after the split.
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'['))
            continue;
        // The first line that is neither blank, a comment nor a section header is taken as the
        // whole connection string; later lines are not read.
        initString = line;
        break;
    }
    if (initString.isEmpty())
        return ResultOf<DbTarget>::failure(QStringLiteral("数据库连接文件中没有连接设置：%1").arg(path));
    return ParseOleDbInitString(initString);
}
