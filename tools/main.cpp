// The gadro command: writes device programming files through the exported library interface.
#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "CommandOutcome.h"
#include "Commands.h"
#include "ErrorRecord.h"
#include "KeyMemory.h"
#include "RunReport.h"
#include "Suggest.h"
#include "Verbosity.h"
#include "gadro/GadroVersion.h"
#include "host/ObruVersion.h"

namespace {

gadrotool::CommandOutcome Run(CLI::App& app, const std::vector<Command>& commands, int argc, char** argv);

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

std::vector<CLI::App*> Commands(CLI::App& app) {
  return app.get_subcommands([](const CLI::App*) { return true; });
}

// The command a word names, or null.
CLI::App* NamedCommand(CLI::App& app, const std::string& word) {
  for (CLI::App* command : Commands(app)) {
    if (command->check_name(word)) return command;
  }
  return nullptr;
}

std::vector<std::string> CommandNames(CLI::App& app) {
  std::vector<std::string> names;
  for (const CLI::App* command : Commands(app)) names.push_back(command->get_name());
  return names;
}

// Every name of the command's options, as given on a command line ("--json", "-o").
std::vector<std::string> OptionNames(const CLI::App& command) {
  std::vector<std::string> names;
  for (const CLI::Option* option : command.get_options()) {
    for (const std::string& name : option->get_lnames()) names.push_back("--" + name);
    for (const std::string& name : option->get_snames()) names.push_back("-" + name);
  }
  return names;
}

// The first argument after the command that looks like an option the command does not have, or "".
std::string UnknownOption(const CLI::App& command, int argc, char** argv) {
  for (int i = 2; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--") break;
    if (argument.size() < 2 || argument[0] != '-') continue;
    const std::string name = argument[1] == '-' ? argument.substr(0, argument.find('=')) : argument.substr(0, 2);
    if (command.get_option_no_throw(name) == nullptr) return name;
  }
  return std::string();
}

// gadro help [COMMAND]: the help of gadro or of one command.
Command AddHelpCommand(CLI::App& app) {
  auto topic = std::make_shared<std::string>();
  CLI::App* command = app.add_subcommand("help", "Show the help of gadro or of one command");
  command->add_option("command", *topic, "The command to describe");
  return {command, [&app, topic] {
            if (topic->empty()) {
              std::fputs(app.get_formatter()->make_help(&app, "gadro", CLI::AppFormatMode::Normal).c_str(), stdout);
              return gadrotool::Succeeded();
            }
            for (CLI::App* sub : Commands(app)) {
              if (sub->check_name(*topic)) {
                std::fputs(
                    sub->get_formatter()->make_help(sub, "gadro " + sub->get_name(), CLI::AppFormatMode::Normal).c_str(),
                    stdout);
                return gadrotool::Succeeded();
              }
            }
            gadrotool::ErrorRecord record;
            record.kind = "command line";
            record.message = "unknown command '" + *topic + "'" + gadrotool::DidYouMean(*topic, CommandNames(app)) +
                             "; run 'gadro --help' for the commands";
            return gadrotool::Failed(gadrotool::kExitInvalid, "gadro help: ", std::move(record));
          }};
}

bool AsksForJson(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--json") return true;
  }
  return false;
}

// A command line fault, found before any command runs: a command that was asked for a document
// gets the failed run's document.
gadrotool::CommandOutcome CommandLineFault(const std::string& lead, const std::string& message, int argc, char** argv) {
  gadrotool::ErrorRecord record;
  record.kind = "command line";
  record.message = message;
  gadrotool::CommandOutcome outcome = gadrotool::Failed(gadrotool::kExitInvalid, lead, std::move(record));
  outcome.json = AsksForJson(argc, argv);
  return outcome;
}

