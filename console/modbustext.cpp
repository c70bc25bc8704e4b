#include "modbustext.h"

// The window keeps its entries until the program ends; an entry owns its three values.
ModbusText::ModbusText() : Key(new QString), Display(new QString), Life(new int(0)) {}

ModbusText::~ModbusText()
{
    delete Key;
    delete Display;
    delete Life;
}
