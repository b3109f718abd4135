/*
 * Gives a typed name the .rcb ending unless its file part already ends in it.
 */
#include "packages/package_file_name.h"

#include <algorithm>

namespace rowcrate
{

QString PackageFileName::outputName(const QString &typed)
{
    // With no separator, slash is -1 and mid(0) keeps the whole name.
    const qsizetype slash = std::max(typed.lastIndexOf(u'/'), typed.lastIndexOf(u'\\'));
    const QStringView fileName = QStringView(typed).mid(slash + 1);
    if (fileName.endsWith(QLatin1String(".rcb"), Qt::CaseInsensitive))
        return typed;
    return typed + QStringLiteral(".rcb");
}

} // namespace rowcrate
