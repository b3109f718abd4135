#include "packages/package_tester.h"

#include "packages/package_reader.h"
#include "packages/package_tables.h"

namespace rowcrate {

namespace {

constexpr qint64 kMaxSummaryBytes = PackageReader::kMaxSummaryBytes;

/// The smallest encrypted entry, preferring one with content; nullptr when none is encrypted.
const ZipArchiveReader::Entry *smallestEncryptedEntry(const ZipArchiveReader &zip)
{
    const ZipArchiveReader::Entry *smallest = nullptr;
    for (const ZipArchiveReader::Entry &entry : zip.entries()) {
        if (!entry.encrypted)
            continue;
        const auto key = [](const ZipArchiveReader::Entry *e) {
            return std::pair(e->size == 0, e->compressedSize);
        };
        if (!smallest || key(&entry) < key(smallest))
            smallest = &entry;
    }
    return smallest;
}

/// Closes the archive whatever path the test takes.
struct ArchiveCloser {
    ZipArchiveReader &zip;
    ~ArchiveCloser() { zip.close(); }
};

} // namespace

PackageTester::PackageTester(PasswordPrompt prompt) : m_prompt(std::move(prompt)) {}

bool PackageTester::opensEncryptedEntries(ZipArchiveReader &zip)
{
    // A summary in the clear says nothing of the password the other entries need: one of them
    // is tried, and the password asked for (once) when the one at hand does not open it.
    const ZipArchiveReader::Entry *probe = smallestEncryptedEntry(zip);
    if (!probe || zip.verify(probe->name).ok())
        return true;
    const QString name = probe->name; // the entry list stays, but keep no pointer across calls
    QByteArray typed;
    if (!m_prompt || !m_prompt(typed))
        return false;
    zip.setPassword(typed);
    return zip.verify(name).ok();
}

PackageTester::Result PackageTester::test(const QString &path)
{
    const ZipResult opened = m_zip.open(path);
    ArchiveCloser closer{m_zip};
    if (!opened.ok()) {
        Result result;
        result.outcome = Outcome::NotAnArchive;
        result.errorText = opened.message;
        return result;
    }
    return test(m_zip);
}

PackageTester::Result PackageTester::test(ZipArchiveReader &zip)
{
    Result result;
    bool passwordAsked = false;

    if (!zip.contains(QStringLiteral("summary"))) {
        result.outcome = Outcome::NotAPackage;
        return result;
    }

    // Its declared size alone refuses it: no password can make it smaller.
    if (const QString tooLarge = PackageReader::summaryTooLarge(zip); !tooLarge.isEmpty()) {
        result.outcome = Outcome::Failed;
        result.errorText = tooLarge;
        return result;
    }
    QByteArray buffer;
    ZipResult extracted = zip.extract(QStringLiteral("summary"), buffer, kMaxSummaryBytes);
    if (!extracted.ok()) {
        passwordAsked = true;
        result.errorText = extracted.message;
    }
    if (buffer.isEmpty() || passwordAsked) {
        QByteArray typed;
        if (m_prompt && m_prompt(typed)) {
            zip.setPassword(typed);
            buffer.clear();
            extracted = zip.extract(QStringLiteral("summary"), buffer, kMaxSummaryBytes);
            if (!extracted.ok())
                result.errorText = extracted.message;
        }
    }

    result.success = !buffer.isEmpty();
    if (result.success) {
        result.outcome = Outcome::Package;
        result.errorText.clear();
        MemoryTable summary;
        // As the reader does: one row past the limit tells the summary is too long.
        const int maxRows = PackageReader::kMaxDataSets;
        if (!PackageTables::readSummary(buffer, summary, &result.errorText, maxRows + 1)) {
            result.success = false;
            result.outcome = Outcome::BadSummary;
        } else if (summary.rowCount() > maxRows) {
            result.success = false;
            result.outcome = Outcome::BadSummary;
            result.errorText =
                QStringLiteral("The summary lists more than %1 data sets.").arg(maxRows);
        } else if (!zip.findEntry(QStringLiteral("summary"))->encrypted &&
                   !opensEncryptedEntries(zip)) {
            result.success = false;
            result.outcome = Outcome::WrongPassword;
            result.errorText = QStringLiteral("Wrong password entered.");
        }
    } else if (passwordAsked || buffer.isEmpty()) {
        result.outcome = Outcome::WrongPassword;
        result.errorText = QStringLiteral("Wrong password entered.");
    }
    result.password = zip.password();
    return result;
}

} // namespace rowcrate
