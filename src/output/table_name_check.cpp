/*
 * Builds default SQLite table names from data-set source texts and checks user-entered names
 * before export. Both proposedNames and check compare names upper-cased, so names that differ only
 * in case count as the same; check also trims them. check stops at the first row with a problem
 * and returns a Finding with translated message texts. A Finding with no problem means every name
 * passed.
 */
#include "output/table_name_check.h"

#include <QCoreApplication>
#include <QSet>

namespace rowcrate
{

namespace
{

QString tr(const char *text)
{
    return QCoreApplication::translate("TableNameCheck", text);
}

} // namespace

QString TableNameCheck::defaultName(const QString &source)
{
    QString name = source;
    name.remove(u' ');
    return name;
}

QStringList TableNameCheck::proposedNames(const QStringList &sources,
                                          const QList<int> &queryWindows)
{
    QStringList names;
    QSet<QString> taken;
    for (qsizetype row = 0; row < sources.size(); ++row) {
        const QString base = defaultName(sources[row]);
        QString name = base;
        // Example: two "Data set 1" rows from windows 1 and 2 give "Dataset1" and "Dataset1_2". If
        // that name is also taken, the loop tries "Dataset1_2_2", "Dataset1_2_3" and so on.
        // queryWindows.value gives 0 for a row past its end.
        if (taken.contains(name.toUpper()))
            name = base + QLatin1Char('_') + QString::number(queryWindows.value(row));
        for (int n = 2; taken.contains(name.toUpper()); ++n)
            name = base + QLatin1Char('_') + QString::number(queryWindows.value(row)) +
                   QLatin1Char('_') + QString::number(n);
        taken.insert(name.toUpper());
        names.append(name);
    }
    return names;
}

TableNameCheck::Finding TableNameCheck::check(const QStringList &names, const QStringList &sources)
{
    QSet<QString> seen;
    for (qsizetype row = 0; row < names.size(); ++row) {
        // Trimming makes a name of only spaces count as empty. The empty test comes before the
        // duplicate test, so such a row reports Empty.
        const QString compared = names[row].trimmed().toUpper();
        Finding finding;
        finding.row = static_cast<int>(row);
        if (compared.isEmpty()) {
            finding.problem = Problem::Empty;
            finding.firstText = tr("No table name entered.");
            // sources.value gives an empty string when sources is shorter than names.
            finding.secondText = tr("Enter a table name for ") + sources.value(row);
            return finding;
        }
        if (seen.contains(compared)) {
            finding.problem = Problem::Duplicate;
            finding.firstText = tr("Duplicate table name entered.");
            finding.secondText = tr("The table name (%1) has been used more than once.  Use "
                                    "unique names for your tables.")
                                     .arg(names[row]);
            return finding;
        }
        seen.insert(compared);
    }
    return {};
}

} // namespace rowcrate
