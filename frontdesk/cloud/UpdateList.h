#pragma once

// The update list QuennelUpData.ini as the front desk reads it and the cloud serves it: releases (sections
// named by a 12-digit stamp), each naming files as "path=stamp|address|flag". Shared with the stand-in, which
// signs each file for its entry.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class IniFile;

// One entry of the merged update list.
struct UpdateEntry
{
    QString key; // path relative to the program folder, '/' separated
    QString remoteStamp;
    QString address;
    QString flag;
};

struct UpdateListReading
{
    QList<UpdateEntry> entries; // later releases override earlier ones, at the first position
    QStringList refused;        // entries that are not taken, with the reason
};

// Releases (sections named by a 12-digit stamp) newer than updateTime, merged in file order.
UpdateListReading MergeReleases(const IniFile& updateList, const QString& updateTime);

// Why an entry's key is not taken (absolute path, "..", empty part); empty when it is acceptable.
QString CheckUpdateKey(const QString& key);

// A path as the list names it, the way entries carry it: trimmed, '/' separated.
QString NormalisedUpdateKey(const QString& rawKey);

// What the detached signature of a listed file covers: a fixed prefix, the entry's normalised path, a
// newline, its stamp, a newline, then the file's bytes. A genuinely signed file so serves for no other entry
// and no other release.
QByteArray UpdateFileSignedMessage(const QString& key, const QString& stamp, const QByteArray& bytes);
