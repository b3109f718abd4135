#pragma once

#include <QString>

#include <cstdint>
#include <functional>

namespace rowcrate
{

/// Called now and then while rows are written; returning false cancels the export.
using ExportProgress = std::function<bool(std::int64_t rowsDone, std::int64_t rowsTotal)>;

/// How one export ended. Writers report this instead of showing anything; the
/// caller turns it into the user's message with userMessage().
struct ExportOutcome {
    enum class Status { Succeeded, Failed, Canceled, NotAvailable };

    Status status = Status::Succeeded;
    QString fileName;
    QString errorText; ///< the failure's text when Failed or NotAvailable

    static ExportOutcome succeeded(const QString &fileName)
    {
        return {Status::Succeeded, fileName, {}};
    }
    static ExportOutcome failed(const QString &fileName, const QString &error)
    {
        return {Status::Failed, fileName, error};
    }
    static ExportOutcome canceled(const QString &fileName)
    {
        return {Status::Canceled, fileName, {}};
    }

    bool ok() const { return status == Status::Succeeded; }

    /// The information text shown to the user after the writer has finished.
    QString userMessage() const
    {
        switch (status) {
        case Status::Succeeded:
            return QStringLiteral("The %1 file was successfully generated with exported data.")
                .arg(fileName);
        case Status::Canceled:
            return QStringLiteral("Data export was canceled by user.");
        case Status::Failed:
        case Status::NotAvailable:
            break;
        }
        return QStringLiteral("Error in data export.: %1").arg(errorText);
    }
};

} // namespace rowcrate
