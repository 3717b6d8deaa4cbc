// Statements: declarations, assignments, flow, output, and the JTAG statements.
#include <algorithm>
#include <climits>

#include "Machine.h"
#include "Rules.h"

namespace stapl {

namespace {
// The action's own procedure counts as the first level, so the 65th nested one faults. Calls
// recurse through Execute and RunProcedure, so this also bounds the native stack.
constexpr int kMaxCallDepth = 64;
}

// Gives every scalar slot a zero and every writable array its full length once, before any
// statement runs. Constant arrays are skipped because their data is read from the program's
// variables.
Machine::Machine(const Program& program, const PlayOptions& options, const PlayLimits& limits, JtagPort& port,
                 PlayResult& result)
    : program_(program), options_(options), limits_(limits), port_(port), result_(result), tap_(port),
      scalars_(static_cast<std::size_t>(program.scalarSlots), 0), arrays_(static_cast<std::size_t>(program.arraySlots)),
      blockReady_(program.dataBlocks.size(), 0)
{
    for (const Variable& v : program.variables) {
        if (!v.array || v.constant)
            continue;
        if (v.boolean)
            arrays_[v.slot].bits.Resize(v.length);
        else
            arrays_[v.slot].ints.assign(v.length, 0);
    }
}

// Runs the chosen procedures in the action's order. Optional steps run only when named in
// runOptional, recommended ones unless named in skipRecommended; a step left out is not announced
// to the port.
void Machine::RunAction(const Action& action)
{
    for (const ActionStepRef& step : action.steps) {
        if (step.kind == ActionStep::Kind::Optional && !options_.runOptional.count(step.spelling))
            continue;
        if (step.kind == ActionStep::Kind::Recommended && options_.skipRecommended.count(step.spelling))
            continue;
        port_.StepBegins(step.spelling);
        // EXIT ends the whole action, not just its step, and has already stored its code in
        // result_. The 0 below is for an action whose steps all ran through.
        if (!RunProcedure(step.procedure, action.line)) {
            result_.clocks = tap_.Clocks();
            return;
        }
    }
    result_.exitCode = 0;
    result_.clocks = tap_.Clocks();
}

// Runs a block's declarations once per play, for the first procedure that uses it. Later
// procedures and steps therefore see the values left by earlier ones.
void Machine::InitialiseBlock(int block)
{
    if (blockReady_[block])
        return;
    blockReady_[block] = 1;
    for (const Stmt& s : program_.dataBlocks[block].declarations)
        Declare(*s.declaration);
}

// Puts a variable into its starting state: a scalar takes its initial expression or 0, a writable
// array goes back to zeros. A declaration in a procedure body does so again on every pass.
void Machine::Declare(const Declaration& d)
{
    const Variable& v = program_.variables[d.variable];
    if (v.constant)
        return;
    if (!v.array) {
        scalars_[v.slot] = d.value ? static_cast<std::int32_t>(Eval(*d.value)) : 0;
        return;
    }
    ArrayStore& store = arrays_[v.slot];
    if (v.boolean)
        store.bits.Clear();
    else
        std::fill(store.ints.begin(), store.ints.end(), 0);
}

// Runs one procedure from its first statement until Execute returns a negative value. A Fault
// leaves depth_ and loops_ as they are, which is harmless because Play drops the machine then.
bool Machine::RunProcedure(int index, int line)
{
    if (depth_ >= kMaxCallDepth)
        throw Fault{line, rule::kStackDepth, "calls nested deeper than " + std::to_string(kMaxCallDepth)};
    ++depth_;
    const Procedure& proc = program_.procedures[index];
    for (int block : proc.dataBlocks)
        InitialiseBlock(block);
    // Each active call has its own loop frames on top of the shared vector, so a recursive call
    // cannot disturb its caller's loops. Frames are addressed by index, since a nested call may
    // reallocate loops_.
    const std::size_t loopBase = loops_.size();
    loops_.resize(loopBase + static_cast<std::size_t>(proc.loopCount));
    int pc = 0;
    while (pc >= 0) {
        const Stmt& s = proc.body[pc];
        CountStep(s);
        pc = Execute(s, pc, loopBase, proc);
        // Catches clocks that were not announced beforehand, such as those of moves between TAP
        // states. With 0 more asked, ExpectClocks throws because the limit is already passed.
        if (tap_.Clocks() > limits_.clocks)
            ExpectClocks(s, 0);
    }
    loops_.resize(loopBase);
    --depth_;
    return pc != kExited;
}

// Carries out one statement and returns the index of the next: pc + 1, a jump target, or one of
// the negative codes kReturned and kExited that stop the loop in RunProcedure.
int Machine::Execute(const Stmt& s, int pc, std::size_t loopBase, const Procedure& proc)
{
    switch (s.kind) {
    case StmtKind::Declare:
        Declare(*s.declaration);
        return pc + 1;
    case StmtKind::Assign:
        if (s.target->type == ValueType::BoolArray) {
            const MutableBitsRef target = WritableBits(*s.target);
            // The target is resolved first because its length is what a literal on the right side
            // is fitted to.
            const BitsRef source = BitsFor(*s.value, target.length);
            if (source.length != target.length)
                throw Fault{s.line, rule::kScanLength,
                            std::to_string(source.length) + " bits assigned to the " + std::to_string(target.length) +
                                " bits of " + s.target->spelling};
            Gather(source, shiftIn_, 0);  // through a copy: source and target may overlap
            Scatter(shiftIn_.data(), 0, target);
        } else {
            AssignScalar(*s.target, Eval(*s.value));
        }
        return pc + 1;
    case StmtKind::If:
        // The dependent statement runs with the IF's own pc, so an ordinary one continues after
        // the IF while a GOTO or EXIT passes its own result through.
        return Eval(*s.value) != 0 ? Execute(*s.then, pc, loopBase, proc) : pc + 1;
    case StmtKind::For: {
        LoopFrame& frame = loops_[loopBase + s.loop];
        // All three values are evaluated once, before the loop variable is set, so bounds that
        // mention that variable see its old value. NEXT uses the stored end and step.
        const std::int64_t start = Eval(*s.first);
        frame.end = Eval(*s.second);
        frame.step = s.third ? Eval(*s.third) : 1;
        if (frame.step == 0)
            throw Fault{s.line, rule::kBadValue, "FOR " + s.target->spelling + " with STEP 0"};
        const bool runs = frame.step > 0 ? start <= frame.end : start >= frame.end;
        // The range must be hit exactly: 0 TO 6 STEP 2 is accepted, 0 TO 7 STEP 2 leaves a
        // remainder of 1 and faults. An empty range such as 5 TO 1 STEP 1 faults too instead of
        // skipping the body.
        if (!runs || (frame.end - start) % frame.step != 0)
            throw Fault{s.line, rule::kForRange,
                        "FOR " + s.target->spelling + " = " + std::to_string(start) + " TO " + std::to_string(frame.end) +
                            " STEP " + std::to_string(frame.step) +
                            (runs ? ": the end lies between two steps" : ": an empty range")};
        scalars_[program_.variables[s.target->variable].slot] = static_cast<std::int32_t>(start);
        return pc + 1;
    }
    case StmtKind::Next: {
        const LoopFrame& frame = loops_[loopBase + s.loop];
        const Stmt& loop = proc.body[s.jump];
        std::int32_t& variable = scalars_[program_.variables[loop.target->variable].slot];
        // Added in 64 bits, so stepping past the 32-bit range is seen as passing the end instead
        // of wrapping.
        const std::int64_t next = variable + frame.step;
        const bool again = frame.step > 0 ? next <= frame.end : next >= frame.end;
        // After 0 TO 6 STEP 2 the variable is left at 8. With an end of 2147483647 the next value
        // does not fit, so the variable keeps 2147483647 while the loop still ends.
        if (next >= INT32_MIN && next <= INT32_MAX)
            variable = static_cast<std::int32_t>(next);
        // Continues behind the FOR, not at it; running the FOR again would restart the loop.
        return again ? s.jump + 1 : pc + 1;
    }
    case StmtKind::Goto:
        return s.jump;
    case StmtKind::Call:
        // An EXIT in the called procedure is passed up through every caller until RunAction sees
        // it.
        return RunProcedure(s.procedure, s.line) ? pc + 1 : kExited;
    case StmtKind::Exit:
        result_.exitCode = static_cast<int>(Eval(*s.value));
        return kExited;
    case StmtKind::Print: {
        std::string line = PrintLine(s);
        // Checked before the line is stored, with one byte added to its length. EXPORT likewise
        // counts its name, its values and one byte more.
        KeepOutput(s, line.size() + 1);
        result_.printed.push_back(std::move(line));
        return pc + 1;
    }
    case StmtKind::Export: {
        std::string values;
        for (const PrintItem& item : s.items)
            values += (values.empty() ? "" : ",") + std::to_string(Eval(*item.expr));
        KeepOutput(s, s.name.size() + values.size() + 1);
        result_.exported.emplace_back(s.name, values);
        return pc + 1;
    }
    case StmtKind::Wait:
        Wait(s);
        return pc + 1;
    case StmtKind::IrScan:
    case StmtKind::DrScan:
        Scan(s);
        return pc + 1;
    case StmtKind::IrStop:
        irStop_ = s.states[0];
        return pc + 1;
    case StmtKind::DrStop:
        drStop_ = s.states[0];
        return pc + 1;
    case StmtKind::State:
        // Moves through the listed states in order, so the program can set the path and not just
        // the last state.
        for (TapState state : s.states)
            tap_.MoveTo(state);
        return pc + 1;
    case StmtKind::Frequency:
        // The value is evaluated for its faults and its sign only; it does not change the timing
        // here.
        if (s.first && Eval(*s.first) < 0)
            throw Fault{s.line, rule::kBadValue, "negative FREQUENCY"};
        return pc + 1;
    case StmtKind::PreIr:
    case StmtKind::PostIr:
    case StmtKind::PreDr:
    case StmtKind::PostDr:
        Padding(s);
        return pc + 1;
    case StmtKind::EndProc:
        return kReturned;
    }
    return pc + 1;
}

std::string Machine::PrintLine(const Stmt& s)
{
    std::string line;
    for (const PrintItem& item : s.items) {
        if (!item.expr) {
            line += item.text;
            continue;
        }
        const std::int64_t value = Eval(*item.expr);
        // Only a CHR$ that forms the whole item becomes a character, so a code of 65 prints A.
        // Inside a larger expression it counts as its number and is printed in decimal.
        if (item.expr->kind == ExprKind::Function && item.expr->op == Op::Chr) {
            if (value < 0 || value > 255)
                throw Fault{s.line, rule::kBadValue, "CHR$ of " + std::to_string(value)};
            line += static_cast<char>(value);
        } else {
            line += std::to_string(value);
        }
    }
    return line;
}

void Machine::Wait(const Stmt& s)
{
    const std::int64_t cycles = s.first ? Eval(*s.first) : 0;
    const std::int64_t usec = s.second ? Eval(*s.second) : 0;
    if (cycles < 0 || usec < 0)
        throw Fault{s.line, rule::kBadValue,
                    "WAIT of " + std::to_string(cycles < 0 ? cycles : usec) + (cycles < 0 ? " cycles" : " microseconds")};
    // The cycles are announced before the TAP moves, so a wait beyond the clock limit faults
    // without driving any of them.
    ExpectClocks(s, static_cast<std::uint64_t>(cycles));
    tap_.MoveTo(s.states[0]);
    tap_.Hold(static_cast<std::uint64_t>(cycles));
    // skipWaits leaves out the real-time delay only; the clock cycles above are still driven. The
    // time left is checked first, since a delay cannot be cut short once it has begun.
    if (usec > 0 && !options_.skipWaits) {
        ExpectDelay(s, static_cast<std::uint64_t>(usec));
        port_.Delay(static_cast<std::uint64_t>(usec));
    }
    tap_.MoveTo(s.states[1]);
}

// Sets the bits that Scan later puts before or after its data. The setting lasts until the next
// statement of the same kind, and a length of 0 without data removes it.
void Machine::Padding(const Stmt& s)
{
    const std::int64_t length = Eval(*s.first);
    // At most 16777216 bits, tested before the vector is resized, so the narrowing cast below
    // keeps the value.
    if (length < 0 || length > (std::int64_t{1} << 24))
        throw Fault{s.line, rule::kBadValue, "padding of " + std::to_string(length) + " bits"};
    BitVector& pad = s.kind == StmtKind::PreIr    ? preIr_
                     : s.kind == StmtKind::PostIr ? postIr_
                     : s.kind == StmtKind::PreDr  ? preDr_
                                                  : postDr_;
    pad.Resize(static_cast<std::uint32_t>(length));
    if (!s.value) {
        for (std::uint32_t i = 0; i < pad.size(); ++i)
            pad.Set(i, true);  // devices padded around the target are left in BYPASS
        return;
    }
    // pad already has its new size here, which tells BitsFor how far a literal has to stretch.
    const BitsRef data = BitsFor(*s.value, pad.size());
    if (data.length != pad.size())
        throw Fault{s.line, rule::kScanLength,
                    "padding data of " + std::to_string(data.length) + " bits for " + std::to_string(length) + " bits"};
    Gather(data, shiftIn_, 0);
    CopyBits(shiftIn_.data(), 0, pad.Words(), 0, pad.size());
}

// Sends pre-padding, data and post-padding as one shift, then picks the data's part out of what
// came back to capture or compare it. Instruction and data scans differ in their padding and stop
// state.
void Machine::Scan(const Stmt& s)
{
    const bool instruction = s.kind == StmtKind::IrScan;
    const char* word = instruction ? "IRSCAN" : "DRSCAN";
    const std::int64_t length = Eval(*s.first);
    // A literal is fitted only to a length that survives the cast. Otherwise the data keeps its
    // own length, which the fault below reports.
    const BitsRef data = length > 0 && length <= UINT32_MAX ? BitsFor(*s.value, static_cast<std::uint32_t>(length)) : Bits(*s.value);
    if (length <= 0 || data.length != length)
        throw Fault{s.line, rule::kScanLength,
                    std::string(word) + " of " + std::to_string(length) + " bits with " + std::to_string(data.length) +
                        " bits of data " + s.value->spelling};
    const BitVector& pre = instruction ? preIr_ : preDr_;
    const BitVector& post = instruction ? postIr_ : postDr_;
    const std::uint32_t n = static_cast<std::uint32_t>(length);
    const std::uint32_t total = pre.size() + n + post.size();
    // The pre-padding takes the lowest bits. With 3 bits before, 8 of data and 2 after, the data
    // lies at bits 3 to 10, the post-padding at 11 and 12, and total is 13.
    Gather({pre.Words(), 0, pre.size()}, shiftIn_, 0);
    Gather(data, shiftIn_, pre.size());
    Gather({post.Words(), 0, post.size()}, shiftIn_, pre.size() + n);
    ExpectClocks(s, total);
    const bool needTdo = s.target || s.second;
    // shiftIn_ was just grown to hold the padded scan, so its size is enough for the bits coming
    // back. Without a capture or a comparison, Shift gets a null pointer instead.
    if (needTdo && shiftOut_.size() < shiftIn_.size())
        shiftOut_.resize(shiftIn_.size());
    tap_.Shift(instruction, shiftIn_.data(), total, needTdo ? shiftOut_.data() : nullptr, instruction ? irStop_ : drStop_);
    if (s.target) {
        const MutableBitsRef capture = WritableBits(*s.target);
        if (capture.length != n)
            throw Fault{s.line, rule::kScanLength,
                        std::string(word) + " of " + std::to_string(n) + " bits captured into " + std::to_string(capture.length) +
                            " bits of " + s.target->spelling};
        // Starts behind the pre-padding, so only the bits that answer the data are stored.
        Scatter(shiftOut_.data(), pre.size(), capture);
    }
    if (s.second) {
        // Resolved after the capture, so an expected value or mask that names the captured array
        // sees its new content.
        const BitsRef expected = BitsFor(*s.second, n);
        const BitsRef mask = BitsFor(*s.third, n);
        if (expected.length != n || mask.length != n)
            throw Fault{s.line, rule::kScanLength, std::string(word) + " of " + std::to_string(n) + " bits compared with " +
                                                       std::to_string(expected.length) + " and " +
                                                       std::to_string(mask.length) + " bits"};
        Gather(expected, expected_, 0);
        Gather(mask, mask_, 0);
        // Moves the data's bits down to position 0, where the expected bits and the mask also
        // start, so the three can be compared word by word.
        Gather({shiftOut_.data(), pre.size(), n}, captured_, 0);
        bool match = true;
        const std::uint32_t words = (n + 63) / 64;
        for (std::uint32_t w = 0; w < words && match; ++w) {
            // Limits the last word to bits that belong to the scan, as the buffers may hold old
            // ones above them. For n = 70 the second word keeps 6 bits, a mask of 63; for n = 64
            // the whole word counts.
            const std::uint64_t valid = w + 1 == words && n % 64 != 0 ? (std::uint64_t{1} << (n % 64)) - 1 : ~std::uint64_t{0};
            // A difference matters only where the mask has a 1. A mismatch does not fault: it
            // stores 0 in the result variable and leaves the decision to the program.
            match = ((expected_[w] ^ captured_[w]) & mask_[w] & valid) == 0;
        }
        AssignScalar(*s.result, match);
    }
}

// Counts each statement before it runs, so with a limit of 10 the eleventh faults. An IF and the
// statement it carries out count as one, because Execute handles both in one call.
void Machine::CountStep(const Stmt& s)
{
    if (++steps_ > limits_.steps)
        throw Fault{s.line, rule::kStepLimit,
                    "the play ran " + std::to_string(limits_.steps) +
                        " statements, the most it may run (a bound of the play: --max-steps raises it)"};
    // The clock is read once in 4096 statements: reading it costs more than a statement.
    if ((steps_ & 4095) == 0 && MicrosecondsLeft() == 0)
        throw Fault{s.line, rule::kTimeLimit,
                    "the play ran " + std::to_string(limits_.seconds) +
                        " seconds, the most it may run (a bound of the play: --max-seconds raises it)"};
}

void Machine::ExpectClocks(const Stmt& s, std::uint64_t more)
{
    const std::uint64_t limit = limits_.clocks;
    // The first test keeps the subtraction from wrapping, and subtracting avoids a sum that could
    // overflow. With a limit of 100 and 90 driven, 10 more pass and 11 fault.
    if (tap_.Clocks() > limit || more > limit - tap_.Clocks())
        throw Fault{s.line, rule::kClockLimit,
                    "the play would drive more than " + std::to_string(limit) + " TCK cycles (" +
                        std::to_string(tap_.Clocks()) + " driven, " + std::to_string(more) +
                        " more asked), the most it may drive (a bound of the play: --max-clocks raises it)"};
}

// Adds to a total shared by PRINT and EXPORT. The total grows only when the output is accepted,
// and exactly reaching the limit is allowed.
void Machine::KeepOutput(const Stmt& s, std::size_t bytes)
{
    const std::uint64_t limit = limits_.outputBytes;
    if (outputBytes_ + bytes > limit)
        throw Fault{s.line, rule::kOutputLimit,
                    "the play's PRINT and EXPORT output would pass " + std::to_string(limit) +
                        " bytes, the most it may keep (a bound of the play: --max-output raises it)"};
    outputBytes_ += bytes;
}

// Faults before a delay that would outlast the time left, because CountStep's clock check cannot
// run while the port is waiting.
void Machine::ExpectDelay(const Stmt& s, std::uint64_t microseconds)
{
    if (microseconds > MicrosecondsLeft())
        throw Fault{s.line, rule::kTimeLimit,
                    "a WAIT of " + std::to_string(microseconds) + " microseconds would take the play past " +
                        std::to_string(limits_.seconds) +
                        " seconds, the most it may run (a bound of the play: --max-seconds raises it)"};
}

std::uint64_t Machine::MicrosecondsLeft()
{
    const auto used = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started_).count();
    // Converting to microseconds would overflow for a very large number of seconds, so such a
    // limit becomes the largest value instead of wrapping to a small one.
    const std::uint64_t limit = limits_.seconds > UINT64_MAX / 1000000 ? UINT64_MAX : limits_.seconds * 1000000;
    // Time used up gives 0, not a wrapped difference, and callers rely on 0 meaning that none is
    // left. The count starts when the Machine is built.
    return static_cast<std::uint64_t>(used) >= limit ? 0 : limit - static_cast<std::uint64_t>(used);
}

}  // namespace stapl
