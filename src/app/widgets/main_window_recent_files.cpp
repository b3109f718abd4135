/*
 * Refills a recent-file submenu and its toolbar popup from a RecentFileList and handles choosing
 * an entry. Submenu entries pass their file name to chooseRecentPackage or chooseRecentScript,
 * which store it, start a timer and drop it from the list; popup entries look up their position in
 * the current list when triggered and open that file at once.
 */
#include "app/widgets/main_window.h"

#include <QAction>
#include <QMenu>
#include <QTimer>

namespace rowcrate
{

void MainWindow::rebuildRecentMenus(QMenu *submenu, QMenu *popup, RecentFileList &list,
                                    bool isPackage)
{
    // The action that was chosen may be the one being replaced: delete the old ones later.
    for (QMenu *menu : {submenu, popup}) {
        const QList<QAction *> old = menu->actions();
        for (QAction *action : old) {
            menu->removeAction(action);
            action->deleteLater();
        }
    }
    const QStringList &items = list.items();
    for (int i = 0; i < items.size(); ++i) {
        const QString fileName = items[i];
        QAction *entry = submenu->addAction(RecentFileList::menuCaption(i, fileName));
        entry->setData(fileName);
        connect(entry, &QAction::triggered, this, [this, fileName, isPackage] {
            if (isPackage)
                chooseRecentPackage(fileName);
            else
                chooseRecentScript(fileName);
        });
        QString caption = fileName;
        // A single '&' would mark a mnemonic; doubling it shows a path like R&D.sql as written.
        QAction *item = popup->addAction(caption.replace(QLatin1Char('&'), QStringLiteral("&&")));
        item->setData(fileName);
        // The entry at this position when chosen, as the list may have changed meanwhile.
        connect(item, &QAction::triggered, this, [this, i, isPackage] {
            const QStringList &current =
                isPackage ? m_recentPackages.items() : m_recentScripts.items();
            // The list shrank since the popup was built, so nothing opens.
            if (i >= current.size())
                return;
            const QString chosen = current[i];
            if (isPackage)
                openPackage(chosen);
            else
                loadScriptFile(chosen);
        });
    }
    // Only the submenu is disabled when empty; the popup stays enabled.
    submenu->menuAction()->setEnabled(!list.isEmpty());
}

void MainWindow::chooseRecentPackage(const QString &fileName)
{
    // The file is not opened in the menu's trigger; its name waits in the pending field while the
    // timer runs, and it is then dropped from the recent list.
    m_pendingPackage = fileName;
    m_recentPackageTimer->start();
    m_recentPackages.remove(fileName);
}

void MainWindow::chooseRecentScript(const QString &fileName)
{
    m_pendingScript = fileName;
    m_recentScriptTimer->start();
    m_recentScripts.remove(fileName);
}

} // namespace rowcrate
