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

TableNameCheck::Finding TableNameCheck::check(const QStringList &names, const QStringList &sources)
{
    QSet<QString> seen;
    for (qsizetype row = 0; row < names.size(); ++row) {
        const QString compared = names[row].trimmed().toUpper();
        Finding finding;
        finding.row = static_cast<int>(row);
        if (compared.isEmpty()) {
            finding.problem = Problem::Empty;
            finding.firstText = tr("No table name entered.");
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
