/*
 * Converts a pipe-separated filter into Qt name filters by walking its label and pattern pairs.
 * Example: "Text files (*.txt)|*.txt;*.csv|Any|*.*" gives "Text files (*.txt *.csv)" and "Any
 * (*)".
 */
#include "core/file_dialog_filter.h"

#include <QRegularExpression>

namespace rowcrate
{

namespace
{

QString normalisePattern(QString pattern)
{
    pattern = pattern.trimmed();
    return pattern == QLatin1String("*.*") ? QStringLiteral("*") : pattern;
}

} // namespace

QStringList toQtNameFilters(const QString &pipeFilter)
{
    // Only a parenthesised tail that holds a wildcard is a pattern list; "(tab separated)" stays.
    static const QRegularExpression patternTail(QStringLiteral(R"(\s*\([^()]*\*[^()]*\)\s*$)"));

    const QStringList parts = pipeFilter.split(QLatin1Char('|'));
    QStringList filters;
    // Stepping by two while i + 1 is in range skips a final label that has no pattern part.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString &pattern : parts.at(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts))
            patterns.append(normalisePattern(pattern));
        QString label = parts.at(i);
        label.remove(patternTail);
        label = label.trimmed();
        const QString patternText =
            QLatin1Char('(') + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
        // A label that is empty after trimming yields the bare pattern list, for example
        // "(*.log)".
        filters.append(label.isEmpty() ? patternText : label + QLatin1Char(' ') + patternText);
    }
    return filters;
}

} // namespace rowcrate
