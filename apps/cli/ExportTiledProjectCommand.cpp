// `ledge export-tiled-project DIR`: writes a Tiled project that knows every prefab and its fields,
// and a template per class with the class's picture (drawn here: the content library has no
// renderer). Each file is written atomically and never through a symbolic link (files/AtomicFile.h),
// and a file changed since the last export is not replaced unless --overwrite says so.
#include <CLI/CLI.hpp>

#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "CliError.h"
#include "Command.h"
#include "content/TiledProjectExport.h"
#include "render/Png.h"

namespace ledge::cli {

namespace {

std::vector<std::uint8_t> templatePicture(const content::TemplatePicture& p) {
    return render::spritePicturePng(p.sheet, p.drawWidth, p.drawHeight, p.flipX,
                                    {p.partX, p.partY, p.partWidth, p.partHeight});
}

} // namespace

Command addExportTiledProjectCommand(CLI::App& parent) {
    CLI::App* app = parent.add_subcommand(
        "export-tiled-project",
        "Write a Tiled project (.tiled-project with the enums, an object types file with one type per prefab and "
        "every tuning field with its default, a .tiled-session that opens it, a reference of the fields, and "
        "templates/ with a Tiled template per class showing its picture) into DIR.");
    auto folder = std::make_shared<std::string>();
    auto overwrite = std::make_shared<bool>(false);
    app->add_option("DIR", *folder, "folder to write into (created if missing)")->required();
    app->add_flag("--overwrite", *overwrite,
                  "replace files changed since the last export too (in Tiled or by hand); without it such files "
                  "are kept and nothing is written");
    return {app, [folder, overwrite] {
                if (folder->empty()) throw CliError("DIR: needs a folder name (got an empty one)", kExitUsage);
                std::error_code ec;
                const std::filesystem::file_status status = std::filesystem::status(*folder, ec);
                if (std::filesystem::exists(status) && !std::filesystem::is_directory(status))
                    throw CliError(*folder + ": is not a folder");
                std::filesystem::create_directories(*folder, ec);
                if (ec) throw CliError(*folder + ": cannot create the folder: " + ec.message());
                for (const auto& written : content::exportTiledProject(*folder, templatePicture, *overwrite))
                    std::cout << written.string() << "\n";
                return 0;
            }};
}

} // namespace ledge::cli
