#include "modbusreply.h"

namespace core {

std::optional<ModbusReply> decodeModbusReply(const QByteArray &chunk)
{
    Q_UNUSED(chunk);
    return std::nullopt;
}

} // namespace core
