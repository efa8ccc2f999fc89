#pragma once

#include <QVariant>

class QObject;

// Pops the page that holds the object (a state declared inside the page) with the result, closing the
// sheets opened over it first. Nothing happens when that page is not on the stack.
void popOwnPage(QObject *member, const QVariant &result);
