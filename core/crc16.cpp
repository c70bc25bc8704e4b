#include "crc16.h"

namespace core {

quint16 crc16Modbus(const char *data, qsizetype size)
{
    quint16 crc = 0xFFFF;
    for (qsizetype i = 0; i < size; ++i) {
        crc ^= static_cast<unsigned char>(data[i]);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? quint16((crc >> 1) ^ 0xA001) : quint16(crc >> 1);
    }
    return crc;
}

QByteArray crc16ModbusBytes(const QByteArray &data, CrcOrder order)
{
    if (data.isEmpty())
        return QByteArray();
    const quint16 crc = crc16Modbus(data);
    const char low = char(crc & 0xFF);
    const char high = char(crc >> 8);
    QByteArray result;
    result.append(order == CrcOrder::LowFirst ? low : high);
    result.append(order == CrcOrder::LowFirst ? high : low);
    return result;
}

} // namespace core
