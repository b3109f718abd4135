#pragma once

#include <QColor>
#include <QComboBox>

#include <functional>
#include <optional>

namespace rowcrate
{

/**
 * A colour picker: the 50 standard colours, each as a swatch with its display name, then
 * "Custom..." which asks for any colour; a colour without an identifier shows as "Custom".
 * Values are report colour values (ColorIdentifiers).
 */
class ColorPickerBox : public QComboBox
{
    Q_OBJECT

  public:
    /// Asks for a colour, starting from the one given; none when the user cancelled.
    using ColorChooser = std::function<std::optional<QColor>(const QColor &initial)>;

    explicit ColorPickerBox(QWidget *parent = nullptr);

    qint32 colorValue() const { return m_value; }
    void setColorValue(qint32 value);
    void setColorChooser(ColorChooser chooser) { m_chooser = std::move(chooser); }
    /// The entry that opens the colour dialog.
    int customEntryIndex() const { return count() - 1; }

  private:
    void onActivated(int index);
    /// Shows the value as the "Custom" entry, whether or not it has a name.
    void showCustom(qint32 value);
    int customColorIndex() const;

    qint32 m_value = 0;
    ColorChooser m_chooser;
};

} // namespace rowcrate
