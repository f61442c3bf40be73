// The yardstick of the command-line speed comparison: a program that only reads a page file and
// parses it with gumbo, then ends. Usage: bare_gumbo_parse <page file>
#include <fstream>
#include <gumbo.h>
#include <iostream>
#include <iterator>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: bare_gumbo_parse <page file>\n";
        return 2;
    }
    std::ifstream file(argv[1], std::ios::binary);
    const std::string page((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
    GumboOutput* output = gumbo_parse_with_options(&kGumboDefaultOptions, page.data(), page.size());
    // The tree goes with the process, as the parse is all this program is for.
    return output->root->type == GUMBO_NODE_ELEMENT ? 0 : 1;
}
