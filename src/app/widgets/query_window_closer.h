#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QAction;
class QMenu;
class QTabWidget;

namespace rowcrate
{

class MainWindowCommands;
class QueryWindowBase;
class QuestionService;

/**
 * "Close query window" on the main window's page control: a close button on every tab, the
 * tab's context menu ("popupQueryWindowTab") and the command `actCloseQueryWindow` (Ctrl+W, the
 * active tab). Closing frees the tab with its query window, and with it the window's data and
 * table folder, then renumbers the remaining captions so "Query window %d" stays the tab's
 * position, the number package creation and the SQLite export name windows by.
 *
 * A window whose cell notes changed since its package was loaded is closed only after the
 * question service said to discard them; the same question guards exit (confirmCloseAll()).
 * Without a question service windows close without asking.
 *
 * A window busy with work that holds the event loop (a local query) is never freed under it:
 * the work is asked to stop and the close happens once the window reports workEnded().
 */
class QueryWindowCloser : public QObject
{
    Q_OBJECT

  public:
    using WindowAt = std::function<QueryWindowBase *(int index)>;

    /// Answers of the question about changed notes, in button order.
    enum Answer { Discard = 0, CreatePackage = 1, Cancel = 2 };

    QueryWindowCloser(QTabWidget *pages, WindowAt windowAt, QObject *parent = nullptr);

    void setQuestions(QuestionService *questions) { m_questions = questions; }
    /// The package-creation command is offered for the changed notes when commands are set.
    void setCommands(MainWindowCommands *commands) { m_commands = commands; }

    QAction *closeAction() const { return m_closeAction; }
    QMenu *tabMenu() const { return m_tabMenu; }

    /// Closes the query window on tab `index` after asking about changed notes; true when the
    /// tab is gone.
    bool closeAt(int index);
    /// Asks, window by window, about changed notes; false when the user kept one.
    bool confirmCloseAll();
    /// When a window is busy: asks its work to stop, runs `then` once it has ended (from the
    /// event loop, after the work has unwound) and returns true. False when no window is busy.
    bool deferWhileBusy(const std::function<void()> &then);
    /// Captions "Query window %d" and "Query window %d (package)" by tab position.
    void renumber();

  private:
    bool confirmClose(int index);
    void stopThen(QueryWindowBase *window, const std::function<void()> &then);
    void showTabMenu(const QPoint &at);
    void updateCloseAction();

    QPointer<QTabWidget> m_pages;
    WindowAt m_windowAt;
    QuestionService *m_questions = nullptr;
    MainWindowCommands *m_commands = nullptr;
    QAction *m_closeAction = nullptr;
    QMenu *m_tabMenu = nullptr;
    int m_menuTab = -1;
};

} // namespace rowcrate
