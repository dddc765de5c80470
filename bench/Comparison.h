#pragma once

#include <QString>
#include <QStringList>

#include <initializer_list>
#include <vector>

// What a check compares: the rows of a statement in the form a list shows them, and how what a
// window shows differs from what it should show.
using Rows = std::vector<QStringList>;

// Column c of every row, after first when there is one (a list's prompt).
QStringList column(const Rows& rows, int c, const QString& first = {});
// Each value without its leading and trailing spaces, as a suggestion pop-up shows it.
QStringList trimmed(QStringList values);
// Tells how two lists differ, or nothing when they are the same.
QString differs(const char* what, const QStringList& shown, const QStringList& expected);
// The first failure of several checks, or nothing when all passed.
QString firstOf(std::initializer_list<QString> failures);
