#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

namespace rowcrate
{

class SettingsStore;

/**
 * A recent-files list: full file names, newest first, no two equal, at most maxCount() entries
 * (20). Names are compared exactly: file names here are case-sensitive, so "A.rcb" and "a.rcb"
 * are two files with two entries. Emits changed() after every change so menus can be rebuilt.
 * Stored as a recent list of a SettingsStore section (keys "Item_0", "Item_1", ...).
 */
class RecentFileList : public QObject
{
    Q_OBJECT

  public:
    static constexpr int kMaxCount = 20;

    explicit RecentFileList(QObject *parent = nullptr);

    const QStringList &items() const { return m_items; }
    bool isEmpty() const { return m_items.isEmpty(); }
    int count() const { return static_cast<int>(m_items.size()); }
    static int maxCount() { return kMaxCount; }

    /// Puts `fileName` at the front, dropping an entry equal to it and the oldest entries
    /// beyond the maximum.
    void add(const QString &fileName);
    /// Removes the entries equal to `fileName`; false when there was none.
    bool remove(const QString &fileName);
    void clear();

    /// Replaces the list with the one stored in `section` (deduplicated and cut to the maximum).
    void load(const SettingsStore &store, const QString &section);
    /// Writes the list into `section`, replacing what was there; does not flush.
    void save(SettingsStore &store, const QString &section) const;

    /// Submenu caption of the entry at `index`: an accelerator (1 to 9, then A to Z) and the name.
    static QString menuCaption(int index, const QString &fileName);

  Q_SIGNALS:
    void changed();

  private:
    QStringList m_items;
};

} // namespace rowcrate
