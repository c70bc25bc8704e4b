// A stream of chunks cut from the input: after every store the buffer holds at most
// the limit, has lost only bytes from its front, as many as its link's rule takes,
// and ends with the newest chunk received (or its tail) and a line feed.
#include "receivebuffer.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const auto rule = static_cast<core::TrimRule>(data[0] % 3);
    QByteArray buffer;
    size_t pos = 1;
    while (pos < size) {
        // Two bytes give a chunk length up to 8191, so bursts beyond the limit occur.
        size_t length = data[pos++];
        if (pos < size)
            length = (length << 5 | data[pos++]) % 8192;
        length = std::min(length, size - pos);
        const QByteArray chunk(reinterpret_cast<const char *>(data + pos), int(length));
        pos += length;

        const QByteArray untrimmed = buffer + chunk + '\n';
        core::storeChunk(buffer, chunk, rule);
        if (buffer.size() > core::kReceiveBufferLimit || !untrimmed.endsWith(buffer))
            abort();
        // Past the limit, the rule's amount leaves the front (at most the limit), then
        // whatever still exceeds the limit.
        int expected = untrimmed.size();
        if (expected > core::kReceiveBufferLimit) {
            int amount = 0;
            if (rule == core::TrimRule::ChunkAndLineFeed)
                amount = chunk.size() + 1;
            else if (rule == core::TrimRule::ChunkOnly)
                amount = chunk.size();
            expected =
                std::min(expected - std::min(amount, core::kReceiveBufferLimit), core::kReceiveBufferLimit);
        }
        if (buffer.size() != expected)
            abort();
        const QByteArray stored = chunk + '\n';
        const int kept = std::min(buffer.size(), stored.size());
        if (kept == 0 || buffer.right(kept) != stored.right(kept))
            abort();
    }
    return 0;
}
