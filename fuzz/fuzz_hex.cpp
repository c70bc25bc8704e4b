// Typed text → hex characters → bytes; the normalised text of those bytes must
// convert back to the same bytes.
#include "hex.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // No copy: reads past the input land in AddressSanitizer's red zone.
    const QByteArray raw = QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size));
    const QString text = QString::fromUtf8(raw);

    const QByteArray chars = core::hexCharsFromText(text);
    if (chars.size() % 2 != 0)
        abort();
    const QByteArray bytes = core::bytesFromHexChars(chars);
    if (bytes.size() != chars.size() / 2)
        abort();

    for (const auto letterCase : {core::LetterCase::Upper, core::LetterCase::Lower}) {
        const QString normalised = core::hexPairs(bytes, letterCase);
        if (normalised.size() != (bytes.isEmpty() ? 0 : bytes.size() * 3 - 1))
            abort();
        if (core::bytesFromHexChars(core::hexCharsFromText(normalised)) != bytes)
            abort();
    }

    // Raw bytes as hex characters, whatever they are.
    if (core::bytesFromHexChars(raw).size() != int(size + 1) / 2)
        abort();
    return 0;
}
