#pragma once

#include "widgetkit/base_dialog.h"

class QCheckBox;
class QComboBox;
class QSpinBox;

namespace rowcrate
{

class SettingsStore;
struct OptionValues;

/**
 * "Options" (`frmOptions`): the connection and command time-outs (1 to 900 seconds), the
 * compression level of new packages and whether grids mark NULL values. Showing it loads the
 * values in memory into the controls; OK puts them back and writes them to the settings file;
 * Cancel changes nothing. A stored compression level outside 1 to 3 shows no selection, and OK
 * then stores 0, which package creation treats as "Normal".
 *
 * Both the option values and the settings store must outlive the dialog.
 */
class OptionsDialog : public BaseDialog
{
    Q_OBJECT

  public:
    static constexpr int kMinTimeout = 1;
    static constexpr int kMaxTimeout = 900;
    /// Key of the NULL marker setting in section "Settings" (0 or 1).
    static const char *const kShowNullMarkerKey;

    OptionsDialog(OptionValues &options, SettingsStore &settings, QWidget *parent = nullptr);

    QSpinBox *connectionTimeoutEdit() const { return m_connTimeout; }
    QSpinBox *commandTimeoutEdit() const { return m_commandTimeout; }
    QComboBox *compressionList() const { return m_compression; }
    QCheckBox *showNullMarkerBox() const { return m_showNullMarker; }

    void done(int result) override;

  protected:
    void showEvent(QShowEvent *event) override;

  private:
    void formShow();
    void btnOKClick();

    OptionValues &m_options;
    SettingsStore &m_settings;
    QSpinBox *m_connTimeout = nullptr;
    QSpinBox *m_commandTimeout = nullptr;
    QComboBox *m_compression = nullptr;
    QCheckBox *m_showNullMarker = nullptr;
};

} // namespace rowcrate
