// `ledge check LEVEL`: loads a map without running it and prints every problem, one per line.
#include <CLI/CLI.hpp>

#include <iostream>
#include <memory>
#include <string>

#include "Command.h"
#include "content/LevelCheck.h"

namespace ledge::cli {

Command addCheckCommand(CLI::App& parent) {
    CLI::App* app = parent.add_subcommand(
        "check", "Load a Tiled map without running it and list every problem and warning, one per line. "
                 "Exit status: 0 clean, 1 problems found, 2 the file cannot be read.");
    auto level = std::make_shared<std::string>();
    app->add_option("LEVEL", *level, "Tiled map file (.tmx or .tmj)")->required();
    return {app, [level] {
                content::CheckResult result = content::checkLevel(*level);
                for (const std::string& line : result.lines) std::cout << line << "\n";
                if (result.status == 0) std::cout << *level << ": no problems\n";
                return result.status;
            }};
}

} // namespace ledge::cli
