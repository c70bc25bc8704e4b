// Any chunk: the decoder neither crashes nor reads past it. A valid frame built
// from the input's fields always decodes, under the key of its address and code.
#include "crc16.h"
#include "modbusreply.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Copy into an exact-size heap block so that AddressSanitizer sees any overread.
    const QByteArray chunk(reinterpret_cast<const char *>(data), int(size));
    (void)core::decodeModbusReply(chunk);

    if (size < 2)
        return 0;
    const int address = 1 + data[0] % 255;
    const int code = 1 + data[1] % 6;
    QByteArray frame;
    frame.append(char(address));
    frame.append(char(code));
    if (code <= 4) {
        const int count = size > 2 ? data[2] : 0;
        frame.append(char(count));
        for (int i = 0; i < count; ++i)
            frame.append(char(3 + size_t(i) < size ? data[3 + i] : i));
    } else {
        for (int i = 0; i < 4; ++i)
            frame.append(char(2 + size_t(i) < size ? data[2 + i] : 0));
    }
    frame.append(core::crc16ModbusBytes(frame, core::CrcOrder::LowFirst));

    const auto reply = core::decodeModbusReply(frame);
    if (!reply || reply->key != QString::asprintf("%d0%d", address, code) || reply->display.isEmpty())
        abort();
    return 0;
}
