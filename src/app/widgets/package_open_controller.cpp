#include "app/widgets/package_open_controller.h"

#include "app/widgets/package_host.h"
#include "core/message_service.h"
#include "widgetkit/scoped_busy_cursor.h"
#include "widgetkit/scoped_updates_suspended.h"

#include <QFileInfo>
#include <QTabWidget>

namespace rowcrate
{

PackageOpenController::PackageOpenController(MessageService &messages,
                                             PackageTester::PasswordPrompt prompt)
    : m_messages(messages), m_tester(std::move(prompt))
{
}

void PackageOpenController::openPackage(PackageHost &host, const QString &fileName)
{
    if (!QFileInfo(fileName).isFile()) {
        m_messages.showMessage(MessageKind::Error, tr("File does not exist."),
                               tr("The file (%1) does not exist.").arg(fileName));
        return;
    }

    // A file that is no ZIP archive at all fails here too, with the archive's own reason.
    const PackageTester::Result tested = m_tester.test(fileName);
    if (tested.outcome == PackageTester::Outcome::BadSummary) {
        // The summary came out but lists no data sets: reported as the load reports a summary
        // it cannot read, only without an empty query window left behind.
        m_messages.showErrorBox(
            tr("Error opening data file."),
            tr("File name: %1 \r\n\r\nError: %2").arg(fileName, tested.errorText));
        return;
    }
    if (!tested.success) {
        m_messages.showErrorBox(tr("Error opening package file."),
                                tr("Opening the file (%1) raised the following error: %2")
                                    .arg(fileName, tested.errorText));
        return;
    }

    const ScopedBusyCursor busy;
    {
        const ScopedUpdatesSuspended suspended(host.queryWindowTabs());
        host.newQueryWindow(fileName, tested.password);
    }
    host.packageOpened(fileName);
}

} // namespace rowcrate
