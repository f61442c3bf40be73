#include "base/html/document.hpp"
#include "base/html/parse_arena.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace base::html {
namespace {

// Blocks of mixed sizes, small and large, over several regions: each is aligned for any type
// that fits in it (8 bytes hold none that needs more than 8-byte alignment) and keeps what was
// written to it while the others are written and some are released.
TEST(ParseArena, BlocksStayApartAcrossRegions) {
    ParseArena arena;
    struct Block {
        unsigned char* start;
        std::size_t size;
        unsigned char fill;
    };
    std::vector<Block> blocks;
    const std::size_t sizes[] = {0, 1, 15, 16, 17, 100, 4096, 40, 1000, 8, 5, 8, 9};
    for (int round = 0; round < 20000; ++round) {
        std::size_t size = sizes[round % std::size(sizes)];
        if (round % 1000 == 999) {
            size = round == 9999 ? 3 << 20 : 300 * 1024;
        }
        auto* start = static_cast<unsigned char*>(arena.allocate(size));
        ASSERT_NE(start, nullptr);
        const std::size_t needed = size <= 8 ? 8 : alignof(std::max_align_t);
        ASSERT_EQ(reinterpret_cast<std::uintptr_t>(start) % needed, 0u) << size;
        const auto fill = static_cast<unsigned char>(round);
        std::memset(start, fill, size);
        blocks.push_back({start, size, fill});
        if (round % 7 == 0) { // gumbo frees blocks while it parses, the large ones among them
            arena.release(blocks[blocks.size() / 2].start);
            blocks.erase(blocks.begin() + static_cast<std::ptrdiff_t>(blocks.size() / 2));
        }
    }
    for (const Block& block : blocks) {
        ASSERT_TRUE(std::all_of(block.start, block.start + block.size,
                                [&](unsigned char c) { return c == block.fill; }));
    }
}

// Cells' and widgets' markup is parsed by the thousand: a small tree takes little memory.
TEST(ParseArena, SmallTreeTakesLittle) {
    ParseArena arena;
    for (int i = 0; i < 100; ++i) {
        arena.allocate(24);
    }
    EXPECT_LE(arena.mapped_bytes(), std::size_t{64} << 10);
}

// Most of gumbo's blocks hold 8 bytes or less (a vector of one child, a short name): two share
// 16 bytes.
TEST(ParseArena, SmallestBlocksTakeHalfOfSixteenBytes) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "each block has a red zone of its own under AddressSanitizer";
#endif
    ParseArena arena;
    for (int i = 0; i < 3000; ++i) {
        arena.allocate(i % 9); // 0 to 8 bytes
    }
    arena.allocate(16);
    // 3,000 halves and one whole: 24,016 bytes, cut from the first region of 32 KB.
    EXPECT_EQ(arena.mapped_bytes(), std::size_t{32} << 10);
}

// A long text grows by doubling; the outgrown copies are given back, so the tree maps about
// what it keeps.
TEST(ParseArena, LargeBlocksGoBackWhenReleased) {
    ParseArena arena;
    void* first = arena.allocate(8 << 20);
    const std::size_t with_first = arena.mapped_bytes();
    EXPECT_GE(with_first, std::size_t{8} << 20);
    arena.release(first);
    EXPECT_EQ(arena.mapped_bytes(), with_first - (std::size_t{8} << 20));
    arena.release(nullptr);
}

// Each text gumbo reads grows in a buffer of its own by doubling, and the outgrown buffers are
// freed: the next text's buffers take their place, so many texts cost what one does.
TEST(ParseArena, FreedBlocksAreTakenAgain) {
    ParseArena arena;
    std::vector<void*> kept;
    for (int text = 0; text < 20000; ++text) {
        void* buffer = arena.allocate(10);
        for (std::size_t size = 20; size <= 2560; size *= 2) {
            void* grown = arena.allocate(size);
            std::memset(grown, 'x', size);
            arena.release(buffer);
            buffer = grown;
        }
        kept.push_back(arena.allocate(40)); // what the text leaves in the tree
        arena.release(buffer);
    }
    // 20,000 kept blocks of 48 bytes: under 1 MB; without reuse the buffers alone take 100 MB.
    EXPECT_LE(arena.mapped_bytes(), std::size_t{4} << 20);
    // A block freed is handed out again for another size of its class.
    void* freed = arena.allocate(100);
    arena.release(freed);
    EXPECT_EQ(arena.allocate(97), freed);
}

TEST(ParseArena, DocumentTreeOutlivesMoves) {
    const std::string long_text(3 << 20, 'x');
    const std::string markup = "<div><p id='a'>" + long_text + "</p><td>cell</td></div>";
    Document first(markup);
    Document moved(std::move(first));
    Document assigned("<p>other</p>");
    assigned = std::move(moved);
    const auto paragraph = assigned.first_descendant("p");
    ASSERT_TRUE(paragraph);
    EXPECT_EQ(paragraph->full_text(), long_text);
    EXPECT_EQ(paragraph->attribute_or("id", ""), "a");
}

} // namespace
} // namespace base::html
