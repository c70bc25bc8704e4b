#ifndef CORE_RECEIVEBUFFER_H
#define CORE_RECEIVEBUFFER_H

#include <QByteArray>

namespace core {

// A link's receive buffer never holds more than this many bytes after a store.
constexpr int kReceiveBufferLimit = 3000;

// How many bytes a store takes from the front once the buffer is past the limit,
// before the bound to the limit itself applies.
enum class TrimRule
{
    ChunkAndLineFeed, // a TCP server's client: the chunk's size plus its line feed
    ChunkOnly,        // a TCP client and a UDP client: the chunk's size
    None              // a UDP server
};

// Appends the chunk and one line feed, then trims from the front: the larger of the
// rule's amount (at most the limit) and the excess over the limit.
void storeChunk(QByteArray &buffer, const QByteArray &chunk, TrimRule rule);

} // namespace core

#endif // CORE_RECEIVEBUFFER_H
