// The entry points: load (parse, CRC, checks) and play.
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Bounds.h"
#include "Crc.h"
#include "Lexer.h"
#include "Machine.h"
#include "ProgramData.h"
#include "Rules.h"

namespace stapl {

namespace {

// The bounds on the text as a whole, before any of it is tokenized: its size and its line lengths.
bool CheckTextBounds(const std::string& text, Problems& problems)
{
    if (text.size() > bound::kFileBytes) {
        problems.Add(0, rule::kBound,
                     "the program has " + std::to_string(text.size()) + " bytes, more than the " +
                         std::to_string(bound::kFileBytes) + " a program may have");
        return false;
    }
    // Lines count from 1, and the loop advances the number together with start.
    int line = 1;
    for (std::size_t start = 0; start < text.size(); ++line) {
        const void* found = std::memchr(text.data() + start, '\n', text.size() - start);
        // A last line without a newline ends at the end of the text. The length tested next leaves
        // out the newline but counts a carriage return.
        const std::size_t end = found ? static_cast<std::size_t>(static_cast<const char*>(found) - text.data()) : text.size();
        if (end - start > bound::kLineLength) {
            problems.Add(line, rule::kBound,
                         "line of " + std::to_string(end - start) + " characters, more than the " +
                             std::to_string(bound::kLineLength) + " a line may have");
            return false;
        }
        // Skips the newline. For "ab\nc" the lines are 0 to 2 and 3 to 4; start then becomes 5,
        // past the size of 4, and the loop ends.
        start = end + 1;
    }
    return true;
}

// Recomputes the CRC over the text up to crcOffset and compares it with the digits in the CRC
// statement, ignoring their case. It needs the original text, so LoadText calls it before giving
// the text up.
void CheckCrc(const std::string& text, const Program& program, Problems& problems)
{
    // npos stands for a program without a CRC statement, which is accepted without a check.
    if (program.crcOffset == std::string::npos)
        return;
    char computed[8];
    // Padding to four digits matters because the comparison is between strings: a CRC of 0x1A has
    // to come out as 001A.
    std::snprintf(computed, sizeof computed, "%04X", ProgramCrc(text, program.crcOffset));
    std::string written;
    // The cast is needed because toupper is undefined for negative char values.
    for (char c : program.crcDigits)
        written += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    bool hex = written.size() == 4;
    for (char c : written)
        hex = hex && std::isxdigit(static_cast<unsigned char>(c));
    // Malformed digits get their own message instead of a mismatch, cut to eight characters so
    // that a long value does not flood it.
    if (!hex)
        problems.Add(program.crcLine, rule::kCrc, "CRC value " + program.crcDigits.substr(0, 8) + " is not four hex digits");
    else if (written != computed)
        problems.Add(program.crcLine, rule::kCrc, "CRC statement says " + written + ", the text before it has CRC " + computed);
}

// text, given up once the program no longer needs it when release is given (the text itself):
// the checks that follow the CRC need the program alone, and its arrays' room.
std::unique_ptr<Program> LoadText(const std::string& text, const std::string& fileName, std::vector<Diagnostic>& errors,
                                  std::string* release)
{
    Problems problems(fileName);
    auto program = std::make_unique<Program>();
    program->fileName = fileName;
    bool parsed = false;
    {
        // The tokens go before the checks as well.
        std::vector<Token> tokens;
        // Each stage runs only if the one before succeeded, so an oversized text is never
        // tokenized and a failed token list is never parsed.
        parsed = CheckTextBounds(text, problems) && Tokenize(text, tokens, problems) &&
                 ParseProgram(tokens, *program, problems);
    }
    // Must come before the release below: release may point at the very string that text refers
    // to, and it is empty afterwards.
    if (parsed)
        CheckCrc(text, *program, problems);
    // Swapping with a temporary frees the buffer, where clear() could keep its capacity. From here
    // on text must not be read.
    if (release != nullptr)
        std::string().swap(*release);
    // The rule checks run only on a program that parsed. A failed parse that left no message gets
    // a general one, so a null result does not come without a reason.
    if (parsed)
        CheckProgram(*program, problems);
    else if (problems.Empty())
        problems.Add(0, rule::kSyntax, "program not understood");
    // One problem from any stage is enough to refuse the program; there is no partly accepted
    // result.
    if (problems.Empty())
        return program;
    problems.MoveTo(errors);
    return nullptr;
}

}  // namespace

std::unique_ptr<Program> Load(const std::string& text, const std::string& fileName, std::vector<Diagnostic>& errors)
{
    return LoadText(text, fileName, errors, nullptr);
}

std::unique_ptr<Program> LoadFile(const std::filesystem::path& file, std::vector<Diagnostic>& errors)
{
    const auto refuse = [&](const std::string& why) {
        errors.push_back({file.string(), 0, rule::kSyntax, why});
        return nullptr;
    };
    // A FIFO or a device is refused before it is opened, and the file's size before it is read.
    struct stat facts {};
    if (::stat(file.c_str(), &facts) != 0)
        return refuse(std::string("cannot read the file: ") + std::strerror(errno));
    if (!S_ISREG(facts.st_mode))
        return refuse("not a regular file");
    // O_NONBLOCK keeps the open from hanging should the path have become a FIFO since the stat
    // above.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return refuse(std::string("cannot read the file: ") + std::strerror(errno));
    std::string text;
    std::string problem;
    const char* problemRule = rule::kSyntax;
    // Asks again through the descriptor, because the path may name another file by now. From here
    // failures go into problem instead of returning, so that the one close below is reached.
    if (::fstat(fd, &facts) != 0 || !S_ISREG(facts.st_mode)) {
        problem = "not a regular file";
    } else if (static_cast<std::uint64_t>(facts.st_size) > bound::kFileBytes) {
        problemRule = rule::kBound;
        problem = "the file has " + std::to_string(facts.st_size) + " bytes, more than the " +
                  std::to_string(bound::kFileBytes) + " a program may have";
    } else {
        text.resize(static_cast<std::size_t>(facts.st_size));
        std::size_t done = 0;
        // A file that grows while it is read is read up to its size at the start, and one byte more
        // to see that it grew; one that shrinks ends early.
        while (done < text.size()) {
            const ssize_t got = ::read(fd, text.data() + done, text.size() - done);
            // A read interrupted by a signal has transferred nothing and is simply repeated.
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0) {
                problem = std::string("cannot read the file: ") + std::strerror(errno);
                break;
            }
            if (got == 0)
                break;
            done += static_cast<std::size_t>(got);
        }
        // Drops the unread tail when the file ended early: with a size of 100 and 60 bytes read,
        // the text keeps 60 and no zero bytes follow it.
        text.resize(done);
        char more = 0;
        if (problem.empty() && ::read(fd, &more, 1) > 0)
            problem = "the file grew while it was read";
    }
    ::close(fd);
    if (!problem.empty()) {
        errors.push_back({file.string(), 0, problemRule, problem});
        return nullptr;
    }
    // Passing the local text as release as well lets LoadText free it before the program checks.
    return LoadText(text, file.string(), errors, &text);
}

