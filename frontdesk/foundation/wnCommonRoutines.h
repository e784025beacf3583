#pragma once

// The front desk's remaining common routines: the checkout trace, the temporary folder, the on-screen
// keyboard and the script evaluation. Process control is in ProcessControl.h, the key simulation in
// KeySimulation.h, the grid export in ExcelExport.h and the water-number file in WaterNumbers.h.

#include <QString>

class QObject;

// Appends the line to debug/CheckOut.txt when the debug folder exists; otherwise nothing.
void WriteCheckOutLog(const QString& line);

// The temporary folder, with a trailing slash.
QString GetTempFolder();

// sn.ini [Install] ScreenKeyboard: the on-screen keyboard's command line (program and arguments).
QString ScreenKeyboardProgram();
// Starts that program, looked up on the PATH and then in the program folder. False, and nothing started, when
// the setting is empty or the program is not installed. The owner window has no meaning to another X client.
bool OpenScreenKeyboard(QObject* owner = nullptr);

// Runs the script, then evaluates the expression and gives its value as text; any failure gives an empty
// text. Scripts are variable declarations (var, let, const) of string, number, Boolean and regular-expression
// values, joined with "+"; function declarations are passed over. An expression is such a value, a variable,
// or a regular expression's test(text), which gives "true" or "false". Anything else is a failure.
QString EvalJavaScript(const QString& script, const QString& expression);
