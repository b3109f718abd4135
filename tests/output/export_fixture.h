#pragma once

#include "core/memory_table.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QString>

#include <ostream>

// Readable QString values in test failure messages.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace rowcrate::test
{

/// Six visible columns of the common types plus the hidden row identifier
/// (first, to show it is skipped wherever it stands). Sorted by name, so the
/// display order (apple, pear) differs from the append order (pear, apple).
inline MemoryTable makeSampleTable()
{
    MemoryTable t;
    FieldDef id = FieldDef::of("SQLROWSUNIQUEIDENTIFIER", FieldType::AutoInc);
    id.visible = false;
    FieldDef name = FieldDef::of("name", FieldType::String, 20);
    name.displayLabel = QStringLiteral("Fruit name");
    t.setFields({id, name, FieldDef::of("qty", FieldType::Integer),
                 FieldDef::of("price", FieldType::Currency),
                 FieldDef::of("when", FieldType::DateTime), FieldDef::of("ok", FieldType::Boolean),
                 FieldDef::of("ratio", FieldType::Float)});
    const qsizetype pear = t.appendRow();
    t.setText(pear, 1, u"pear");
    t.setInt(pear, 2, 3);
    t.setFloat(pear, 3, 1234.5);
    t.setDateTime(pear, 4, QDateTime(QDate(2014, 3, 1), QTime(13, 5, 9, 120), Qt::UTC));
    t.setBool(pear, 5, true);
    t.setFloat(pear, 6, 0.25);
    const qsizetype apple = t.appendRow();
    t.setText(apple, 1, u"apple");
    t.setFloat(apple, 3, -0.5);
    t.setBool(apple, 5, false);
    t.setFloat(apple, 6, 1e20);
    t.sort(1, true);
    return t;
}

inline QString qs(const char16_t *text)
{
    return QString::fromUtf16(text);
}

inline QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

/// The text of a UTF-16 LE file, or a marker when the byte-order mark is missing.
inline QString readUtf16LeFile(const QString &path)
{
    const QByteArray bytes = readFile(path);
    if (!bytes.startsWith("\xFF\xFE"))
        return QStringLiteral("<no FF FE byte-order mark>");
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData() + 2),
                              (bytes.size() - 2) / 2);
}

} // namespace rowcrate::test
