// One play of one action: the variable state, the TAP driver and the statements' execution.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "ProgramData.h"
#include "TapDriver.h"

namespace stapl {

// A runtime fault: stops the play.
struct Fault {
    int line;
    const char* rule;
    std::string message;
};

// Bits of a Boolean array expression: bit i is words[start + i].
template <typename Word>
struct BitsSpan {
    Word* words = nullptr;
    std::uint32_t start = 0;
    std::uint32_t length = 0;
};
using BitsRef = BitsSpan<const std::uint64_t>;
using MutableBitsRef = BitsSpan<std::uint64_t>;

class Machine {
public:
    Machine(const Program& program, const PlayOptions& options, const PlayLimits& limits, JtagPort& port,
            PlayResult& result);

    // Runs the action's steps; throws Fault.
    void RunAction(const Action& action);

private:
    struct ArrayStore {
        BitVector bits;
        std::vector<std::int32_t> ints;
    };
    struct LoopFrame {
        std::int64_t end = 0;
        std::int64_t step = 1;
    };
    static constexpr int kReturned = -1;
    static constexpr int kExited = -2;

    // Expressions (MachineExpressions.cpp).
    std::int64_t Eval(const Expr& e);
    std::int64_t EvalBinary(const Expr& e);
    std::int64_t EvalFunction(const Expr& e);
    std::uint32_t Index(const Expr& index, const Variable& v);
    BitsRef Bits(const Expr& e);
    // The bits of e where n bits are wanted: a literal that stands for n bits gives n.
    BitsRef BitsFor(const Expr& e, std::uint32_t n);
    MutableBitsRef WritableBits(const Expr& e);
    // The part of variable v's bits that e (the whole variable or a slice of it) names.
    template <typename Word>
    BitsSpan<Word> Span(const Expr& e, const Variable& v, Word* words);
    void Gather(const BitsRef& source, std::vector<std::uint64_t>& target, std::uint32_t at);
    void Scatter(const std::uint64_t* source, std::uint32_t at, const MutableBitsRef& target);
    void AssignScalar(const Expr& target, std::int64_t value);

    // Statements (MachineStatements.cpp).
    bool RunProcedure(int index, int line);  // false when EXIT ended the play
    int Execute(const Stmt& s, int pc, std::size_t loopBase, const Procedure& proc);
    void Declare(const Declaration& d);
    void InitialiseBlock(int block);
    void Scan(const Stmt& s);
    void Padding(const Stmt& s);
    void Wait(const Stmt& s);
    std::string PrintLine(const Stmt& s);
    // The play's bounds: a statement more, clocks about to be driven, output about to be kept, a
    // wait in real time.
    void CountStep(const Stmt& s);
    void ExpectClocks(const Stmt& s, std::uint64_t more);
    void KeepOutput(const Stmt& s, std::size_t bytes);
    void ExpectDelay(const Stmt& s, std::uint64_t microseconds);
    std::uint64_t MicrosecondsLeft();

    const Program& program_;
    const PlayOptions& options_;
    const PlayLimits limits_;
    JtagPort& port_;
    PlayResult& result_;
    TapDriver tap_;
    std::vector<std::int32_t> scalars_;
    std::vector<ArrayStore> arrays_;
    std::vector<char> blockReady_;
    std::vector<LoopFrame> loops_;
    int depth_ = 0;
    std::uint64_t steps_ = 0;
    std::uint64_t outputBytes_ = 0;
    std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
    TapState irStop_ = TapState::Idle;
    TapState drStop_ = TapState::Idle;
    BitVector preIr_, postIr_, preDr_, postDr_;
    std::vector<std::uint64_t> shiftIn_, shiftOut_, expected_, mask_, captured_;
};

}  // namespace stapl
