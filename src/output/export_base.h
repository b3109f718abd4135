#pragma once

#include <QString>
#include <QStringList>

namespace rowcrate
{

class MemoryTable;

/// Base of the exporters that copy one memory table into one database table.
/// Public operations clear messages() first and return false on failure with
/// the reasons left in messages(). The source table is borrowed for the length
/// of one exportTable() call.
class ExportBase
{
  public:
    ExportBase() = default;
    virtual ~ExportBase() = default;
    ExportBase(const ExportBase &) = delete;
    ExportBase &operator=(const ExportBase &) = delete;

    const QStringList &messages() const { return m_messages; }
    const QString &tableName() const { return m_tableName; }

  protected:
    virtual bool createTable() = 0;
    virtual bool loadData() = 0;

    QStringList m_messages;
    const MemoryTable *m_source = nullptr;
    QString m_tableName;
    QStringList m_statementLines; ///< the statement being built
};

} // namespace rowcrate
