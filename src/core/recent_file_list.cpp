#include "core/recent_file_list.h"

#include "core/settings_store.h"

namespace rowcrate
{

RecentFileList::RecentFileList(QObject *parent) : QObject(parent) {}

void RecentFileList::add(const QString &fileName)
{
    m_items.removeAll(fileName);
    m_items.prepend(fileName);
    while (m_items.size() > kMaxCount)
        m_items.removeLast();
    Q_EMIT changed();
}

bool RecentFileList::remove(const QString &fileName)
{
    const qsizetype removed = m_items.removeAll(fileName);
    if (removed == 0)
        return false;
    Q_EMIT changed();
    return true;
}

void RecentFileList::clear()
{
    if (m_items.isEmpty())
        return;
    m_items.clear();
    Q_EMIT changed();
}

void RecentFileList::load(const SettingsStore &store, const QString &section)
{
    m_items.clear();
    const QStringList stored = store.readRecentList(section);
    // Appending from the oldest keeps the stored order while add() drops duplicates and
    // empty values a hand-edited file may hold.
    for (auto it = stored.crbegin(); it != stored.crend(); ++it) {
        if (it->isEmpty())
            continue;
        m_items.removeAll(*it);
        m_items.prepend(*it);
    }
    while (m_items.size() > kMaxCount)
        m_items.removeLast();
    Q_EMIT changed();
}

void RecentFileList::save(SettingsStore &store, const QString &section) const
{
    store.writeRecentList(section, m_items);
}

QString RecentFileList::menuCaption(int index, const QString &fileName)
{
    QChar accelerator;
    if (index >= 0 && index < 9)
        accelerator = QChar(u'1' + index);
    else if (index >= 9 && index < 9 + 26)
        accelerator = QChar(u'A' + (index - 9));
    // A literal '&' in the name would otherwise turn the next character into an accelerator.
    QString name = fileName;
    name.replace(QLatin1Char('&'), QStringLiteral("&&"));
    if (accelerator.isNull())
        return name;
    return QStringLiteral("&%1 %2").arg(accelerator, name);
}

} // namespace rowcrate
