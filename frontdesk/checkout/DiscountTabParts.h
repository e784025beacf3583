#pragma once

#include "Currency.h"

#include <QString>

class QLabel;

// What the checkout dialogs' discount tabs share: the hidden holders of the rate and the reduction already
// given, the forced discount's and the free order's authorisations.

// The rate holder's caption as a number; fallback when it is none.
double HolderRate(const QLabel* holder, double fallback);
// The reduction holder's caption as money; zero when it is none.
Currency HolderMoney(const QLabel* holder);
// A rate as the holder shows it.
QString HolderRateText(double rate);
// Opens the forced-discount authorisation; true when it authorised.
bool AuthoriseForcedDiscount();
// Opens the administrator's authorisation of a free order; true when it authorised.
bool AuthoriseFreeOrder();
