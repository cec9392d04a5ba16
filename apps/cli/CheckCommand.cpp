// `ledge check LEVEL`: loads a map without running it and prints every problem, one per line.
#include <CLI/CLI.hpp>

#include <iostream>
#include <memory>
#include <string>

#include "Command.h"
#include "content/LevelCheck.h"

namespace ledge::cli {
namespace {

// Every count but 1 takes the "s": 0 gives "0 warnings", 1 gives "1 warning".
std::string counted(std::size_t n, const char* what) {
    return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
}

struct CheckArguments {
    std::string level;
    std::string root;
    bool strict = false;
};

} // namespace

Command addCheckCommand(CLI::App& parent) {
    CLI::App* app = parent.add_subcommand(
        "check", "Load a Tiled map without running it and list every error, then every warning, one per line; "
                 "the last line counts them. Exit status: 0 the map loads (warnings or not), 1 it is refused, "
                 "2 a wrong command line.");
    // CLI11 fills these fields when it parses, after this function has returned. The option
    // bindings refer to the fields and the lambda holds a share of the struct, so it lives as long
    // as the command does.
    auto a = std::make_shared<CheckArguments>();
    app->add_option("LEVEL", a->level, "Tiled map file (.tmx or .tmj)")->required();
    app->add_option("--root", a->root,
                    "Folder the map's tilesets, templates and pictures must lie in (default: the nearest folder "
                    "holding a *.tiled-project file, else the map's folder)");
    app->add_flag("--strict", a->strict, "Warnings refuse the map too (exit status 1)");
    return {app, [a] {
                content::CheckOptions options;
                options.root = a->root;
                options.strict = a->strict;
                const content::CheckResult result = content::checkLevel(a->level, options);
                for (const std::string& line : result.lines) std::cout << line << "\n";
                // The order of the tests picks the wording. With no errors, a nonzero status is
                // reported as the work of --strict: two warnings then print "map.tmx: refused
                // (--strict): 2 warnings", while a map that loads prints just "2 warnings".
                if (result.errors > 0)
                    std::cout << a->level << ": refused: " << counted(result.errors, "error") << ", "
                              << counted(result.warnings, "warning") << "\n";
                else if (result.status != 0)
                    std::cout << a->level << ": refused (--strict): " << counted(result.warnings, "warning") << "\n";
                else
                    std::cout << counted(result.warnings, "warning") << "\n";
                // The exit status is the one checkLevel chose; the counts above shape only the
                // text.
                return result.status;
            }};
}

} // namespace ledge::cli
