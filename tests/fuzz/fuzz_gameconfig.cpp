// The toy configuration reader on a damaged file: the bytes stand as a toy's file in a scratch
// resource folder, and every query the task screens make is asked of all three sections. Whatever
// the file holds, the answers are finite points and sizes.
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "Config/GameConfig.h"
#include "Utils/Utils.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "fuzz_util.h"

namespace {

void checkPoint(const eng::Vec2& p) {
    fuzzCheck(std::isfinite(p.x) && std::isfinite(p.y));
}

// Covers the five points and the scale of one definition, so a single NaN or infinity in any of
// them aborts the run through fuzzCheck.
void checkDef(const ItemDef& d) {
    checkPoint(d.position);
    checkPoint(d.anchor);
    checkPoint(d.armPosition);
    checkPoint(d.arrowStart);
    checkPoint(d.arrowTarget);
    fuzzCheck(std::isfinite(d.scaleRect));
}

// Owns the folder and the toy file in it. The constructor also points the shared FileUtils at that
// folder, so it has to run before a GameConfig is created.
struct Scratch {
    std::string root;
    std::string file;
    Scratch() {
        root = makeScratchFolder("gameconfig");
        // mkdir makes one level only, and the folder must exist before the first input is written,
        // since ofstream creates files but not folders.
        file = root + "/" + Utils::gameInfoPath("fuzz");
        ::mkdir((root + "/" + eng::FileUtils::directoryOf(Utils::gameInfoPath("fuzz"))).c_str(), 0755);
        eng::FileUtils::getInstance()->setResourceRoot(root);
    }
    // Goes from the inside out, because rmdir removes only empty folders: the file first, then its
    // folder, then the root.
    ~Scratch() {
        ::unlink(file.c_str());
        ::rmdir((root + "/" + eng::FileUtils::directoryOf(Utils::gameInfoPath("fuzz"))).c_str());
        ::rmdir(root.c_str());
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    eng::setLogToStderr(false);
    // Built on the first input and kept until exit, so later inputs only rewrite the file.
    static Scratch scratch;
    {
        // The unnamed stream closes at the end of this statement, which flushes the bytes before
        // the configuration is read. Truncating keeps the tail of a longer earlier input out of a
        // shorter one.
        std::ofstream(scratch.file, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    static eng::RefPtr<eng::Node> reference = [] {
        eng::RefPtr<eng::Node> n = eng::Node::create();
        n->setContentSize(eng::Size(960, 1280));
        return n;
    }();

    GameConfig::forgetLoaded();  // every input is a new file under the same name
    eng::RefPtr<GameConfig> task1 = GameConfig::createTask1Config("fuzz");
    const int steps = task1->getNumberOfSteps();
    fuzzCheck(steps >= 0);
    // Runs one step past each end on purpose: with 3 steps it asks for -1, 0, 1, 2 and 3, and with
    // none it still asks for -1 and 0.
    for (int s = -1; s <= steps; ++s) {
        for (const auto& area : task1->successAreasForStep(s, reference.get(), 0.f)) {
            checkPoint(area.rect.origin);
            fuzzCheck(std::isfinite(area.rect.size.width) && std::isfinite(area.rect.size.height));
            for (const eng::Vec2& p : area.targetPositions) {
                checkPoint(p);
            }
        }
        for (const eng::Vec2& p : task1->basePositionsForStep(s, reference.get(), 0.f)) {
            checkPoint(p);
        }
        for (const eng::Vec2& p : task1->positionsForStep(s, reference.get(), 0.f)) {
            checkPoint(p);
        }
        (void)task1->shouldRandomInitPositionsForStep(s);
        (void)task1->shouldChangeTargetForStep(s);
        (void)task1->shouldChangeItemsForStep(s);
    }

    eng::RefPtr<GameConfig> task2 = GameConfig::createTask2Config("fuzz");
    for (const auto& def : task2->itemDefs(reference.get(), 0.f)) {
        checkDef(*def);
    }
    // Dereferenced without a null test, so a definition has to come back even when the file
    // describes no final item.
    checkDef(*task2->finalItemDef(reference.get(), 0.f));
    for (const auto& def : task2->characterDefs(reference.get(), 0.f)) {
        checkDef(*def);
    }
    // Without a reference node the fractions stay fractions.
    for (const auto& def : task2->itemDefs(nullptr, 0.f)) {
        checkDef(*def);
    }
    checkPoint(task2->task2GrabAnchor());

    eng::RefPtr<GameConfig> task4 = GameConfig::createTask4Config("fuzz");
    checkPoint(task4->task4GrabAnchor());
    return 0;
}
