/*
 * Builds the address of the update information file and decides which addresses may be fetched.
 * informationFile reads the server from the settings, using the default when it is unset, and
 * passes it to informationFileOn; isAllowed is the one rule applied to the configured address, to
 * each redirect and to the setup file address.
 */
#include "dialogs/update_address.h"

#include "core/settings_store.h"

#include <QHostAddress>

namespace rowcrate
{

QUrl UpdateAddress::informationFile(const SettingsStore &settings)
{
    return informationFileOn(settings.readString(QString::fromLatin1(kSettingPath),
                                                 QString::fromLatin1(kDefaultServer)));
}

QUrl UpdateAddress::informationFileOn(const QString &server)
{
    QString base = server.trimmed();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return QUrl(base + QString::fromLatin1(kInformationPath));
}

bool UpdateAddress::isAllowed(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme != QLatin1String("http"))
        return false;
    // Plain HTTP can be read and changed on the way; only a server on this machine is trusted.
    if (url.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(url.host());
    return !address.isNull() && address.isLoopback();
}

} // namespace rowcrate
