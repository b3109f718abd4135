/*
 * Dialog that collects ExportSettings from the format radio buttons, file name, HTML template,
 * delimiter, fixed-width and include-notes controls. refresh is the central step: it runs after
 * construction, on show, on each radio click, on the notes toggle, after each browse and before
 * accepting. Each run enables only the current format's controls, rebuilds m_settings from the
 * widgets, picks the file filter and applies the default extension. Widget states are stored in
 * the settings store under kSection with keys of the form "component_property". They are restored
 * in the constructor and saved in done for both OK and Cancel; include notes is never stored.
 */
#include "output/widgets/export_dataset_dialog.h"

#include "core/help_topics.h"
#include "core/message_service.h"
#include "core/settings_store.h"
#include "core/window_placement.h"
#include "output/export_file_names.h"
#include "output/widgets/export_prompts.h"
#include "widgetkit/apply_font_fix.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace rowcrate
{

namespace
{

// Example: component "rbXLS" and property "Checked" give kSection followed by "\rbXLS_Checked".
QString key(const char *component, const char *property)
{
    return QLatin1String(ExportDatasetDialog::kSection) + QLatin1Char('\\') +
           QLatin1String(component) + QLatin1Char('_') + QLatin1String(property);
}

// Created without a parent; the widget is reparented to the dialog once its layout is installed.
QRadioButton *makeRadio(const char *name, const QString &caption)
{
    auto *button = new QRadioButton(caption);
    button->setObjectName(QLatin1String(name));
    return button;
}

QToolButton *makeBrowseButton(const char *name)
{
    auto *button = new QToolButton;
    button->setObjectName(QLatin1String(name));
    button->setText(QStringLiteral("..."));
    return button;
}

} // namespace

ExportDatasetDialog::ExportDatasetDialog(SettingsStore &settings, MessageService &messages,
                                         ExportPrompts &prompts, QWidget *parent)
    : QDialog(parent), m_store(settings), m_messages(messages), m_prompts(prompts)
{
    setObjectName(QLatin1String(kSection));
    HelpTopics::setContext(this, HelpTopics::kDataSetExport);
    setWindowTitle(tr("Export Data Set"));
    setSizeGripEnabled(true);
    buildUi();
    // Order matters: widgets must exist before the font fix and restoreState, and refresh comes
    // last so m_settings reflects the restored values.
    applyFontFix(this);
    restoreState();
    refresh();
}

void ExportDatasetDialog::buildUi()
{
    m_rbXLS = makeRadio("rbXLS", tr("&Excel file"));
    m_rbHTML = makeRadio("rbHTML", tr("&HTML"));
    m_rbTXT = makeRadio("rbTXT", tr("text &file"));
    m_rbXML = makeRadio("rbXML", tr("&XML"));
    m_rbXLSX = makeRadio("rbXLSX", tr("Excel &workbook (.xlsx)"));
    // XLS is the default format when nothing stored overrides it.
    m_rbXLS->setChecked(true);
    auto *formats = new QGroupBox(tr("Format"));
    formats->setObjectName(QStringLiteral("gbFormat"));
    auto *formatLayout = new QVBoxLayout(formats);
    for (QRadioButton *button : {m_rbXLS, m_rbHTML, m_rbTXT, m_rbXML, m_rbXLSX}) {
        formatLayout->addWidget(button);
        // clicked fires only on user clicks and not on setChecked, so code that checks a button
        // calls refresh itself.
        connect(button, &QRadioButton::clicked, this, &ExportDatasetDialog::refresh);
    }

    auto *lblFileName = new QLabel(tr("File &name:"));
    lblFileName->setObjectName(QStringLiteral("lblExportFileName"));
    m_edtExportFileName = new QLineEdit;
    m_edtExportFileName->setObjectName(QStringLiteral("edtExportFileName"));
    lblFileName->setBuddy(m_edtExportFileName);
    m_btnExportFileName = makeBrowseButton("btnExportFileName");

    m_lblHTMLTemplate = new QLabel(tr("HTML &template:"));
    m_lblHTMLTemplate->setObjectName(QStringLiteral("lblHTMLTemplate"));
    m_edtHTMLTemplate = new QLineEdit;
    m_edtHTMLTemplate->setObjectName(QStringLiteral("edtHTMLTemplate"));
    m_lblHTMLTemplate->setBuddy(m_edtHTMLTemplate);
    m_btnHTMLTemplate = makeBrowseButton("btnHTMLTemplate");

    m_lblTxtDelimiter = new QLabel(tr("&Delimiter:"));
    m_lblTxtDelimiter->setObjectName(QStringLiteral("lblTxtDelimiter"));
    m_cbTxtDelimiter = new QComboBox;
    m_cbTxtDelimiter->setObjectName(QStringLiteral("cbTxtDelimiter"));
    m_cbTxtDelimiter->setEditable(true);
    // A typed delimiter becomes the current text but is never added to the list.
    m_cbTxtDelimiter->setInsertPolicy(QComboBox::NoInsert);
    m_cbTxtDelimiter->addItems({QStringLiteral("tab"), QStringLiteral(";"), QStringLiteral(",")});
    m_cbTxtDelimiter->setCurrentIndex(0);
    m_lblTxtDelimiter->setBuddy(m_cbTxtDelimiter);
    m_cbTxtFixedWidth = new QCheckBox(tr("fixed &width"));
    m_cbTxtFixedWidth->setObjectName(QStringLiteral("cbTxtFixedWidth"));

    auto *files = new QGridLayout;
    files->addWidget(lblFileName, 0, 0);
    files->addWidget(m_edtExportFileName, 0, 1);
    files->addWidget(m_btnExportFileName, 0, 2);
    files->addWidget(m_lblHTMLTemplate, 1, 0);
    files->addWidget(m_edtHTMLTemplate, 1, 1);
    files->addWidget(m_btnHTMLTemplate, 1, 2);
    files->addWidget(m_lblTxtDelimiter, 2, 0);
    auto *textRow = new QHBoxLayout;
    textRow->addWidget(m_cbTxtDelimiter);
    textRow->addSpacing(12);
    textRow->addWidget(m_cbTxtFixedWidth);
    textRow->addStretch(1);
    // The delimiter and fixed-width controls share one row that spans the edit and browse columns.
    files->addLayout(textRow, 2, 1, 1, 2);
    files->setColumnStretch(1, 1);

    // Off each time: a file stays as it always was unless the notes are asked for.
    m_cbIncludeNotes = new QCheckBox(tr("Include &notes"));
    m_cbIncludeNotes->setObjectName(QStringLiteral("cbIncludeNotes"));
    m_cbIncludeNotes->setToolTip(
        tr("Cell notes and the data set's notes go into the file as well."));
    connect(m_cbIncludeNotes, &QCheckBox::toggled, this, &ExportDatasetDialog::refresh);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->setObjectName(QStringLiteral("pnlButtons"));
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btnOK"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("btnCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &ExportDatasetDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &ExportDatasetDialog::reject);

    connect(m_btnExportFileName, &QToolButton::clicked, this, &ExportDatasetDialog::browseFileName);
    connect(m_btnHTMLTemplate, &QToolButton::clicked, this, &ExportDatasetDialog::browseTemplate);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(formats);
    layout->addLayout(files);
    layout->addWidget(m_cbIncludeNotes);
    layout->addStretch(1);
    layout->addWidget(buttons);
    // Width of 460 with the height taken from the layout's hint, so the dialog starts no taller
    // than needed.
    resize(460, sizeHint().height());
}

