/*
 * Picks the package paths out of the command-line arguments: it skips empty arguments and, until
 * the first "--", options. It turns local file: URLs into paths and resolves relative paths
 * against the working folder.
 */
#include "app/startup_arguments.h"

#include <QDir>
#include <QUrl>

namespace rowcrate
{

QStringList StartupArguments::packageFiles(const QStringList &arguments,
                                           const QString &workingFolder)
{
    QStringList files;
    bool optionsEnded = false;
    const QDir folder(workingFolder);
    for (const QString &argument : arguments) {
        if (argument.isEmpty())
            continue;
        if (!optionsEnded && argument == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        if (!optionsEnded && argument.startsWith(QLatin1Char('-')))
            continue;
        QString path = argument;
        if (argument.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
            const QUrl url(argument);
            // A file on another host is no local path to open.
            const bool localHost = url.host().isEmpty() || url.host() == QLatin1String("localhost");
            if (!url.isLocalFile() || !localHost)
                continue;
            path = url.toLocalFile();
        }
        // absoluteFilePath leaves absolute paths as they are, and cleanPath removes "." and "..",
        // so "../a.rcb" from /home/u/x becomes /home/u/a.rcb.
        files.append(QDir::cleanPath(folder.absoluteFilePath(path)));
    }
    return files;
}

} // namespace rowcrate
