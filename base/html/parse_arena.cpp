#include "base/html/parse_arena.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <sys/mman.h>

#if defined(__SANITIZE_ADDRESS__)
#define TIDEWELL_ARENA_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TIDEWELL_ARENA_ASAN 1
#endif
#endif
#ifdef TIDEWELL_ARENA_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace base::html {
namespace {

constexpr std::size_t huge_page = std::size_t{2} << 20;
// Most documents are small (a cell's markup, a widget page), so the first region is too.
constexpr std::size_t first_region = std::size_t{32} << 10;
constexpr std::size_t largest_region = std::size_t{32} << 20;
// Blocks from this size up get their own mapping and go back when gumbo frees them.
constexpr std::size_t large_block = std::size_t{256} << 10;
constexpr std::size_t alignment = alignof(std::max_align_t);
#ifdef TIDEWELL_ARENA_ASAN
// Poisoned space after each block, so that reading past a block's end is caught.
constexpr std::size_t red_zone = 32;
#else
constexpr std::size_t red_zone = 0;
#endif

std::size_t round_up(std::size_t size, std::size_t unit) {
    return (size + unit - 1) / unit * unit;
}

// Size classes: multiples of 16 bytes up to 1 KB (classes 1 to 64), then eight to each doubling
// up to large_block (65 to 128), so a block is rounded up by at most an eighth.
constexpr std::size_t class_unit = 16;
constexpr std::size_t fine_limit = 1024;
constexpr unsigned char first_coarse_class = fine_limit / class_unit + 1;
constexpr std::size_t steps_per_doubling = 8;

// Blocks of at most 8 bytes (most of gumbo's: vectors of one pointer, short names) hold no type
// that needs more than 8-byte alignment; two of them share 16 bytes. Not under AddressSanitizer,
// whose red zones follow each block.
constexpr std::size_t half_size = class_unit / 2;
constexpr unsigned char half_class = 129;

constexpr unsigned char size_class(std::size_t size) {
    if (size <= half_size && red_zone == 0) {
        return half_class;
    }
    if (size <= fine_limit) {
        return static_cast<unsigned char>((std::max<std::size_t>(size, 1) + class_unit - 1) /
                                          class_unit);
    }
    const std::size_t power = std::bit_floor(size - 1);
    const auto doublings = static_cast<std::size_t>(std::countr_zero(power / fine_limit));
    return static_cast<unsigned char>(first_coarse_class + doublings * steps_per_doubling +
                                      (size - 1 - power) / (power / steps_per_doubling));
}

// The space a block of the class is cut from: 16 bytes for two halves.
constexpr std::size_t class_size(unsigned char size_class) {
    if (size_class == half_class) {
        return class_unit;
    }
    if (size_class < first_coarse_class) {
        return std::size_t{size_class} * class_unit;
    }
    const std::size_t doublings = (size_class - first_coarse_class) / steps_per_doubling;
    const std::size_t steps = (size_class - first_coarse_class) % steps_per_doubling + 1;
    return (fine_limit << doublings) + steps * ((fine_limit / steps_per_doubling) << doublings);
}

static_assert(alignment <= class_unit);
static_assert(size_class(large_block - 1) == 128 && class_size(128) == large_block);

} // namespace

ParseArena::~ParseArena() {
    for (const Region& region : regions_) {
        const Mapping& mapping = region.memory;
#ifdef TIDEWELL_ARENA_ASAN
        ASAN_UNPOISON_MEMORY_REGION(mapping.start, mapping.size);
#endif
        if (mapping.on_heap) {
            std::free(mapping.start);
        } else {
            munmap(mapping.start, mapping.size);
        }
        std::free(region.classes);
    }
    for (const Mapping& mapping : large_blocks_) {
        munmap(mapping.start, mapping.size);
    }
}

ParseArena::Mapping ParseArena::map(std::size_t size) {
    void* start = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (start == MAP_FAILED) {
        throw std::bad_alloc();
    }
    return {static_cast<char*>(start), size};
}

void ParseArena::add_region(std::size_t at_least) {
    next_region_size_ = regions_.empty()
                            ? first_region
                            : std::min(std::max(next_region_size_ * 2, huge_page), largest_region);
    const std::size_t size =
        at_least <= next_region_size_ ? next_region_size_ : round_up(at_least, huge_page);
    if (size < huge_page) {
        // From the heap, where the blocks of earlier small documents are taken again without
        // asking the system for memory.
        auto* start = static_cast<char*>(std::malloc(size));
        if (start == nullptr) {
            throw std::bad_alloc();
        }
        use_region({start, size, true});
        return;
    }
    // Map a huge page more than needed and trim both ends, so the region starts on a huge-page
    // boundary and the kernel can back it with huge pages.
    const Mapping wide = map(size + huge_page);
    const auto address = reinterpret_cast<std::uintptr_t>(wide.start);
    const std::size_t head = round_up(address, huge_page) - address;
    if (head != 0) {
        munmap(wide.start, head);
    }
    if (huge_page - head != 0) {
        munmap(wide.start + head + size, huge_page - head);
    }
    const Mapping region{wide.start + head, size};
    madvise(region.start, region.size, MADV_HUGEPAGE); // a hint; the region works without it
    use_region(region);
    backed_end_ = region.start;
}

