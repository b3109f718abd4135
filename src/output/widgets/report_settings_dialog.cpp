/*
 * Lets the user edit the results report's settings. The constructor builds the controls, loads a
 * ReportSettings from the given file, or takes the defaults when loading fails, and pushes it into
 * the controls with showSettings. m_settings is the dialog's working copy, and accept() overwrites
 * every field from the controls before saving it back to the same file. The font picker is read
 * and written only through fontName and setFontName, so a chosen name survives both fonts that are
 * not installed and a change of the fixed-width filter.
 */
#include "output/widgets/report_settings_dialog.h"

#include "core/message_service.h"
#include "output/widgets/color_picker_box.h"
#include "widgetkit/apply_font_fix.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace rowcrate
{

namespace
{

// The object names given by these helpers are how the controls can be found by name.
ColorPickerBox *makeColorBox(const char *name)
{
    auto *box = new ColorPickerBox;
    box->setObjectName(QLatin1String(name));
    return box;
}

// Values outside minimum..maximum are clamped by QSpinBox::setValue, for example a font size above
// the maximum shows as the maximum.
QSpinBox *makeSpinBox(const char *name, int minimum, int maximum)
{
    auto *box = new QSpinBox;
    box->setObjectName(QLatin1String(name));
    box->setRange(minimum, maximum);
    return box;
}

QGroupBox *makeGroup(const char *name, const QString &caption)
{
    auto *group = new QGroupBox(caption);
    group->setObjectName(QLatin1String(name));
    return group;
}

} // namespace

ReportSettingsDialog::ReportSettingsDialog(const QString &settingsFile, MessageService &messages,
                                           QWidget *parent)
    : QDialog(parent), m_file(settingsFile), m_messages(messages)
{
    setObjectName(QStringLiteral("frmReportSettings"));
    setWindowTitle(tr("Report Settings"));
    buildUi();
    // Runs after buildUi, so every control exists when it is applied.
    applyFontFix(this);
    // A fresh object: elements missing from the file leave zeros, which the spin boxes raise
    // to their minimums and the colour pickers show as black.
    ReportSettings loaded;
    // The loaded object is used only when load returns true; otherwise the defaults are shown.
    m_settings = loaded.load(m_file) ? loaded : ReportSettings::defaults();
    showSettings(m_settings);
}

void ReportSettingsDialog::buildUi()
{
    m_edtHeaderColor = makeColorBox("edtHeaderColor");
    m_edtHeaderBGColor = makeColorBox("edtHeaderBGColor");
    m_edtColor = makeColorBox("edtColor");
    m_edtBGColor = makeColorBox("edtBGColor");

    auto *header = makeGroup("gbHeaderColumns", tr("Header columns"));
    auto *headerForm = new QFormLayout(header);
    // The ampersands set mnemonic keys; "&Color" and "Co&lor" differ, so the two groups do not
    // share a key.
    headerForm->addRow(tr("&Color"), m_edtHeaderColor);
    headerForm->addRow(tr("&Background"), m_edtHeaderBGColor);

    auto *data = makeGroup("gbDataColumns", tr("Data columns"));
    auto *dataForm = new QFormLayout(data);
    dataForm->addRow(tr("Co&lor"), m_edtColor);
    dataForm->addRow(tr("B&ackground"), m_edtBGColor);

    m_rbLandscape = new QRadioButton(tr("&landscape"));
    m_rbLandscape->setObjectName(QStringLiteral("rbLandscape"));
    m_rbPortrait = new QRadioButton(tr("&portrait"));
    m_rbPortrait->setObjectName(QStringLiteral("rbPortrait"));
    auto *orientation = new QHBoxLayout;
    orientation->addWidget(m_rbLandscape);
    orientation->addWidget(m_rbPortrait);
    orientation->addStretch(1);

    m_edtFont = new QFontComboBox;
    m_edtFont->setObjectName(QStringLiteral("edtFont"));
    m_cbFixedFonts = new QCheckBox(tr("D&isplay fixed width fonts only"));
    m_cbFixedFonts->setObjectName(QStringLiteral("cbFixedFonts"));
    connect(m_cbFixedFonts, &QCheckBox::toggled, this,
            &ReportSettingsDialog::fixedFontsOnlyToggled);
    m_edtFontSize =
        makeSpinBox("edtFontSize", ReportSettings::kMinFontSize, ReportSettings::kMaxFontSize);
    m_edtMaxCellWidth = makeSpinBox("edtMaxCellWidth", ReportSettings::kMinCellWidth,
                                    ReportSettings::kMaxCellWidth);

    auto *general = makeGroup("gbGeneral", tr("General settings"));
    auto *generalForm = new QFormLayout(general);
    generalForm->addRow(tr("Orientation"), orientation);
    generalForm->addRow(tr("F&ont"), m_edtFont);
    generalForm->addRow(QString(), m_cbFixedFonts);
    generalForm->addRow(tr("Font si&ze"), m_edtFontSize);
    generalForm->addRow(tr("Max. width"), m_edtMaxCellWidth);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->setObjectName(QStringLiteral("pnlButtons"));
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btnOK"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("btnCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &ReportSettingsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &ReportSettingsDialog::reject);

    auto *colours = new QHBoxLayout;
    colours->addWidget(header);
    colours->addWidget(data);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(colours);
    layout->addWidget(general);
    layout->addWidget(buttons);
}

