/*
 * Fills a combo box with one swatch per ColorIdentifiers entry, followed by a last "Custom..."
 * entry, and keeps the current report colour value in m_value. A value with no named entry is
 * shown in a "Custom" row that sits just before "Custom..." and is marked with kCustomColorRole;
 * that row is created on first need and reused afterwards. Choosing "Custom..." asks m_chooser
 * (QColorDialog by default) for a colour, and cancelling puts the previous value back on display.
 */
#include "output/widgets/color_picker_box.h"

#include "output/color_identifiers.h"

#include <QColorDialog>
#include <QPainter>
#include <QPixmap>

namespace rowcrate
{

namespace
{

// Marks the inserted "Custom" row, so it is told apart from a named entry even when both hold the
// same value.
constexpr int kCustomColorRole = Qt::UserRole + 1;

// A 16x12 pixmap filled with the colour inside a black frame; adjusted(0, 0, -1, -1) keeps the
// frame's right and bottom edges inside the pixmap.
QIcon swatch(const QColor &color)
{
    QPixmap pixmap(16, 12);
    pixmap.fill(color);
    QPainter painter(&pixmap);
    painter.setPen(Qt::black);
    painter.drawRect(pixmap.rect().adjusted(0, 0, -1, -1));
    return QIcon(pixmap);
}

} // namespace

ColorPickerBox::ColorPickerBox(QWidget *parent) : QComboBox(parent)
{
    setIconSize(QSize(16, 12));
    for (const ColorIdentifiers::Entry &e : ColorIdentifiers::entries())
        addItem(swatch(ColorIdentifiers::toColor(e.value)), tr(e.displayName), e.value);
    addItem(tr("Custom..."));
    m_chooser = [this](const QColor &initial) -> std::optional<QColor> {
        const QColor chosen = QColorDialog::getColor(initial, this);
        if (!chosen.isValid())
            return std::nullopt;
        return chosen;
    };
    connect(this, &QComboBox::activated, this, &ColorPickerBox::onActivated);
    setColorValue(ColorIdentifiers::clBlack);
}

int ColorPickerBox::customColorIndex() const
{
    for (int i = 0; i < count(); ++i) {
        if (itemData(i, kCustomColorRole).toBool())
            return i;
    }
    return -1;
}

void ColorPickerBox::setColorValue(qint32 value)
{
    // findData searches Qt::UserRole, where both the named entries and the Custom row keep their
    // value; a hit on the Custom row goes through showCustom so that row's swatch is redrawn.
    const int known = findData(value);
    if (known >= 0 && !itemData(known, kCustomColorRole).toBool()) {
        m_value = value;
        setCurrentIndex(known);
        return;
    }
    showCustom(value);
}

void ColorPickerBox::showCustom(qint32 value)
{
    m_value = value;
    int custom = customColorIndex();
    // customEntryIndex() is count() - 1, so inserting there puts "Custom" directly before
    // "Custom...", which becomes the last entry again.
    if (custom < 0) {
        custom = customEntryIndex();
        insertItem(custom, tr("Custom"));
        setItemData(custom, true, kCustomColorRole);
    }
    setItemIcon(custom, swatch(ColorIdentifiers::toColor(value)));
    setItemData(custom, value);
    setCurrentIndex(custom);
}

void ColorPickerBox::onActivated(int index)
{
    // Named entries and the Custom row just take their stored value; only the last entry opens the
    // chooser.
    if (index != customEntryIndex()) {
        m_value = itemData(index).toInt();
        return;
    }
    // A missing chooser is treated as a cancel.
    const std::optional<QColor> chosen =
        m_chooser ? m_chooser(ColorIdentifiers::toColor(m_value)) : std::nullopt;
    if (chosen)
        showCustom(ColorIdentifiers::fromColor(*chosen));
    else
        setColorValue(m_value); // cancelled: the colour stays what it was
}

} // namespace rowcrate
