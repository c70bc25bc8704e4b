#ifndef CORE_CRC16_H
#define CORE_CRC16_H

#include <QByteArray>
#include <QtGlobal>

namespace core {

// CRC-16/MODBUS: initial 0xFFFF, reflected polynomial 0xA001, no final xor.
quint16 crc16Modbus(const char *data, qsizetype size);
inline quint16 crc16Modbus(const QByteArray &data)
{
    return crc16Modbus(data.constData(), data.size());
}

enum class CrcOrder
{
    LowFirst,
    HighFirst
};

// The two CRC bytes in the given order; an empty input gives an empty result.
QByteArray crc16ModbusBytes(const QByteArray &data, CrcOrder order);

} // namespace core

#endif // CORE_CRC16_H