void ParseArena::use_region(const Mapping& region) {
    auto* classes = static_cast<unsigned char*>(std::calloc(region.size / class_unit, 1));
    if (classes == nullptr) {
        if (region.on_heap) {
            std::free(region.start);
        } else {
            munmap(region.start, region.size);
        }
        throw std::bad_alloc();
    }
    regions_.push_back({region, classes});
#ifdef TIDEWELL_ARENA_ASAN
    ASAN_POISON_MEMORY_REGION(region.start, region.size);
#endif
    next_ = region.start;
    end_ = region.start + region.size;
    backed_end_ = end_;
}

void ParseArena::make_room(std::size_t taken) {
    if (static_cast<std::size_t>(end_ - next_) < taken) {
        add_region(taken);
    }
    if (static_cast<std::size_t>(backed_end_ - next_) >= taken) {
        return;
    }
    // Back the region a huge page at a time as it fills: one call instead of a fault for each
    // small page, and none for the part of the region never used. Only a hint as well.
    const Mapping& region = regions_.back().memory;
    const auto used = static_cast<std::size_t>(next_ + taken - region.start);
    char* const backed = region.start + std::min(round_up(used, huge_page), region.size);
#ifdef MADV_POPULATE_WRITE
    madvise(backed_end_, static_cast<std::size_t>(backed - backed_end_), MADV_POPULATE_WRITE);
#endif
    backed_end_ = backed;
}

void* ParseArena::allocate(std::size_t size) {
    if (size >= large_block) {
        const Mapping block = map(round_up(size, 4096));
        large_blocks_.push_back(block);
        return block.start;
    }
    const unsigned char block_class = size_class(size);
    if (FreeBlock* const freed = free_[block_class]; freed != nullptr) {
        free_[block_class] = freed->next;
#ifdef TIDEWELL_ARENA_ASAN
        ASAN_UNPOISON_MEMORY_REGION(freed, size);
        checked_sizes_[freed] = size;
#endif
        return freed;
    }
    void* const block = cut(size, block_class);
    if (block_class == half_class) {
        // The other half waits for the next small block.
        auto* const other = reinterpret_cast<FreeBlock*>(static_cast<char*>(block) + half_size);
        other->next = nullptr;
        free_[half_class] = other;
    }
    return block;
}

void* ParseArena::cut(std::size_t size, unsigned char block_class) {
    const std::size_t taken = class_size(block_class) + red_zone;
    if (static_cast<std::size_t>(backed_end_ - next_) < taken) {
        make_room(taken);
    }
    char* block = next_;
    next_ += taken;
    const Region& region = regions_.back();
    region.classes[static_cast<std::size_t>(block - region.memory.start) / class_unit] =
        block_class;
#ifdef TIDEWELL_ARENA_ASAN
    ASAN_UNPOISON_MEMORY_REGION(block, size);
    checked_sizes_[block] = size;
#else
    (void)size;
#endif
    return block;
}

const ParseArena::Region* ParseArena::region_of(const void* block) const {
    const auto* const address = static_cast<const char*>(block);
    // Most blocks freed are young, so the newest regions are searched first.
    for (auto region = regions_.rbegin(); region != regions_.rend(); ++region) {
        const Mapping& memory = region->memory;
        if (address >= memory.start && address < memory.start + memory.size) {
            return &*region;
        }
    }
    return nullptr;
}

void ParseArena::release(void* block) {
    if (block == nullptr) {
        return;
    }
    const auto large = std::find_if(large_blocks_.rbegin(), large_blocks_.rend(),
                                    [&](const Mapping& mapping) { return mapping.start == block; });
    if (large != large_blocks_.rend()) {
        munmap(large->start, large->size);
        large_blocks_.erase(std::next(large).base());
        return;
    }
    const Region* const region = region_of(block);
    if (region == nullptr) {
        return;
    }
    const unsigned char block_class =
        region->classes[static_cast<std::size_t>(static_cast<char*>(block) - region->memory.start) /
                        class_unit];
    if (block_class == 0) {
        return;
    }
#ifdef TIDEWELL_ARENA_ASAN
    // The block may be shorter than its link, or poisoned past what was asked for.
    ASAN_UNPOISON_MEMORY_REGION(block, sizeof(FreeBlock));
#endif
    auto* const freed = static_cast<FreeBlock*>(block);
    freed->next = free_[block_class];
    free_[block_class] = freed;
#ifdef TIDEWELL_ARENA_ASAN
    // The link stays readable; the rest of the block is poisoned until it is handed out again.
    if (const auto found = checked_sizes_.find(block); found != checked_sizes_.end()) {
        ASAN_POISON_MEMORY_REGION(static_cast<char*>(block) + sizeof(FreeBlock),
                                  class_size(block_class) - sizeof(FreeBlock));
        checked_sizes_.erase(found);
    }
#endif
}

void* ParseArena::allocate_hook(void* arena, std::size_t size) {
    return static_cast<ParseArena*>(arena)->allocate(size);
}

void ParseArena::release_hook(void* arena, void* block) {
    static_cast<ParseArena*>(arena)->release(block);
}

std::size_t ParseArena::mapped_bytes() const {
    std::size_t total = 0;
    for (const Region& region : regions_) {
        total += region.memory.size;
    }
    for (const Mapping& mapping : large_blocks_) {
        total += mapping.size;
    }
    return total;
}

} // namespace base::html
