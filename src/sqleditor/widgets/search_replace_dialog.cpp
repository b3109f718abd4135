/*
 * Builds and drives the non-modal search-and-replace tool window. It has a header panel holding
 * two history combo boxes, a replace check box and four option boxes, and a bottom row with the
 * status label, Search and Close. search() reads the boxes into SearchOptions and wraps the
 * attached editor in an EditorSearchTarget for that one call. It then either finds and reveals the
 * next match or replaces every match, records the texts in SearchSettings and refills both
 * histories. Position and options are written only by closeAndStore(). Each show places the window
 * and puts the cursor in the find text.
 */
#include "sqleditor/widgets/search_replace_dialog.h"

#include "sqleditor/search_engine.h"
#include "sqleditor/widgets/editor_search_target.h"
#include "widgetkit/app_icons.h"
#include "widgetkit/apply_font_fix.h"
#include "widgetkit/header_panel.h"
#include "widgetkit/qscintilla.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace rowcrate
{

namespace
{

constexpr int kHeaderHeight = 48;
constexpr int kIconSize = 32;
constexpr int kIconLeft = 8;
constexpr int kBottomHeight = 41;
constexpr int kButtonWidth = 75;

// Editable box whose dropdown is the stored history. At most kHistoryLength rows show before the
// list scrolls.
QComboBox *makeHistoryBox(QWidget *parent, const char *name)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setEditable(true);
    // The list is the stored history; typing adds nothing to it.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setMaxVisibleItems(SearchSettings::kHistoryLength);
    return box;
}

QCheckBox *makeCheckBox(QWidget *parent, const char *name, const QString &caption)
{
    auto *box = new QCheckBox(caption, parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

// Clearing first keeps the list equal to `history` instead of appending to what an earlier call
// added.
void fillHistoryBox(QComboBox *box, const QStringList &history, const QString &used)
{
    box->clear();
    box->addItems(history);
    // The box shows the text just used; after a search that is the history's first entry.
    box->setEditText(used);
}

} // namespace

// A tool window with only a caption and a close button: CustomizeWindowHint drops the other
// title-bar buttons.
SearchReplaceDialog::SearchReplaceDialog(SettingsStore &settings, QWidget *owner)
    : QDialog(owner,
              Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      m_settings(settings)
{
    setObjectName(QStringLiteral("frmSearchReplace"));
    setWindowTitle(tr("Search and replace"));
    setModal(false);
    buildUi();
    // The size is fixed after the widgets exist, so the layouts cannot resize the window.
    setFixedSize(kClientSize);

    m_status->clear();
    const QStringList finds = m_settings.searchHistory();
    const QStringList replacements = m_settings.replaceHistory();
    // value(0) is an empty string for an empty history, so a first run starts with empty boxes.
    fillHistoryBox(m_textToFind, finds, finds.value(0));
    fillHistoryBox(m_textToReplace, replacements, replacements.value(0));
    // The check boxes must exist before they can be set, hence after buildUi().
    setOptions(m_settings.options());
    applyFontFix(this);
}

void SearchReplaceDialog::buildUi()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_header = new HeaderPanel(this);
    m_header->setObjectName(QStringLiteral("pnlHeader"));
    m_header->setCaption(tr("Search and replace"));
    m_header->setHeaderHeight(kHeaderHeight);
    // The caption starts at 8 + 32 + 10 = 50 px, which leaves a 10 px gap after the picture.
    m_header->setCaptionIndent(kIconLeft + kIconSize + 10);
    QFont captionFont = font();
    captionFont.setPointSize(14);
    m_header->setHeaderFont(captionFont);
    m_header->addPicture(
        AppIcons::pixmap(AppIcons::Picture::SearchReplace, kIconSize, devicePixelRatioF()),
        kIconLeft, QStringLiteral("imgHeader"));
    m_header->bodyLayout()->setContentsMargins(12, 12, 12, 8);
    m_header->bodyLayout()->addWidget(buildFields(m_header->body()));
    m_header->bodyLayout()->addStretch(1);
    // Stretch 1 gives the header all the height left over after the fixed 41 px bottom panel.
    layout->addWidget(m_header, 1);

    auto *bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("pnlBottom"));
    bottom->setFixedHeight(kBottomHeight);
    buildBottom(bottom);
    layout->addWidget(bottom);
}

QWidget *SearchReplaceDialog::buildFields(QWidget *parent)
{
    auto *fields = new QWidget(parent);
    fields->setObjectName(QStringLiteral("pnlFields"));
    auto *grid = new QGridLayout(fields);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);

    auto *findLabel = new QLabel(tr("&Text to find"), fields);
    findLabel->setObjectName(QStringLiteral("lblTextToFind"));
    m_textToFind = makeHistoryBox(fields, "edtTextToFind");
    findLabel->setBuddy(m_textToFind);
    m_replace = makeCheckBox(fields, "cbReplace", tr("  &replace with"));
    m_textToReplace = makeHistoryBox(fields, "edtTextToReplace");
    // Starts disabled to match the unchecked replace box. The toggled connection then keeps the
    // two in step.
    m_textToReplace->setEnabled(false);
    connect(m_replace, &QCheckBox::toggled, m_textToReplace, &QWidget::setEnabled);

    grid->addWidget(findLabel, 0, 0);
    grid->addWidget(m_textToFind, 0, 1);
    grid->addWidget(m_replace, 1, 0);
    grid->addWidget(m_textToReplace, 1, 1);
    grid->setColumnStretch(1, 1);

    // The options take the whole width: their captions do not fit beside the labels.
    auto *optionGrid = new QGridLayout;
    optionGrid->setHorizontalSpacing(24);
    optionGrid->setVerticalSpacing(8);
    m_caseSensitive = makeCheckBox(fields, "cbCaseSensitive", tr("&Case sensitive"));
    m_wholeWords = makeCheckBox(fields, "cbWholeWords", tr("&Whole words only"));
    m_backwards = makeCheckBox(fields, "cbSearchBackwards", tr("Search &backwards"));
    m_entireDocument = makeCheckBox(fields, "cbEntireDoc", tr("Search &entire document"));
    optionGrid->addWidget(m_caseSensitive, 0, 0);
    optionGrid->addWidget(m_backwards, 0, 1);
    optionGrid->addWidget(m_wholeWords, 1, 0);
    optionGrid->addWidget(m_entireDocument, 1, 1);
    // The empty third column takes the slack, which keeps the two option columns packed to the
    // left.
    optionGrid->setColumnStretch(2, 1);
    // Row 2 holds no widget; it only adds 4 px between the text fields and the options.
    grid->setRowMinimumHeight(2, 4);
    grid->addLayout(optionGrid, 3, 0, 1, 2);
    return fields;
}

