#pragma once

#include <QDialog>
#include <QPointer>

class QPushButton;
class QToolButton;

namespace rowcrate
{

class HeaderPanel;

/**
 * The program's dialog frame: a header panel (`pnlHeader`) filling the window above a bottom
 * strip (`pnlBottom`, 61 pixels) with a copy-to-clipboard button at the left and OK / Cancel
 * at the right. Fixed size; every time it is shown it takes its place centred over the owner
 * window (the main window) and OK, when usable, takes the focus. Escape clicks the escape
 * button (Cancel unless a subclass chooses otherwise).
 */
class BaseDialog : public QDialog
{
    Q_OBJECT

  public:
    static constexpr int kBottomHeight = 61;
    static constexpr int kButtonWidth = 75;
    static constexpr int kButtonHeight = 25;
    static constexpr int kRightButtonLeft = 412;
    static constexpr int kSecondButtonLeft = 331;

    explicit BaseDialog(QWidget *parent = nullptr);

    /// The window the dialog centres over; none centres nothing.
    void setOwnerWindow(QWidget *owner);
    QWidget *ownerWindow() const { return m_owner; }

    HeaderPanel *headerPanel() const { return m_header; }
    QWidget *bottomPanel() const { return m_bottom; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }
    QToolButton *copyButton() const { return m_copy; }

    /// The button Escape clicks.
    void setEscapeButton(QPushButton *button) { m_escapeButton = button; }
    QPushButton *escapeButton() const { return m_escapeButton; }

    void reject() override;

  protected:
    void showEvent(QShowEvent *event) override;
    /// Places the bottom strip's buttons at their fixed positions.
    void placeButton(QPushButton *button, int left);

  private:
    QPointer<QWidget> m_owner;
    HeaderPanel *m_header = nullptr;
    QWidget *m_bottom = nullptr;
    QToolButton *m_copy = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_escapeButton = nullptr;
};

} // namespace rowcrate
