// Fuzzes the scene parser: any bytes must give a definition or an error, never a crash, a hang or
// unbounded memory.
#include <cstdint>
#include <string>

#include "stage/headless.h"
#include "stage/scenedef.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static stage::SceneLibrary lib(stage::defaultContentDir());
    std::string text(reinterpret_cast<const char*>(data), size);
    std::string err;
    auto def = lib.parseScene(text, "fuzz.scene", "fuzz", err);
    (void)def;
    return 0;
}
