/*
 * Finds a Python interpreter that can import the reader module a mode needs, runs the
 * read_workbook.py script from the source tree with the mode and the workbook paths, and parses
 * its standard output as a JSON array. Lookups are cached per module for the life of the process.
 * Any failure gives nothing, with the reason in *error.
 */
#include "support/python_workbook_reader.h"

#include <QHash>
#include <QJsonDocument>
#include <QProcess>

namespace rowcrate::test
{

namespace
{

// Four minutes for the whole script run, against 30 seconds for each import probe.
constexpr int TimeoutMs = 240000;

QString modeModule(const QString &mode)
{
    // Any mode beginning with "xlsx" needs openpyxl, and every other mode falls back to xlrd.
    if (mode.startsWith(QLatin1String("xlsx")))
        return QStringLiteral("openpyxl");
    return QStringLiteral("xlrd");
}

} // namespace

QString PythonWorkbookReader::interpreterWith(const QString &module)
{
    static QHash<QString, QString> found;
    if (const auto it = found.constFind(module); it != found.cend())
        return *it;
    // The system interpreter first: the Debian packages of the readers install there.
    for (const QString &candidate :
         {QStringLiteral("/usr/bin/python3"), QStringLiteral("python3")}) {
        QProcess probe;
        probe.start(candidate, {QStringLiteral("-c"), QStringLiteral("import ") + module});
        if (probe.waitForFinished(30000) && probe.exitStatus() == QProcess::NormalExit &&
            probe.exitCode() == 0)
            return found[module] = candidate;
    }
    // A miss is cached too, so later calls for the same module get the empty string without
    // probing again.
    return found[module] = QString();
}

std::optional<QJsonArray> PythonWorkbookReader::read(const QString &mode, const QStringList &paths,
                                                     QString *error)
{
    const QString python = interpreterWith(modeModule(mode));
    if (python.isEmpty()) {
        *error = QStringLiteral("no Python with %1").arg(modeModule(mode));
        return std::nullopt;
    }
    QProcess process;
    process.start(
        python,
        QStringList{QStringLiteral(ROWCRATE_SOURCE_DIR "/tests/support/read_workbook.py"), mode} +
            paths);
    // A timeout, a crash or a nonzero exit all report whatever the script wrote to standard error.
    if (!process.waitForFinished(TimeoutMs) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        *error = QString::fromUtf8(process.readAllStandardError());
        return std::nullopt;
    }
    QJsonParseError parseError;
    const QJsonDocument document =
        QJsonDocument::fromJson(process.readAllStandardOutput(), &parseError);
    if (!document.isArray()) {
        *error = parseError.errorString();
        return std::nullopt;
    }
    return document.array();
}

} // namespace rowcrate::test
