#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace rowcrate
{

/// Walks a command's arguments in order, so options can belong to the one
/// before them. An option is "--name" (value options also "--name=value") or
/// "-h"; after "--" every argument is positional, and so is a lone "-".
/// Values are taken as they are, even when they start with "-".
class ArgumentCursor
{
  public:
    explicit ArgumentCursor(QStringList arguments);

    bool atEnd() const { return m_next >= m_arguments.size(); }
    /// Whether the next argument is an option.
    bool nextIsOption() const;
    /// Takes the next argument as a positional one.
    QString takePositional();
    /// Takes the next argument as an option and returns its name ("--query"),
    /// keeping an "=value" part for value().
    QString takeOption();

    /// The value of the option just taken: its "=value" part or the next
    /// argument. False, with errorText() set, when there is none.
    bool value(QString &out);
    /// count values of the option just taken, from the following arguments.
    bool values(int count, QStringList &out);
    /// For an option without a value: false when one was attached with "=".
    bool noValue();

    QString errorText() const { return m_error; }

    /// What a command makes of one option: nullopt when it does not know it,
    /// an empty text when it took it, else the usage error.
    using OptionHandler = std::function<std::optional<QString>(const QString &option)>;
    /// Walks every argument: positional ones are collected, "--" ends the
    /// options, "-h"/"--help" sets help and stops, every other option goes to
    /// handle. Returns the first usage error, empty when there was none.
    QString walk(QStringList &positional, bool &help, const OptionHandler &handle);
    /// walk() for commands whose only option is --password-file.
    QString walkWithPasswordFile(QStringList &positional, bool &help, QString &passwordFile);

  private:
    QStringList m_arguments;
    qsizetype m_next = 0;
    bool m_optionsEnded = false;
    QString m_option;
    QString m_inlineValue;
    bool m_hasInlineValue = false;
    QString m_error;
};

} // namespace rowcrate
