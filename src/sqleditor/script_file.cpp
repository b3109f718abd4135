#include "sqleditor/script_file.h"

#include "core/pending_file.h"

namespace rowcrate
{

QString ScriptFile::withLfLineBreaks(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

bool ScriptFile::read(const QString &path, Content &content, QString &error)
{
    DecodedText decoded;
    if (!TextCodec::readTextFile(path, decoded, error))
        return false;
    content = {withLfLineBreaks(decoded.text), decoded.encoding};
    return true;
}

QByteArray ScriptFile::encode(const QString &text)
{
    QString crLf = withLfLineBreaks(text);
    crLf.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return TextCodec::encodeUtf16LeWithBom(crLf);
}

bool ScriptFile::write(const QString &path, const QString &text, QString &error)
{
    PendingFile file(path);
    // A file we may write in a folder we may not still gets written, in place.
    file.setDirectWriteFallback(true);
    if (!file.open()) {
        error = file.errorString();
        return false;
    }
    const QByteArray bytes = encode(text);
    // Not committed, the new content is discarded and the old file stays.
    if (file.device()->write(bytes) != bytes.size()) {
        error = file.device()->errorString();
        return false;
    }
    if (!file.commit()) {
        error = file.errorString();
        return false;
    }
    return true;
}

} // namespace rowcrate
