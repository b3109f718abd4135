/*
 * Implements MainWindowStates: each update reads the current tab and all tabs through the WindowAt
 * callback, then sets the six commands' enabled states and the window title. A tab's package file
 * lives as a dynamic property on its page widget, so packageFileOf needs only the QTabWidget.
 */
#include "app/widgets/main_window_states.h"

#include "widgetkit/query_window_base.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QTabWidget>
#include <QVariant>

namespace rowcrate
{

namespace
{

const char *const kPackageFileProperty = "rowcratePackageFile";

} // namespace

MainWindowStates::MainWindowStates(QWidget *mainWindow, QTabWidget *pages, Commands commands,
                                   WindowAt windowAt)
    : QObject(mainWindow), m_mainWindow(mainWindow), m_pages(pages), m_commands(commands),
      m_windowAt(std::move(windowAt))
{
    // Switching tabs recomputes the commands and title for the new current tab.
    connect(m_pages, &QTabWidget::currentChanged, this, &MainWindowStates::update);
}

QString MainWindowStates::title(const QString &packageFile)
{
    const QString caption = QStringLiteral("Rowcrate Viewer");
    if (packageFile.isEmpty())
        return caption;
    // For example "/data/sales.zip" gives "Rowcrate Viewer - sales.zip".
    return caption + QStringLiteral(" - ") + QFileInfo(packageFile).fileName();
}

QString MainWindowStates::packageFileOf(const QTabWidget &pages, int index)
{
    const QWidget *page = pages.widget(index);
    // An out-of-range index has no page and gives an empty string, as a script tab does.
    return page ? page->property(kPackageFileProperty).toString() : QString();
}

void MainWindowStates::tabAdded(int index, const QString &packageFile)
{
    QWidget *page = m_pages->widget(index);
    if (!page)
        return;
    if (!packageFile.isEmpty()) {
        page->setProperty(kPackageFileProperty, packageFile);
        // Two packages both read "Query window N (package)": the tooltip tells them apart.
        m_pages->setTabToolTip(index,
                               QDir::toNativeSeparators(QFileInfo(packageFile).absoluteFilePath()));
    }
    // A closed tab may have held the only data set; its page dies after the tab is gone.
    connect(page, &QObject::destroyed, this, &MainWindowStates::update, Qt::QueuedConnection);
    // A run ending may add or drop data sets, which the package and export commands depend on.
    if (QueryWindowBase *window = m_windowAt(index))
        connect(window, &QueryWindowBase::workEnded, this, &MainWindowStates::update);
    update();
}

void MainWindowStates::packageOpened()
{
    m_packageOpened = true;
    update();
}

void MainWindowStates::update()
{
    const int current = m_pages->currentIndex();
    const bool active = m_windowAt(current) != nullptr;
    for (QAction *action :
         {m_commands.saveScript, m_commands.saveScriptAs, m_commands.searchReplace}) {
        // Commands left null are skipped, so Commands may be filled only in part.
        if (action)
            action->setEnabled(active);
    }
    if (m_commands.runQuery)
        m_commands.runQuery->setEnabled(active && m_packageOpened);

    bool anyDataSet = false;
    // Stops at the first window reporting any data set; an empty row-count list means none.
    for (int i = 0; i < m_pages->count() && !anyDataSet; ++i) {
        if (const QueryWindowBase *window = m_windowAt(i))
            anyDataSet = !window->dataSetRowCounts().isEmpty();
    }
    for (QAction *action : {m_commands.createPackage, m_commands.exportToDatabase}) {
        if (action)
            action->setEnabled(anyDataSet);
    }
    // With no current tab the index is -1, no page is found, and the plain caption is used.
    m_mainWindow->setWindowTitle(title(packageFileOf(*m_pages, current)));
}

} // namespace rowcrate
