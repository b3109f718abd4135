/*
 * Builds the output-file page of the package wizard and answers the wizard's questions about it.
 * Every edit of the name or either password, and each toggle of the encrypt box, goes through
 * edtFileNameChange. That handler enables the encryption controls along with the box and tells the
 * wizard to ask isComplete again. Leaving the page runs validatePage, which rejects a blank name
 * and, through clearTarget, asks before an existing file is replaced and probes whether it can be.
 * The wizard reads the chosen values through the getters when it writes the package.
 */
#include "packages/widgets/output_file_options_page.h"

#include "core/pending_file.h"
#include "packages/package_file_name.h"
#include "widgetkit/scoped_busy_cursor.h"
#include "widgetkit/wizard_prompts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace rowcrate
{

namespace
{

// Makes a masked edit that can be found by its object name.
QLineEdit *makePasswordEdit(QWidget *parent, const char *name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setEchoMode(QLineEdit::Password);
    // Always "*", whatever the style's own mask character.
    edit->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    return edit;
}

// Makes a label whose mnemonic moves the focus to the buddy widget.
QLabel *label(const QString &text, QWidget *buddy, QWidget *parent, const char *name)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setBuddy(buddy);
    return l;
}

} // namespace

OutputFileOptionsPage::OutputFileOptionsPage(WizardPrompts &prompts, QWidget *parent)
    : QWizardPage(parent), m_prompts(prompts)
{
    setObjectName(QStringLiteral("pageOutputFileOptions"));
    setTitle(tr("Output file options"));
    setSubTitle(tr("Select the package file options."));

    auto *layout = new QVBoxLayout(this);

    m_fileName = new QLineEdit(this);
    m_fileName->setObjectName(QStringLiteral("edtFileName"));
    m_browse = new QToolButton(this);
    m_browse->setObjectName(QStringLiteral("btnBrowse"));
    m_browse->setText(QStringLiteral("..."));
    m_browse->setToolTip(tr("Browse"));
    layout->addWidget(label(tr("Output &file name"), m_fileName, this, "lblFileName"));
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(m_fileName, 1);
    fileRow->addWidget(m_browse);
    layout->addLayout(fileRow);

    m_includeSql = new QCheckBox(tr("Include &SQL query"), this);
    m_includeSql->setObjectName(QStringLiteral("cbIncludeSQL"));
    layout->addWidget(m_includeSql);

    m_encrypt = new QCheckBox(tr("&Encrypt file"), this);
    m_encrypt->setObjectName(QStringLiteral("cbEncrypt"));
    layout->addWidget(m_encrypt);

    auto *secret = new QGridLayout;
    // The left margin sets the encryption controls under the encrypt box, and column 1 takes all
    // spare width.
    secret->setContentsMargins(20, 0, 0, 0);
    secret->setColumnStretch(1, 1);
    m_encryption = new QComboBox(this);
    m_encryption->setObjectName(QStringLiteral("cbEncryption"));
    // Each item carries its ZipEncryption value as int data, which encryption() and
    // showEncryptionNote read back. The first item, the compatible form, is the starting choice.
    m_encryption->addItem(tr("Compatible (ZIP 2.0)"), int(ZipEncryption::Compatible));
    m_encryption->addItem(tr("Strong (AES-256)"), int(ZipEncryption::Aes256));
    m_lblEncryption = label(tr("Encr&yption"), m_encryption, this, "lblEncryption");
    m_encryptionNote = new QLabel(this);
    m_encryptionNote->setObjectName(QStringLiteral("lblEncryptionNote"));
    m_encryptionNote->setWordWrap(true);
    connect(m_encryption, &QComboBox::currentIndexChanged, this,
            &OutputFileOptionsPage::showEncryptionNote);
    // The connection is made only after the items were added, so selecting the first item emitted
    // nothing that reached it; this call sets the starting text.
    showEncryptionNote();
    m_pw1 = makePasswordEdit(this, "edtPW1");
    m_lblPw1 = label(tr("&Password"), m_pw1, this, "lblPW1");
    m_pw2 = makePasswordEdit(this, "edtPW2");
    m_lblPw2 = label(tr("Confir&m password"), m_pw2, this, "lblPW2");
    secret->addWidget(m_lblEncryption, 0, 0);
    secret->addWidget(m_encryption, 0, 1);
    secret->addWidget(m_encryptionNote, 1, 1);
    secret->addWidget(m_lblPw1, 2, 0);
    secret->addWidget(m_pw1, 2, 1);
    secret->addWidget(m_lblPw2, 3, 0);
    secret->addWidget(m_pw2, 3, 1);
    layout->addLayout(secret);

    m_comments = new QPlainTextEdit(this);
    m_comments->setObjectName(QStringLiteral("mmComments"));
    layout->addWidget(label(tr("Package &comments"), m_comments, this, "lblComments"));
    layout->addWidget(m_comments, 1);

    // All four controls route to one handler, because the passwords and the encrypt box affect
    // isComplete as much as the name does.
    connect(m_fileName, &QLineEdit::textChanged, this, &OutputFileOptionsPage::edtFileNameChange);
    connect(m_pw1, &QLineEdit::textChanged, this, &OutputFileOptionsPage::edtFileNameChange);
    connect(m_pw2, &QLineEdit::textChanged, this, &OutputFileOptionsPage::edtFileNameChange);
    connect(m_encrypt, &QCheckBox::toggled, this, &OutputFileOptionsPage::edtFileNameChange);
    connect(m_browse, &QToolButton::clicked, this, &OutputFileOptionsPage::browse);
    // Sets the starting state: the encryption controls are disabled while the box is unchecked.
    edtFileNameChange();
}

