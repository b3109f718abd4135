/*
 * Builds the Options dialog's controls under the header panel, loads them from the in-memory
 * option values and the settings store each time it is shown, and on acceptance writes them back.
 * Showing runs formShow() before the base show, so the controls always start from the stored
 * values and earlier unconfirmed edits are discarded. done() with Accepted runs btnOKClick()
 * before the base closes the dialog, so the values are saved by the time exec() returns. Any other
 * result leaves both the values and the settings untouched.
 */
#include "dialogs/widgets/options_dialog.h"

#include "core/help_topics.h"
#include "core/settings_section.h"
#include "widgetkit/app_icons.h"
#include "widgetkit/apply_font_fix.h"
#include "widgetkit/header_panel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace rowcrate
{

const char *const OptionsDialog::kShowNullMarkerKey = "ShowNullMarker";

namespace
{

// Fixed client height; the width is whatever the dialog has when setFixedSize runs, so only the
// height is pinned.
constexpr int kClientHeight = 330;
constexpr int kPictureSize = 20;

QLabel *sectionLine(const QString &text, QWidget *parent, const char *name)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

/// The edit's value after its text, a number typed beyond the range brought into it.
int typedValue(QSpinBox *edit)
{
    // The text is read as a 64-bit number so a long run of digits is clamped rather than refused:
    // 5000 becomes 900 and 0 becomes 1. Text that is not a number, such as an empty edit, leaves
    // the current value as it is.
    bool isNumber = false;
    const qint64 typed = edit->cleanText().toLongLong(&isNumber);
    if (isNumber)
        edit->setValue(int(std::clamp<qint64>(typed, edit->minimum(), edit->maximum())));
    return edit->value();
}

QSpinBox *timeoutEdit(QWidget *parent, const char *name)
{
    auto *edit = new QSpinBox(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setRange(OptionsDialog::kMinTimeout, OptionsDialog::kMaxTimeout);
    // A value typed outside the range comes back into it when the edit is left or confirmed.
    edit->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    edit->setMinimumWidth(80);
    return edit;
}

} // namespace

OptionsDialog::OptionsDialog(OptionValues &options, SettingsStore &settings, QWidget *parent)
    : BaseDialog(parent), m_options(options), m_settings(settings)
{
    setObjectName(QStringLiteral("frmOptions"));
    setWindowTitle(tr("Options"));
    HelpTopics::setContext(this, HelpTopics::kOptions);
    setFixedSize(width(), kClientHeight);
    copyButton()->hide();
    okButton()->setDefault(true);

    HeaderPanel *header = headerPanel();
    header->setCaption(tr("Options"));
    // The caption starts after the picture: an 8-pixel margin, the 20-pixel picture and a 6-pixel
    // gap, 34 pixels in all.
    header->setCaptionIndent(8 + kPictureSize + 6);
    header->addPicture(AppIcons::pixmap(AppIcons::Picture::PackageWindow, kPictureSize), 8,
                       QStringLiteral("imgOptions"));

    QWidget *body = header->body();
    auto *grid = new QGridLayout;
    grid->setContentsMargins(16, 12, 16, 8);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    // Column 3 is empty and takes the spare width, keeping the edits and their unit labels at
    // their natural size.
    grid->setColumnStretch(3, 1);

    int row = 0;
    grid->addWidget(sectionLine(tr("Database options"), body, "lblDatabaseOptions"), row++, 0, 1,
                    4);
    m_connTimeout = timeoutEdit(body, "edtConnTimeout");
    auto *connLabel = new QLabel(tr("&Connection timeout"), body);
    connLabel->setObjectName(QStringLiteral("lblConnTimeout"));
    connLabel->setBuddy(m_connTimeout);
    grid->addWidget(connLabel, row, 0);
    grid->addWidget(m_connTimeout, row, 1);
    grid->addWidget(new QLabel(tr("seconds"), body), row++, 2);

    m_commandTimeout = timeoutEdit(body, "edtCommandTimeout");
    auto *commandLabel = new QLabel(tr("Co&mmand timeout"), body);
    commandLabel->setObjectName(QStringLiteral("lblCommandTimeout"));
    commandLabel->setBuddy(m_commandTimeout);
    grid->addWidget(commandLabel, row, 0);
    grid->addWidget(m_commandTimeout, row, 1);
    grid->addWidget(new QLabel(tr("seconds"), body), row++, 2);

    grid->addWidget(sectionLine(tr("Package options"), body, "lblPackageOptions"), row++, 0, 1, 4);
    m_compression = new QComboBox(body);
    m_compression->setObjectName(QStringLiteral("cbCompression"));
    m_compression->addItems({tr("Minimum"), tr("Normal"), tr("Maximum")});
    auto *compressionLabel = new QLabel(tr("Compression &level"), body);
    compressionLabel->setObjectName(QStringLiteral("lblCompression"));
    compressionLabel->setBuddy(m_compression);
    grid->addWidget(compressionLabel, row, 0);
    grid->addWidget(m_compression, row++, 1, 1, 2);

    grid->addWidget(sectionLine(tr("Display options"), body, "lblDisplayOptions"), row++, 0, 1, 4);
    m_showNullMarker = new QCheckBox(tr("Show NULL values as &NULL"), body);
    m_showNullMarker->setObjectName(QStringLiteral("cbShowNullMarker"));
    grid->addWidget(m_showNullMarker, row++, 0, 1, 4);
    // A stretching empty row below the last control keeps the rows packed at the top of the
    // fixed-height body.
    grid->setRowStretch(row, 1);

    header->bodyLayout()->setContentsMargins(0, 0, 0, 0);
    header->bodyLayout()->addLayout(grid);
    applyFontFix(this);
}

void OptionsDialog::showEvent(QShowEvent *event)
{
    formShow();
    BaseDialog::showEvent(event);
}

void OptionsDialog::formShow()
{
    const SettingsSection section(m_settings);
    m_connTimeout->setValue(m_options.connectionTimeout);
    m_commandTimeout->setValue(m_options.commandTimeout);
    // Stored levels 1, 2 and 3 map to indexes 0, 1 and 2; anything else, such as 0 or 4, gives
    // index -1 and no selection.
    const int index = m_options.compression - 1;
    m_compression->setCurrentIndex(index >= 0 && index < m_compression->count() ? index : -1);
    // The marker setting reads as 0 when missing; any non-zero stored value ticks the box.
    m_showNullMarker->setChecked(section.readSetting(QString::fromLatin1(kShowNullMarkerKey), 0) !=
                                 0);
}

void OptionsDialog::btnOKClick()
{
    // Text typed but not yet confirmed in a spin edit counts, brought into range.
    m_options.connectionTimeout = typedValue(m_connTimeout);
    m_options.commandTimeout = typedValue(m_commandTimeout);
    // Index -1 (no selection) stores 0; indexes 0 to 2 store 1 to 3.
    m_options.compression = m_compression->currentIndex() + 1;
    SettingsSection section(m_settings);
    section.writeSetting(QString::fromLatin1(kShowNullMarkerKey),
                         m_showNullMarker->isChecked() ? 1 : 0);
    section.saveOptions(m_options);
}

void OptionsDialog::done(int result)
{
    if (result == QDialog::Accepted)
        btnOKClick();
    BaseDialog::done(result);
}

} // namespace rowcrate
