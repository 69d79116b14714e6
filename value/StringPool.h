// String pools: rings of heap text buffers for functions that hand back a
// text which must stay valid for a while without the caller owning it. A text
// obtained from a pool stays valid until the ring comes round to its buffer.
#pragma once
#include <cstddef>

namespace value {

struct StringPool;

inline constexpr int kMaxStringPools = 8;
inline constexpr int kDefaultPoolBuffers = 24;
inline constexpr std::size_t kDefaultPoolBufferSize = 512;

// Prepares the default pool (24 buffers of 512 bytes). Also done on first use.
void InitStringPool();
// A new pool of `count` buffers of `size` bytes (1024 when 0); buffers are
// allocated on first use. Null when 8 pools exist or count is not positive.
StringPool* CreateStringPool(int count, std::size_t size);
// Advances the ring and returns its next buffer, emptied. Null: default pool.
char* NextPoolBuffer(StringPool* pool = nullptr);
// As NextPoolBuffer, with at least `required` bytes (required > 0; below the
// pool's size counts as its size). Null when `required` is 0.
char* NextPoolBuffer(StringPool* pool, std::size_t required);
// Size of a buffer handed out by the pool; 0 for a buffer the pool does not hold.
std::size_t PoolBufferSize(StringPool* pool, const char* buffer);
void FreeStringPool(StringPool* pool);
// Frees every pool, the default one included (at program exit).
void FreeAllStringPools();

}  // namespace value
