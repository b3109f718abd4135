#pragma once

#include "packages/zip_encryption.h"

#include <QWizardPage>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;

namespace rowcrate
{

class WizardPrompts;

/**
 * The package wizard's second page (`pageOutputFileOptions`): the output file name with a
 * browse button, "Include &SQL query", "&Encrypt file" with the encryption choice and the two
 * password edits, and the package comments.
 *
 * "&Next >" is enabled exactly when the trimmed file name is not empty and either encryption is
 * off or the first password is not empty and equals the confirmation. Leaving the page with
 * "&Next >" checks the name: it must not be empty, it gets ".rcb" unless it has that extension,
 * and an existing file of that name is replaced only when the user agrees and it can be (one
 * retry after two seconds when it cannot). The file itself stays until the new package is
 * complete. The prompts must outlive the page.
 */
class OutputFileOptionsPage : public QWizardPage
{
    Q_OBJECT

  public:
    static constexpr int kDeleteRetryMs = 2000;

    explicit OutputFileOptionsPage(WizardPrompts &prompts, QWidget *parent = nullptr);

    bool isComplete() const override;
    bool validatePage() override;

    /// The name the package is written under (the trimmed edit text with the ".rcb" rule).
    QString outputName() const;
    bool includeSql() const;
    /// The password's UTF-8 bytes; empty when encryption is off.
    QByteArray password() const;
    ZipEncryption encryption() const;
    QString comments() const;

    QLineEdit *fileNameEdit() const { return m_fileName; }
    QToolButton *browseButton() const { return m_browse; }
    QCheckBox *includeSqlBox() const { return m_includeSql; }
    QCheckBox *encryptBox() const { return m_encrypt; }
    QComboBox *encryptionList() const { return m_encryption; }
    QLineEdit *passwordEdit() const { return m_pw1; }
    QLineEdit *confirmationEdit() const { return m_pw2; }
    QPlainTextEdit *commentsEdit() const { return m_comments; }

  private:
    void edtFileNameChange();
    void showEncryptionNote();
    void browse();
    /// Asks before an existing file is replaced and checks that it can be; false when the page
    /// must stay.
    bool clearTarget(const QString &fileName);
    static bool canReplace(const QString &fileName);

    WizardPrompts &m_prompts;
    QLineEdit *m_fileName = nullptr;
    QToolButton *m_browse = nullptr;
    QCheckBox *m_includeSql = nullptr;
    QCheckBox *m_encrypt = nullptr;
    QLabel *m_lblEncryption = nullptr;
    QComboBox *m_encryption = nullptr;
    QLabel *m_encryptionNote = nullptr;
    QLabel *m_lblPw1 = nullptr;
    QLineEdit *m_pw1 = nullptr;
    QLabel *m_lblPw2 = nullptr;
    QLineEdit *m_pw2 = nullptr;
    QPlainTextEdit *m_comments = nullptr;
};

} // namespace rowcrate
