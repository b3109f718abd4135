#pragma once

#include <QByteArray>
#include <QString>

class QTabWidget;

namespace rowcrate
{

class QueryWindowBase;

/// What opening a package needs of the main window.
class PackageHost
{
  public:
    virtual ~PackageHost() = default;

    /// Adds the tab "Query window %d (package)" with a new query window and loads the package
    /// into it (see MainWindow::newQueryWindow).
    virtual QueryWindowBase *newQueryWindow(const QString &fileName,
                                            const QByteArray &password) = 0;
    /// The page control holding the query windows, for suspending its updates while loading.
    virtual QTabWidget *queryWindowTabs() const = 0;
    /// After a package passed its test: puts it at the front of the recent packages and enables
    /// the script commands and "Run query" for the rest of the run.
    virtual void packageOpened(const QString &fileName) = 0;
};

} // namespace rowcrate
