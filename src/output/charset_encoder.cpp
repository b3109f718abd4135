#include "output/charset_encoder.h"

#include <algorithm>
#include <cerrno>
#include <iconv.h>

namespace rowcrate
{

namespace
{

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);
constexpr size_t kIconvFailed = static_cast<size_t>(-1);

/// Length of the UTF-8 sequence led by `lead` (the input is well-formed: it comes from
/// QString::toUtf8).
int sequenceLength(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    if (lead < 0xE0)
        return 2;
    if (lead < 0xF0)
        return 3;
    return 4;
}

char32_t decodeSequence(const unsigned char *bytes, int length)
{
    if (length == 1)
        return bytes[0];
    char32_t code = bytes[0] & (0x7F >> length);
    for (int i = 1; i < length; ++i)
        code = (code << 6) | (bytes[i] & 0x3F);
    return code;
}

} // namespace

struct CharsetEncoder::Converter {
    explicit Converter(iconv_t descriptor) : cd(descriptor) {}
    ~Converter() { iconv_close(cd); }
    Converter(const Converter &) = delete;
    Converter &operator=(const Converter &) = delete;

    /// Converts what `src` points at (nullptr: returns to the initial shift state) onto the
    /// end of `out`, growing it as needed. Returns iconv's result; errno tells a failure.
    size_t convert(char **src, size_t *srcLeft, QByteArray &out, qsizetype &used)
    {
        for (;;) {
            if (out.size() - used < 16)
                out.resize(std::max<qsizetype>(out.size() * 2, 64));
            char *dst = out.data() + used;
            size_t dstLeft = static_cast<size_t>(out.size() - used);
            const size_t result = iconv(cd, src, srcLeft, &dst, &dstLeft);
            used = dst - out.data();
            if (result != kIconvFailed || errno != E2BIG)
                return result;
            out.resize(out.size() * 2);
        }
    }

    iconv_t cd;
};

CharsetEncoder::CharsetEncoder() = default;
CharsetEncoder::~CharsetEncoder() = default;

bool CharsetEncoder::open(const QString &charset)
{
    m_converter.reset();
    m_charset.clear();
    if (charset.isEmpty())
        return true;
    const iconv_t cd = iconv_open(charset.toLatin1().constData(), "UTF-8");
    if (cd == kNoConverter)
        return false;
    m_converter = std::make_unique<Converter>(cd);
    m_charset = charset;
    return true;
}

QByteArray CharsetEncoder::encode(QStringView text)
{
    QByteArray in = text.toUtf8();
    if (!m_converter)
        return in;
    QByteArray out(in.size() + 16, Qt::Uninitialized);
    qsizetype used = 0;
    char *src = in.data();
    size_t left = static_cast<size_t>(in.size());
    while (left > 0) {
        if (m_converter->convert(&src, &left, out, used) != kIconvFailed)
            break;
        // EILSEQ: the set cannot hold the character at `src`; a reference stands in for it,
        // written from the initial shift state so stateful sets read it as plain ASCII.
        const auto *bytes = reinterpret_cast<const unsigned char *>(src);
        const int length = std::min<int>(sequenceLength(bytes[0]), static_cast<int>(left));
        QByteArray reference =
            "&#" + QByteArray::number(static_cast<quint32>(decodeSequence(bytes, length))) + ';';
        src += length;
        left -= static_cast<size_t>(length);
        m_converter->convert(nullptr, nullptr, out, used);
        char *refSrc = reference.data();
        size_t refLeft = static_cast<size_t>(reference.size());
        m_converter->convert(&refSrc, &refLeft, out, used);
    }
    m_converter->convert(nullptr, nullptr, out, used);
    out.resize(used);
    return out;
}

} // namespace rowcrate
