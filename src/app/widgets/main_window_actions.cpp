/*
 * Connects each command action to its handler and carries the window's key and drop handling. Most
 * handlers work on the active query window and do nothing without one. Handlers that need
 * MainWindowCommands do nothing while none is set. Keys and drags reach eventFilter() before the
 * focused control: bare F5 and F3 are claimed and answered here, and drags holding local package
 * files are accepted and opened after the drop. Two private event types are answered in event().
 */
#include "app/widgets/main_window.h"

#include "app/widgets/file_prompter.h"
#include "app/widgets/main_window_commands.h"
#include "app/widgets/main_window_states.h"
#include "app/widgets/query_window_closer.h"
#include "core/message_service.h"
#include "core/message_texts.h"
#include "core/shell_helpers.h"
#include "widgetkit/query_window_base.h"
#include "widgetkit/script_saved_event.h"
#include "widgetkit/toggle_notes_focus_event.h"

#include <QAction>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMimeData>
#include <QTabWidget>
#include <QUrl>

namespace rowcrate
{

namespace
{

/// The local package files among dragged data, in their order.
QStringList packageFiles(const QMimeData *data)
{
    QStringList files;
    // No MIME data gives an empty list, which the caller treats as a drag to leave alone.
    if (!data)
        return files;
    for (const QUrl &url : data->urls()) {
        const QString file = url.toLocalFile();
        // The ".rcb" ending is matched case-insensitively; non-local URLs are skipped even with
        // that ending.
        if (url.isLocalFile() && file.endsWith(QLatin1String(".rcb"), Qt::CaseInsensitive))
            files.append(file);
    }
    return files;
}

} // namespace

void MainWindow::setCommands(MainWindowCommands *commands)
{
    m_services.commands = commands;
    // m_closer is made in the constructor, so this is only callable once construction is done.
    m_closer->setCommands(commands);
}

void MainWindow::connectActions()
{
    connect(actLoadPackage, &QAction::triggered, this, &MainWindow::loadPackageCommand);
    connect(actLoadSQLScript, &QAction::triggered, this, &MainWindow::loadScriptCommand);
    connect(actSaveSQLScript, &QAction::triggered, this, [this] {
        if (QueryWindowBase *window = activeQueryWindow())
            window->saveScript();
    });
    connect(actSaveSQLScriptAs, &QAction::triggered, this, [this] {
        if (QueryWindowBase *window = activeQueryWindow())
            window->saveScriptAs();
    });
    connect(actOptions, &QAction::triggered, this, [this] {
        if (!m_services.commands)
            return;
        m_services.commands->showOptions(this);
        // After the options dialog returns, each tab's query window is told its settings changed.
        for (int i = 0; i < m_pages->count(); ++i) {
            if (QueryWindowBase *window = queryWindowAt(i))
                window->settingsChanged();
        }
    });
    connect(actExit, &QAction::triggered, this, [this] {
        // When deferred, the closer is given a retry that triggers Exit again.
        if (m_closer->deferWhileBusy([this] { actExit->trigger(); }))
            return;
        if (!m_closer->confirmCloseAll())
            return;
        closeAllQueryWindows();
        // close() still passes through closeEvent().
        close();
    });
    connect(actNewQueryWindow, &QAction::triggered, this, [this] { newQueryWindow({}, {}); });
    connect(actRunQuery, &QAction::triggered, this, &MainWindow::runQuery);
    connect(actCreateResultsSetPackage, &QAction::triggered, this, [this] {
        if (m_services.commands)
            m_services.commands->createPackage(dataSetCandidates(), m_pages);
    });
    connect(actExportToDB, &QAction::triggered, this, [this] {
        if (m_services.commands)
            m_services.commands->exportToDatabase(dataSetCandidates(), m_pages);
    });
    connect(actSearchReplace, &QAction::triggered, this, [this] {
        QueryWindowBase *window = activeQueryWindow();
        if (window && m_services.commands)
            m_services.commands->searchReplace(*window);
    });
    connect(actHelpContents, &QAction::triggered, this, [this] {
        if (m_services.commands)
            m_services.commands->showHelpContents(this);
    });
    connect(actCheckForUpdates, &QAction::triggered, this, [this] {
        if (m_services.commands)
            m_services.commands->checkForUpdates(this);
    });
    connect(actAbout, &QAction::triggered, this, [this] { m_services.messages->showAboutBox(); });
    connect(miSupportRequest, &QAction::triggered, this, &MainWindow::sendSupportRequest);
}

void MainWindow::runQuery()
{
    QueryWindowBase *window = activeQueryWindow();
    // A busy window is left alone, so F5 during a run does not start a second query.
    if (!window || window->isBusy())
        return;
    window->runQuery();
    // Refreshes the command states after the query starts.
    m_states->update();
}

void MainWindow::loadPackageCommand()
{
    if (!m_services.files)
        return;
    const QString fileName = m_services.files->openPackageFile(this);
    // An empty name (cancel) or a file that no longer exists does nothing.
    if (!fileName.isEmpty() && QFileInfo::exists(fileName))
        openPackage(fileName);
}

void MainWindow::loadScriptCommand()
{
    if (!m_services.files)
        return;
    const QString fileName = m_services.files->openScriptFile(this);
    if (!fileName.isEmpty() && QFileInfo::exists(fileName))
        loadScriptFile(fileName);
}

void MainWindow::sendSupportRequest()
{
    m_services.shell->openLink(
        MessageTexts::mailtoLink(m_services.supportAddress, tr("Rowcrate support request")));
}

bool MainWindow::event(QEvent *event)
{
    if (event->type() == ToggleNotesFocusEvent::kType) {
        if (QueryWindowBase *window = activeQueryWindow())
            window->toggleNotesFocus();
        // Consumed even without an active query window.
        return true;
    }
    if (event->type() == ScriptSavedEvent::kType) {
        // The saved script's name is added to the recent scripts.
        m_recentScripts.add(static_cast<ScriptSavedEvent *>(event)->fileName());
        return true;
    }
    return QMainWindow::event(event);
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    const bool isDrag =
        type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::Drop;
    // Every event of the application passes here; all but keys and drags go on untouched.
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride && !isDrag)
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    // Events for other top-level windows, such as dialogs or the help window, are left alone.
    if (!widget || widget->window() != this)
        return false;
    if (isDrag)
        return handleDragEvent(event);
    auto *key = static_cast<QKeyEvent *>(event);
    // The keypad flag is masked off before requiring no modifiers, so only bare F5 and F3 are
    // handled.
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    if (modifiers != Qt::NoModifier || (key->key() != Qt::Key_F5 && key->key() != Qt::Key_F3))
        return false;
    // Claim the key before the shortcut map sees it, so a disabled "Run query" cannot
    // swallow F5 and an enabled one does not run twice; act on the key press itself.
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    if (key->key() == Qt::Key_F5) {
        runQuery();
    } else if (QueryWindowBase *window = activeQueryWindow(); window && m_services.commands) {
        // Nothing runs without an active query window or commands, yet F3 is still consumed.
        m_services.commands->repeatLastSearch(*window);
    }
    return true;
}

bool MainWindow::handleDragEvent(QEvent *event)
{
    // Seen before the control under the mouse, so an editor does not take a package as text.
    auto *drop = static_cast<QDropEvent *>(event);
    const QStringList files = packageFiles(drop->mimeData());
    if (files.isEmpty())
        return false;
    // Enter and move events are accepted too, so every control under the mouse shows a copy drop.
    drop->setDropAction(Qt::CopyAction);
    drop->accept();
    if (event->type() == QEvent::Drop) {
        // Opened after the drop has ended, so the dragging program is not held by our dialogs.
        QMetaObject::invokeMethod(
            this,
            [this, files] {
                for (const QString &file : files)
                    openPackage(file);
            },
            Qt::QueuedConnection);
    }
    return true;
}

} // namespace rowcrate
