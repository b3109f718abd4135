#pragma once

#include <QByteArrayView>
#include <QCoreApplication>
#include <QString>

namespace rowcrate
{

/**
 * The rule local SQL runs under, in the viewer and on the command line alike: statements only
 * read the data sets. Package comments and shared scripts reach the SQL editor, so nothing a
 * statement says may write a file, change a table, attach a database or change the engine.
 *
 * Three checks stand behind each other: the statement must begin with SELECT, WITH, VALUES,
 * EXPLAIN or PRAGMA (leadingKeyword()); the engine's authorizer, installed while the statement
 * is prepared and run, allows only reads (allows()); and the prepared statement must be one the
 * engine itself calls read-only (VACUUM, for one, asks the authorizer nothing while it is
 * prepared). PRAGMA is limited to the ones that only report.
 */
class ReadOnlySql
{
    Q_DECLARE_TR_FUNCTIONS(ReadOnlySql)

  public:
    /// The first keyword of the statement, upper case, after blanks and comments; empty when
    /// the text starts with anything else.
    static QString leadingKeyword(QByteArrayView sql);
    /// Whether a statement beginning with `keyword` may be prepared at all.
    static bool startsAReadingStatement(const QString &keyword);
    /// The authorizer's verdict on one action (the engine's action code and its first two
    /// arguments); on refusal `refused` names the action ("DELETE", "PRAGMA user_version").
    static bool allows(int action, const char *arg1, const char *arg2, QString *refused);
    /// The message for a refused statement.
    static QString refusal(const QString &what);
};

} // namespace rowcrate
