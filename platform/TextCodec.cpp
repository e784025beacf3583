/*
 * Converts between QString and GBK bytes with a new Qt converter per call, so no state carries
 * over.
 */
#include "TextCodec.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace TextCodec {

QByteArray toGbk(const QString& text)
{
    QStringEncoder encoder("GBK");
    return encoder.encode(text);
}

QString fromGbk(const QByteArray& bytes)
{
    QStringDecoder decoder("GBK");
    return decoder.decode(bytes);
}

int gbkWidth(const QString& text) { return int(toGbk(text).size()); }

} // namespace TextCodec
