#pragma once

// The statements of the counter's lists: categories, dishes of a category, set meals, and the quick search.
// Search texts are bound and matched literally, without case.

#include <QString>

class TQuery;

// The categories of the strip (qdl).
void SetCounterDishClasses(TQuery& query);
// The dishes of a category; "全部" lists every dish.
void SetCounterDishes(TQuery& query, const QString& largeClass);
// Every set meal (qtc).
void SetCounterSetMeals(TQuery& query);
// Dishes whose number, name, mnemonic or bar code contains the trimmed text, limited to those offered on
// this machine (bs1 empty, or holding the machine number followed by ";").
void SetCounterDishSearch(TQuery& query, const QString& text, const QString& machineNo);
// Set meals whose number, name, mnemonic or English name contains the trimmed text.
void SetCounterSetMealSearch(TQuery& query, const QString& text);
