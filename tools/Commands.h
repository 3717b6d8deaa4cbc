#pragma once
// Subcommands of the gadro program; each lives in its own file.
#include <CLI/CLI.hpp>

// gadro generate JOB.toml  (GenerateCommand.cpp)
void AddGenerateCommand(CLI::App& app);
// gadro chain CHAIN.toml   (ChainCommand.cpp)
void AddChainCommand(CLI::App& app);
// gadro check FILE...      (CheckCommand.cpp)
void AddCheckCommand(CLI::App& app);
// gadro info FILE          (InfoCommand.cpp)
void AddInfoCommand(CLI::App& app);
// gadro play FILE... --cable CABLE  (PlayCommand.cpp)
void AddPlayCommand(CLI::App& app);
// gadro list               (ListCommand.cpp)
void AddListCommand(CLI::App& app);
