#include "modbustext.h"

// Entries live until the program ends, so the members are never freed.
ModbusText::ModbusText() : Key(new QString), Display(new QString), Life(new int(0)) {}
