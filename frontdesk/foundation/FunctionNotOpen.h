#pragma once

// What a waiting routine says: a control whose form or work comes with a part of the front desk not built
// yet calls a routine named after that form, whose body is this one call until the form arrives.

#include <QString>

inline const QString FunctionNotOpenText = QStringLiteral("该功能暂未开放");

// Tells the cashier, in a message box captioned "系统信息", that the function is not available yet.
void ShowFunctionNotOpen();
