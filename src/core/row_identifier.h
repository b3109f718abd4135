#pragma once

#include <QString>
#include <QStringView>

namespace rowcrate {

/// Name of the hidden auto-increment column that keys every displayed row.
/// Cell notes name rows by its value; it is never shown, printed or exported.
inline constexpr QStringView kRowIdentifierField = u"SQLROWSUNIQUEIDENTIFIER";

/// Whether a column is the row identifier (the name compared ignoring case).
inline bool isRowIdentifierField(QStringView name)
{
    return name.compare(kRowIdentifierField, Qt::CaseInsensitive) == 0;
}

/// Whether a column name begins with the identifier's name, ignoring case: a
/// query over several data sets may return their identifiers with suffixes.
inline bool hasRowIdentifierPrefix(QStringView name)
{
    return name.startsWith(kRowIdentifierField, Qt::CaseInsensitive);
}

} // namespace rowcrate
