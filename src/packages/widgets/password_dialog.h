#pragma once

#include "widgetkit/base_dialog.h"

#include <QByteArray>

#include <functional>

class QLabel;
class QLineEdit;

namespace rowcrate
{

/**
 * Asks for the password of an encrypted package: a masked edit ("*" for every character)
 * under the header "Enter password", OK (the default button) and Cancel (Escape). The edit
 * has the focus whenever the dialog is shown. The copy
 * button of the dialog frame is hidden, so the typed text never reaches the clipboard.
 *
 * Showing goes through a presenter that returns the dialog's result, exec() by default; tests
 * install one that fills the edit and answers without blocking.
 */
class PasswordDialog : public BaseDialog
{
    Q_OBJECT

  public:
    using Presenter = std::function<int(PasswordDialog &)>;

    static constexpr int kClientHeight = 150;

    explicit PasswordDialog(QWidget *parent = nullptr);

    /// Shows the dialog with an empty edit. Confirmed with OK: true, with the typed text's
    /// UTF-8 bytes in `password`; otherwise false and `password` untouched. The edit is
    /// emptied again either way.
    bool prompt(QByteArray &password);

    void setPresenter(Presenter presenter) { m_presenter = std::move(presenter); }
    QLineEdit *passwordEdit() const { return m_edit; }
    QLabel *passwordLabel() const { return m_label; }

  protected:
    void showEvent(QShowEvent *event) override;

  private:
    QLabel *m_label = nullptr;
    QLineEdit *m_edit = nullptr;
    Presenter m_presenter;
};

} // namespace rowcrate
