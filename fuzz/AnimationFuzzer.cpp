// Animation files (content/AnimationData.h) from bytes, laid over the built-in clips. Bad input must
// end in LoadError. Every clip of a file that loads is then played for ten frames on an animator, so
// hostile durations and event times cannot hang or crash the animation step.
#include "content/AnimationData.h"
#include "content/TiledFiles.h"
#include "platform/Animator.h"
#include "platform/Scene.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace ledge;
    content::AnimationLibrary library = content::builtinAnimations();
    try {
        content::loadAnimations(library, std::string_view(reinterpret_cast<const char*>(data), size), "anim.json");
    } catch (const content::LoadError&) {
        return 0;
    }
    content::checkAnimations(library);
    Scene scene;
    for (const auto& [name, set] : library.sets) {
        Animator& animator = scene.createObject(name).addComponent<Animator>();
        animator.clips = set;
    }
    scene.runCreation();
    scene.step();
    for (const auto& [name, set] : library.sets) {
        Animator* animator = scene.findObject(name)->getComponent<Animator>();
        for (const AnimationClip& clip : set->clips) {
            animator->play(clip.name);
            for (int i = 0; i < 10; ++i) scene.step();
        }
    }
    return 0;
}
