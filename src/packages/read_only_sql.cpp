#include "packages/read_only_sql.h"

#include <sqlite3.h>

#include <cstring>

namespace rowcrate
{

namespace
{

/// Pragmas that only report, whatever their argument: it names a table, an index or a count.
constexpr const char *kReportingWithArgument[] = {
    "foreign_key_check", "foreign_key_list", "index_info", "index_list", "index_xinfo",
    "integrity_check",   "quick_check",      "table_info", "table_list", "table_xinfo",
};
/// Pragmas that only report when they have no argument (with one, they set something).
constexpr const char *kReportingWithoutArgument[] = {
    "application_id", "collation_list", "compile_options", "data_version", "database_list",
    "encoding",       "freelist_count", "function_list",   "module_list",  "page_count",
    "page_size",      "pragma_list",    "schema_version",  "user_version",
};

// Compares without regard to case using SQLite's own comparison, so "TABLE_INFO" matches.
template <size_t N> bool listed(const char *const (&names)[N], const char *name)
{
    for (const char *listedName : names) {
        if (sqlite3_stricmp(listedName, name) == 0)
            return true;
    }
    return false;
}

bool isSchemaTable(const char *table)
{
    // A null table name never counts as the schema table.
    return table && (sqlite3_stricmp(table, "sqlite_master") == 0 ||
                     sqlite3_stricmp(table, "sqlite_temp_master") == 0);
}

bool allowsPragma(const char *name, const char *argument)
{
    if (!name)
        return false;
    if (listed(kReportingWithArgument, name))
        return true;
    return !argument && listed(kReportingWithoutArgument, name);
}

QString actionName(int action, const char *arg1)
{
    switch (action) {
    case SQLITE_CREATE_INDEX:
    case SQLITE_CREATE_TEMP_INDEX:
        return QStringLiteral("CREATE INDEX");
    case SQLITE_CREATE_TABLE:
    case SQLITE_CREATE_TEMP_TABLE:
        return QStringLiteral("CREATE TABLE");
    case SQLITE_CREATE_TRIGGER:
    case SQLITE_CREATE_TEMP_TRIGGER:
        return QStringLiteral("CREATE TRIGGER");
    case SQLITE_CREATE_VIEW:
    case SQLITE_CREATE_TEMP_VIEW:
        return QStringLiteral("CREATE VIEW");
    case SQLITE_CREATE_VTABLE:
        return QStringLiteral("CREATE VIRTUAL TABLE");
    case SQLITE_DROP_INDEX:
    case SQLITE_DROP_TEMP_INDEX:
    case SQLITE_DROP_TABLE:
    case SQLITE_DROP_TEMP_TABLE:
    case SQLITE_DROP_TRIGGER:
    case SQLITE_DROP_TEMP_TRIGGER:
    case SQLITE_DROP_VIEW:
    case SQLITE_DROP_TEMP_VIEW:
    case SQLITE_DROP_VTABLE:
        return QStringLiteral("DROP");
    case SQLITE_DELETE:
        return QStringLiteral("DELETE");
    case SQLITE_INSERT:
        return QStringLiteral("INSERT");
    case SQLITE_UPDATE:
        return QStringLiteral("UPDATE");
    case SQLITE_PRAGMA:
        return QStringLiteral("PRAGMA ") + QString::fromUtf8(arg1 ? arg1 : "");
    case SQLITE_TRANSACTION:
        // A transaction action without an argument name is shown as BEGIN.
        return QString::fromUtf8(arg1 ? arg1 : "BEGIN");
    case SQLITE_SAVEPOINT:
        return QStringLiteral("SAVEPOINT");
    case SQLITE_ATTACH:
        return QStringLiteral("ATTACH");
    case SQLITE_DETACH:
        return QStringLiteral("DETACH");
    case SQLITE_ALTER_TABLE:
        return QStringLiteral("ALTER TABLE");
    case SQLITE_REINDEX:
        return QStringLiteral("REINDEX");
    case SQLITE_ANALYZE:
        return QStringLiteral("ANALYZE");
    default:
        return QStringLiteral("this statement");
    }
}

} // namespace

QString ReadOnlySql::leadingKeyword(QByteArrayView sql)
{
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        // The '\0' test is needed because strchr also finds the set's terminating NUL, which would
        // treat a NUL byte as a blank.
        if (std::strchr(" \t\r\n\f\v", sql[i]) && sql[i] != '\0') {
            ++i;
        } else if (sql.sliced(i).startsWith("--")) {
            // A line comment ends at LF. Without an LF, the rest of the text is comment and the
            // keyword comes out empty.
            const qsizetype end = sql.indexOf(QByteArrayView("\n"), i);
            i = end < 0 ? n : end + 1;
        } else if (sql.sliced(i).startsWith("/*")) {
            const qsizetype end = sql.indexOf(QByteArrayView("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else {
            break;
        }
    }
    const qsizetype start = i;
    const auto isWordCharacter = [](char c) {
        // Only ASCII letters and the underscore count. A digit or quote first gives an empty
        // keyword, as in "1SELECT".
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    };
    while (i < n && isWordCharacter(sql[i]))
        ++i;
    return QString::fromLatin1(sql.sliced(start, i - start)).toUpper();
}

bool ReadOnlySql::startsAReadingStatement(const QString &keyword)
{
    static const QStringList reading{QStringLiteral("SELECT"), QStringLiteral("WITH"),
                                     QStringLiteral("VALUES"), QStringLiteral("EXPLAIN"),
                                     QStringLiteral("PRAGMA")};
    return reading.contains(keyword);
}

bool ReadOnlySql::allows(int action, const char *arg1, const char *arg2, QString *refused)
{
    switch (action) {
    case SQLITE_SELECT:
    case SQLITE_READ:
    case SQLITE_FUNCTION:
    case SQLITE_RECURSIVE:
        return true;
    case SQLITE_UPDATE:
        // The engine's own bookkeeping when a pragma is read as a table; a statement cannot
        // change the schema table itself.
        if (isSchemaTable(arg1))
            return true;
        break;
    case SQLITE_PRAGMA:
        if (allowsPragma(arg1, arg2))
            return true;
        break;
    default:
        break;
    }
    // Only the first refused action is named, since one statement can trigger several refused
    // callbacks into the same string.
    if (refused && refused->isEmpty())
        *refused = actionName(action, arg1);
    return false;
}

QString ReadOnlySql::refusal(const QString &what)
{
    return tr("Local SQL only reads the data sets: %1 is not allowed.").arg(what);
}

} // namespace rowcrate
