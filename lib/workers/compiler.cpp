// Binding of the compiler module libMekdal.so: loaded for one compile and
// released right after.
#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/codes.h"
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

using CompileFunction = int32_t (*)(const char *);
using UseFormulaStoreFunction = void (*)(const char *);

int compileCount = 0;

void PrintLine(const char *cp932) {
    std::string line = zerkon::text::ToUser(cp932);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
}

// Prints the message of code from the table of codes, without the blanks
// that part it from the number in the box.
void PrintMessageOf(int16_t code) { PrintLine(engine::CodeRowOf(code)->message + engine::kMessageIndent); }

}  // namespace

int16_t CompileThroughModule(const char *formula, const char *formulaStore) {
    char folder[kFolderSize];
    bool searchFurther = true;
    bool known = CompanionFolder(kModuleFile, folder, sizeof folder, &searchFurther);
    void *module = platform::LoadModule(kModuleFile, known ? folder : nullptr, searchFurther);
    if (module == nullptr) {
        PrintMessageOf(kModuleMissing);
        return kModuleMissing;
    }
    auto compile = reinterpret_cast<CompileFunction>(
        platform::FindModuleFunction(module, kCompileName));
    if (compile == nullptr) {
        PrintMessageOf(kCompileMissing);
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
