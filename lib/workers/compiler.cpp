// Binding of the compiler module libMekdal.so: loaded for one compile and
// released right after.
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/module.h"
#include "platform/textcodec.h"
#include "workers/outside.h"

namespace ostrel::workers {

namespace {

constexpr char kModuleFile[] = "libMekdal.so";
constexpr char kCompileName[] = "Compile";
// Tells the module the name of the block where Compile leaves the formula.
constexpr char kUseFormulaStoreName[] = "UseFormulaStore";
constexpr int kFolderSize = 4096;

// Code page 932: "Mekdal.dllが見つかりません。"
constexpr char kModuleMissingText[] =
    "Mekdal.dll\x82\xaa\x8c\xa9\x82\xc2\x82\xa9\x82\xe8\x82\xdc\x82\xb9\x82\xf1\x81\x42";
// Code page 932: "関数 Compile のアドレスがGET出来ません。"
constexpr char kCompileMissingText[] =
    "\x8a\xd6\x90\x94 Compile \x82\xcc\x83\x41\x83\x68\x83\x8c\x83\x58\x82\xaa"
    "GET\x8f\x6f\x97\x88\x82\xdc\x82\xb9\x82\xf1\x81\x42";

using CompileFunction = int32_t (*)(const char *);
using UseFormulaStoreFunction = void (*)(const char *);

int compileCount = 0;

void PrintLine(const char *cp932) {
    std::string line = zerkon::text::ToUser(cp932);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
}

}  // namespace

int16_t CompileThroughModule(const char *formula, const char *formulaStore) {
    char folder[kFolderSize];
    bool searchFurther = true;
    bool known = CompanionFolder(kModuleFile, folder, sizeof folder, &searchFurther);
    void *module = platform::LoadModule(kModuleFile, known ? folder : nullptr, searchFurther);
    if (module == nullptr) {
        PrintLine(kModuleMissingText);
        return kModuleMissing;
    }
    auto compile = reinterpret_cast<CompileFunction>(
        platform::FindModuleFunction(module, kCompileName));
    if (compile == nullptr) {
        PrintLine(kCompileMissingText);
        platform::ReleaseModule(module);
        return kCompileMissing;
    }
    auto useFormulaStore = reinterpret_cast<UseFormulaStoreFunction>(
        platform::FindModuleFunction(module, kUseFormulaStoreName));
    if (useFormulaStore == nullptr) {
        platform::ReleaseModule(module);
        return kWorkerNotStarted;
    }
    useFormulaStore(formulaStore);
    ++compileCount;
    auto code = static_cast<int16_t>(compile(formula) & 0xffff);
    platform::ReleaseModule(module);
    return code;
}

int CompileCountForTesting() { return compileCount; }

}  // namespace ostrel::workers
