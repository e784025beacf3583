#pragma once

// The dish picker's work without widgets: the class tree of large, middle and small classes, and the
// statements of its dish list.

#include "Result.h"

#include <QList>
#include <QString>

class TQuery;

// A node of the class tree: level 0 a large class, 1 a middle class, 2 a small class.
struct TDishClassNode
{
    QString Text;
    int Level = 0;
    QList<TDishClassNode> Children;
};

struct TDishClassTree
{
    QList<TDishClassNode> Nodes;
    QString FirstLargeClass; // trimmed; empty without classes
};

// The large classes with a number (set meals, surcharges, temporary dishes and "全部" left out) by key, with
// as many levels below them as the shop's category depth gives (1 to 3).
ResultOf<TDishClassTree> DishClassTree(int categoryClass);

// The picker's queries: every dish; the dishes of a tree node that are not withdrawn; the dishes whose
// number, name or search letters contain the text, without case and literally.
void SetPickerDishes(TQuery& query);
void SetPickerClassDishes(TQuery& query, int level, const QString& className);
void SetPickerSearch(TQuery& query, const QString& text);
