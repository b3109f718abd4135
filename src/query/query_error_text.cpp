#include "query/query_error_text.h"

namespace rowcrate {

QString cleanQueryErrorText(const QString &message)
{
    QString text = message;
    text.remove(QStringLiteral("NexusDB:"), Qt::CaseSensitive);
    text.remove(QStringLiteral("nxQuery:"), Qt::CaseSensitive);
    // Everything up to the blank counts as trimmable, control characters included.
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= u' ')
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= u' ')
        --end;
    return text.mid(begin, end - begin);
}

} // namespace rowcrate
