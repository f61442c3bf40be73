# Warnings for the project's own targets: call tidewell_warnings(<target>).
function(tidewell_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor)
endfunction()
