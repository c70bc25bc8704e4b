"""A Modbus RTU slave for the Modbus analysis test: pymodbus' own serial server.

Usage: modbus_slave.py PORT [LIFETIME_SECONDS]

Serves unit 17 on the serial device PORT with preset coils, discrete inputs,
holding registers and input registers (addresses from 0). Framing, CRC checks,
decoding, execution on the datastore and the replies are all pymodbus' RTU
serial server. Prints "ready" once the port is open and exits by itself after
LIFETIME_SECONDS (default 120), so a test that dies leaves nothing running.
"""

import asyncio
import sys

from pymodbus.datastore import (
    ModbusSequentialDataBlock,
    ModbusServerContext,
    ModbusSlaveContext,
)
from pymodbus.server import StartAsyncSerialServer
from pymodbus.transaction import ModbusRtuFramer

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


async def serve(port_name, lifetime):
    server = await StartAsyncSerialServer(
        context=build_context(),
        framer=ModbusRtuFramer,
        port=port_name,
        baudrate=9600,
        defer_start=True,
    )
    # start() raises if the port cannot be opened, but swallows other failures.
    await server.start()
    if server.transport is None:
        sys.exit(f"could not open {port_name}")
    await asyncio.sleep(0)  # let the transport hand the port to the server's handler
    print("ready", flush=True)
    try:
        await asyncio.wait_for(server.serve_forever(), lifetime)
    except asyncio.TimeoutError:
        pass
    finally:
        await server.shutdown()


def main():
    port_name = sys.argv[1]
    lifetime = float(sys.argv[2]) if len(sys.argv) > 2 else 120.0
    asyncio.run(serve(port_name, lifetime))


if __name__ == "__main__":
    main()
