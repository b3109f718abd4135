#pragma once

#include <QJsonArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace rowcrate::test
{

/**
 * Runs tests/support/read_workbook.py, which reads workbooks with independent Python readers
 * (xlrd, openpyxl) and prints them as JSON.
 */
class PythonWorkbookReader
{
  public:
    /// A Python interpreter that can import module, or an empty string when there is none.
    static QString interpreterWith(const QString &module);
    /// The parsed output of the script in the given mode, or nothing with the reason in *error.
    static std::optional<QJsonArray> read(const QString &mode, const QStringList &paths,
                                          QString *error);
};

} // namespace rowcrate::test
