/*
 * Builds the help window from a text browser, a contents list filled once from the manual's
 * contents page, a toolbar with history and find controls, and a splitter. Pages are named by
 * paths relative to the manual folder, which urlOf() turns into local file URLs. Link clicks,
 * contents items and the Contents action all lead to showPage() or followLink(). Each page change
 * reselects the matching contents entry and clears the find status.
 */
#include "app/widgets/help_window.h"

#include "core/help_topics.h"
#include "core/shell_helpers.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSplitter>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolBar>
#include <QVBoxLayout>

#include <functional>

namespace rowcrate
{

namespace
{

// Item data role holding each contents entry's page name, exactly as written in the contents
// page's link.
const int kPageRole = Qt::UserRole;

/// Enter finds the next match, Shift+Enter the previous one.
class FindEdit : public QLineEdit
{
  public:
    // Set by the window; while unset, Enter goes to the line edit as usual.
    std::function<void(bool backwards)> find;

  protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && find) {
            find(event->modifiers() & Qt::ShiftModifier);
            return;
        }
        QLineEdit::keyPressEvent(event);
    }
};

} // namespace

HelpWindow::HelpWindow(QString manualFolder, ShellHelpers &shell, QWidget *parent)
    : QWidget(parent, Qt::Window), m_folder(std::move(manualFolder)), m_shell(shell)
{
    setObjectName(QStringLiteral("frmHelp"));
    setWindowTitle(tr("Rowcrate Viewer help"));
    resize(900, 640);

    m_browser = new QTextBrowser;
    m_browser->setObjectName(QStringLiteral("brwHelp"));
    // Every link comes to followLink(): pages of the manual stay here, the rest go out.
    m_browser->setOpenLinks(false);
    m_browser->setOpenExternalLinks(false);
    connect(m_browser, &QTextBrowser::anchorClicked, this, &HelpWindow::followLink);
    connect(m_browser, &QTextBrowser::sourceChanged, this, &HelpWindow::pageChanged);

    m_contents = new QListWidget;
    m_contents->setObjectName(QStringLiteral("lstHelpContents"));
    // Activation (Enter, double click) and a single click both open the item's page.
    connect(m_contents, &QListWidget::itemActivated, this,
            [this](QListWidgetItem *item) { showPage(item->data(kPageRole).toString()); });
    connect(m_contents, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { showPage(item->data(kPageRole).toString()); });

    auto *toolBar = new QToolBar;
    toolBar->setObjectName(QStringLiteral("tbHelp"));
    toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_back = toolBar->addAction(tr("Back"), m_browser, &QTextBrowser::backward);
    m_back->setObjectName(QStringLiteral("actHelpBack"));
    m_back->setShortcut(QKeySequence::Back);
    m_forward = toolBar->addAction(tr("Forward"), m_browser, &QTextBrowser::forward);
    m_forward->setObjectName(QStringLiteral("actHelpForward"));
    m_forward->setShortcut(QKeySequence::Forward);
    m_home =
        toolBar->addAction(tr("Contents"), this, [this] { showPage(HelpTopics::contentsPage()); });
    m_home->setObjectName(QStringLiteral("actHelpContentsPage"));
    // Both start disabled until the browser reports history in that direction.
    m_back->setEnabled(false);
    m_forward->setEnabled(false);
    connect(m_browser, &QTextBrowser::backwardAvailable, m_back, &QAction::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, m_forward, &QAction::setEnabled);

    auto *find = new FindEdit;
    // Reads m_find only when called, so it only needs m_find to be set before the first Enter,
    // which the next line does.
    find->find = [this](bool backwards) { findInPage(m_find->text(), backwards); };
    m_find = find;
    m_find->setObjectName(QStringLiteral("edtHelpFind"));
    m_find->setPlaceholderText(tr("Find in page"));
    m_find->setClearButtonEnabled(true);
    // Added to the window, so Ctrl+F works from anywhere in the help window and moves to the find
    // field with its text selected.
    auto *findAction = new QAction(this);
    findAction->setShortcut(QKeySequence::Find);
    connect(findAction, &QAction::triggered, this, [this] {
        m_find->setFocus(Qt::ShortcutFocusReason);
        m_find->selectAll();
    });
    addAction(findAction);
    m_findStatus = new QLabel;
    m_findStatus->setObjectName(QStringLiteral("lblHelpFindStatus"));
    toolBar->addSeparator();
    toolBar->addWidget(m_find);
    toolBar->addAction(tr("Next"), this, [this] { findInPage(m_find->text(), false); });
    toolBar->addAction(tr("Previous"), this, [this] { findInPage(m_find->text(), true); });
    toolBar->addWidget(m_findStatus);

    auto *splitter = new QSplitter(Qt::Horizontal);
    splitter->setObjectName(QStringLiteral("splHelp"));
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(m_contents);
    splitter->addWidget(m_browser);
    // Only the page grows when the window is resized; the contents list keeps its width.
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({240, 660});

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolBar);
    layout->addWidget(splitter, 1);

    fillContents();
}

