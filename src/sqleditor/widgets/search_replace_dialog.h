#pragma once

#include "sqleditor/search_options.h"
#include "sqleditor/search_settings.h"

#include <QDialog>
#include <QPointer>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QsciScintilla;

namespace rowcrate
{

class HeaderPanel;
class SearchTarget;
class SettingsStore;

/**
 * The "Search and replace" tool window (`frmSearchReplace`): made once, shown without blocking,
 * hidden by "Close". It works on one SQL editor at a time, the one it was last opened for; that
 * reference lapses by itself when the editor is destroyed.
 *
 * "Search" (or Enter) finds the next match and brings it into view (none: the status line says
 * whether the text is nowhere or the end, or start, was reached), or with "replace with"
 * replaces every match from the search's start on and shows "%d items replaced"; then the texts
 * go into their histories. "Close" (or Escape) hides the window and stores its position and
 * options; the caption's close box only hides it. Each time it is shown for an editor it takes
 * its stored position, or centres over its owner when none is stored.
 */
class SearchReplaceDialog : public QDialog
{
    Q_OBJECT

  public:
    static constexpr QSize kClientSize{437, 279};

    /// `owner` (the main window) keeps the tool window above it and is what it centres over.
    SearchReplaceDialog(SettingsStore &settings, QWidget *owner);

    /// Attaches `editor` (none detaches) and shows the window.
    void openFor(QsciScintilla *editor);
    /// Searches again with the current settings when `editor` is the attached one (F3).
    void repeat(QsciScintilla *editor);
    /// The Search operation on the attached editor.
    void search();
    QsciScintilla *attachedEditor() const { return m_editor; }

    /// The options as the four boxes show them.
    SearchOptions options() const;
    void setOptions(const SearchOptions &options);

    /// Escape: the same as the "Close" button.
    void reject() override;

  protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

  private:
    void buildUi();
    QWidget *buildFields(QWidget *parent);
    void buildBottom(QWidget *parent);
    void closeAndStore();
    void reloadHistories(const QString &usedFind, const QString &usedReplace);
    /// What the status line says when a find found nothing: the text is nowhere, or the search
    /// reached the end (or start) of the text.
    QString notFoundText(const SearchTarget &target, const QString &pattern,
                         const SearchOptions &options) const;
    void placeOverOwner();

    SearchSettings m_settings;
    QPointer<QsciScintilla> m_editor;

    HeaderPanel *m_header = nullptr;
    QComboBox *m_textToFind = nullptr;
    QCheckBox *m_replace = nullptr;
    QComboBox *m_textToReplace = nullptr;
    QCheckBox *m_caseSensitive = nullptr;
    QCheckBox *m_wholeWords = nullptr;
    QCheckBox *m_backwards = nullptr;
    QCheckBox *m_entireDocument = nullptr;
    QLabel *m_status = nullptr;
    QPushButton *m_search = nullptr;
    QPushButton *m_close = nullptr;
};

} // namespace rowcrate
