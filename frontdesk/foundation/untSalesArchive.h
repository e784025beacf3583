#pragma once

// The sales archive of the single-machine edition: old bills the cloud already has leave the working file for
// a new archive file under data/Save, each bill whole.

#include <QString>

// The file's size in bytes, read from its metadata without opening it (the live database may be asked); 0 when
// it is not a file.
qint64 GetFileSize64(const QString& path);

// True when a working file of this size has reached the limit, given in MiB.
bool ArchiveDue(qint64 size, int limitMiB);

// The newest payment time less 30 days, written as stored times are; empty when the time cannot be read.
QString ArchiveCutOff(const QString& newestPaymentTime);

// When the working file has reached the limit: moves every bill whose lines and payments are all uploaded and
// older than the cut-off into a new archive file named by the clock, in one transaction, then compacts the
// working file. Failures go to the trace only; nothing happens on the server edition.
void ArchiveUploadedSales(int limitMiB);
