#pragma once

#include <QByteArray>
#include <QString>

// The shop's byte-oriented texts (receipt columns, terminal files, scrambled credentials) are GBK, the code page
// of the tills the system was made for.
namespace TextCodec {

QByteArray toGbk(const QString& text);
QString fromGbk(const QByteArray& bytes);
// Number of GBK bytes the text takes.
int gbkWidth(const QString& text);

} // namespace TextCodec
