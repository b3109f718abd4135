/*
 * Routes help requests to one help window, created on first use and then reused; without a manual
 * folder an error box is shown instead. F1 with no modifiers, seen by the event filter anywhere in
 * the application, is mapped to a help context through the focused widget. It then shows that
 * context's page, or the contents page when the context has none.
 */
#include "app/widgets/help_service.h"

#include "app/widgets/help_window.h"
#include "core/help_topics.h"
#include "core/message_service.h"
#include "core/shell_helpers.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace rowcrate
{

HelpService::HelpService(QString manualFolder, ShellHelpers &shell, MessageService &messages,
                         QObject *parent)
    : QObject(parent), m_folder(std::move(manualFolder)), m_shell(shell), m_messages(messages)
{
}

HelpService::~HelpService() = default;

void HelpService::showContents()
{
    openPage(HelpTopics::contentsPage());
}

void HelpService::showTopic(int context)
{
    const QString page = HelpTopics::pageOf(context);
    // An unknown context gives an empty page name, which falls back to the contents page.
    openPage(page.isEmpty() ? HelpTopics::contentsPage() : page);
}

void HelpService::openPage(const QString &page)
{
    if (m_folder.isEmpty()) {
        m_messages.showErrorBox(tr("The user manual is not installed."),
                                tr("It is looked for in the folder \"help\" beside the program "
                                   "and in \"share/rowcrate-viewer/help\" of its installation."));
        return;
    }
    // Inside the program: a desktop without a browser still shows the manual.
    if (!m_window)
        m_window = std::make_unique<HelpWindow>(m_folder, m_shell);
    m_window->showPage(page);
}

bool HelpService::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent *>(event)->key() != Qt::Key_F1 ||
        static_cast<QKeyEvent *>(event)->modifiers() != Qt::NoModifier)
        return QObject::eventFilter(watched, event);
    // The key reaches the focus widget and then its parents: answer it once, at the first.
    QWidget *target = QApplication::focusWidget();
    if (!target)
        target = QApplication::activeWindow();
    if (watched != target && target)
        return QObject::eventFilter(watched, event);
    // With neither a focus widget nor an active window, the context comes from the watched object
    // itself.
    const int context = HelpTopics::contextOf(target ? static_cast<QObject *>(target) : watched);
    showTopic(context);
    // Consumed, so the widget itself never receives this F1 press.
    return true;
}

} // namespace rowcrate
