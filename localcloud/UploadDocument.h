#pragma once

// Reads the documents the front desk uploads: "{message:查询成功,result:0,data:[['a','b'],...]}", keys
// unquoted, every value in single quotes. A backslash takes the next character as it is; a quote that is
// neither followed by "," nor by "]" belongs to the value, so a document whose values were not escaped is
// read as well.

#include "Result.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace UploadDocument {

ResultOf<QList<QStringList>> parse(const QString& text);

} // namespace UploadDocument
