#include "query/widgets/header_caption_width.h"

#include <QHeaderView>
#include <QStyle>
#include <QStyleOptionHeader>

namespace rowcrate
{

int captionWidthBesideSortArrow(const QHeaderView &header, const QString &caption)
{
    QStyleOptionHeader option;
    option.initFrom(&header);
    option.state |= QStyle::State_Horizontal;
    option.orientation = Qt::Horizontal;
    option.sortIndicator = QStyleOptionHeader::SortDown;
    option.text = caption;
    // The arrow's room depends on the section's height, not its width: measure on any width.
    const int height = std::max(header.height(), header.sizeHint().height());
    option.rect = QRect(0, 0, 1000, height);
    const QRect label = header.style()->subElementRect(QStyle::SE_HeaderLabel, &option, &header);
    const int besideLabel = option.rect.width() - label.width();
    return header.fontMetrics().horizontalAdvance(caption) + besideLabel;
}

} // namespace rowcrate
