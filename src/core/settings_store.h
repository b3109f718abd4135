#pragma once

#include <QString>
#include <QStringList>

#include <memory>

namespace rowcrate
{

/**
 * The program's INI settings file, held in memory and written to disk by flush().
 *
 * Values are addressed by paths "section\key": everything before the last backslash names the
 * section (which may itself contain backslashes), the rest is the key; a path without a
 * backslash lands in section "Common". Section and key names match ignoring ASCII case and
 * keep the order in which they were first written. The file is UTF-8 and values are stored
 * unquoted; a value cannot hold a line break.
 *
 * A missing or unreadable file reads as empty, so every read yields its default; the file is
 * created by the first flush after a write. flush() replaces the file atomically (a temporary
 * file in the same folder, then a rename), so a crash or another running copy never sees a
 * half-written file; with several copies the last flush wins. The destructor flushes pending
 * changes and ignores errors.
 */
class SettingsStore
{
  public:
    explicit SettingsStore(const QString &fileName);
    SettingsStore(const SettingsStore &) = delete;
    SettingsStore &operator=(const SettingsStore &) = delete;
    ~SettingsStore();

    const QString &fileName() const;
    /// True when the file did not exist when the store was opened.
    bool isFirstRun() const;

    bool hasValue(const QString &path) const;
    QString readString(const QString &path, const QString &defaultValue = {}) const;
    void writeString(const QString &path, const QString &value);
    /// Decimal integers; a missing value or one that is not a 32-bit integer yields the default.
    int readInteger(const QString &path, int defaultValue) const;
    void writeInteger(const QString &path, int value);
    /// Reads TRUE, YES, Y / FALSE, NO, N in any case; anything else yields the default.
    /// Writes TRUE or FALSE.
    bool readBoolean(const QString &path, bool defaultValue) const;
    void writeBoolean(const QString &path, bool value);
    void deleteValue(const QString &path);

    /// A list stored under `path` as the key "Count" and the keys "Item0", "Item1", ...
    /// in the section named by the whole path.
    QStringList readStringList(const QString &path) const;
    /// Replaces the stored list; other keys of the section are kept.
    void writeStringList(const QString &path, const QStringList &list);

    /// Puts `text` at the front of the list under `path`, dropping the first earlier entry equal
    /// to it (ignoring case; exactly with `pruneMissingFiles`, as such a list holds file names,
    /// which are case-sensitive here); with `pruneMissingFiles` drops every entry that does not
    /// name an existing file; cuts the list to `maxCount` entries; writes it back and flushes,
    /// ignoring write errors. Returns the new list.
    QStringList addToHistoryList(const QString &path, const QString &text, bool pruneMissingFiles,
                                 int maxCount);

    /// A recent-files list: the whole `section` holds keys "Item_0", "Item_1", ... in order.
    /// Reading stops at the first missing index.
    QStringList readRecentList(const QString &section) const;
    /// Clears `section` and writes the list into it.
    void writeRecentList(const QString &section, const QStringList &list);

    /// True when there are writes that have not been flushed.
    bool isDirty() const;
    /// Writes pending changes to disk. Returns false with a message in `error` (when given)
    /// if the file could not be written; the changes then stay pending.
    bool flush(QString *error = nullptr);

  private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace rowcrate
