#include "render.h"

#include "hex.h"

namespace core {

QString renderHexSpaced(const QByteArray &bytes)
{
    return bytes.isEmpty() ? QString() : hexPairs(bytes, LetterCase::Upper) + QLatin1Char(' ');
}

QString renderHexLines(const QByteArray &bytes)
{
    QString text(bytes.size() * 3, Qt::Uninitialized);
    QChar *out = text.data();
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b == 0x0A) {
            *out++ = QLatin1Char('\n');
            continue;
        }
        putHexPair(out, b, LetterCase::Upper);
        out[2] = QLatin1Char(' ');
        out += 3;
    }
    text.truncate(int(out - text.constData()));
    return text;
}

QString renderTextUntilZero(const QByteArray &bytes)
{
    const int zero = bytes.indexOf('\0');
    return QString::fromUtf8(bytes.constData(), zero < 0 ? bytes.size() : zero);
}

} // namespace core
