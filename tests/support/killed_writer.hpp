#pragma once

#include <filesystem>
#include <functional>

namespace tidewell::test {

// Writes the file with `write(0)` and `write(1)`, then 60 times starts a child process that
// writes it over and over with the two in turn and kills it at a random moment: after each
// kill the file must hold one of the two contents whole. `after_kill` runs after each check.
void expect_whole_file_after_killed_writes(const std::filesystem::path& file,
                                           const std::function<void(int)>& write, unsigned seed,
                                           const std::function<void()>& after_kill = {});

} // namespace tidewell::test
