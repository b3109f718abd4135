/*
 * Tests LargeObject: which field types count as large objects, and cellBytes, which returns a
 * MemoryTable cell's content as bytes chosen by the field type. A Blob comes back as stored, while
 * a Memo comes back as single-byte text, or as UTF-8 once a character falls outside the code page.
 * A WideMemo comes back as UTF-16 low byte first, and empty cells give empty bytes.
 */
#include "query/large_object.h"

#include <gtest/gtest.h>

using namespace rowcrate;

TEST(LargeObject, OnlyBinaryPictureAndMemoFieldsCount)
{
    for (FieldType type : {FieldType::Blob, FieldType::Graphic, FieldType::Memo,
                           FieldType::WideMemo, FieldType::TypedBinary})
        EXPECT_TRUE(LargeObject::isLargeObjectType(type)) << fieldTypeName(type).toStdString();
    for (FieldType type : {FieldType::String, FieldType::WideString, FieldType::Bytes,
                           FieldType::Integer, FieldType::DateTime})
        EXPECT_FALSE(LargeObject::isLargeObjectType(type)) << fieldTypeName(type).toStdString();
}

TEST(LargeObject, CellBytesFollowTheFieldType)
{
    MemoryTable t;
    t.setFields({FieldDef::of("b", FieldType::Blob), FieldDef::of("m", FieldType::Memo),
                 FieldDef::of("w", FieldType::WideMemo)});
    const qsizetype r = t.appendRow();
    t.setBytes(r, 0, QByteArray("\x89PNG\0x", 6));
    t.setText(r, 1, QStringLiteral("caf\u00e9"));
    t.setText(r, 2, QStringLiteral("<x\u2713"));
    EXPECT_EQ(LargeObject::cellBytes(t, r, 0), QByteArray("\x89PNG\0x", 6));
    EXPECT_EQ(LargeObject::cellBytes(t, r, 1), QByteArray("caf\xe9"));
    // Each character takes two bytes, low byte first, with no byte order mark.
    EXPECT_EQ(LargeObject::cellBytes(t, r, 2), QByteArray("<\0x\0\x13\x27", 6));

    t.setText(r, 1, QStringLiteral("\u2713"));
    EXPECT_EQ(LargeObject::cellBytes(t, r, 1), QByteArray("\xe2\x9c\x93"))
        << "beyond the code page";
    const qsizetype empty = t.appendRow();
    EXPECT_TRUE(LargeObject::cellBytes(t, empty, 0).isEmpty());
    EXPECT_TRUE(LargeObject::cellBytes(t, empty, 2).isEmpty());
}
