/*
 * Packs a content folder into a package folder and, when asked, publishes the result as an update.
 * The options go straight to the packer, whose warnings and errors are printed before anything is
 * published. An error among the content's files or an exception ends the run with status 1, while
 * warnings leave the status at 0.
 */
#include <CLI/CLI.hpp>
#include <iostream>

#include "engine/assets/manifest.h"
#include "pack/packer.h"

int main(int argc, char** argv) {
  CLI::App app("Packs a folder of content into what the game loads.", "island-pack");
  std::string content, package, site;
  int build = 1;
  int forBuild = 1;
  app.add_option("content", content, "The folder of tables and assets")->required();
  app.add_option("package", package, "The folder to make or to bring up to date")->required();
  app.add_option("--build", build, "The number of this version of the content")->check(CLI::PositiveNumber);
  auto* publish = app.add_option("--publish", site, "Also offer it as an update, in this folder of a web server");
  // Without --publish this number has no use, so the parser refuses it alone; left out, it stays
  // 1.
  app.add_option("--for-build", forBuild, "The build of the applications that get the update")->needs(publish);
  CLI11_PARSE(app, argc, argv);

  try {
    const auto [packed, check] = pack::PackAndCheck(content, package, build);
    for (const std::string& warning : check.warnings) std::cerr << "warning: " << warning << '\n';
    // As a mistake in a table does, one in a scene stops here and leaves the package as it was: the game would fail
    // on it.
    for (const std::string& error : check.errors) std::cerr << "error: " << error << '\n';
    if (!check.errors.empty()) {
      std::cerr << base::Format("{0} files of the content cannot be read\n", check.errors.size());
      return 1;
    }
    // Publishing comes after the error check, so content with errors is not offered to players. If
    // it throws, the summary below is not printed, although the package has been packed.
    if (!site.empty()) engine::PublishPackage(package, site, forBuild);
    std::cout << base::Format("Packed {0} tables, {1} empty ones and {2} assets into {3}\n", packed.writtenTables,
                              packed.emptyTables, packed.assets, package);
    return 0;
  } catch (const std::exception& error) {
    std::cerr << error.what() << '\n';
    return 1;
  }
}
