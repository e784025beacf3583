#pragma once

// The texts of the board: tile captions, the table number read back from a caption, amounts and quantities.

#include "Currency.h"

#include <QString>

// Table number "|" table name, both trimmed: the caption of a free, reserved or settled table.
QString DeskShortCaption(const QString& serialNumber, const QString& deskName);
// The caption of a board item by its state: the short caption for 0, 2 and 4; otherwise number "|" name, CR
// LF, the clock time of the opening time (characters 12 to 19), four blanks, "￥" and the open amount.
QString DeskCaption(int flag, const QString& serialNumber, const QString& deskName, const QString& startTime,
                    const QString& amountText);
// The table number of a caption: trimmed, cut before the first "|", one to three characters padded with
// zeros.
QString GetSerialNumberFromLstv(const QString& caption);

// An amount rounded by the precision and rounding settings, in its shortest decimal form.
QString DeskMoneyText(Currency amount);
// A quantity in its shortest decimal form (at most four decimals).
QString DeskQuantityText(double quantity);
