// `ledge-play [LEVEL]`: the game in a window. Thin: parse the options, open SDL and the window,
// hand over to Game.
#include "Game.h"
#include "PlayOptions.h"
#include "Window.h"
#include "files/OutputFiles.h"

#include <CLI/CLI.hpp>
#include <SDL.h>

#include <exception>
#include <filesystem>
#include <iostream>
#include <utility>

int main(int argc, char** argv) {
    ledge::play::PlayOptions options;
    CLI::App app{"Plays a ledge level in a window. Keys: arrows/WASD move, Space/Z/J jump, X/Shift/K dash, "
                 "C/L melee, V/I bow; F11 full screen, P or Escape pause, F10 one frame while paused, R "
                 "restart from the last checkpoint, F3 debug layer, Tab or F2 the tuning panel (Ctrl+Z "
                 "undo, Ctrl+Shift+Z redo, Ctrl+S save into the map).",
                 "ledge-play"};
    app.add_option("LEVEL", options.level, "Tiled map file (reloaded when it changes) or built-in level name");
    app.add_option("--root", options.root, "Folder the map's tilesets, templates and pictures must lie in "
                                           "(default: the nearest folder with a *.tiled-project file, else the map's)");
    app.add_option("--scale", options.scale, "Initial window size in multiples of 320x180")->check(CLI::Range(1, 8));
    app.add_option("--seed", options.seed, "Seed of the level's random numbers");
    app.add_option("--frames", options.frames, "Quit after N logic frames, one per drawn frame (for tests)")
        ->check(CLI::Range(std::int64_t{0}, std::int64_t{100'000'000}));
    app.add_option("--input", options.input, "Play this input script instead of the live controls");
    app.add_option("--screenshot", options.screenshot, "Write the last frame, as the window shows it, as a PNG");
    app.add_option("--record", options.record, "Save the session's input as a script when quitting");
    app.add_flag("--debug", options.debug, "Start with the debug layer shown");
    app.add_flag("--fullscreen", options.fullscreen, "Start in full screen");
    app.add_flag("--tune", options.tune, "Start with the tuning panel open (Tab or F2 shows and hides it)");
    CLI11_PARSE(app, argc, argv);
    // Outputs must not land on the files named on the command line, nor on each other; the level's
    // own files join the inputs once it is loaded.
    ledge::files::OutputFiles outputs;
    std::error_code missing;
    if (!options.level.empty() && std::filesystem::exists(options.level, missing)) outputs.addInput(options.level);
    outputs.addInput(options.input);
    try {
        if (app.count("--record")) outputs.claim("--record", options.record);
        if (app.count("--screenshot")) outputs.claim("--screenshot", options.screenshot);
    } catch (const ledge::files::OutputError& e) {
        std::cerr << "ledge-play: " << e.what() << "\n";
        return e.usage() ? 2 : 1;
    }
    // Messages go out as they happen, also when stdout is a file or a pipe (tests watch it).
    std::cout.setf(std::ios::unitbuf);

    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0 && SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::cerr << "ledge-play: cannot start SDL: " << SDL_GetError() << "\n";
        return 1;
    }
    int status = 1;
    try {
        ledge::play::Window window("ledge", options.scale);
        if (options.fullscreen) window.toggleFullscreen();
        ledge::play::Game game(options, window, std::move(outputs));
        status = game.run();
    } catch (const std::exception& e) {
        std::cerr << "ledge-play: " << e.what() << "\n";
    }
    SDL_Quit();
    return status;
}
