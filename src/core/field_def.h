#pragma once

#include "core/field_type.h"

#include <QString>

#include <vector>

namespace rowcrate {

/// One column definition of a memory table: everything a record stream
/// serialises about a column.
struct FieldDef {
    QString name;
    FieldType type = FieldType::String;
    int size = 0;          ///< character capacity of text columns, else 0
    QString displayLabel;  ///< empty: the name is shown
    QString editMask;
    int displayWidth = -1; ///< -1: the default rule of defaultDisplayWidth()
    bool required = false;
    bool readOnly = false;
    bool visible = true;
    FieldKind kind = FieldKind::Data;
    QString defaultExpression;

    /// A data column with default attributes.
    static FieldDef of(QString name, FieldType type, int size = 0)
    {
        FieldDef f;
        f.name = std::move(name);
        f.type = type;
        f.size = size;
        return f;
    }

    QString label() const { return displayLabel.isEmpty() ? name : displayLabel; }
    /// The column's size for "String" columns, 10 for every other type.
    int defaultDisplayWidth() const { return type == FieldType::String ? size : 10; }
    int effectiveDisplayWidth() const
    {
        return displayWidth >= 0 ? displayWidth : defaultDisplayWidth();
    }

    bool operator==(const FieldDef &other) const = default;
};

/// name, or name_1, name_2 ... : the first that no field of fields has (ignoring case).
inline QString uniqueFieldName(const QString &name, const std::vector<FieldDef> &fields)
{
    auto taken = [&](const QString &candidate) {
        for (const FieldDef &f : fields) {
            if (f.name.compare(candidate, Qt::CaseInsensitive) == 0)
                return true;
        }
        return false;
    };
    QString candidate = name;
    for (int n = 1; taken(candidate); ++n)
        candidate = name + QLatin1Char('_') + QString::number(n);
    return candidate;
}

} // namespace rowcrate