// Both radio buttons share the general group as parent and are auto-exclusive, so checking one
// unchecks the other and exactly one stays checked.
void ReportSettingsDialog::showSettings(const ReportSettings &settings)
{
    m_edtHeaderColor->setColorValue(settings.headerColor);
    m_edtHeaderBGColor->setColorValue(settings.headerBGColor);
    m_edtColor->setColorValue(settings.color);
    m_edtBGColor->setColorValue(settings.bgColor);
    setFontName(settings.font);
    m_edtFontSize->setValue(settings.fontSize);
    m_edtMaxCellWidth->setValue(settings.maxCellWidth);
    (settings.landscapeOrientation ? m_rbLandscape : m_rbPortrait)->setChecked(true);
}

QString ReportSettingsDialog::fontName() const
{
    return m_edtFont->currentText();
}

// fontName() reads currentText(), so right after this call it returns name exactly as given.
void ReportSettingsDialog::setFontName(const QString &name)
{
    m_edtFont->setCurrentFont(QFont(name));
    // A font that is not installed keeps its name rather than that of a stand-in.
    m_edtFont->setEditText(name);
}

void ReportSettingsDialog::fixedFontsOnlyToggled(bool on)
{
    // The name is read before the filter changes, because a new filter can change the combo box's
    // selection; it is then written back even when the filtered list lacks it, for example a
    // proportional font while only fixed-width fonts are listed.
    const QString name = fontName();
    m_edtFont->setFontFilters(on ? QFontComboBox::MonospacedFonts : QFontComboBox::AllFonts);
    setFontName(name);
}

void ReportSettingsDialog::accept()
{
    m_settings.headerColor = m_edtHeaderColor->colorValue();
    m_settings.headerBGColor = m_edtHeaderBGColor->colorValue();
    m_settings.font = fontName();
    m_settings.fontSize = m_edtFontSize->value();
    m_settings.color = m_edtColor->colorValue();
    m_settings.bgColor = m_edtBGColor->colorValue();
    m_settings.maxCellWidth = m_edtMaxCellWidth->value();
    m_settings.landscapeOrientation = m_rbLandscape->isChecked();
    QString error;
    // A failed save shows the error, but the dialog is still accepted and m_settings keeps the new
    // values.
    if (!m_settings.save(m_file, &error))
        m_messages.showErrorBox(error, {});
    QDialog::accept();
}

} // namespace rowcrate
