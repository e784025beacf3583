#pragma once

// Common routines of the front desk: money rounding, fixed-width texts, zero-padded numbers, the credential
// scrambler and the text log.

#include "Currency.h"

#include <QString>

// Rounds by the precision setting (callers pass GintAccurate - 1: -1, 0, 1, 2 keep 2, 1, 0, -1 decimals) and the
// mode (0 half away from zero, 1 away from zero, 2 toward zero). Another mode leaves the amount as it is.
Currency RoundMoney(int digits, int mode, Currency value);

// Exactly width GBK bytes: too long a text is cut at a character boundary, a short one filled with blanks.
QString PadToByteWidth(const QString& text, int width);
// Right-aligned in width characters.
QString PadLeftToWidth(const QString& text, int width);
// The last width characters of width zeros and the value (plus one when increment is set).
QString ZeroPadSerial(const QString& value, int width, bool increment);
QString ZeroPadCode(const QString& value, int width);

// Hides a credential from casual reading of sn.ini; not encryption. An empty key means the fallback key.
QString ScrambleToHex(const QString& plain, const QString& key);
QString UnscrambleFromHex(const QString& hex, const QString& key);

// Appends one line (CRLF) to a text file, creating it when absent.
bool AppendTextLog(const QString& path, const QString& line);
// Appends to a trace log in debug/ only when that folder exists beside the program.
void AppendDebugLog(const QString& fileName, const QString& line);