const std::vector<ActionInfo>& Actions(const Program& program) { return program.actionInfos; }

const std::vector<std::pair<std::string, std::string>>& Notes(const Program& program) { return program.notes; }

// Lists arrays that belong to a data block, in the order of the program's variables; a negative
// ownerBlock marks one that belongs to none.
std::vector<DataArray> DataArrays(const Program& program)
{
    std::vector<DataArray> arrays;
    for (const Variable& v : program.variables) {
        if (v.array && v.ownerBlock >= 0)
            arrays.push_back({program.dataBlocks[v.ownerBlock].spelling, v.spelling, v.boolean, v.constant, v.length, v.line});
    }
    return arrays;
}

// Checks the requested action and step names first and builds the Machine only when all of them
// fit, so a misspelt name ends the play before the port is driven.
PlayResult Play(const Program& program, const PlayOptions& options, JtagPort& port, const PlayLimits& limits)
{
    PlayResult result;
    const Action* action = nullptr;
    for (const Action& candidate : program.actions) {
        // The name has to match exactly, letter case included.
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
    // A step counts only with the wanted kind: asking to skip an optional step, or to run a
    // recommended one, is refused like an unknown name.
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
    // The machine writes into result as it goes, so what was printed or exported before a fault is
    // still returned with it.
    Machine machine(program, options, limits, port, result);
    try {
        machine.RunAction(*action);
    } catch (const Fault& fault) {
        fail(fault.line, fault.rule, fault.message);
    }
    return result;
}

}  // namespace stapl

// Defined where Program is a complete type, so that code holding a unique_ptr to it can destroy it
// without seeing its definition.
void std::default_delete<stapl::Program>::operator()(stapl::Program* program) const { delete program; }