ExportFormat ExportDatasetDialog::selectedFormat() const
{
    // Checked in this order; when none of these is checked, the result falls through to Xls.
    if (m_rbHTML->isChecked())
        return ExportFormat::Html;
    if (m_rbXML->isChecked())
        return ExportFormat::Xml;
    if (m_rbTXT->isChecked())
        return ExportFormat::Text;
    if (m_rbXLSX->isChecked())
        return ExportFormat::Xlsx;
    return ExportFormat::Xls;
}

QRadioButton *ExportDatasetDialog::formatButton(ExportFormat format) const
{
    // Every format except Xls returns from the switch; Xls breaks out to the shared fallback
    // below.
    switch (format) {
    case ExportFormat::Html:
        return m_rbHTML;
    case ExportFormat::Xml:
        return m_rbXML;
    case ExportFormat::Text:
        return m_rbTXT;
    case ExportFormat::Xlsx:
        return m_rbXLSX;
    case ExportFormat::Xls:
        break;
    }
    return m_rbXLS;
}

void ExportDatasetDialog::selectFormat(ExportFormat format)
{
    // Setting the check from code emits no clicked signal, so refresh is called here.
    formatButton(format)->setChecked(true);
    refresh();
}

void ExportDatasetDialog::refresh()
{
    const ExportFormat format = selectedFormat();
    const bool html = format == ExportFormat::Html;
    const bool text = format == ExportFormat::Text;
    m_lblHTMLTemplate->setEnabled(html);
    m_edtHTMLTemplate->setEnabled(html);
    m_btnHTMLTemplate->setEnabled(html);
    m_lblTxtDelimiter->setEnabled(text);
    m_cbTxtDelimiter->setEnabled(text);
    m_cbTxtFixedWidth->setEnabled(text);

    // m_settings is rebuilt from the widgets on every run, so it is only as current as the last
    // refresh.
    m_settings.format = format;
    m_settings.templateFileName = m_edtHTMLTemplate->text();
    m_settings.delimiter = m_cbTxtDelimiter->currentText();
    m_settings.fixedWidth = m_cbTxtFixedWidth->isChecked();
    m_settings.includeNotes = m_cbIncludeNotes->isChecked();
    m_fileNameFilter = ExportFileNames::fileNameFilter(format);

    // An empty result leaves the typed text alone; otherwise the edit shows the returned name, so
    // changing format can change what the user typed.
    const QString fileName =
        ExportFileNames::withDefaultExtension(m_edtExportFileName->text(), format);
    if (!fileName.isEmpty())
        m_edtExportFileName->setText(fileName);
    m_settings.fileName = m_edtExportFileName->text();
}

