/*
 * Closes query-window tabs from three triggers, and all of them end in closeAt: the Ctrl+W action
 * on the current tab, each tab's close button, and a context menu on the tab under the cursor.
 * closeAt first defers a busy window until its work ends. It then asks about changed notes through
 * confirmClose, deletes the page, releases freed memory, renumbers the captions and updates the
 * action. m_windowAt maps a tab index to its query window and may return null. deferWhileBusy and
 * confirmCloseAll apply the same checks across all tabs.
 */
#include "app/widgets/query_window_closer.h"

#include "app/widgets/main_window_commands.h"
#include "app/widgets/main_window_states.h"
#include "core/data_set_candidate.h"
#include "core/freed_memory.h"
#include "core/question_service.h"
#include "widgetkit/query_window_base.h"

#include <QAction>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>

namespace rowcrate
{

QueryWindowCloser::QueryWindowCloser(QTabWidget *pages, WindowAt windowAt, QObject *parent)
    : QObject(parent), m_pages(pages), m_windowAt(std::move(windowAt))
{
    m_closeAction = new QAction(tr("Close query window"), this);
    m_closeAction->setObjectName(QStringLiteral("actCloseQueryWindow"));
    m_closeAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    m_closeAction->setToolTip(m_closeAction->text());
    // currentIndex is read when the action fires; with no tabs it is -1 and closeAt returns false.
    connect(m_closeAction, &QAction::triggered, this, [this] { closeAt(m_pages->currentIndex()); });

    m_tabMenu = new QMenu(pages);
    m_tabMenu->setObjectName(QStringLiteral("popupQueryWindowTab"));
    QAction *closeTab = m_tabMenu->addAction(tr("Close query window"));
    closeTab->setObjectName(QStringLiteral("miCloseQueryWindow"));
    // m_menuTab was set by showTabMenu just before the menu popped up.
    connect(closeTab, &QAction::triggered, this, [this] { closeAt(m_menuTab); });

    pages->setTabsClosable(true);
    connect(pages, &QTabWidget::tabCloseRequested, this, &QueryWindowCloser::closeAt);
    QTabBar *bar = pages->tabBar();
    bar->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(bar, &QWidget::customContextMenuRequested, this, &QueryWindowCloser::showTabMenu);
    connect(pages, &QTabWidget::currentChanged, this, &QueryWindowCloser::updateCloseAction);
    // Run once here so the action starts disabled when there is no tab.
    updateCloseAction();
}

void QueryWindowCloser::updateCloseAction()
{
    m_closeAction->setEnabled(m_pages->count() > 0);
}

void QueryWindowCloser::showTabMenu(const QPoint &at)
{
    QTabBar *bar = m_pages->tabBar();
    // tabAt gives -1 over empty bar space, and then no menu is shown.
    m_menuTab = bar->tabAt(at);
    if (m_menuTab < 0)
        return;
    // Not exec(): the menu must not hold a nested event loop open while the window closes.
    m_tabMenu->popup(bar->mapToGlobal(at));
}

bool QueryWindowCloser::confirmClose(int index)
{
    QueryWindowBase *window = m_windowAt(index);
    // The close goes ahead with no question service, with no query window at that index, or when
    // the notes are unchanged.
    if (!m_questions || !window || !window->notesChangedSinceLoad())
        return true;
    QuestionService::Question question;
    question.caption = tr("Close query window");
    question.text = tr("The cell notes of \"%1\" were changed since its package was loaded.")
                        .arg(m_pages->tabText(index));
    question.detail = tr("They are kept only in this window. Discard them?");
    question.answers = {tr("&Discard notes"), tr("Create Rowcrate &package..."), tr("Cancel")};
    question.cancelAnswer = Cancel;
    // Without the package command the offer would be a button that does nothing.
    if (!m_commands) {
        question.answers.removeAt(CreatePackage);
        // Without the package command only two buttons remain: Cancel moves from 2 to 1.
        question.cancelAnswer = Cancel - 1;
    }
    int answer = m_questions->ask(question);
    // A reply of 1 (Cancel) is shifted back to 2, so answer always uses the full Answer numbering.
    if (!m_commands && answer >= CreatePackage)
        ++answer;
    if (answer == Discard)
        return true;
    if (answer == CreatePackage) {
        // Hook: the package-creation command offers this window's data sets; the window stays
        // open, as the command does not tell whether a package was written.
        QList<std::optional<QList<qint64>>> perTab;
        for (int i = 0; i < m_pages->count(); ++i)
            perTab.append(i == index ? std::optional(window->dataSetRowCounts()) : std::nullopt);
        QList<DataSetCandidate> candidates = DataSetCandidate::collect(perTab);
        for (DataSetCandidate &c : candidates)
            c.packageFile = MainWindowStates::packageFileOf(*m_pages, c.queryWindow - 1);
        m_commands->createPackage(candidates, m_pages);
    }
    // Both Cancel and CreatePackage keep the window open.
    return false;
}

bool QueryWindowCloser::closeAt(int index)
{
    if (!m_pages || index < 0 || index >= m_pages->count())
        return false;
    if (QueryWindowBase *window = m_windowAt(index); window && window->isBusy()) {
        // A QPointer is kept because the page may be closed or moved before the work ends; it is
        // looked up again by indexOf, and a deleted page is skipped.
        const QPointer<QWidget> page = m_pages->widget(index);
        stopThen(window, [this, page] {
            if (page && m_pages)
                closeAt(m_pages->indexOf(page));
        });
        return false;
    }
    if (!confirmClose(index))
        return false;
    QWidget *page = m_pages->widget(index);
    m_pages->removeTab(index);
    // removeTab does not delete the page, so it is deleted here, and the query window goes with
    // it.
    delete page;
    releaseFreedMemory();
    // Renumbering follows the removal: closing tab 2 of 3 makes the old third tab "Query window
    // 2".
    renumber();
    updateCloseAction();
    return true;
}

void QueryWindowCloser::stopThen(QueryWindowBase *window, const std::function<void()> &then)
{
    window->stopWork();
    // The connection is queued so `then` runs after the stopped work has unwound, and single-shot
    // so it fires once; each call adds a new connection.
    connect(window, &QueryWindowBase::workEnded, this, then,
            static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
}

bool QueryWindowCloser::deferWhileBusy(const std::function<void()> &then)
{
    // Only the first busy window found is stopped, and `then` waits for that window alone.
    for (int i = 0; m_pages && i < m_pages->count(); ++i) {
        if (QueryWindowBase *window = m_windowAt(i); window && window->isBusy()) {
            stopThen(window, then);
            return true;
        }
    }
    return false;
}

bool QueryWindowCloser::confirmCloseAll()
{
    for (int i = 0; m_pages && i < m_pages->count(); ++i) {
        // The loop stops at the first window whose notes the user keeps, so later windows are not
        // asked.
        if (!confirmClose(i))
            return false;
    }
    return true;
}

void QueryWindowCloser::renumber()
{
    for (int i = 0; i < m_pages->count(); ++i) {
        const QueryWindowBase *window = m_windowAt(i);
        const bool forPackage = window && window->isPackageLoaded();
        const int number = i + 1;
        m_pages->setTabText(i, forPackage ? tr("Query window %1 (package)").arg(number)
                                          : tr("Query window %1").arg(number));
        // Object names follow the same number as the captions.
        m_pages->widget(i)->setObjectName(QStringLiteral("tabQueryWindow%1").arg(number));
    }
}

} // namespace rowcrate
