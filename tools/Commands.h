#pragma once
// Subcommands of the gadro program; each lives in its own file. Each Add function registers the
// command's options and returns its run, which main calls once the command line is parsed.
#include <functional>

#include <CLI/CLI.hpp>

#include "CommandOutcome.h"

struct Command {
  CLI::App* parser = nullptr;
  std::function<gadrotool::CommandOutcome()> run;
};

// gadro generate JOB.toml  (GenerateCommand.cpp)
Command AddGenerateCommand(CLI::App& app);
// gadro chain CHAIN.toml   (ChainCommand.cpp)
Command AddChainCommand(CLI::App& app);
// gadro check FILE...      (CheckCommand.cpp)
Command AddCheckCommand(CLI::App& app);
// gadro info FILE          (InfoCommand.cpp)
Command AddInfoCommand(CLI::App& app);
// gadro play FILE... --cable CABLE  (PlayCommand.cpp)
Command AddPlayCommand(CLI::App& app);
// gadro list               (ListCommand.cpp)
Command AddListCommand(CLI::App& app);
