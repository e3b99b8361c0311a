// A test gone wrong that keeps allocating. Under the test runs' memory bound
// it must be refused long before it has reserved 64 GiB; the blocks are never
// touched, so without the bound it takes address space but no memory.
#include <cstdio>
#include <memory>
#include <new>
#include <vector>

int main()
{
    constexpr std::size_t kBlock = std::size_t(256) << 20;
    std::vector<std::unique_ptr<char[]>> blocks;
    try {
        while (blocks.size() < 256) {
            blocks.emplace_back(new char[kBlock]);
            blocks.back()[0] = 1;
        }
    } catch (const std::bad_alloc &) {
        std::printf("refused after %zu MiB\n", blocks.size() * (kBlock >> 20));
        return 0;
    }
    std::printf("64 GiB reserved: no memory bound\n");
    return 1;
}
