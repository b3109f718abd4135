#pragma once

#include <QString>

namespace rowcrate
{

/// Kind of failure of a ZIP archive operation. Callers branch on the kind; the message of
/// ZipResult is for people.
enum class ZipError {
    None,
    NotFound,        ///< archive file or entry does not exist
    NeedsPassword,   ///< entry is encrypted and no password is set
    WrongPassword,   ///< password rejected, or an encrypted entry decrypted to garbage
    Damaged,         ///< not a ZIP archive, or inconsistent / corrupt data
    TooLarge,        ///< entry larger than the caller's limit or than its declared size
    Io,              ///< the operating system failed to read or write
    InvalidArgument, ///< bad entry name or password, or call out of order
    Cancelled,       ///< the caller's progress callback asked to stop
};

/// Outcome of a ZIP archive operation: a kind and, on failure, a readable message.
struct ZipResult {
    ZipError error = ZipError::None;
    QString message;

    bool ok() const { return error == ZipError::None; }
    static ZipResult success() { return {}; }
    static ZipResult failure(ZipError error, const QString &message) { return {error, message}; }
};

} // namespace rowcrate
