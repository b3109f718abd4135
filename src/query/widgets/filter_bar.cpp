/*
 * A filter row that starts hidden: the caller calls open() to show it with the text selected and
 * sets the "shown of total" label through setCounts. Each edit change is passed on as textChanged.
 * Escape in the edit or the close button clears the text, hides the bar and emits closed.
 */
#include "query/widgets/filter_bar.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>

namespace rowcrate
{

FilterBar::FilterBar(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pnlFilter"));
    auto *label = new QLabel(tr("&Find:"), this);
    label->setObjectName(QStringLiteral("lblFilter"));
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("edtFilter"));
    m_edit->setClearButtonEnabled(true);
    m_edit->setPlaceholderText(tr("Text in any visible column"));
    // Lets eventFilter catch Escape while the edit has focus.
    m_edit->installEventFilter(this);
    // The label's mnemonic moves focus to the edit.
    label->setBuddy(m_edit);
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("lblFilterCount"));
    m_close = new QToolButton(this);
    m_close->setObjectName(QStringLiteral("btnCloseFilter"));
    m_close->setAutoRaise(true);
    m_close->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    m_close->setToolTip(tr("Close the filter (Esc)"));

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 2, 2);
    layout->setSpacing(6);
    layout->addWidget(label);
    layout->addWidget(m_edit, 1);
    layout->addWidget(m_count);
    layout->addWidget(m_close);

    // Signal-to-signal forwarding, so each keystroke reaches listeners unchanged.
    connect(m_edit, &QLineEdit::textChanged, this, &FilterBar::textChanged);
    connect(m_close, &QToolButton::clicked, this, &FilterBar::close);
    hide();
}

QString FilterBar::text() const
{
    return m_edit->text();
}

void FilterBar::setCounts(qsizetype shown, qsizetype total)
{
    m_count->setText(tr("%1 of %2 rows").arg(shown).arg(total));
}

QString FilterBar::countText() const
{
    return m_count->text();
}

void FilterBar::open()
{
    show();
    m_edit->setFocus(Qt::ShortcutFocusReason);
    // Selecting the old text lets the next keystrokes replace it.
    m_edit->selectAll();
}

void FilterBar::close()
{
    // Clearing first emits textChanged with empty text before the bar hides and closed follows.
    m_edit->clear();
    hide();
    Q_EMIT closed();
}

bool FilterBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        close();
        // Returning true consumes Escape so it does not also reach the enclosing window.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace rowcrate
