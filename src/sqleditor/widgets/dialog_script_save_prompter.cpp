/*
 * Runs the save-file dialog for SQL scripts and remembers the folder of the last chosen file, so
 * the next prompt in this run opens there.
 */
#include "sqleditor/widgets/dialog_script_save_prompter.h"

#include <QFileDialog>
#include <QFileInfo>

namespace rowcrate
{

QString DialogScriptSavePrompter::saveScriptFile(QWidget *parent)
{
    QFileDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("dlgSaveScript"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    const QString scripts = QObject::tr("SQL script file (*.sql)");
    dialog.setNameFilters({QObject::tr("All files (*)"), scripts});
    dialog.selectNameFilter(scripts);
    dialog.setSizeGripEnabled(true);
    // An empty folder, as on the first prompt, leaves the dialog at its own starting directory.
    if (!m_folder.isEmpty())
        dialog.setDirectory(m_folder);
    // Cancelling, or accepting with no file, returns an empty string and keeps the remembered
    // folder.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    const QString fileName = dialog.selectedFiles().constFirst();
    m_folder = QFileInfo(fileName).absolutePath();
    return fileName;
}

} // namespace rowcrate
