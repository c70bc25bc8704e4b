#include "receivebuffer.h"

#include <algorithm>

namespace core {

void storeChunk(QByteArray &buffer, const QByteArray &chunk, TrimRule rule)
{
    buffer.append(chunk);
    buffer.append('\n');
    if (buffer.size() <= kReceiveBufferLimit)
        return;
    int amount = 0;
    switch (rule) {
    case TrimRule::ChunkAndLineFeed:
        amount = chunk.size() + 1;
        break;
    case TrimRule::ChunkOnly:
        amount = chunk.size();
        break;
    case TrimRule::None:
        break;
    }
    amount = std::min(amount, kReceiveBufferLimit);
    // Never keep more than the limit, so small chunks cannot grow the buffer without end.
    buffer.remove(0, std::max(amount, buffer.size() - kReceiveBufferLimit));
}

} // namespace core
