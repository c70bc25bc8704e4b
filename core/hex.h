#ifndef CORE_HEX_H
#define CORE_HEX_H

#include <QByteArray>
#include <QString>

namespace core {

// Typed text to hexadecimal characters: blanks and line feeds are dropped, every
// other UTF-16 unit is kept as its UTF-8 bytes, and an odd count gets a leading '0'.
QByteArray hexCharsFromText(const QString &text);

// Hexadecimal characters to bytes: pairs from the start (a lone last character is a
// group of its own), each read in base 16 like QByteArray::toInt; a group that does
// not read gives 0x00, and only the low 8 bits of a value are kept.
QByteArray bytesFromHexChars(const QByteArray &chars);

enum class LetterCase
{
    Upper,
    Lower
};

// Bytes as two-digit groups joined by single blanks, nothing after the last.
QString hexPairs(const QByteArray &bytes, LetterCase letterCase);

// Writes one byte's two digits at out[0] and out[1].
void putHexPair(QChar *out, unsigned char byte, LetterCase letterCase);

} // namespace core

#endif // CORE_HEX_H
