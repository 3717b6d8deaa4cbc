// The gadro command: writes device programming files through the exported library interface.
#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#include <CLI/CLI.hpp>

#include "Commands.h"
#include "KeyMemory.h"
#include "gadro/GadroVersion.h"
#include "host/ObruVersion.h"

namespace {

// The command's own version, then each registration the library made with the host when it was
// loaded: its contained component ("kolverin") and the library itself ("gadro").
std::string RegisteredVersion() {
  std::string text = "gadro command " GADRO_VERSION_TEXT;
  const std::vector<ObruVersionRecord> records = ObruGetRegistrations();
  if (records.empty()) return text + "\nlibrary: no version registered";
  for (const ObruVersionRecord& record : records) {
    text += "\nregistered: " + record.program + " " + std::to_string(record.major) + "." + std::to_string(record.minor) +
            "." + std::to_string(record.patch) + " (build " + std::to_string(record.build) + ", " + record.view + ", " +
            record.year + ")";
  }
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  // Every command but list may hold keys: key files of a job, a chain or a play, and the keys that
  // a checked program writes.
  gadrotool::KeepKeysOutOfDumps();
  CLI::App app{"gadro: programming files (STAPL and SVF) for flash-based FPGAs"};
  app.require_subcommand(1);
  app.set_version_flag("-V,--version", RegisteredVersion, "Print the version registered by the library");
  app.footer("Run 'gadro COMMAND --help' for a command's options; docs/command-line.md describes them all.\n"
             "Exit status: 0 success, 1 the run failed, 2 invalid command line, job, chain or settings.");
  AddGenerateCommand(app);
  AddChainCommand(app);
  AddCheckCommand(app);
  AddInfoCommand(app);
  AddListCommand(app);
  // A first word that is neither a command nor an option of gadro itself: the parser would only say
  // that a command is required.
  if (argc > 1) {
    const std::string first = argv[1];
    if (first[0] == '-') {
      if (app.get_option_no_throw(first.substr(0, first.find('='))) == nullptr) {
        std::fprintf(stderr, "gadro: unknown option '%s' before the command; run 'gadro --help'\n", argv[1]);
        return 2;
      }
    } else {
      std::string commands;
      bool known = false;
      for (const CLI::App* command : app.get_subcommands([](const CLI::App*) { return true; })) {
        known = known || command->check_name(first);
        commands += (commands.empty() ? "" : ", ") + command->get_name();
      }
      if (!known) {
        std::fprintf(stderr, "gadro: unknown command '%s' (the commands: %s); run 'gadro --help'\n", argv[1],
                     commands.c_str());
        return 2;
      }
    }
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // Prints the help, the version or what is wrong with the command line.
    const int status = app.exit(error);
    // Help and version end well and a command's own failure keeps its status; the parser's own
    // codes (105 and up) are not the command's: every fault of the command line is status 2.
    if (status == 0 || dynamic_cast<const CLI::RuntimeError*>(&error) != nullptr) return status;
    return 2;
  } catch (const std::bad_alloc&) {
    // What the run had staged is gone with the objects that held it.
    std::fprintf(stderr, "gadro: out of memory\n");
    return 1;
  } catch (const std::system_error& problem) {
    std::fprintf(stderr, "gadro: %s\n", problem.what());
    return 1;
  } catch (const std::exception& problem) {
    std::fprintf(stderr, "gadro: %s\n", problem.what());
    return 1;
  }
  return 0;
}
