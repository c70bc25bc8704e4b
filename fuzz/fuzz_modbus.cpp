// Any chunk: the decoder neither crashes nor reads past it, and it accepts only a
// chunk that is one whole frame with a good CRC. A valid frame built from the input's
// fields always decodes, under the key of its address and code.
#include "crc16.h"
#include "modbusreply.h"

#include <cstdint>
#include <cstdlib>

namespace {

bool isWholeFrame(const QByteArray &chunk)
{
    const int size = chunk.size();
    if (size < 5 || chunk.at(0) == 0)
        return false;
    const int code = static_cast<unsigned char>(chunk.at(1));
    if (code < 1 || code > 6)
        return false;
    const int expected = code <= 4 ? static_cast<unsigned char>(chunk.at(2)) + 5 : 8;
    return size == expected &&
           core::crc16ModbusBytes(chunk.left(size - 2), core::CrcOrder::LowFirst) == chunk.right(2);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // No copy: the array reads libFuzzer's exact-size block, so AddressSanitizer sees
    // any read past the chunk (and the forced asserts catch an index out of range).
    const QByteArray chunk = QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size));
    const auto any = core::decodeModbusReply(chunk);
    if (any.has_value() != isWholeFrame(chunk))
        abort();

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
    if (!reply || reply->key != QString::asprintf("%d0%d", address, code) ||
        !reply->display.contains(QString::asprintf("设备地址:%d ", address)))
        abort();
    // One group per coil byte, one for a single coil or register.
    const int groups = reply->display.count(QStringLiteral("【"));
    if ((code <= 2 && groups != static_cast<unsigned char>(frame.at(2))) || (code >= 5 && groups != 1))
        abort();
    return 0;
}
