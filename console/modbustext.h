#ifndef MODBUSTEXT_H
#define MODBUSTEXT_H

#include <QString>
#include <QtGlobal>

// One entry of the Modbus view: the latest decoded reply of one device address
// and function code, and the refresh ticks it stays visible.
class ModbusText
{
public:
    ModbusText();
    ~ModbusText();
    Q_DISABLE_COPY(ModbusText)

    QString *Key;
    QString *Display;
    int *Life;
};

#endif // MODBUSTEXT_H
