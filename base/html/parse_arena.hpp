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
    static Mapping map(std::size_t size);
    void add_region(std::size_t at_least);
    void use_region(const Mapping& region);
    void make_room(std::size_t taken);

    std::vector<Mapping> regions_;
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
