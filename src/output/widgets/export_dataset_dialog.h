#pragma once

#include "output/export_settings.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QToolButton;

namespace rowcrate
{

class ExportPrompts;
class MessageService;
class SettingsStore;

/**
 * "Export Data Set" (`frmExportDataset`): the format, the target file and the format's options
 * of one data-set export, collected into an ExportSettings.
 *
 * Every format switch (and OK, first) refreshes it: the HTML template only for HTML, the
 * delimiter and "fixed width" only for text, the file editor's filter for the format, and the
 * typed file name takes the format's extension. OK with an empty file name reports it through
 * the message service and keeps the dialog open.
 *
 * Its placement and the controls' values live in the settings section "frmExportDataset" under
 * keys named component "_" property (such as "rbHTML_Checked"); they are read when the dialog
 * is made and written, and flushed, when it closes.
 */
class ExportDatasetDialog : public QDialog
{
    Q_OBJECT

  public:
    static constexpr const char *kSection = "frmExportDataset";

    ExportDatasetDialog(SettingsStore &settings, MessageService &messages, ExportPrompts &prompts,
                        QWidget *parent = nullptr);

    /// The choices as the last refresh collected them.
    const ExportSettings &exportSettings() const { return m_settings; }
    /// The format of the checked button.
    ExportFormat selectedFormat() const;
    void selectFormat(ExportFormat format);
    /// The file editor's filter ("label|patterns|...") with its preselected entry.
    const QString &fileNameFilter() const { return m_fileNameFilter; }

    /// Enables the format's controls, collects the settings, sets the filter and gives the
    /// file name the format's extension.
    void refresh();

    QLineEdit *fileNameEdit() const { return m_edtExportFileName; }
    QLineEdit *templateEdit() const { return m_edtHTMLTemplate; }
    QComboBox *delimiterBox() const { return m_cbTxtDelimiter; }
    QCheckBox *fixedWidthBox() const { return m_cbTxtFixedWidth; }
    /// "Include notes": cell notes and data-set notes into the file; off when the dialog opens.
    QCheckBox *includeNotesBox() const { return m_cbIncludeNotes; }
    QRadioButton *formatButton(ExportFormat format) const;
    QToolButton *fileNameButton() const { return m_btnExportFileName; }
    QToolButton *templateButton() const { return m_btnHTMLTemplate; }

    void accept() override;
    void done(int result) override;

  protected:
    void showEvent(QShowEvent *event) override;

  private:
    void buildUi();
    void restoreState();
    void saveState();
    void browseFileName();
    void browseTemplate();

    SettingsStore &m_store;
    MessageService &m_messages;
    ExportPrompts &m_prompts;
    ExportSettings m_settings;
    QString m_fileNameFilter;

    QRadioButton *m_rbXLS = nullptr;
    QRadioButton *m_rbHTML = nullptr;
    QRadioButton *m_rbTXT = nullptr;
    QRadioButton *m_rbXML = nullptr;
    QRadioButton *m_rbXLSX = nullptr;
    QLineEdit *m_edtExportFileName = nullptr;
    QToolButton *m_btnExportFileName = nullptr;
    QLabel *m_lblHTMLTemplate = nullptr;
    QLineEdit *m_edtHTMLTemplate = nullptr;
    QToolButton *m_btnHTMLTemplate = nullptr;
    QLabel *m_lblTxtDelimiter = nullptr;
    QComboBox *m_cbTxtDelimiter = nullptr;
    QCheckBox *m_cbTxtFixedWidth = nullptr;
    QCheckBox *m_cbIncludeNotes = nullptr;
};

} // namespace rowcrate
