/*
 * Keeps an INI file in memory through SimpleIni and maps "section\key" paths onto it. splitPath()
 * divides every path, Private holds the parsed data with a dirty flag that each write sets, and
 * flush() serializes the data and replaces the file through PendingFile, clearing the flag only on
 * success. Plain values, numbered lists (Count plus ItemN) and recent lists (Item_N) are three
 * layouts over the same sections. After the constructor, reads never touch the disk; writes reach
 * it only through flush().
 */
#include "core/settings_store.h"

#include "core/pending_file.h"

#define SI_NO_CONVERSION  // UTF-8 throughout; keys and sections compare ignoring ASCII case
#define SI_IMPLEMENTATION // the header holds the template bodies; instantiate them here
#include <SimpleIni.h>

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <string>
#include <vector>

namespace rowcrate
{

namespace
{

const QString kDefaultSection = QStringLiteral("Common");

struct IniPath {
    std::string section;
    std::string key;
};

IniPath splitPath(const QString &path)
{
    // Splits at the last backslash: "A\B\C" gives section "A\B" and key "C"; "Key" (index -1)
    // gives key "Key" in Common, as does "\Key", whose empty section also falls back.
    const qsizetype separator = path.lastIndexOf(QLatin1Char('\\'));
    QString section = separator < 0 ? QString() : path.left(separator);
    if (section.isEmpty())
        section = kDefaultSection;
    return {section.toStdString(), path.mid(separator + 1).toStdString()};
}

// The section that holds the list stored under `path`.
std::string listSection(const QString &path)
{
    // Appending "\Count" makes the whole path the section; an empty path gives Common.
    return splitPath(path + QStringLiteral("\\Count")).section;
}

std::string listItemKey(int index)
{
    return "Item" + std::to_string(index);
}

std::string recentItemKey(int index)
{
    return "Item_" + std::to_string(index);
}

// Matches "Item" in any case followed by one or more digits and nothing else: "Item0" and "ITEM12"
// match, "Item", "Item_0" and "Count" do not, so those keys survive writeStringList().
bool isListItemKey(const char *key)
{
    const QByteArray name(key);
    if (name.size() <= 4 || qstrnicmp(name.constData(), "Item", 4) != 0)
        return false;
    for (char c : name.mid(4)) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

} // namespace

struct SettingsStore::Private {
    QString fileName;
    bool firstRun = false;
    bool dirty = false;
    CSimpleIniA ini{/*utf8*/ true, /*multiKey*/ false, /*multiLine*/ false};

    const char *value(const QString &path) const
    {
        const IniPath p = splitPath(path);
        return ini.GetValue(p.section.c_str(), p.key.c_str(), nullptr);
    }

