#ifndef MODBUSTEXT_H
#define MODBUSTEXT_H

#include <QString>

// One entry of the Modbus view: the latest decoded reply of one device address
// and function code, and the refresh ticks it stays visible.
class ModbusText
{
public:
    ModbusText();

    QString *Key;
    QString *Display;
    int *Life;
};

#endif // MODBUSTEXT_H
