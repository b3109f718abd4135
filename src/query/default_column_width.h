#pragma once

#include "core/field_def.h"

namespace rowcrate
{

/**
 * How many characters a grid column shows by default before it is sized by hand or by a
 * layout file. A field's own display width counts when it has one. Otherwise text columns take
 * their character capacity and date, time and Boolean columns the length of the text the grid
 * shows for them; every other type takes the format's default display width of 10. Memo-like
 * columns have no capacity and stay at the default; very wide columns are capped.
 *
 * The format's own default (FieldDef::defaultDisplayWidth, which counts the capacity of
 * "String" columns only) is what record streams write and is left alone: tables read from
 * table files carry wide-string columns, which that rule would cut at 10 characters.
 */
class DefaultColumnWidth
{
  public:
    static constexpr int kMaxCharacters = 40;

    static int characters(const FieldDef &field);
};

} // namespace rowcrate
