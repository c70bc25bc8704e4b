#include "render.h"

namespace core {

namespace {
const char kDigits[] = "0123456789ABCDEF";
}

QString renderHexSpaced(const QByteArray &bytes)
{
    QString text(bytes.size() * 3, QLatin1Char(' '));
    QChar *out = text.data();
    for (int i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        out[i * 3] = QLatin1Char(kDigits[b >> 4]);
        out[i * 3 + 1] = QLatin1Char(kDigits[b & 0x0F]);
    }
    return text;
}

QString renderHexLines(const QByteArray &bytes)
{
    QString text;
    text.reserve(bytes.size() * 3);
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b == 0x0A) {
            text.append(QLatin1Char('\n'));
            continue;
        }
        text.append(QLatin1Char(kDigits[b >> 4]));
        text.append(QLatin1Char(kDigits[b & 0x0F]));
        text.append(QLatin1Char(' '));
    }
    return text;
}

QString renderTextUntilZero(const QByteArray &bytes)
{
    const int zero = bytes.indexOf('\0');
    return QString::fromUtf8(bytes.constData(), zero < 0 ? bytes.size() : zero);
}

} // namespace core
