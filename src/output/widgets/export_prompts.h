#pragma once

#include <QString>

class QWidget;

namespace rowcrate
{

/**
 * What the data-set export and the preview's PDF export ask of the desktop besides their own
 * windows: the file dialogs of the file-name editors, the question before a file is replaced and
 * the writers' information box. Tests replace it with a recorder.
 */
class ExportPrompts
{
  public:
    virtual ~ExportPrompts() = default;

    /// A file to write; `filter` in the "label|patterns|..." form with entry `selectedFilter`
    /// (0-based) preselected. Empty when the user cancelled.
    virtual QString saveFileName(QWidget *parent, const QString &current, const QString &filter,
                                 int selectedFilter) = 0;
    /// An existing file to read (the HTML template); empty when cancelled.
    virtual QString openFileName(QWidget *parent, const QString &current, const QString &filter,
                                 int selectedFilter) = 0;
    /// A question with Yes and No (about replacing a file); true for Yes.
    virtual bool confirm(QWidget *parent, const QString &text) = 0;
    /// The writers' outcome: success, failure or cancel text, in an information box.
    virtual void showInformation(QWidget *parent, const QString &text) = 0;
};

} // namespace rowcrate
