#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QTextBrowser;

namespace rowcrate
{

/**
 * "Web Update": the version history of an offered update with "Update" (accept) and "Cancel".
 * When the history names the running version as the latest, the Update button is hidden and
 * Cancel takes the focus.
 */
class UpdateInformationDialog : public QDialog
{
    Q_OBJECT

  public:
    explicit UpdateInformationDialog(QWidget *parent = nullptr);

    /// Shows `text` (UTF-8 bytes with brace escapes) for a program at `programVersion`.
    void prepare(const QByteArray &text, const QString &programVersion);

    QString latestVersion() const { return m_latestVersion; }
    bool isAlreadyLatest() const { return m_alreadyLatest; }

    QLabel *currentVersionLabel() const { return m_currentVersion; }
    QTextBrowser *historyView() const { return m_history; }
    QPushButton *updateButton() const { return m_update; }
    QPushButton *cancelButton() const { return m_cancel; }

  protected:
    void showEvent(QShowEvent *event) override;

  private:
    QLabel *m_currentVersion = nullptr;
    QTextBrowser *m_history = nullptr;
    QPushButton *m_update = nullptr;
    QPushButton *m_cancel = nullptr;
    QString m_latestVersion;
    bool m_alreadyLatest = false;
};

} // namespace rowcrate
