// Calls the installed library from C++: its version, the file it was
// loaded from, and every root of x^2-2 = 0 between -2 and 2.
#include <dlfcn.h>

#include <cstdint>
#include <iostream>

#include <ostrel.h>

int main() {
    std::cout << "header " << OSTREL_VERSION << '\n';
    std::cout << "version " << ostrel_version() << '\n';
    Dl_info info {};
    if (dladdr(reinterpret_cast<void *>(&ostrel_version), &info) != 0 && info.dli_fname != nullptr)
        std::cout << "library " << info.dli_fname << '\n';
    double roots[4] = {};
    std::int32_t kinds[4] = {};
    std::int32_t count = 0;
    const std::int32_t code = BrentAll("x^2-2", -2.0, 2.0, 0.0, 0.0, 4, &count, roots, kinds);
    std::cout << "roots " << code << ' ' << count;
    for (std::int32_t i = 0; i < count && i < 4; ++i) std::cout << ' ' << roots[i];
    std::cout << '\n';
    return code == 0 ? 0 : 1;
}