void SearchReplaceDialog::buildBottom(QWidget *parent)
{
    auto *row = new QHBoxLayout(parent);
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(8);
    m_status = new QLabel(parent);
    m_status->setObjectName(QStringLiteral("lblStatus"));
    row->addWidget(m_status, 1);

    m_search = new QPushButton(tr("Search"), parent);
    m_search->setObjectName(QStringLiteral("btnOK"));
    // Search is the default button, so Enter runs it. Close never becomes the default, even when
    // it has focus.
    m_search->setDefault(true);
    m_search->setMinimumWidth(kButtonWidth);
    m_close = new QPushButton(tr("Close"), parent);
    m_close->setObjectName(QStringLiteral("btnCancel"));
    m_close->setAutoDefault(false);
    m_close->setMinimumWidth(kButtonWidth);
    row->addWidget(m_search);
    row->addWidget(m_close);
    connect(m_search, &QPushButton::clicked, this, &SearchReplaceDialog::search);
    connect(m_close, &QPushButton::clicked, this, &SearchReplaceDialog::closeAndStore);
}

SearchOptions SearchReplaceDialog::options() const
{
    SearchOptions options;
    options.caseSensitive = m_caseSensitive->isChecked();
    options.wholeWords = m_wholeWords->isChecked();
    options.backwards = m_backwards->isChecked();
    options.entireDocument = m_entireDocument->isChecked();
    return options;
}

