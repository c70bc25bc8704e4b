#include "hex.h"

namespace core {

QByteArray hexCharsFromText(const QString &text)
{
    QByteArray chars;
    chars.reserve(text.size());
    for (const QChar unit : text) {
        if (unit == QLatin1Char('\n') || unit == QLatin1Char(' '))
            continue;
        if (unit.unicode() < 0x80)
            chars.append(char(unit.unicode()));
        else
            chars.append(QString(unit).toUtf8()); // a lone surrogate encodes as '?'
    }
    if (chars.size() % 2 != 0)
        chars.prepend('0');
    return chars;
}

QByteArray bytesFromHexChars(const QByteArray &chars)
{
    QByteArray bytes;
    bytes.reserve((chars.size() + 1) / 2);
    for (int i = 0; i < chars.size(); i += 2) {
        // toInt accepts a sign and surrounding white space, as typed groups may hold.
        const int value = chars.mid(i, 2).toInt(nullptr, 16);
        bytes.append(char(value & 0xFF));
    }
    return bytes;
}

void putHexPair(QChar *out, unsigned char byte, LetterCase letterCase)
{
    static const char upper[] = "0123456789ABCDEF";
    static const char lower[] = "0123456789abcdef";
    const char *digits = letterCase == LetterCase::Upper ? upper : lower;
    out[0] = QLatin1Char(digits[byte >> 4]);
    out[1] = QLatin1Char(digits[byte & 0x0F]);
}

QString hexPairs(const QByteArray &bytes, LetterCase letterCase)
{
    if (bytes.isEmpty())
        return QString();
    QString text(bytes.size() * 3 - 1, QLatin1Char(' '));
    QChar *out = text.data();
    for (int i = 0; i < bytes.size(); ++i)
        putHexPair(out + i * 3, static_cast<unsigned char>(bytes[i]), letterCase);
    return text;
}

} // namespace core
