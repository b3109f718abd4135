#pragma once

#include <QString>

class QHeaderView;

namespace rowcrate
{

/// Width a horizontal header section needs so `caption` is painted whole with a sort arrow
/// beside it: the style takes the arrow's room out of the label, so a section sized to its
/// caption alone loses the caption's ends once it is marked as sorted.
int captionWidthBesideSortArrow(const QHeaderView &header, const QString &caption);

} // namespace rowcrate