void SearchReplaceDialog::setOptions(const SearchOptions &options)
{
    m_caseSensitive->setChecked(options.caseSensitive);
    m_wholeWords->setChecked(options.wholeWords);
    m_backwards->setChecked(options.backwards);
    m_entireDocument->setChecked(options.entireDocument);
}

void SearchReplaceDialog::openFor(QsciScintilla *editor)
{
    m_editor = editor;
    show();
    raise();
    activateWindow();
}

void SearchReplaceDialog::repeat(QsciScintilla *editor)
{
    // Does nothing for a null editor or for any editor other than the attached one.
    if (editor && editor == m_editor)
        search();
}

void SearchReplaceDialog::search()
{
    m_status->clear();
    // With no editor, either never attached or already destroyed (the QPointer is then null), the
    // status is cleared and no history is recorded.
    if (!m_editor)
        return;
    const SearchOptions chosen = options();
    const QString pattern = m_textToFind->currentText();
    const QString replacement = m_textToReplace->currentText();
    EditorSearchTarget target(*m_editor);
    if (!m_replace->isChecked()) {
        // An empty pattern gets no message. The second search in notFoundText runs only when the
        // find failed.
        if (!SearchEngine::findAndReveal(target, pattern, chosen) && !pattern.isEmpty())
            m_status->setText(notFoundText(target, pattern, chosen));
    } else {
        const int count = target.replaceAll(pattern, replacement, chosen);
        m_status->setText(tr("%1 items replaced").arg(count));
        // The replacement text is recorded only in replace mode; the find text is recorded in both
        // modes.
        m_settings.addReplaceText(replacement);
    }
    m_settings.addSearchText(pattern);
    // Must follow addSearchText/addReplaceText so the boxes show the updated histories.
    reloadHistories(pattern, replacement);
}

QString SearchReplaceDialog::notFoundText(const SearchTarget &target, const QString &pattern,
                                          const SearchOptions &options) const
{
    // If the pattern occurs anywhere, the failure came from running out of text in the chosen
    // direction.
    if (!SearchEngine::occurs(target, pattern, options))
        return tr("\"%1\" not found").arg(pattern);
    // The direction in the message follows the backwards option.
    return options.backwards ? tr("Start of the text reached, no further match")
                             : tr("End of the text reached, no further match");
}

void SearchReplaceDialog::reloadHistories(const QString &usedFind, const QString &usedReplace)
{
    fillHistoryBox(m_textToFind, m_settings.searchHistory(), usedFind);
    fillHistoryBox(m_textToReplace, m_settings.replaceHistory(), usedReplace);
}

void SearchReplaceDialog::reject()
{
    // Escape stores position and options exactly as the Close button does.
    closeAndStore();
}

void SearchReplaceDialog::closeAndStore()
{
    hide();
    // The saved x() and y() are the values placeOverOwner later reads back through left() and
    // top().
    m_settings.save(x(), y(), options());
}

void SearchReplaceDialog::closeEvent(QCloseEvent *event)
{
    // The caption's close box hides the window and stores nothing (QDialog would reject()).
    event->accept();
}

void SearchReplaceDialog::placeOverOwner()
{
    // Centres over the owner's top-level window. Example: an owner frame of 800×600 at (100,50)
    // and a dialog frame of 437×300 give (281,200). With no owner, the window stays at pos().
    QWidget *owner = parentWidget() ? parentWidget()->window() : nullptr;
    QPoint centred = pos();
    if (owner) {
        const QRect area = owner->frameGeometry();
        centred = area.topLeft() + QPoint((area.width() - frameGeometry().width()) / 2,
                                          (area.height() - frameGeometry().height()) / 2);
    }
    // Each stored coordinate falls back to the centred one on its own.
    move(m_settings.left().value_or(centred.x()), m_settings.top().value_or(centred.y()));
}

void SearchReplaceDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // openFor() attaches before show(), so placement happens on every open for an editor.
    // openFor(nullptr) shows the window without moving it.
    if (m_editor)
        placeOverOwner();
    m_textToFind->setFocus();
    // Selecting the find text lets typing replace it at once.
    m_textToFind->lineEdit()->selectAll();
}

} // namespace rowcrate
