// The entry points: load (parse, CRC, checks) and play.
#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "Crc.h"
#include "Lexer.h"
#include "Machine.h"
#include "ProgramData.h"
#include "Rules.h"

namespace stapl {

namespace {

void CheckCrc(const std::string& text, const Program& program, std::vector<Diagnostic>& errors)
{
    if (program.crcOffset == std::string::npos)
        return;
    char computed[8];
    std::snprintf(computed, sizeof computed, "%04X", ProgramCrc(text, program.crcOffset));
    std::string written;
    for (char c : program.crcDigits)
        written += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    bool hex = written.size() == 4;
    for (char c : written)
        hex = hex && std::isxdigit(static_cast<unsigned char>(c));
    if (!hex)
        errors.push_back({program.fileName, program.crcLine, rule::kCrc, "CRC value " + program.crcDigits + " is not four hex digits"});
    else if (written != computed)
        errors.push_back({program.fileName, program.crcLine, rule::kCrc,
                          "CRC statement says " + written + ", the text before it has CRC " + computed});
}

}  // namespace

std::unique_ptr<Program> Load(const std::string& text, const std::string& fileName, std::vector<Diagnostic>& errors)
{
    const std::size_t before = errors.size();
    std::vector<Diagnostic> found;
    std::vector<Token> tokens;
    auto program = std::make_unique<Program>();
    program->fileName = fileName;
    if (Tokenize(text, fileName, tokens, found) && ParseProgram(tokens, *program, found)) {
        CheckCrc(text, *program, found);
        CheckProgram(*program, found);
    } else if (found.empty()) {
        found.push_back({fileName, 0, rule::kSyntax, "program not understood"});
    }
    errors.insert(errors.end(), found.begin(), found.end());
    if (errors.size() != before)
        return nullptr;
    return program;
}

std::unique_ptr<Program> LoadFile(const std::filesystem::path& file, std::vector<Diagnostic>& errors)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        errors.push_back({file.string(), 0, rule::kSyntax, "cannot read the file"});
        return nullptr;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return Load(text.str(), file.string(), errors);
}

const std::vector<ActionInfo>& Actions(const Program& program) { return program.actionInfos; }

const std::vector<std::pair<std::string, std::string>>& Notes(const Program& program) { return program.notes; }

std::vector<DataArray> DataArrays(const Program& program)
{
    std::vector<DataArray> arrays;
    for (const Variable& v : program.variables) {
        if (v.array && v.ownerBlock >= 0)
            arrays.push_back({program.dataBlocks[v.ownerBlock].spelling, v.spelling, v.boolean, v.constant, v.length, v.line});
    }
    return arrays;
}

PlayResult Play(const Program& program, const PlayOptions& options, JtagPort& port)
{
    PlayResult result;
    const Action* action = nullptr;
    for (const Action& candidate : program.actions) {
        if (candidate.info.name == options.action)
            action = &candidate;
    }
    auto fail = [&](int line, const char* rule, const std::string& message) {
        result.faulted = true;
        result.fault = {program.fileName, line, rule, message};
    };
    if (action == nullptr) {
        fail(0, rule::kUnknownAction, "no ACTION " + options.action + " in the program");
        return result;
    }
    auto named = [&](const std::string& name, ActionStep::Kind kind) {
        for (const ActionStepRef& step : action->steps) {
            if (step.spelling == name && step.kind == kind)
                return true;
        }
        return false;
    };
    for (const std::string& name : options.skipRecommended) {
        if (!named(name, ActionStep::Kind::Recommended)) {
            fail(action->line, rule::kUnknownAction, "ACTION " + options.action + " has no RECOMMENDED step " + name);
            return result;
        }
    }
    for (const std::string& name : options.runOptional) {
        if (!named(name, ActionStep::Kind::Optional)) {
            fail(action->line, rule::kUnknownAction, "ACTION " + options.action + " has no OPTIONAL step " + name);
            return result;
        }
    }
    Machine machine(program, options, port, result);
    try {
        machine.RunAction(*action);
    } catch (const Fault& fault) {
        fail(fault.line, fault.rule, fault.message);
    }
    return result;
}

}  // namespace stapl

void std::default_delete<stapl::Program>::operator()(stapl::Program* program) const { delete program; }
