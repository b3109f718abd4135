/*
 * Checks a package path from the command line and opens it. The password file is read first when
 * given, then the zip is opened and PackageTester decides whether it is a package and whether the
 * password fits. The tester's password callback supplies the file's line or asks on the terminal,
 * keeping any terminal error in promptError so a WrongPassword result can explain why. Each tester
 * outcome maps to one user message, and only Package hands the open archive on.
 */
#include "cli/package_opener.h"

#include "cli/password_source.h"
#include "packages/package_tester.h"
#include "packages/zip_archive_reader.h"

#include <QFileInfo>

#include <algorithm>

namespace rowcrate
{

namespace
{

bool anyEntryIsEncrypted(const ZipArchiveReader &zip)
{
    // True when any entry is marked encrypted; an archive with no entries counts as unprotected.
    return std::any_of(zip.entries().cbegin(), zip.entries().cend(),
                       [](const ZipArchiveReader::Entry &entry) { return entry.encrypted; });
}

} // namespace

PackageOpener::Result PackageOpener::open(const QString &path, const QString &passwordFile)
{
    Result result;
    if (!QFileInfo(path).isFile()) {
        result.errorText = QStringLiteral("The file (%1) does not exist.").arg(path);
        return result;
    }
    QByteArray filePassword;
    // Read before the archive is opened, so an unreadable file or empty first line fails even for
    // an unprotected package.
    if (!passwordFile.isEmpty() &&
        !PasswordSource::readFile(passwordFile, filePassword, &result.errorText))
        return result;

    QString promptError;
    // When a file was given, the callback always supplies its line and never falls back to the
    // terminal.
    PackageTester tester([&](QByteArray &typed) {
        if (!passwordFile.isEmpty()) {
            typed = filePassword;
            return true;
        }
        const QString prompt = QStringLiteral("Password for %1: ").arg(QFileInfo(path).fileName());
        return PasswordSource::askTerminal(prompt, typed, &promptError);
    });
    auto archive = std::make_unique<ZipArchiveReader>();
    if (const ZipResult opened = archive->open(path); !opened.ok()) {
        result.errorText = QStringLiteral("not a package: %1").arg(opened.message);
        return result;
    }
    const PackageTester::Result tested = tester.test(*archive);
    // Computed for every outcome, not only for Package.
    result.isProtected = anyEntryIsEncrypted(*archive);
    switch (tested.outcome) {
    case PackageTester::Outcome::Package:
        result.ok = true;
        result.archive = std::move(archive);
        break;
    case PackageTester::Outcome::NotAnArchive:
        result.errorText = QStringLiteral("not a package: %1").arg(tested.errorText);
        break;
    case PackageTester::Outcome::NotAPackage:
        result.errorText = QStringLiteral("not a package: the archive has no summary entry");
        break;
    case PackageTester::Outcome::WrongPassword:
        // After a terminal failure, the message names it and points to --password-file; otherwise
        // the tester's own text is used, for example for a wrong password from the file.
        result.errorText = promptError.isEmpty()
                               ? tested.errorText
                               : QStringLiteral("the package is password protected and %1; "
                                                "give --password-file FILE")
                                     .arg(promptError);
        break;
    case PackageTester::Outcome::Failed:
        result.errorText = tested.errorText;
        break;
    case PackageTester::Outcome::BadSummary:
        result.errorText = QStringLiteral("not a package: %1").arg(tested.errorText);
        break;
    }
    return result;
}

} // namespace rowcrate
