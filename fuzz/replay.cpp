// SPDX-License-Identifier: GPL-2.0-or-later
// A fuzz target without the fuzzer: built with the everyday compiler, it runs
// the target once on every file of the directories named (its committed
// seeds), so the targets keep building and passing between fuzzing runs.
//   replay_<target> DIR...
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    // Read first: the target's set-up moves to a working directory of its own.
    std::vector<fs::path> names;
    for (int i = 1; i < argc; ++i)
        for (const auto& e : fs::directory_iterator(argv[i]))
            if (e.is_regular_file()) names.push_back(e.path());
    std::vector<std::string> inputs;
    for (const fs::path& name : names) {
        std::ifstream in(name, std::ios::binary);
        inputs.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    if (inputs.empty()) {
        std::fprintf(stderr, "replay: no inputs\n");
        return 1;
    }
    LLVMFuzzerInitialize(&argc, &argv);
    for (const std::string& input : inputs)
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.data()), input.size());
    std::printf("%zu inputs\n", inputs.size());
    return 0;
}
