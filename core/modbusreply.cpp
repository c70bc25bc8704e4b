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

// Exactly one whole reply: an address, a function code 1 to 6, the length that the code
// (and for codes 1 to 4 the byte count) gives, and a matching CRC at the end.
bool isWholeReply(const QByteArray &chunk)
{
    const int size = chunk.size();
    if (size < 5)
        return false;
    const auto byteAt = [&chunk](int i) { return static_cast<unsigned char>(chunk.at(i)); };

    const int address = byteAt(0);
    if (address == 0)
        return false;
    const int code = byteAt(1);
    if (code < 1 || code > 6)
        return false;

    const int byteCount = byteAt(2);
    const int expected = code <= 4 ? byteCount + 5 : 8;
    if (size != expected)
        return false;

    const QByteArray crc = crc16ModbusBytes(chunk.left(size - 2), CrcOrder::LowFirst);
    return crc.size() == 2 && crc.at(0) == chunk.at(size - 2) && crc.at(1) == chunk.at(size - 1);
}

// The two-line text of a whole reply.
QString replyDisplay(const QByteArray &reply)
{
    const auto byteAt = [&reply](int i) { return static_cast<unsigned char>(reply.at(i)); };
    const int address = byteAt(0);
    const int code = byteAt(1);
    const int byteCount = byteAt(2);

    QString display;
    switch (code) {
    case 1:
    case 2:
        display = QString::asprintf(code == 1 ? "●●●●●设备地址:%d  数据类型:DO\n ====> "
                                              : "●●●●●设备地址:%d  数据类型:DI\n ====> ",
                                    address);
        for (int p = 3; p < 3 + byteCount; ++p)
            display += bitGroup(byteAt(p));
        break;
    case 3:
    case 4: {
        const int registers = byteCount / 2;
        display = QString::asprintf(code == 3 ? "●●●●●设备地址:%d  数据类型:AO  数据个数:%d\n ====> "
                                              : "●●●●●设备地址:%d  数据类型:AI  数据个数:%d\n ====> ",
                                    address, registers);
        // Only whole registers: an odd count's last data byte has no partner in the data.
        for (int i = 0; i < registers; ++i) {
            const int p = 3 + 2 * i;
            display += registerGroup(byteAt(p) * 256 + byteAt(p + 1));
        }
        break;
    }
    case 5:
        display = QString::asprintf("●●●●●设备地址:%d  数据类型:Do(单点)\n ====> ", address);
        display += QString::fromUtf8(byteAt(4) == 0xFF && byteAt(5) == 0x00 ? "【 TRUE 】" : "【 FALSE 】");
        break;
    default: // 6
        display = QString::asprintf("●●●●●设备地址:%d  数据类型:AO  数据个数:1\n ====> ", address);
        display += registerGroup(byteAt(4) * 256 + byteAt(5));
        break;
    }
    return display;
}

} // namespace

std::optional<ModbusReply> decodeModbusReply(const QByteArray &chunk)
{
    if (!isWholeReply(chunk))
        return std::nullopt;
    const int address = static_cast<unsigned char>(chunk.at(0));
    const int code = static_cast<unsigned char>(chunk.at(1));
    return ModbusReply{QString::asprintf(KeyFormats[code - 1], address), replyDisplay(chunk)};
}

} // namespace core
