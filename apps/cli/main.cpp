// `ledge`: a thin dispatcher. Every sub-command adds itself (Command.h); this file parses the
// arguments, runs the chosen command and turns every failure into one message and an exit status.
#include "CliError.h"
#include "Command.h"
#include "files/AtomicFile.h"
#include "files/OutputFiles.h"

#include <CLI/CLI.hpp>

#include <exception>
#include <iostream>
#include <string>
#include <vector>

namespace {

// The name of the sub-command being parsed, for messages ("ledge run: ...").
std::string commandName(const CLI::App& app) {
    const std::vector<CLI::App*> parsed = app.get_subcommands();
    return parsed.empty() ? std::string("ledge") : "ledge " + parsed.front()->get_name();
}

// "unknown command 'bogus' (commands: run, soak, ...)" when the first word names no command.
std::string unknownCommand(const CLI::App& app, int argc, char** argv) {
    if (argc < 2 || argv[1][0] == '-' || !app.get_subcommands().empty()) return "";
    std::string list;
    for (const CLI::App* command : app.get_subcommands({})) list += (list.empty() ? "" : ", ") + command->get_name();
    return std::string("unknown command '") + argv[1] + "' (commands: " + list + ")";
}

int usageError(const std::string& name, const std::string& message) {
    std::cerr << name << ": " << message << "\n"
              << "Run '" << name << " --help' for the options.\n";
    return ledge::cli::kExitUsage;
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"Headless runner and tools for the ledge platformer.", "ledge"};
    app.require_subcommand(1, 1);
    app.fallthrough(false);

    std::vector<ledge::cli::Command> commands;
    commands.push_back(ledge::cli::addRunCommand(app));
    commands.push_back(ledge::cli::addSoakCommand(app));
    commands.push_back(ledge::cli::addCheckCommand(app));
    commands.push_back(ledge::cli::addDrawCommand(app));
    commands.push_back(ledge::cli::addExportTiledProjectCommand(app));
    commands.push_back(ledge::cli::addDiffCommand(app));

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        const std::string unknown = unknownCommand(app, argc, argv);
        return usageError(commandName(app), unknown.empty() ? e.what() : unknown);
    }
    // Unfinished outputs are removed when the run is interrupted.
    ledge::files::removeTemporariesOnSignals();

    for (const ledge::cli::Command& command : commands) {
        if (!command.app->parsed()) continue;
        const std::string name = "ledge " + command.app->get_name();
        try {
            return command.run();
        } catch (const ledge::files::OutputError& e) {
            if (e.usage()) return usageError(name, e.what());
            std::cerr << name << ": " << e.what() << "\n";
            return ledge::cli::kExitFailure;
        } catch (const ledge::cli::CliError& e) {
            if (e.status() == ledge::cli::kExitUsage) return usageError(name, e.what());
            std::cerr << name << ": " << e.what() << "\n";
            return e.status();
        } catch (const std::exception& e) {
            std::cerr << name << ": " << e.what() << "\n";
            return ledge::cli::kExitFailure;
        } catch (...) {
            std::cerr << name << ": unexpected failure\n";
            return ledge::cli::kExitFailure;
        }
    }
    return ledge::cli::kExitUsage;
}
