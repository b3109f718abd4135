#pragma once

#include <QString>
#include <QtGlobal>

namespace rowcrate
{

/**
 * Size text for a count of bytes: "1 byte", "1,023 bytes", then KB, MB and GB (powers of 1024)
 * with three decimals, e.g. "1.500 KB". Decimals are rounded half away from zero, computed in
 * integers so no binary fraction can tip a tie. Negative counts take the "bytes" form.
 *
 * The first overload takes the group and decimal separators from the default locale (the system one unless set).
 */
QString formatByteSize(qint64 bytes);
QString formatByteSize(qint64 bytes, const QString &groupSeparator, const QString &decimalPoint);

} // namespace rowcrate
