#pragma once

#include "output/export_outcome.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace rowcrate
{

class ExportNotes;
class MemoryTable;

/// Writes a memory table as a UTF-16 LE XML file (byte-order mark FF FE): the
/// declaration, the generator comment and the "tutorial" document type, then
/// RECORDS with the column list under METADATA/FIELDS and one RECORD/ROW per
/// row in display order. Each ROW has one attribute per line and per exported
/// field, named after the field's display label made into a unique XML name.
/// NULL is written as an empty value. The file replaces an existing one only when
/// complete: a cancel or failure leaves the old file as it was and no new one.
///
/// With notes, the data set's notes are the text of a COMMENT element at the end of METADATA,
/// and a noted cell's note follows its value as one more attribute of the ROW, named after the
/// value's attribute with "_note" added (kept unique like the others).
class XmlExportWriter
{
  public:
    ExportOutcome write(const MemoryTable &table, const QString &fileName,
                        const ExportProgress &progress = {},
                        const ExportNotes *notes = nullptr) const;

    /// Attribute names for the labels: characters that cannot stand in an XML
    /// name (the colon included) become "_", a name that cannot start so gets
    /// a leading "_", and repeats get "_2", "_3", ...
    static QStringList attributeNames(const QStringList &labels);
    /// Escapes text for a double-quoted attribute value; characters that XML
    /// cannot carry at all become U+FFFD.
    static void appendAttributeValue(QString &out, QStringView text);
};

} // namespace rowcrate