void ExportDatasetDialog::accept()
{
    // Refreshing first means the checks below see the name with its default extension applied.
    refresh();
    // The emptiness test trims, while m_settings.fileName keeps the text exactly as it is in the
    // edit.
    if (m_edtExportFileName->text().trimmed().isEmpty()) {
        m_messages.showErrorBox(tr("File name not entered."),
                                tr("Enter a valid file name to save the data set in."));
        m_edtExportFileName->setFocus();
        return;
    }
    const QString &fileName = m_settings.fileName;
    // For an existing file, answering No keeps the dialog open with focus on the name.
    if (QFileInfo::exists(fileName) &&
        !m_prompts.confirm(
            this, tr("The file (%1) exists.  Do you want to overwrite it?").arg(fileName))) {
        m_edtExportFileName->setFocus();
        return;
    }
    QDialog::accept();
}

void ExportDatasetDialog::done(int result)
{
    // done runs for both accept and reject, so the state is saved even when the dialog is
    // cancelled.
    saveState();
    QDialog::done(result);
}

void ExportDatasetDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Refreshing after the base show event brings m_settings in line with the widgets as finally
    // shown.
    refresh();
}

void ExportDatasetDialog::browseFileName()
{
    // Offers the filter for the current format, set by the last refresh.
    const QString name = m_prompts.saveFileName(this, m_edtExportFileName->text(), m_fileNameFilter,
                                                ExportFileNames::kPreselectedFilter);
    if (name.isEmpty())
        return;
    m_edtExportFileName->setText(name);
    refresh();
}

void ExportDatasetDialog::browseTemplate()
{
    const QString name =
        m_prompts.openFileName(this, m_edtHTMLTemplate->text(), ExportFileNames::templateFilter(),
                               ExportFileNames::kPreselectedFilter);
    if (name.isEmpty())
        return;
    m_edtHTMLTemplate->setText(name);
    refresh();
}

void ExportDatasetDialog::restoreState()
{
    if (const std::optional<WindowPlacement> placement =
            WindowPlacement::read(m_store, QLatin1String(kSection))) {
        // The stored rectangle is converted to the current vertical DPI before use.
        const QRect rect = placement->normalRectAt(logicalDpiY());
        // A placement on a screen that is gone keeps its size but not its position.
        if (QGuiApplication::screenAt(rect.center()))
            setGeometry(rect);
        else
            resize(rect.size());
    }
    m_edtExportFileName->setText(m_store.readString(key("edtExportFileName", "Text")));
    // The buttons are exclusive: the last one stored as checked wins, none keeps the default.
    const std::pair<const char *, QRadioButton *> buttons[] = {{"rbHTML", m_rbHTML},
                                                               {"rbTXT", m_rbTXT},
                                                               {"rbXLS", m_rbXLS},
                                                               {"rbXML", m_rbXML},
                                                               {"rbXLSX", m_rbXLSX}};
    // Later entries win when several are stored as checked: for example, if rbHTML and rbXLS are
    // both true, XLS ends up checked because it comes later.
    for (const auto &[name, button] : buttons) {
        if (m_store.readBoolean(key(name, "Checked"), false))
            button->setChecked(true);
    }
    m_edtHTMLTemplate->setText(m_store.readString(key("edtHTMLTemplate", "Text")));
    m_cbTxtFixedWidth->setChecked(m_store.readBoolean(key("cbTxtFixedWidth", "Checked"), false));
    // Without a stored value the delimiter stays at its first item, "tab".
    if (m_store.hasValue(key("cbTxtDelimiter", "Text")))
        m_cbTxtDelimiter->setCurrentText(m_store.readString(key("cbTxtDelimiter", "Text")));
}

void ExportDatasetDialog::saveState()
{
    WindowPlacement placement;
    placement.normalRect = geometry();
    // The DPI is stored next to the rectangle, so restoreState can scale it on a different screen.
    placement.pixelsPerInch = logicalDpiY();
    placement.write(m_store, QLatin1String(kSection));
    m_store.writeString(key("edtExportFileName", "Text"), m_edtExportFileName->text());
    m_store.writeBoolean(key("rbHTML", "Checked"), m_rbHTML->isChecked());
    m_store.writeBoolean(key("rbTXT", "Checked"), m_rbTXT->isChecked());
    m_store.writeBoolean(key("rbXLS", "Checked"), m_rbXLS->isChecked());
    m_store.writeBoolean(key("rbXML", "Checked"), m_rbXML->isChecked());
    m_store.writeBoolean(key("rbXLSX", "Checked"), m_rbXLSX->isChecked());
    m_store.writeString(key("edtHTMLTemplate", "Text"), m_edtHTMLTemplate->text());
    m_store.writeBoolean(key("cbTxtFixedWidth", "Checked"), m_cbTxtFixedWidth->isChecked());
    m_store.writeString(key("cbTxtDelimiter", "Text"), m_cbTxtDelimiter->currentText());
    // Flushed once, after every key has been written.
    m_store.flush();
}

} // namespace rowcrate
