// `ledge draw LEVEL OUT.png`: a picture of the whole level, every object as the game draws it in
// its first frame (frame 0 of `ledge run`, nothing held), without the screen overlays.
#include "CliError.h"
#include "Command.h"
#include "LevelArgument.h"

#include "content/TiledFiles.h"
#include "host/InputScript.h"
#include "host/Session.h"
#include "platform/Scene.h"
#include "render/Png.h"
#include "render/RenderError.h"
#include "render/SceneRenderer.h"
#include "files/OutputFiles.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <memory>
#include <string>

namespace ledge::cli {

using files::OutputFiles;
namespace {

struct DrawOptions {
    std::string level;
    std::string png;
    bool debug = false;
};

// The output path is claimed before the level loads, so a bad OUT fails before that work starts.
int drawLevel(const DrawOptions& o) {
    OutputFiles outputs;
    std::error_code error;
    // The error_code overload keeps a failed lookup from throwing. A built-in name with no such
    // file on disk adds no input here, and openLevel reports a name that is neither.
    if (std::filesystem::exists(o.level, error)) outputs.addInput(o.level);
    outputs.claim("OUT", o.png);

    content::Level level;
    try {
        // Seed 1 is also the default of `ledge run`, so random choices start the same in both
        // commands.
        level = openLevel(o.level, 1);
    } catch (const content::LoadError& e) {
        throw CliError(e.what());
    }
    if (!level.scene) throw CliError(level.name + ": the level has no scene");
    for (const std::filesystem::path& p : levelInputFiles(level)) outputs.addInput(p);
    // When OUT was claimed only the map file was known. The tilesets, templates and pictures are
    // known once the level is loaded, so OUT is compared again before anything is written to it.
    outputs.recheck();

    const host::InputScript nothing;
    host::Session session(*level.scene, nothing);
    // One step with an empty script plays frame 0, and the scene is drawn as that step leaves it.
    session.step();
    render::Framebuffer picture;
    try {
        render::SceneRenderer renderer(level);
        renderer.renderWholeLevel(picture, render::SceneRenderOptions{o.debug});
        render::writePng(picture, o.png);
    } catch (const render::RenderError& e) {
        // RenderError from either the drawing or the PNG writing ends here, as one line that
        // starts with the level's name.
        throw CliError(level.name + ": " + e.what());
    }
    std::printf("%s: %d x %d pixels, %s\n", o.png.c_str(), picture.width(), picture.height(), level.name.c_str());
    // Warnings are listed after the picture is written and leave the exit status at 0.
    for (const std::string& warning : level.warnings) std::printf("warning      %s\n", warning.c_str());
    return 0;
}

} // namespace

Command addDrawCommand(CLI::App& parent) {
    auto o = std::make_shared<DrawOptions>();
    CLI::App* app = parent.add_subcommand(
        "draw", "Draw the whole level into a PNG, every object as the game shows it in its first frame.");
    app->add_option("LEVEL", o->level, "Tiled map file (.tmx or .tmj) or the name of a built-in level")->required();
    app->add_option("OUT", o->png, "the PNG to write")->required();
    app->add_flag("--debug", o->debug,
                  "draw collider boxes, trigger areas, the player's state, its tile and the frame number");
    return Command{app, [o] { return drawLevel(*o); }};
}

} // namespace ledge::cli
