/*
 * Passes the counter's list and search requests to the shared statement builders of BillScreen,
 * which set up the caller's query.
 */
#include "TakeAwaySearch.h"

#include "BillScreen.h"

void SetCounterDishClasses(TQuery& query)
{
    SetDishClasses(query);
}

void SetCounterDishes(TQuery& query, const QString& largeClass)
{
    // Blanks around the class name are removed before it reaches the builder.
    SetDishesOfClass(query, largeClass.trimmed());
}

void SetCounterSetMeals(TQuery& query)
{
    SetSetMeals(query);
}

void SetCounterDishSearch(TQuery& query, const QString& text, const QString& machineNo)
{
    SetDishSearch(query, text, machineNo);
}

void SetCounterSetMealSearch(TQuery& query, const QString& text)
{
    SetSetMealSearch(query, text, true);
}
