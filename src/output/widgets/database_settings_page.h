#pragma once

#include <QWizardPage>

#include <vector>

class QCheckBox;
class QLineEdit;
class QTableWidget;
class QToolButton;

namespace rowcrate
{

class DataSetOffers;
class MessageService;
class WizardPrompts;

/**
 * The SQLite wizard's second page (`pageDBSettings`): the database file name with a browse
 * button, "&Overwrite existing file", the SQLite options, the table-name grid `grdTableNames`
 * ("Source", "Rows", and the editable "Table name" on the tool-tip colour) and "&Drop table if
 * already exiists". "&Next >" is enabled exactly when the trimmed file name is not empty;
 * leaving the page checks that every table name is given and none repeats (trimmed, ignoring
 * case), showing the first finding through the message service with its cell selected.
 * The prompts and the message service must outlive the page.
 */
class DatabaseSettingsPage : public QWizardPage
{
    Q_OBJECT

  public:
    enum Column { SourceColumn = 0, RowsColumn = 1, TableNameColumn = 2 };

    DatabaseSettingsPage(WizardPrompts &prompts, MessageService &messages,
                         QWidget *parent = nullptr);

    bool isComplete() const override;
    bool validatePage() override;

    /// One grid row per marked offer, in table order, with the default table names.
    void fillTableNames(const DataSetOffers &offers);
    /// The table name typed for an offer, as typed; empty when the grid has no row for it.
    QString tableNameFor(int offerId) const;

    QString fileName() const;
    QLineEdit *fileNameEdit() const { return m_fileName; }
    QToolButton *browseButton() const { return m_browse; }
    QCheckBox *overwriteBox() const { return m_overwrite; }
    QCheckBox *exclusiveBox() const { return m_exclusive; }
    QCheckBox *synchronousOffBox() const { return m_synchronousOff; }
    QCheckBox *dropTableBox() const { return m_dropTable; }
    QTableWidget *tableNames() const { return m_grid; }

  private:
    void browse();

    WizardPrompts &m_prompts;
    MessageService &m_messages;
    QLineEdit *m_fileName = nullptr;
    QToolButton *m_browse = nullptr;
    QCheckBox *m_overwrite = nullptr;
    QCheckBox *m_exclusive = nullptr;
    QCheckBox *m_synchronousOff = nullptr;
    QCheckBox *m_dropTable = nullptr;
    QTableWidget *m_grid = nullptr;
};

} // namespace rowcrate
