#pragma once

#include "packages/zip_archive_reader.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace rowcrate {

/// Tells whether a file is a package that opens with the password at hand,
/// asking for a password at most once per test. Besides extracting the summary
/// it reads it, so a file whose summary lists no data sets is refused before a
/// window is made for it. A summary in the clear over encrypted entries (another
/// writer's choice) is not taken as a plain package: the smallest encrypted
/// entry must open, and the password is asked for when it does not. The password confirmed last
/// stays set for the next test, so a package opened again in the same run
/// does not ask again.
class PackageTester
{
public:
    /// Asks the user for a password; true with the password's UTF-8 bytes
    /// when confirmed, false when cancelled.
    using PasswordPrompt = std::function<bool(QByteArray &password)>;

    enum class Outcome {
        Package,       ///< summary extracted: a package that opens
        NotAnArchive,  ///< the file could not be opened as a ZIP archive at all
        NotAPackage,   ///< a ZIP archive without a "summary" entry
        WrongPassword, ///< cancelled, wrong or missing password (or a damaged summary)
        Failed,        ///< summary could not be extracted for another reason
        BadSummary,    ///< summary extracted, but it lists no data sets (no datasetid column,
                       ///< or not a readable record stream); errorText says why
    };

    struct Result {
        bool success = false;
        Outcome outcome = Outcome::Failed;
        QByteArray password;
        QString errorText; ///< empty for NotAPackage; "Wrong password entered." for WrongPassword
    };

    explicit PackageTester(PasswordPrompt prompt);

    Result test(const QString &path);
    /// Tests an archive the caller has open, with the password set on it; a password asked
    /// for is set on it, and it stays open.
    Result test(ZipArchiveReader &zip);
    QByteArray password() const { return m_zip.password(); }

private:
  bool opensEncryptedEntries(ZipArchiveReader &zip);

  PasswordPrompt m_prompt;
  ZipArchiveReader m_zip;
};

} // namespace rowcrate
