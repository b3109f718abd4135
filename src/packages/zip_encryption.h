#pragma once

namespace rowcrate
{

/// How a password-protected archive encrypts its entries.
enum class ZipEncryption {
    /// Traditional PKWARE encryption ("ZIP 2.0"): every ZIP reader opens it, but anyone who
    /// knows a few bytes of an entry's content can recover the key.
    Compatible,
    /// WinZip AES with a 256-bit key: strong, read by current archivers and by this program.
    Aes256,
};

} // namespace rowcrate
