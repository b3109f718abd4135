#pragma once

#include <QUrl>
#include <QWidget>

class QAction;
class QLabel;
class QLineEdit;
class QListWidget;
class QTextBrowser;

namespace rowcrate
{

class ShellHelpers;

/**
 * The user manual inside the program (`frmHelp`), so it opens on a desktop without a browser:
 * the contents (the links of the manual's contents page) beside the page, "Back" and "Forward"
 * through the pages seen, "Contents" back to the contents page, and a find bar (Ctrl+F, Enter
 * for the next match, Shift+Enter for the previous) that starts again at the other end and says
 * when the text is nowhere in the page.
 *
 * Links between pages of the manual stay in the window; any other link (web, mail) goes to the
 * desktop through the shell helpers.
 */
class HelpWindow : public QWidget
{
    Q_OBJECT

  public:
    /// `manualFolder` ends with '/'. The shell helpers must outlive the window.
    HelpWindow(QString manualFolder, ShellHelpers &shell, QWidget *parent = nullptr);

    /// Shows `page` (relative to the manual folder, may carry a "#fragment"), then the window.
    void showPage(const QString &page);
    /// The page shown, relative to the manual folder, without its fragment.
    QString currentPage() const;

    /// Finds the next (or previous) match of `text` in the page, going round once; false when
    /// the page does not hold it. The find bar's status line says which.
    bool findInPage(const QString &text, bool backwards = false);

    QTextBrowser *browser() const { return m_browser; }
    QListWidget *contents() const { return m_contents; }
    QAction *backAction() const { return m_back; }
    QAction *forwardAction() const { return m_forward; }
    QAction *homeAction() const { return m_home; }
    QLineEdit *findEdit() const { return m_find; }
    QLabel *findStatus() const { return m_findStatus; }

  private:
    void fillContents();
    void followLink(const QUrl &link);
    void pageChanged();
    QUrl urlOf(const QString &page) const;

    QString m_folder;
    ShellHelpers &m_shell;
    QTextBrowser *m_browser = nullptr;
    QListWidget *m_contents = nullptr;
    QAction *m_back = nullptr;
    QAction *m_forward = nullptr;
    QAction *m_home = nullptr;
    QLineEdit *m_find = nullptr;
    QLabel *m_findStatus = nullptr;
};

} // namespace rowcrate
