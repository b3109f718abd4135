/*
 * Implements ExportPrompts through one modal QFileDialog helper that serves both saving and
 * opening, and through standard QMessageBox calls for confirmations and information. Both file
 * prompts return an empty string when the user cancels.
 */
#include "output/widgets/dialog_export_prompts.h"

#include "core/file_dialog_filter.h"

#include <QFileDialog>
#include <QMessageBox>

namespace rowcrate
{

namespace
{

QString promptForFile(QWidget *parent, QFileDialog::AcceptMode mode, const QString &current,
                      const QString &filter, int selectedFilter)
{
    QFileDialog dialog(parent);
    dialog.setAcceptMode(mode);
    // The commands ask about replacing a file themselves, for the name they will really write
    // (the format's extension may still be added).
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                       : QFileDialog::AnyFile);
    // An out-of-range selectedFilter is ignored, and the dialog keeps its own default filter.
    const QStringList filters = toQtNameFilters(filter);
    dialog.setNameFilters(filters);
    if (selectedFilter >= 0 && selectedFilter < filters.size())
        dialog.selectNameFilter(filters.at(selectedFilter));
    dialog.setSizeGripEnabled(true);
    // A blank or whitespace-only current name preselects nothing; any other name is preselected
    // trimmed.
    if (!current.trimmed().isEmpty())
        dialog.selectFile(current.trimmed());
    // Cancel and an empty selection both return an empty string; otherwise the first selected file
    // is returned.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace

QString DialogExportPrompts::saveFileName(QWidget *parent, const QString &current,
                                          const QString &filter, int selectedFilter)
{
    return promptForFile(parent, QFileDialog::AcceptSave, current, filter, selectedFilter);
}

QString DialogExportPrompts::openFileName(QWidget *parent, const QString &current,
                                          const QString &filter, int selectedFilter)
{
    return promptForFile(parent, QFileDialog::AcceptOpen, current, filter, selectedFilter);
}

bool DialogExportPrompts::confirm(QWidget *parent, const QString &text)
{
    // No is the default button, so pressing Enter does not confirm; the result is true only for
    // Yes.
    return QMessageBox::question(parent, QObject::tr("Confirm"), text,
                                 QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

void DialogExportPrompts::showInformation(QWidget *parent, const QString &text)
{
    QMessageBox::information(parent, QObject::tr("Information"), text);
}

} // namespace rowcrate
