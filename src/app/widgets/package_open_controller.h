#pragma once

#include "app/widgets/package_opener.h"
#include "packages/package_tester.h"

#include <QCoreApplication>

namespace rowcrate
{

class MessageService;

/**
 * Opens packages for the main window: checks that the file exists, tests it with the program's
 * one package tester, and when the test passes has the host create the query window that loads
 * it (busy cursor on, repaints of the host's tabs suspended, both always restored) and then
 * put the file at the front of its recent list.
 *
 * The tester asks for a password through `prompt` when the package needs one and keeps the
 * password confirmed last, so one controller, living as long as the program, asks only once
 * for a package opened again. Every failure is shown through `messages`: a missing file as a
 * plain message, a failed test as an error box with the tester's reason, a summary that lists
 * no data sets as the load's error box ("Error opening data file."), with no window opened.
 * Nothing is thrown.
 * `messages` must outlive the controller.
 */
class PackageOpenController : public PackageOpener
{
    Q_DECLARE_TR_FUNCTIONS(PackageOpenController)

  public:
    PackageOpenController(MessageService &messages, PackageTester::PasswordPrompt prompt);

    void openPackage(PackageHost &host, const QString &fileName) override;

  private:
    MessageService &m_messages;
    PackageTester m_tester;
};

} // namespace rowcrate
