#include "modbusreply.h"

#include "crc16.h"

namespace core {

namespace {

const char *const KeyFormats[] = {"%d01", "%d02", "%d03", "%d04", "%d05", "%d06"};

QString bitGroup(unsigned char byte)
{
    return QString::asprintf("【 %d %d %d %d %d %d %d %d 】   ", (byte >> 7) & 1, (byte >> 6) & 1,
                             (byte >> 5) & 1, (byte >> 4) & 1, (byte >> 3) & 1, (byte >> 2) & 1,
                             (byte >> 1) & 1, byte & 1);
}

QString registerGroup(int value)
{
    return QString::asprintf("【 %d 】   ", value);
}

} // namespace

std::optional<ModbusReply> decodeModbusReply(const QByteArray &chunk)
{
    const int size = chunk.size();
    if (size < 5)
        return std::nullopt;
    const auto byteAt = [&chunk](int i) { return static_cast<unsigned char>(chunk.at(i)); };

    const int address = byteAt(0);
    if (address == 0)
        return std::nullopt;
    const int code = byteAt(1);
    if (code < 1 || code > 6)
        return std::nullopt;

    const int byteCount = byteAt(2);
    const int expected = code <= 4 ? byteCount + 5 : 8;
    if (size != expected)
        return std::nullopt;

    const QByteArray crc = crc16ModbusBytes(chunk.left(size - 2), CrcOrder::LowFirst);
    if (crc.size() != 2 || crc.at(0) != chunk.at(size - 2) || crc.at(1) != chunk.at(size - 1))
        return std::nullopt;

    ModbusReply reply;
    reply.key = QString::asprintf(KeyFormats[code - 1], address);

    switch (code) {
    case 1:
    case 2:
        reply.display = QString::asprintf(code == 1 ? "●●●●●设备地址:%d  数据类型:DO\n ====> "
                                                    : "●●●●●设备地址:%d  数据类型:DI\n ====> ",
                                          address);
        for (int p = 3; p < 3 + byteCount; ++p)
            reply.display += bitGroup(byteAt(p));
        break;
    case 3:
    case 4: {
        const int registers = byteCount / 2;
        reply.display = QString::asprintf(code == 3 ? "●●●●●设备地址:%d  数据类型:AO  数据个数:%d\n ====> "
                                                    : "●●●●●设备地址:%d  数据类型:AI  数据个数:%d\n ====> ",
                                          address, registers);
        // Only whole registers: an odd count's last data byte has no partner in the data.
        for (int i = 0; i < registers; ++i) {
            const int p = 3 + 2 * i;
            reply.display += registerGroup(byteAt(p) * 256 + byteAt(p + 1));
        }
        break;
    }
    case 5:
        reply.display = QString::asprintf("●●●●●设备地址:%d  数据类型:Do(单点)\n ====> ", address);
        reply.display +=
            QString::fromUtf8(byteAt(4) == 0xFF && byteAt(5) == 0x00 ? "【 TRUE 】" : "【 FALSE 】");
        break;
    default: // 6
        reply.display = QString::asprintf("●●●●●设备地址:%d  数据类型:AO  数据个数:1\n ====> ", address);
        reply.display += registerGroup(byteAt(4) * 256 + byteAt(5));
        break;
    }
    return reply;
}

} // namespace core