    // Marks the store dirty so that the next flush() writes the file.
    void setValue(const std::string &section, const std::string &key, const QString &value)
    {
        ini.SetValue(section.c_str(), key.c_str(), value.toStdString().c_str());
        dirty = true;
    }
};

SettingsStore::SettingsStore(const QString &fileName) : d(std::make_unique<Private>())
{
    d->fileName = fileName;
    // Saved lines take the form key=value, with no spaces around '='.
    d->ini.SetSpaces(false);
    // Checked before the file is opened, so a file that exists but cannot be read is not a first
    // run.
    d->firstRun = !QFileInfo::exists(fileName);
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray data = file.readAll();
    // A parse error empties the data, so every read gives its default instead of values from part
    // of the file.
    if (d->ini.LoadData(data.constData(), static_cast<size_t>(data.size())) < 0)
        d->ini.Reset();
}

SettingsStore::~SettingsStore()
{
    flush();
}

const QString &SettingsStore::fileName() const
{
    return d->fileName;
}

bool SettingsStore::isFirstRun() const
{
    return d->firstRun;
}

bool SettingsStore::hasValue(const QString &path) const
{
    return d->value(path) != nullptr;
}

QString SettingsStore::readString(const QString &path, const QString &defaultValue) const
{
    const char *value = d->value(path);
    return value ? QString::fromUtf8(value) : defaultValue;
}

void SettingsStore::writeString(const QString &path, const QString &value)
{
    const IniPath p = splitPath(path);
    d->setValue(p.section, p.key, value);
}

int SettingsStore::readInteger(const QString &path, int defaultValue) const
{
    const char *value = d->value(path);
    if (!value)
        return defaultValue;
    bool ok = false;
    // Spaces are trimmed and base 10 is forced: " 42 " gives 42, while "0x10" or a value beyond 32
    // bits gives the default.
    const int result = QByteArray(value).trimmed().toInt(&ok, 10);
    return ok ? result : defaultValue;
}

void SettingsStore::writeInteger(const QString &path, int value)
{
    writeString(path, QString::number(value));
}

bool SettingsStore::readBoolean(const QString &path, bool defaultValue) const
{
    const QString value = readString(path).trimmed().toUpper();
    if (value == u"TRUE" || value == u"YES" || value == u"Y")
        return true;
    if (value == u"FALSE" || value == u"NO" || value == u"N")
        return false;
    return defaultValue;
}

void SettingsStore::writeBoolean(const QString &path, bool value)
{
    writeString(path, value ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
}

void SettingsStore::deleteValue(const QString &path)
{
    const IniPath p = splitPath(path);
    // The final true also removes the section once it has no keys left; only an actual removal
    // marks the store dirty.
    if (d->ini.Delete(p.section.c_str(), p.key.c_str(), true))
        d->dirty = true;
}

QStringList SettingsStore::readStringList(const QString &path) const
{
    const std::string section = listSection(path);
    // No list can have more items than its section has keys; this also bounds a bogus Count.
    const int count = std::min(readInteger(path + QStringLiteral("\\Count"), 0),
                               d->ini.GetSectionSize(section.c_str()));
    QStringList list;
    for (int i = 0; i < count; ++i) {
        // A missing item is skipped, not read as empty: Count 3 with Item0 and Item2 present gives
        // two entries.
        const char *value = d->ini.GetValue(section.c_str(), listItemKey(i).c_str(), nullptr);
        if (value)
            list.append(QString::fromUtf8(value));
    }
    return list;
}

void SettingsStore::writeStringList(const QString &path, const QStringList &list)
{
    const std::string section = listSection(path);
    CSimpleIniA::TNamesDepend keys;
    d->ini.GetAllKeys(section.c_str(), keys);
    std::vector<std::string> stale;
    // Old ItemN keys go first: writing one entry over a stored list of three deletes Item1 and
    // Item2, which Count 1 alone would leave behind.
    for (const auto &key : keys) {
        if (isListItemKey(key.pItem))
            stale.emplace_back(key.pItem);
    }
    for (const std::string &key : stale)
        d->ini.Delete(section.c_str(), key.c_str());

    d->setValue(section, "Count", QString::number(list.size()));
    for (int i = 0; i < list.size(); ++i)
        d->setValue(section, listItemKey(i), list[i]);
}

QStringList SettingsStore::addToHistoryList(const QString &path, const QString &text,
                                            bool pruneMissingFiles, int maxCount)
{
    QStringList list = readStringList(path);
    // A list that drops missing files holds file names, which are case-sensitive here; other
    // histories (search texts) compare upper-cased, so "Select" and "SELECT" are one entry.
    const QString upperText = text.toUpper();
    const auto earlier = std::find_if(list.begin(), list.end(), [&](const QString &entry) {
        return pruneMissingFiles ? entry == text : entry.toUpper() == upperText;
    });
    if (earlier != list.end())
        list.erase(earlier);
    list.prepend(text);
    if (pruneMissingFiles) {
        // Walking backwards keeps the remaining indices valid after removeAt(); the new text
        // itself is dropped too when it names no file.
        for (qsizetype i = list.size() - 1; i >= 0; --i) {
            if (!QFileInfo(list[i]).isFile())
                list.removeAt(i);
        }
    }
    // A negative maxCount counts as 0 and empties the list.
    while (list.size() > std::max(maxCount, 0))
        list.removeLast();
    writeStringList(path, list);
    // The result is ignored; on failure the store stays dirty, so a later flush tries again.
    flush();
    return list;
}

QStringList SettingsStore::readRecentList(const QString &section) const
{
    const std::string name = section.toStdString();
    QStringList list;
    // Stops at the first gap: Item_0 and Item_2 without Item_1 read as one entry.
    for (int i = 0;; ++i) {
        const char *value = d->ini.GetValue(name.c_str(), recentItemKey(i).c_str(), nullptr);
        if (!value)
            break;
        list.append(QString::fromUtf8(value));
    }
    return list;
}

void SettingsStore::writeRecentList(const QString &section, const QStringList &list)
{
    const std::string name = section.toStdString();
    // A null key deletes the whole section, so no entry beyond the new list's length survives;
    // only a section that existed marks the store dirty here.
    if (d->ini.Delete(name.c_str(), nullptr))
        d->dirty = true;
    for (int i = 0; i < list.size(); ++i)
        d->setValue(name, recentItemKey(i), list[i]);
}

bool SettingsStore::isDirty() const
{
    return d->dirty;
}

bool SettingsStore::flush(QString *error)
{
    // A clean store returns at once, so the destructor does not rewrite an unchanged file.
    if (!d->dirty)
        return true;
    std::string data;
    if (d->ini.Save(data) < 0) {
        if (error)
            *error = QStringLiteral("Cannot format the settings");
        return false;
    }
    PendingFile file(d->fileName);
    if (!file.open() ||
        file.device()->write(data.data(), static_cast<qint64>(data.size())) !=
            static_cast<qint64>(data.size()) ||
        !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    // Cleared only after commit() succeeded; on any earlier failure the changes stay pending.
    d->dirty = false;
    return true;
}

} // namespace rowcrate
