#include "value/StringPool.h"

#include <memory>
#include <vector>

namespace value {

struct StringPool {
    struct Slot {
        std::unique_ptr<char[]> data;
        std::size_t size = 0;
    };
    std::vector<Slot> slots;
    std::size_t bufferSize = 0;
    std::size_t current = 0;  // index of the buffer handed out last
};

namespace {

std::unique_ptr<StringPool> g_pools[kMaxStringPools];
StringPool* g_defaultPool = nullptr;

StringPool* MakePool(int count, std::size_t size) {
    for (auto& slot : g_pools) {
        if (slot) continue;
        slot = std::make_unique<StringPool>();
        slot->slots.resize(static_cast<std::size_t>(count));
        slot->bufferSize = size == 0 ? 1024 : size;
        slot->current = slot->slots.size() - 1;  // the first take gives buffer 0
        return slot.get();
    }
    return nullptr;
}

StringPool* Resolve(StringPool* pool) {
    if (pool) return pool;
    if (!g_defaultPool) g_defaultPool = MakePool(kDefaultPoolBuffers, kDefaultPoolBufferSize);
    return g_defaultPool;
}

char* Take(StringPool* pool, std::size_t required) {
    pool = Resolve(pool);
    if (!pool) return nullptr;
    pool->current = (pool->current + 1) % pool->slots.size();
    StringPool::Slot& slot = pool->slots[pool->current];
    if (!slot.data || slot.size < required || (required == pool->bufferSize && slot.size > required)) {
        slot.data = std::make_unique<char[]>(required);
        slot.size = required;
    }
    slot.data[0] = '\0';
    return slot.data.get();
}

}  // namespace

void InitStringPool() { Resolve(nullptr); }

StringPool* CreateStringPool(int count, std::size_t size) {
    if (count <= 0) return nullptr;
    return MakePool(count, size);
}

char* NextPoolBuffer(StringPool* pool) {
    StringPool* p = Resolve(pool);
    return p ? Take(p, p->bufferSize) : nullptr;
}

char* NextPoolBuffer(StringPool* pool, std::size_t required) {
    if (required == 0) return nullptr;
    StringPool* p = Resolve(pool);
    if (!p) return nullptr;
    return Take(p, required < p->bufferSize ? p->bufferSize : required);
}

std::size_t PoolBufferSize(StringPool* pool, const char* buffer) {
    StringPool* p = Resolve(pool);
    if (!p || !buffer) return 0;
    for (const auto& slot : p->slots)
        if (slot.data.get() == buffer) return slot.size;
    return 0;
}

void FreeStringPool(StringPool* pool) {
    if (!pool) return;
    for (auto& slot : g_pools) {
        if (slot.get() != pool) continue;
        if (g_defaultPool == pool) g_defaultPool = nullptr;
        slot.reset();
        return;
    }
}

void FreeAllStringPools() {
    for (auto& slot : g_pools) slot.reset();
    g_defaultPool = nullptr;
}

}  // namespace value
