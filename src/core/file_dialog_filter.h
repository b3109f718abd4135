#pragma once

#include <QString>
#include <QStringList>

namespace rowcrate
{

/// Turns a "label|patterns|label|patterns" filter (patterns separated by ";") into Qt name
/// filters such as "Text files (*.txt *.csv)". A pattern list in parentheses at the end of a label
/// is replaced by the pair's patterns, since Qt matches by that part of the text. "*.*" becomes
/// "*" so that names without a dot still match. A trailing label without patterns is dropped.
QStringList toQtNameFilters(const QString &pipeFilter);

} // namespace rowcrate
