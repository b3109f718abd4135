#include "packages/package_tester.h"

#include "packages/package_tables.h"

namespace rowcrate {

namespace {

constexpr qint64 kMaxSummaryBytes = qint64(256) << 20;

/// Closes the archive whatever path the test takes.
struct ArchiveCloser {
    ZipArchiveReader &zip;
    ~ArchiveCloser() { zip.close(); }
};

} // namespace

PackageTester::PackageTester(PasswordPrompt prompt) : m_prompt(std::move(prompt)) {}

PackageTester::Result PackageTester::test(const QString &path)
{
    Result result;
    bool passwordAsked = false;

    const ZipResult opened = m_zip.open(path);
    ArchiveCloser closer{m_zip};
    if (!opened.ok()) {
        result.outcome = Outcome::NotAnArchive;
        result.errorText = opened.message;
        return result;
    }
    if (!m_zip.contains(QStringLiteral("summary"))) {
        result.outcome = Outcome::NotAPackage;
        return result;
    }

    QByteArray buffer;
    ZipResult extracted = m_zip.extract(QStringLiteral("summary"), buffer, kMaxSummaryBytes);
    if (!extracted.ok()) {
        passwordAsked = true;
        result.errorText = extracted.message;
    }
    if (buffer.isEmpty() || passwordAsked) {
        QByteArray typed;
        if (m_prompt && m_prompt(typed)) {
            m_zip.setPassword(typed);
            buffer.clear();
            extracted = m_zip.extract(QStringLiteral("summary"), buffer, kMaxSummaryBytes);
            if (!extracted.ok())
                result.errorText = extracted.message;
        }
    }

    result.success = !buffer.isEmpty();
    result.password = m_zip.password();
    if (result.success) {
        result.outcome = Outcome::Package;
        result.errorText.clear();
        MemoryTable summary;
        if (!PackageTables::readSummary(buffer, summary, &result.errorText)) {
            result.success = false;
            result.outcome = Outcome::BadSummary;
        }
    } else if (passwordAsked || buffer.isEmpty()) {
        result.outcome = Outcome::WrongPassword;
        result.errorText = QStringLiteral("Wrong password entered.");
    }
    return result;
}

} // namespace rowcrate
