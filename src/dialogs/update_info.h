#pragma once

#include <QByteArray>
#include <QString>

namespace rowcrate
{

/**
 * The update information file: header lines "Name: value" up to the first empty line, then the
 * version history (HTML, UTF-8) as the rest of the file.
 *
 *     Version: 0.2.0
 *     Setup-Url: rowcrate-viewer_0.2.0_amd64.deb
 *     Setup-Size: 1843200
 *     Setup-Sha256: 9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08
 *
 *     <html>... <!-- version:0.2.0 timestamp:20261201 --> ...</html>
 *
 * Names are matched ignoring case; unknown names are skipped. The setup address may be relative
 * to the information file's own address.
 */
struct UpdateInfo {
    /// The largest setup file offered (a release's package is a few MB): more is no update of
    /// this program, and would only fill the disk.
    static constexpr qint64 kMaxSetupBytes = qint64(256) << 20;

    QString version;
    QString setupUrl;
    qint64 setupSize = -1;
    QByteArray setupSha256; ///< 32 raw bytes
    QByteArray history;

    /// Reads `file`; false with a reason in `error` when a field is missing or malformed.
    static bool parse(const QByteArray &file, UpdateInfo &info, QString *error = nullptr);
};

} // namespace rowcrate
