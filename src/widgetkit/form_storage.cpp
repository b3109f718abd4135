/*
 * Saves and restores a window's normal size, its maximized state, and chosen controls' text and
 * check states in a settings store. Every key is prefixed with the window's objectName and a
 * backslash. The form is held through QPointer, so once it is destroyed, restore() and save() do
 * nothing. save() also skips any registered control that no longer exists.
 */
#include "widgetkit/form_storage.h"

#include "core/settings_store.h"
#include "core/window_placement.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QWidget>

namespace rowcrate
{

FormStorage::FormStorage(SettingsStore &store, QWidget *form) : m_store(store), m_form(form) {}

void FormStorage::addText(QLineEdit *edit)
{
    m_texts.append(edit);
}

void FormStorage::addChecked(QAbstractButton *button)
{
    m_checks.append(button);
}

QString FormStorage::section() const
{
    return m_form ? m_form->objectName() : QString();
}

QString FormStorage::key(const QWidget *control, const char *property)
{
    // A control with an empty objectName gives a key starting with the underscore, so two unnamed
    // controls with the same property share one key.
    return control->objectName() + QLatin1Char('_') + QLatin1String(property);
}

void FormStorage::restore()
{
    if (!m_form)
        return;
    const QString prefix = section() + QLatin1Char('\\');
    if (const auto placement = WindowPlacement::read(m_store, section())) {
        // The stored rectangle is converted for the form's current logical DPI and only its size
        // is used. expandedTo keeps each dimension at least the form's minimum.
        const QSize size = placement->normalRectAt(m_form->logicalDpiY()).size();
        m_form->resize(size.expandedTo(m_form->minimumSize()));
        if (placement->showState == WindowPlacement::ShowState::Maximized)
            m_form->setWindowState(m_form->windowState() | Qt::WindowMaximized);
    }
    for (const QPointer<QLineEdit> &edit : m_texts) {
        const QString path = prefix + key(edit, "Text");
        // hasValue is checked first so that a missing key does not overwrite the control with an
        // empty or default value.
        if (edit && m_store.hasValue(path))
            edit->setText(m_store.readString(path));
    }
    for (const QPointer<QAbstractButton> &button : m_checks) {
        const QString path = prefix + key(button, "Checked");
        if (button && m_store.hasValue(path))
            button->setChecked(m_store.readBoolean(path, button->isChecked()));
    }
}

void FormStorage::save()
{
    if (!m_form)
        return;
    const QString prefix = section() + QLatin1Char('\\');
    WindowPlacement placement;
    // When normalGeometry is invalid, the current geometry is stored instead.
    placement.normalRect =
        m_form->normalGeometry().isValid() ? m_form->normalGeometry() : m_form->geometry();
    if (m_form->isMaximized())
        placement.showState = WindowPlacement::ShowState::Maximized;
    placement.pixelsPerInch = m_form->logicalDpiY();
    placement.write(m_store, section());
    for (const QPointer<QLineEdit> &edit : m_texts) {
        if (edit)
            m_store.writeString(prefix + key(edit, "Text"), edit->text());
    }
    for (const QPointer<QAbstractButton> &button : m_checks) {
        if (button)
            m_store.writeBoolean(prefix + key(button, "Checked"), button->isChecked());
    }
    m_store.flush();
}

} // namespace rowcrate
