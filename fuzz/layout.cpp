// UI layout files (docs/format-layout.md): a broken or hostile file gives no
// layout and a log line, never a crash; a good one builds its widget tree.
#include "engine/Ref.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/Widget.h"
#include "fuzz/support/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (eng::ui::Widget* root = eng::ui::LayoutReader::readFromString(fuzz::text(data, size), "fuzz.json")) {
        eng::ui::LayoutReader::find(root, "root");
        eng::ui::LayoutReader::find(root, "");
    }
    eng::AutoreleasePool::drain();
    return 0;
}
