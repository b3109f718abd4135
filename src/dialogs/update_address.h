#pragma once

#include <QString>
#include <QUrl>

namespace rowcrate
{

class SettingsStore;

/**
 * Where the update check looks. The server comes from the setting `Settings\UpdateServer`; its
 * default names a host that never resolves, so an unconfigured check fails cleanly. Only HTTPS
 * is fetched, except plain HTTP to a loopback address (local test servers).
 */
class UpdateAddress
{
  public:
    static constexpr const char *kSettingPath = "Settings\\UpdateServer";
    static constexpr const char *kDefaultServer = "https://updates.rowcrate.invalid";
    static constexpr const char *kInformationPath = "/downloads/rowkeep/update.inf";

    /// The information file's address on the configured server.
    static QUrl informationFile(const SettingsStore &settings);
    /// The information file's address on `server` ("https://host[:port]").
    static QUrl informationFileOn(const QString &server);
    /// True when the check may fetch `url`.
    static bool isAllowed(const QUrl &url);
};

} // namespace rowcrate
