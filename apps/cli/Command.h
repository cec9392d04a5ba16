#pragma once
// A sub-command of `ledge`: its CLI11 sub-app and what runs it once the arguments are parsed.
// Each sub-command lives in a file of its own and adds itself with an add<Name>Command function.
#include <functional>

namespace CLI {
class App;
}

namespace ledge::cli {

struct Command {
    CLI::App* app = nullptr;
    // Runs the command; returns the exit status. May throw: main reports the message.
    std::function<int()> run;
};

// `ledge run`: plays a level from an input script (RunCommand.cpp).
Command addRunCommand(CLI::App& parent);
// `ledge soak`: plays a level with random inputs, checking the scene every frame (SoakCommand.cpp).
Command addSoakCommand(CLI::App& parent);
// `ledge check`: lists the problems of a map without running it (CheckCommand.cpp).
Command addCheckCommand(CLI::App& parent);
// `ledge diff`: where two traces part (DiffCommand.cpp).
Command addDiffCommand(CLI::App& parent);
// `ledge draw`: a picture of the whole level (DrawCommand.cpp).
Command addDrawCommand(CLI::App& parent);
// `ledge export-tiled-project`: writes a Tiled project for designers (ExportTiledProjectCommand.cpp).
Command addExportTiledProjectCommand(CLI::App& parent);

} // namespace ledge::cli