// The one place a run ends: its error on standard error (and kept), then its --json document, then
// its status.
int Finish(const std::string& command, gadrotool::CommandOutcome outcome) {
  if (outcome.error) gadrotool::ReportError(outcome.lead, std::move(*outcome.error));
  if (outcome.json) {
    if (outcome.document) {
      gadrotool::PrintJson(outcome.document());
    } else if (outcome.status != gadrotool::kExitSuccess) {
      gadrotool::PrintFailedRunJson(command.c_str(), outcome.status);
    }
  }
  return outcome.status;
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
  const std::vector<Command> commands = {AddGenerateCommand(app), AddChainCommand(app), AddCheckCommand(app),
                                         AddInfoCommand(app),     AddListCommand(app),  AddPlayCommand(app),
                                         AddHelpCommand(app)};
  for (CLI::App* command : Commands(app)) gadrotool::AddVerbosityFlags(*command);
  gadrotool::CommandOutcome outcome = Run(app, commands, argc, argv);
  CLI::App* command = argc > 1 ? NamedCommand(app, argv[1]) : nullptr;
  return Finish(command != nullptr ? command->get_name() : "gadro", std::move(outcome));
}

namespace {

// A fault no command expected (memory, the system): said as it is, with no document.
gadrotool::ErrorRecord Unexpected(const std::string& message) {
  gadrotool::ErrorRecord record;
  record.message = message;
  return record;
}

// The outcome of the command the command line names, or of the fault that kept it from running.
gadrotool::CommandOutcome Run(CLI::App& app, const std::vector<Command>& commands, int argc, char** argv) {
  // A first word that is neither a command nor an option of gadro itself: the parser would only say
  // that a command is required.
  if (argc > 1) {
    const std::string first = argv[1];
    if (first[0] == '-') {
      if (app.get_option_no_throw(first.substr(0, first.find('='))) == nullptr) {
        return CommandLineFault("gadro: ",
                                "unknown option '" + first + "' before the command" +
                                    gadrotool::DidYouMean(first, OptionNames(app)) + "; run 'gadro --help'",
                                argc, argv);
      }
    } else {
      std::string names;
      bool known = false;
      for (const CLI::App* command : Commands(app)) {
        known = known || command->check_name(first);
        names += (names.empty() ? "" : ", ") + command->get_name();
      }
      if (!known) {
        return CommandLineFault("gadro: ",
                                "unknown command '" + first + "' (the commands: " + names + ")" +
                                    gadrotool::DidYouMean(first, CommandNames(app)) + "; run 'gadro --help'",
                                argc, argv);
      }
    }
  }
  try {
    app.parse(argc, argv);
    for (const Command& command : commands) {
      if (command.parser->parsed()) return command.run();
    }
    return gadrotool::Succeeded();
  } catch (const CLI::ExtrasError& error) {
    CLI::App* command = NamedCommand(app, argv[1]);
    const std::string unknown = command != nullptr ? UnknownOption(*command, argc, argv) : std::string();
    const std::string lead = "gadro" + (command != nullptr ? " " + command->get_name() : std::string()) + ": ";
    if (unknown.empty()) {
      return CommandLineFault(lead, std::string(error.what()) + "; run 'gadro " + argv[1] + " --help'", argc, argv);
    }
    return CommandLineFault(lead,
                            "unknown option '" + unknown + "'" + gadrotool::DidYouMean(unknown, OptionNames(*command)) +
                                "; run 'gadro " + command->get_name() + " --help' for its options",
                            argc, argv);
  } catch (const CLI::ParseError& error) {
    // Prints the help, the version or what is wrong with the command line.
    if (app.exit(error) == gadrotool::kExitSuccess) return gadrotool::Succeeded();
    // The parser's own codes (105 and up) are not the command's: every fault of the command line
    // is status 2. The parser printed the fault; it is kept for the document.
    gadrotool::ErrorRecord record;
    record.kind = "command line";
    record.message = error.what();
    gadrotool::KeepError(std::move(record));
    gadrotool::CommandOutcome outcome = gadrotool::Failed(gadrotool::kExitInvalid);
    outcome.json = AsksForJson(argc, argv);
    return outcome;
  } catch (const std::bad_alloc&) {
    // What the run had staged is gone with the objects that held it.
    return gadrotool::Failed(gadrotool::kExitRunFailed, "gadro: ", Unexpected("out of memory"));
  } catch (const std::exception& problem) {
    return gadrotool::Failed(gadrotool::kExitRunFailed, "gadro: ", Unexpected(problem.what()));
  }
}

}  // namespace
