#pragma once

#include <QList>
#include <QPointer>
#include <QString>

class QAbstractButton;
class QLineEdit;
class QWidget;

namespace rowcrate
{

class SettingsStore;

/**
 * Keeps a window's size and some of its controls' values in the settings file, in the section
 * named after the window (its objectName). Each value's key is the control's name, "_" and the
 * property: "edtFileName_Text", "cbEncrypt_Checked". The size is stored as a window placement
 * (WindowPlacement) and restored without the position: the windows using this centre
 * themselves over their owner. The store must outlive this object.
 */
class FormStorage
{
  public:
    FormStorage(SettingsStore &store, QWidget *form);

    /// Stores the edit's text.
    void addText(QLineEdit *edit);
    /// Stores whether the check box or radio button is checked.
    void addChecked(QAbstractButton *button);

    /// Applies what is stored; controls without a stored value keep theirs.
    void restore();
    /// Writes the size and every value, then flushes the file.
    void save();

    QString section() const;
    static QString key(const QWidget *control, const char *property);

  private:
    SettingsStore &m_store;
    QPointer<QWidget> m_form;
    QList<QPointer<QLineEdit>> m_texts;
    QList<QPointer<QAbstractButton>> m_checks;
};

} // namespace rowcrate
