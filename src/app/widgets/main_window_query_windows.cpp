/*
 * Creates, finds and closes the query windows held as pages of m_pages, and loads scripts and
 * packages into them. newQueryWindow adds a page, has the factory build a window inside it, loads
 * the package when a file name is given and then tells m_states about the tab. queryWindowAt turns
 * a zero-based tab index into TabDataSets' numbering, which starts at one. dataSetCandidates
 * gathers every tab's data-set row counts for the package and export commands.
 */
#include "app/widgets/main_window.h"

#include "app/widgets/main_window_states.h"
#include "app/widgets/package_opener.h"
#include "app/widgets/query_window_closer.h"
#include "core/message_service.h"
#include "widgetkit/query_window_base.h"
#include "widgetkit/query_window_factory.h"
#include "widgetkit/tab_data_sets.h"

#include <QApplication>
#include <QFileInfo>
#include <QTabWidget>
#include <QVBoxLayout>

namespace rowcrate
{

namespace
{

constexpr int kTabInnerMargin = 2;

} // namespace

void MainWindow::createQueryWindowCloser()
{
    // The closer reaches a tab's window through queryWindowAt and its close action is added to the
    // main window's own actions.
    m_closer = new QueryWindowCloser(
        m_pages, [this](int index) { return queryWindowAt(index); }, this);
    m_closer->setQuestions(m_services.questions);
    m_closer->setCommands(m_services.commands);
    addAction(m_closer->closeAction());
}

bool MainWindow::closeQueryWindow(int index)
{
    return m_closer->closeAt(index);
}

void MainWindow::openPackage(const QString &fileName)
{
    if (m_services.packageOpener)
        m_services.packageOpener->openPackage(*this, fileName);
}

QueryWindowBase *MainWindow::newQueryWindow(const QString &fileName, const QByteArray &password)
{
    if (!m_services.queryWindows)
        return nullptr;
    // The number comes from the tab count: with two tabs open, a package gets "Query window 3
    // (package)" and page name tabQueryWindow3. After closing the first of two tabs, a new one is
    // numbered 2 again, like the tab still open.
    const bool forPackage = !fileName.isEmpty();
    const int number = m_pages->count() + 1;
    const QString caption = forPackage ? tr("Query window %1 (package)").arg(number)
                                       : tr("Query window %1").arg(number);

    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tabQueryWindow%1").arg(number));
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(kTabInnerMargin, kTabInnerMargin, kTabInnerMargin, kTabInnerMargin);
    // Icon 1 marks package tabs, icon 0 script tabs.
    const int index = m_pages->addTab(page, m_tabIcons[forPackage ? 1 : 0], caption);

    QueryWindowBase *window = m_services.queryWindows->createQueryWindow(page);
    // Plain widget flags embed the window in the page instead of as a separate top-level window.
    window->setWindowFlags(Qt::Widget);
    layout->addWidget(window);
    window->show();
    if (forPackage)
        window->loadPackage(fileName, password);

    m_pages->setCurrentIndex(index);
    // setCurrentIndex already updated the title before the page carried its package file; tabAdded
    // stores it and updates again.
    m_states->tabAdded(index, fileName);
    // Lets the new page lay out and show before the SQL editor takes focus.
    QCoreApplication::processEvents();
    window->focusSqlEditor();
    return window;
}

void MainWindow::packageOpened(const QString &fileName)
{
    m_recentPackages.add(fileName);
    m_states->packageOpened();
}

QueryWindowBase *MainWindow::queryWindowAt(int index) const
{
    return TabDataSets(m_pages).queryWindow(index + 1);
}

QueryWindowBase *MainWindow::activeQueryWindow() const
{
    return queryWindowAt(m_pages->currentIndex());
}

void MainWindow::closeAllQueryWindows()
{
    // Removing from the last tab down keeps the indexes still to visit valid; deleting a page
    // destroys its query window with it.
    for (int i = m_pages->count() - 1; i >= 0; --i) {
        QWidget *page = m_pages->widget(i);
        m_pages->removeTab(i);
        delete page;
    }
    m_states->update();
}

void MainWindow::loadScriptFile(const QString &fileName)
{
    if (!QFileInfo::exists(fileName)) {
        m_services.messages->showMessage(MessageKind::Error, tr("File does not exist."),
                                         tr("The file (%1) does not exist.").arg(fileName));
        return;
    }
    QueryWindowBase *window = activeQueryWindow();
    // With no query window on the current tab the script gets a new script window; without a
    // factory nothing loads and the list is left unchanged.
    if (!window)
        window = newQueryWindow({}, {});
    if (!window)
        return;
    m_recentScripts.add(fileName);
    window->loadScript(fileName);
}

QList<DataSetCandidate> MainWindow::dataSetCandidates() const
{
    // One entry per tab, nullopt where a tab holds no query window, so positions in the list match
    // tab indexes.
    QList<std::optional<QList<qint64>>> perTab;
    for (int i = 0; i < m_pages->count(); ++i) {
        if (const QueryWindowBase *window = queryWindowAt(i))
            perTab.append(window->dataSetRowCounts());
        else
            perTab.append(std::nullopt);
    }
    QList<DataSetCandidate> candidates = DataSetCandidate::collect(perTab);
    for (DataSetCandidate &c : candidates)
        c.packageFile = MainWindowStates::packageFileOf(*m_pages, c.queryWindow - 1);
    return candidates;
}

} // namespace rowcrate
