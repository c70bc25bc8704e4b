#ifndef CORE_RENDER_H
#define CORE_RENDER_H

#include <QByteArray>
#include <QString>

namespace core {

// Serial receive view: "XX " (upper case, two digits, one blank) per byte.
QString renderHexSpaced(const QByteArray &bytes);

// Ethernet receive view: like renderHexSpaced, but a byte 0x0A becomes a line feed.
QString renderHexLines(const QByteArray &bytes);

// The bytes up to, not including, the first zero byte, decoded as UTF-8.
QString renderTextUntilZero(const QByteArray &bytes);

} // namespace core

#endif // CORE_RENDER_H
