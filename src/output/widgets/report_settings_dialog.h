#pragma once

#include "output/report_settings.h"

#include <QDialog>

class QCheckBox;
class QFontComboBox;
class QRadioButton;
class QSpinBox;

namespace rowcrate
{

class ColorPickerBox;
class MessageService;

/**
 * "Report Settings" (`frmReportSettings`): colours of the column headers and the data cells,
 * the orientation, the font, its size and the largest cell width of the results report.
 *
 * Opens with the values of the settings file, or with the defaults when the file is missing
 * or unreadable (silently). OK copies the controls into settings() and saves the file; a
 * failure to save is reported and the dialog still closes with OK. Cancel saves nothing.
 */
class ReportSettingsDialog : public QDialog
{
    Q_OBJECT

  public:
    ReportSettingsDialog(const QString &settingsFile, MessageService &messages,
                         QWidget *parent = nullptr);

    /// The chosen values (after OK), or those the dialog opened with.
    const ReportSettings &settings() const { return m_settings; }

    ColorPickerBox *headerColorBox() const { return m_edtHeaderColor; }
    ColorPickerBox *headerBackgroundBox() const { return m_edtHeaderBGColor; }
    ColorPickerBox *colorBox() const { return m_edtColor; }
    ColorPickerBox *backgroundBox() const { return m_edtBGColor; }
    QFontComboBox *fontBox() const { return m_edtFont; }
    QCheckBox *fixedFontsOnlyBox() const { return m_cbFixedFonts; }
    QSpinBox *fontSizeBox() const { return m_edtFontSize; }
    QSpinBox *maxCellWidthBox() const { return m_edtMaxCellWidth; }
    QRadioButton *landscapeButton() const { return m_rbLandscape; }
    QRadioButton *portraitButton() const { return m_rbPortrait; }
    /// The font name the picker shows.
    QString fontName() const;

    void accept() override;

  private:
    void buildUi();
    void showSettings(const ReportSettings &settings);
    void setFontName(const QString &name);
    void fixedFontsOnlyToggled(bool on);

    QString m_file;
    MessageService &m_messages;
    ReportSettings m_settings;

    ColorPickerBox *m_edtHeaderColor = nullptr;
    ColorPickerBox *m_edtHeaderBGColor = nullptr;
    ColorPickerBox *m_edtColor = nullptr;
    ColorPickerBox *m_edtBGColor = nullptr;
    QFontComboBox *m_edtFont = nullptr;
    QCheckBox *m_cbFixedFonts = nullptr;
    QSpinBox *m_edtFontSize = nullptr;
    QSpinBox *m_edtMaxCellWidth = nullptr;
    QRadioButton *m_rbLandscape = nullptr;
    QRadioButton *m_rbPortrait = nullptr;
};

} // namespace rowcrate
