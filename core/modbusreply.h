#ifndef CORE_MODBUSREPLY_H
#define CORE_MODBUSREPLY_H

#include <QByteArray>
#include <QString>

#include <optional>

namespace core {

// One decoded Modbus RTU reply: its analysis key ("%d0%d", address then code) and
// its two-line display text.
struct ModbusReply
{
    QString key;
    QString display;
};

// Tests a chunk as exactly one complete reply with a function code 1 to 6 and
// decodes it; anything else gives no value.
std::optional<ModbusReply> decodeModbusReply(const QByteArray &chunk);

} // namespace core

#endif // CORE_MODBUSREPLY_H
