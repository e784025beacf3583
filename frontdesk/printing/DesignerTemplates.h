#pragma once

// The print service's designer buttons ("编辑一菜一打单" ...) and the template each one edits: base + width +
// ".fr3" in the program's report folder, or base + ".fr3" for the card tickets, which come in one width.

#include "Result.h"

#include <QList>
#include <QString>

struct DesignerTemplate
{
    const char* button;
    QString caption;
    QString base;
    bool inWidths;
};

const QList<DesignerTemplate>& DesignerTemplates();

// The template file of the button at the width (edkd's text); a width that has no such file is refused with a
// message naming the file.
ResultOf<QString> DesignerTemplateFile(const DesignerTemplate& entry, const QString& width);
