// Replays every file of the given folders (or files) through the fuzz entry point.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

static void RunOne(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

int main(int argc, char** argv)
{
    // As libFuzzer does: the program's name picks the target.
    LLVMFuzzerInitialize(&argc, &argv);
    int count = 0;
    // The empty input is always worth a run.
    LLVMFuzzerTestOneInput(nullptr, 0);
    for (int i = 1; i < argc; ++i) {
        std::filesystem::path root(argv[i]);
        std::error_code ec;
        if (std::filesystem::is_directory(root, ec)) {
            for (auto& e : std::filesystem::recursive_directory_iterator(root, ec)) {
                if (e.is_regular_file()) { RunOne(e.path()); ++count; }
            }
        } else if (std::filesystem::exists(root, ec)) {
            RunOne(root); ++count;
        }
    }
    std::printf("replayed %d inputs\n", count + 1);
    return 0;
}