QUrl HelpWindow::urlOf(const QString &page) const
{
    // Splits off a fragment: "intro.html#keys" becomes the file m_folder + "intro.html" with the
    // fragment "keys".
    const qsizetype hash = page.indexOf(u'#');
    QUrl url = QUrl::fromLocalFile(m_folder + (hash < 0 ? page : page.left(hash)));
    if (hash >= 0)
        url.setFragment(page.mid(hash + 1));
    return url;
}

void HelpWindow::fillContents()
{
    QFile file(m_folder + HelpTopics::contentsPage());
    // Without a readable contents page the list stays empty, without even the Contents entry.
    if (!file.open(QIODevice::ReadOnly))
        return;
    QTextDocument document;
    document.setHtml(QString::fromUtf8(file.readAll()));
    auto *top = new QListWidgetItem(tr("Contents"), m_contents);
    top->setData(kPageRole, HelpTopics::contentsPage());
    // The contents page's links, in its order: each page once, named by its link text.
    QStringList seen;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QString href = fragment.charFormat().anchorHref();
            // Skips text without a link, any link containing a colon (such as a web or mail link),
            // and links already listed.
            if (href.isEmpty() || href.contains(u':') || seen.contains(href))
                continue;
            seen << href;
            auto *item = new QListWidgetItem(fragment.text().trimmed(), m_contents);
            item->setData(kPageRole, href);
        }
    }
}

void HelpWindow::showPage(const QString &page)
{
    m_browser->setSource(urlOf(page));
    // Raising and activating also bring an already open window to the front.
    show();
    raise();
    activateWindow();
}

QString HelpWindow::currentPage() const
{
    const QString path = m_browser->source().adjusted(QUrl::RemoveFragment).toLocalFile();
    // E.g. folder "/usr/share/help/" and source "/usr/share/help/sql/select.html" give
    // "sql/select.html", the form stored in contents items.
    return QDir(m_folder).relativeFilePath(path);
}

void HelpWindow::followLink(const QUrl &link)
{
    // Resolved against the current page, so relative links between pages work.
    const QUrl target = m_browser->source().resolved(link);
    // Only an existing local file stays in the browser; anything else, including a missing page,
    // goes to the shell helpers with the link as written.
    if (target.isLocalFile() && QFileInfo(target.toLocalFile()).isFile()) {
        m_browser->setSource(target);
        return;
    }
    m_shell.openLink(link.toString());
}

void HelpWindow::pageChanged()
{
    m_findStatus->clear();
    const QString page = currentPage();
    // The first item with the same page is selected; a page not in the contents clears the
    // selection.
    for (int i = 0; i < m_contents->count(); ++i) {
        if (m_contents->item(i)->data(kPageRole).toString() == page) {
            m_contents->setCurrentRow(i);
            return;
        }
    }
    m_contents->clearSelection();
}

bool HelpWindow::findInPage(const QString &text, bool backwards)
{
    m_findStatus->clear();
    if (text.isEmpty())
        return false;
    const QTextDocument::FindFlags flags =
        backwards ? QTextDocument::FindBackward : QTextDocument::FindFlags();
    // The browser searches from its current cursor and selects the match.
    if (m_browser->find(text, flags))
        return true;
    // Round once from the other end before saying it is not there.
    QTextCursor cursor = m_browser->textCursor();
    // E.g. searching forward after the last match: the cursor moves to the start, the first match
    // is found, and the status notes the wrap.
    cursor.movePosition(backwards ? QTextCursor::End : QTextCursor::Start);
    m_browser->setTextCursor(cursor);
    if (m_browser->find(text, flags)) {
        m_findStatus->setText(backwards ? tr("Continued from the end")
                                        : tr("Continued from the top"));
        return true;
    }
    m_findStatus->setText(tr("\"%1\" not found").arg(text));
    return false;
}

} // namespace rowcrate
