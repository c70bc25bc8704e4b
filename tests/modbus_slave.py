"""A Modbus RTU slave for the Modbus analysis test, built from pymodbus.

Usage: modbus_slave.py PORT [LIFETIME_SECONDS]

Serves unit 17 on the serial device PORT with preset coils, discrete inputs,
holding registers and input registers (addresses from 0). pymodbus frames,
checks and decodes each request, executes it on its datastore and encodes the
reply; this script only moves bytes between the port and pymodbus, the way
pymodbus' own serial server does (that server needs serial_asyncio, which
Debian installs only as a recommendation). Prints "ready" once the port is
open and exits by itself after LIFETIME_SECONDS (default 120).
"""

import sys
import time

import serial
from pymodbus.datastore import (
    ModbusSequentialDataBlock,
    ModbusServerContext,
    ModbusSlaveContext,
)
from pymodbus.factory import ServerDecoder
from pymodbus.framer.rtu_framer import ModbusRtuFramer

UNIT = 17


def build_context():
    coils = [True, False, True, True, False, False, False, False, True, True]
    inputs = [False, True, False, False, False, False, False, True, True]
    store = ModbusSlaveContext(
        co=ModbusSequentialDataBlock(0, coils + [False] * 190),
        di=ModbusSequentialDataBlock(0, inputs + [False] * 191),
        hr=ModbusSequentialDataBlock(0, [10, 65535, 300] + [0] * 197),
        ir=ModbusSequentialDataBlock(0, [1234, 0] + [0] * 198),
        zero_mode=True,
    )
    return ModbusServerContext(slaves={UNIT: store}, single=False)


def main():
    port_name = sys.argv[1]
    lifetime = float(sys.argv[2]) if len(sys.argv) > 2 else 120.0
    context = build_context()
    framer = ModbusRtuFramer(ServerDecoder())
    port = serial.Serial(port_name, baudrate=9600, timeout=0.05)

    def answer(request):
        response = request.execute(context[request.unit_id])
        response.transaction_id = request.transaction_id
        response.unit_id = request.unit_id
        port.write(framer.buildPacket(response))
        port.flush()

    print("ready", flush=True)
    deadline = time.monotonic() + lifetime
    while time.monotonic() < deadline:
        data = port.read(256)
        if data:
            framer.processIncomingPacket(data, answer, unit=[UNIT])
    port.close()


if __name__ == "__main__":
    main()
