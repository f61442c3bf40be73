#pragma once

#include <cstddef>
#include <unordered_map>
#include <vector>

namespace base::html {

// Memory for one parse tree, handed to gumbo through its allocator hooks.
//
// gumbo makes close to a million small allocations for a 2 MB page and frees most of what it
// keeps only when the tree is destroyed, node by node. Here small blocks are cut one after the
// other from regions and never freed singly; the whole tree goes when the arena does. Past a
// small first one, the regions are aligned to and sized in huge pages, marked for them and backed
// a huge page at a time as they fill, since taking the tree's memory page by page, a fault each,
// cost about as much as the parse itself. A block too large for a region (a long
// text growing by doubling) gets a mapping of its own that is unmapped when gumbo frees it, so
// memory stays close to what gumbo holds with malloc.
//
// gumbo frees about half of what it asks for while it parses (each text and attribute value
// grows by doubling in a buffer of its own, outgrown vectors, tokens), so small blocks are
// rounded up to size classes and a freed one is handed out again for the next request of its
// class. The class of each block is noted in a byte per 16 bytes of its region rather than in
// a header before the block, which would cost more than the rounding for gumbo's many small
// blocks.
class ParseArena {
public:
    ParseArena() = default;
    ~ParseArena();
    ParseArena(const ParseArena&) = delete;
    ParseArena& operator=(const ParseArena&) = delete;

    void* allocate(std::size_t size);
    void release(void* block);

    // The hooks gumbo calls, with the arena as their user data.
    static void* allocate_hook(void* arena, std::size_t size);
    static void release_hook(void* arena, void* block);

    // Bytes mapped for the tree so far.
    std::size_t mapped_bytes() const;

private:
    struct Mapping {
        char* start = nullptr;
        std::size_t size = 0;
        bool on_heap = false;
    };
    struct Region {
        Mapping memory;
        // Per 16 bytes of the region, the size class of the block starting there (0: none).
        // Zeroed pages from calloc, touched only as blocks are cut.
        unsigned char* classes = nullptr;
    };
    // A freed block, linked into the free list of its class.
    struct FreeBlock {
        FreeBlock* next;
    };
    static constexpr std::size_t class_count = 130; // classes 1 to 129 (see parse_arena.cpp)

    static Mapping map(std::size_t size);
    void add_region(std::size_t at_least);
    void use_region(const Mapping& region);
    void make_room(std::size_t taken);
    void* cut(std::size_t size, unsigned char size_class);
    const Region* region_of(const void* block) const;

    std::vector<Region> regions_;
    FreeBlock* free_[class_count] = {};
    std::vector<Mapping> large_blocks_;
    char* next_ = nullptr;
    char* end_ = nullptr;
    // How far the current region is backed by memory already.
    char* backed_end_ = nullptr;
    std::size_t next_region_size_ = 0;
    // Under AddressSanitizer only: the sizes of the small blocks handed out, so that a block is
    // poisoned again when gumbo frees it.
    std::unordered_map<const void*, std::size_t> checked_sizes_;
};

} // namespace base::html
