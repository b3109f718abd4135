/*
 * Implements the wizards' prompts with modal Qt dialogs: message boxes for warnings, yes/no
 * questions and notices, a save-file dialog fed from a pipe-separated filter string, and a timed
 * wait that keeps the event loop running.
 */
#include "widgetkit/dialog_wizard_prompts.h"

#include "core/file_dialog_filter.h"

#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QTimer>

namespace rowcrate
{

void DialogWizardPrompts::warning(QWidget *parent, const QString &text)
{
    QMessageBox::warning(parent, QObject::tr("Warning"), text, QMessageBox::Ok);
}

bool DialogWizardPrompts::confirm(QWidget *parent, const QString &text)
{
    // No is the default button, so pressing Enter without choosing yields false.
    return QMessageBox::question(parent, QObject::tr("Confirm"), text,
                                 QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

void DialogWizardPrompts::notice(QWidget *parent, const QString &text)
{
    QMessageBox box(QMessageBox::Question, QObject::tr("Confirm"), text, QMessageBox::Ok, parent);
    box.exec();
}

QString DialogWizardPrompts::saveFileName(QWidget *parent, const QString &current,
                                          const QString &pipeFilter, int filterIndex,
                                          const QString &defaultSuffix)
{
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The wizards ask about replacing a file themselves, for the name they will really write.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    const QStringList filters = toQtNameFilters(pipeFilter);
    dialog.setNameFilters(filters);
    // filterIndex counts from 1. With three filters, 2 selects filters[1], while 0 or any
    // out-of-range value leaves the dialog's default filter.
    if (filterIndex >= 1 && filterIndex <= filters.size())
        dialog.selectNameFilter(filters[filterIndex - 1]);
    dialog.setDefaultSuffix(defaultSuffix);
    // A blank current name leaves the dialog's own starting folder. Otherwise the dialog opens in
    // that file's folder with its name filled in.
    if (!current.trimmed().isEmpty()) {
        const QFileInfo info(current.trimmed());
        dialog.setDirectory(info.absolutePath());
        dialog.selectFile(info.fileName());
    }
    // A cancelled dialog, or one with nothing selected, yields an empty string.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

void DialogWizardPrompts::pause(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    // Timers, paints and other non-input events still run during the wait, while keyboard and
    // mouse input is held back until it ends.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

} // namespace rowcrate
