// The loaded program behind the opaque stapl::Program.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "Ast.h"
#include "Lexer.h"

namespace stapl {

class Program {
public:
    std::string fileName;
    std::vector<std::pair<std::string, std::string>> notes;
    std::vector<Action> actions;
    std::vector<ActionInfo> actionInfos;
    std::vector<DataBlock> dataBlocks;
    std::vector<Procedure> procedures;
    std::vector<Variable> variables;
    int scalarSlots = 0;
    int arraySlots = 0;
    std::size_t crcOffset = std::string::npos;  // where the CRC statement starts
    std::string crcDigits;
    int crcLine = 0;
};

// Builds the program from its tokens; false with problems at faults of syntax.
bool ParseProgram(const std::vector<Token>& tokens, Program& program, Problems& problems);
// Checks the whole program and resolves its names; false with problems when it is refused.
bool CheckProgram(Program& program, Problems& problems);

}  // namespace stapl
