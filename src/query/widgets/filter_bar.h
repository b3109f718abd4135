#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QToolButton;

namespace rowcrate
{

/**
 * The find-and-filter bar above a results grid ("pnlFilter"): the text to look for
 * ("edtFilter"), the count of shown rows ("lblFilterCount", "%d of %d rows") and a button that
 * closes it. Escape in the text, or the button, clears the text and closes the bar.
 */
class FilterBar : public QWidget
{
    Q_OBJECT

  public:
    explicit FilterBar(QWidget *parent = nullptr);

    QLineEdit *edit() const { return m_edit; }
    QString text() const;
    /// "%d of %d rows".
    void setCounts(qsizetype shown, qsizetype total);
    QString countText() const;
    /// Shows the bar and puts the caret in the text, the text selected.
    void open();
    /// Clears the text (which clears the filter) and hides the bar.
    void close();

  Q_SIGNALS:
    void textChanged(const QString &text);
    /// The bar was closed; the grid may take the focus back.
    void closed();

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    QLineEdit *m_edit = nullptr;
    QLabel *m_count = nullptr;
    QToolButton *m_close = nullptr;
};

} // namespace rowcrate
