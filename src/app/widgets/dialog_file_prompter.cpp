/*
 * Implements both file prompts through one shared helper. The helper builds a modal dialog for one
 * existing file and filters it to the requested type. It writes the chosen file's folder back into
 * a per-prompt member, so the next prompt of that kind starts there.
 */
#include "app/widgets/dialog_file_prompter.h"

#include "widgetkit/centred_over_owner.h"

#include <QFileDialog>
#include <QFileInfo>

namespace rowcrate
{

namespace
{

QString promptForFile(QWidget *parent, const QString &objectName, const QString &typeFilter,
                      QString &folder)
{
    QFileDialog dialog(parent);
    dialog.setObjectName(objectName);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilters({QObject::tr("All files (*)"), typeFilter});
    dialog.selectNameFilter(typeFilter);
    dialog.setSizeGripEnabled(true);
    if (!folder.isEmpty())
        dialog.setDirectory(folder);
    // Lives until the function returns, so it covers the whole exec() below.
    const CentredOverOwner centred(&dialog, parent);
    // A cancel or an empty selection returns an empty string and leaves the remembered folder
    // unchanged.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    const QString fileName = dialog.selectedFiles().constFirst();
    folder = QFileInfo(fileName).absolutePath();
    return fileName;
}

} // namespace

QString DialogFilePrompter::openPackageFile(QWidget *parent)
{
    return promptForFile(parent, QStringLiteral("dlgOpenPackage"),
                         QObject::tr("Rowcrate package (*.rcb)"), m_packageFolder);
}

QString DialogFilePrompter::openScriptFile(QWidget *parent)
{
    return promptForFile(parent, QStringLiteral("dlgOpenSQLScript"),
                         QObject::tr("SQL script file (*.sql)"), m_scriptFolder);
}

} // namespace rowcrate
