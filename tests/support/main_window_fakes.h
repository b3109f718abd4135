#pragma once

#include "app/widgets/file_prompter.h"
#include "app/widgets/main_window_commands.h"
#include "app/widgets/package_host.h"
#include "app/widgets/package_opener.h"

#include <QFileInfo>
#include <QStringList>

namespace rowcrate::test
{

/// Opens every existing file as a package, as the real opener does once the test passed;
/// a missing file changes nothing. Records every call.
class FakePackageOpener : public PackageOpener
{
  public:
    void openPackage(PackageHost &host, const QString &fileName) override
    {
        calls.append(fileName);
        if (!QFileInfo::exists(fileName))
            return;
        host.newQueryWindow(fileName, password);
        host.packageOpened(fileName);
    }

    QStringList calls;
    QByteArray password;
};

/// Answers file prompts from queues (empty: the user cancelled) and counts them.
class FakeFilePrompter : public FilePrompter
{
  public:
    QString openPackageFile(QWidget *) override
    {
        ++packagePrompts;
        return packageAnswers.isEmpty() ? QString() : packageAnswers.takeFirst();
    }
    QString openScriptFile(QWidget *) override
    {
        ++scriptPrompts;
        return scriptAnswers.isEmpty() ? QString() : scriptAnswers.takeFirst();
    }

    QStringList packageAnswers;
    QStringList scriptAnswers;
    int packagePrompts = 0;
    int scriptPrompts = 0;
};

/// Records which command hooks were called.
class FakeCommands : public MainWindowCommands
{
  public:
    void showOptions(QWidget *) override { calls.append(QStringLiteral("options")); }
    void checkForUpdates(QWidget *) override { calls.append(QStringLiteral("updates")); }
    void showHelpContents(QWidget *) override { calls.append(QStringLiteral("help")); }
    void searchReplace(QueryWindowBase &) override { calls.append(QStringLiteral("search")); }
    void repeatLastSearch(QueryWindowBase &) override { calls.append(QStringLiteral("repeat")); }
    void createPackage(const QList<DataSetCandidate> &offered, QTabWidget *) override
    {
        calls.append(QStringLiteral("create"));
        candidates = offered;
    }
    void exportToDatabase(const QList<DataSetCandidate> &offered, QTabWidget *) override
    {
        calls.append(QStringLiteral("export"));
        candidates = offered;
    }

    QStringList calls;
    QList<DataSetCandidate> candidates;
};

} // namespace rowcrate::test
