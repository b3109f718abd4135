/*
 * Loads the SQL editor's text from a script file and saves it back, keeping the file name in
 * m_scriptFileName so that a plain save writes to the same file. A failed read or write shows an
 * error box; a failed load leaves both the editor and the file name unchanged.
 */
#include "query/widgets/query_window.h"

#include "core/message_service.h"
#include "sqleditor/script_file.h"
#include "widgetkit/qscintilla.h"
#include "widgetkit/script_save_prompter.h"
#include "widgetkit/script_saved_event.h"

namespace rowcrate
{

void QueryWindow::loadScript(const QString &fileName)
{
    ScriptFile::Content content;
    QString error;
    if (!ScriptFile::read(fileName, content, error)) {
        m_services.messages->showErrorBox(
            tr("Error loading SQL script."),
            tr("File name: %1\r\n\r\nError: %2").arg(fileName, error));
        return;
    }
    m_sqlEditor->setText(content.text);
    m_sqlEditor->setCursorPosition(0, 0);
    m_scriptFileName = fileName;
}

void QueryWindow::saveScript()
{
    // With no name yet, the save asks for a file name first.
    if (m_scriptFileName.isEmpty())
        saveScriptAs();
    else
        writeScript(m_scriptFileName);
}

void QueryWindow::saveScriptAs()
{
    if (!m_services.scriptSavePrompter)
        return;
    const QString fileName = m_services.scriptSavePrompter->saveScriptFile(this);
    if (fileName.isEmpty())
        return;
    // The name is kept even when the write fails, so the next plain save tries the same file
    // again.
    m_scriptFileName = fileName;
    // The main window moves the name to the front of its recent scripts once this command has
    // returned.
    if (writeScript(fileName))
        ScriptSavedEvent::post(window(), fileName);
}

// Returns false after showing the error, so saveScriptAs posts no saved event.
bool QueryWindow::writeScript(const QString &fileName)
{
    QString error;
    if (ScriptFile::write(fileName, m_sqlEditor->text(), error))
        return true;
    m_services.messages->showErrorBox(tr("Error saving SQL script."),
                                      tr("File name: %1\r\n\r\nError: %2").arg(fileName, error));
    return false;
}

} // namespace rowcrate