// Picks the note from the current item's data, so a new choice in the list changes the text at
// once.
void OutputFileOptionsPage::showEncryptionNote()
{
    // The note describes the form chosen, not always the compatible one.
    if (ZipEncryption(m_encryption->currentData().toInt()) == ZipEncryption::Aes256)
        m_encryptionNote->setText(tr("The strong form withstands attacks on the contents; ZIP "
                                     "programs that do not know AES-256 cannot open it."));
    else
        m_encryptionNote->setText(tr("The compatible form opens in every ZIP program, but anyone "
                                     "who knows part of the contents can break it."));
}

// Enables the encryption choice, its note and both password rows only while Encrypt is checked. It
// then emits completeChanged, so the wizard calls isComplete again and updates "&Next >".
void OutputFileOptionsPage::edtFileNameChange()
{
    const bool on = m_encrypt->isChecked();
    for (QWidget *w : std::initializer_list<QWidget *>{
             m_lblEncryption, m_encryption, m_encryptionNote, m_lblPw1, m_pw1, m_lblPw2, m_pw2})
        w->setEnabled(on);
    Q_EMIT completeChanged();
}

bool OutputFileOptionsPage::isComplete() const
{
    // A name of spaces only counts as empty, the same test validatePage makes.
    if (m_fileName->text().trimmed().isEmpty())
        return false;
    if (!m_encrypt->isChecked())
        return true;
    // The passwords are compared untrimmed, so "abc" and "abc " do not match. An empty pair is
    // refused even though the two are equal.
    return !m_pw1->text().isEmpty() && m_pw1->text() == m_pw2->text();
}

QString OutputFileOptionsPage::outputName() const
{
    // Trims first, so the name checked and the name written come from the same text.
    return PackageFileName::outputName(m_fileName->text().trimmed());
}

bool OutputFileOptionsPage::includeSql() const
{
    return m_includeSql->isChecked();
}

QByteArray OutputFileOptionsPage::password() const
{
    // Unchecking the box drops the password even when the edits still hold text.
    return m_encrypt->isChecked() ? m_pw1->text().toUtf8() : QByteArray();
}

ZipEncryption OutputFileOptionsPage::encryption() const
{
    // Returns the list's choice whatever the encrypt box says; only password() follows the box.
    return static_cast<ZipEncryption>(m_encryption->currentData().toInt());
}

QString OutputFileOptionsPage::comments() const
{
    return m_comments->toPlainText();
}

bool OutputFileOptionsPage::validatePage()
{
    // A blank name shows a warning and puts the focus back on the edit.
    if (m_fileName->text().trimmed().isEmpty()) {
        m_prompts.warning(this, tr("Enter the output file name."));
        m_fileName->setFocus();
        return false;
    }
    // Checks the name the package will be written under, with the extension rule applied, not the
    // raw edit text.
    return clearTarget(outputName());
}

bool OutputFileOptionsPage::canReplace(const QString &fileName)
{
    // Reserving the name through PendingFile probes the same kind of replacement the writer uses.
    // The probe exists only for this call.
    PendingFile probe(fileName);
    return probe.reserve();
}

bool OutputFileOptionsPage::clearTarget(const QString &fileName)
{
    // When no file has that name, there is nothing to ask.
    if (!QFileInfo::exists(fileName))
        return true;
    if (!m_prompts.confirm(this,
                           tr("The file (%1) exists.  Do you want to overwrite it?").arg(fileName)))
        return false;
    // The old file stays until the new package replaces it, so a failed run keeps it; what is
    // checked here is that it can be replaced, the way the writer will do it.
    if (!canReplace(fileName)) {
        {
            // The busy cursor lasts only for the wait and is gone before events are processed.
            ScopedBusyCursor busy;
            // Waits kDeleteRetryMs, 2000 ms, through the prompts, then processes events, so the
            // file can be released before the second probe.
            m_prompts.pause(kDeleteRetryMs);
        }
        QCoreApplication::processEvents();
    }
    // The second check passes when the file has vanished during the wait or can now be replaced.
    if (!QFileInfo::exists(fileName) || canReplace(fileName))
        return true;
    // Otherwise the page stays and the user is asked for another name.
    m_prompts.notice(this, tr("%1 could not delete the file (%2).  Please enter another file name.")
                               .arg(QStringLiteral("Rowcrate Viewer"), fileName));
    return false;
}

void OutputFileOptionsPage::browse()
{
    // Passes the filter list, a filter index and "rcb" as the default extension. A cancelled
    // dialog returns an empty name, which leaves the current text in place.
    const QString chosen = m_prompts.saveFileName(
        this, m_fileName->text(), tr("All files (*.*)|*.*|Rowcrate package (*.rcb)|*.rcb"), 2,
        QStringLiteral("rcb"));
    if (!chosen.isEmpty())
        m_fileName->setText(chosen);
}

} // namespace rowcrate
