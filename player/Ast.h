// The parsed program: blocks, statements and expressions, with the slots the checker resolves
// names to, so that playing needs no name lookups.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "BitVector.h"
#include "StaplPlayer.h"
#include "Tap.h"

namespace stapl {

enum class ValueType : std::uint8_t { None, Int, Bool, IntOrBool, BoolArray, IntArray };

enum class ExprKind : std::uint8_t { Number, BoolArrayLiteral, Variable, Element, Slice, Unary, Binary, Function };

enum class Op : std::uint8_t {
    None, Neg, Not, BitNot,
    Add, Sub, Mul, Div, Mod, Shl, Shr, BitAnd, BitOr, BitXor, LogAnd, LogOr, Eq, Ne, Lt, Le, Gt, Ge,
    Abs, Log2, Sqrt, Ceil, Floor, ToBool, ToInt, Chr,
};

struct Expr {
    ExprKind kind = ExprKind::Number;
    Op op = Op::None;
    int line = 0;
    std::string name;      // variable or function, upper case
    std::string spelling;  // as written, for messages
    std::int64_t number = 0;
    std::shared_ptr<const BitVector> literal;  // $ and # literals, decoded
    std::unique_ptr<Expr> a;                   // operand; index; slice's first bound
    std::unique_ptr<Expr> b;                   // second operand; slice's second bound
    int height = 1;                            // of the tree below and with this node
    // Resolved by the checker.
    ValueType type = ValueType::None;
    int variable = -1;  // index into Program::variables
};

// A $ literal of ceil(n/4) digits whose leading digit fits the top bits, or a # literal of n digits,
// stands for n bits.
inline bool LiteralFits(const Expr& literal, std::uint64_t n)
{
    const std::size_t digits = literal.spelling.size() - 1;
    if (literal.spelling[0] == '#')
        return digits == n;
    if (digits != (n + 3) / 4)
        return false;
    for (std::uint64_t i = n; i < literal.literal->size(); ++i) {
        if (literal.literal->Get(static_cast<std::uint32_t>(i)))
            return false;
    }
    return true;
}

struct Declaration {
    bool boolean = false;
    bool array = false;
    std::string name;
    std::string spelling;
    int line = 0;
    std::unique_ptr<Expr> size;
    enum class Init : std::uint8_t { None, Value, List, Hex, Binary, Compressed } init = Init::None;
    std::unique_ptr<Expr> value;
    std::vector<std::unique_ptr<Expr>> list;
    std::string digits;  // $, # and @ initialisers
    int digitsLine = 0;
    int variable = -1;
};

enum class StmtKind : std::uint8_t {
    Declare, Assign, If, For, Next, Goto, Call, Exit, Print, Export, Wait, IrScan, DrScan, IrStop, DrStop,
    State, Frequency, PreIr, PostIr, PreDr, PostDr, EndProc,
};

struct PrintItem {
    std::string text;            // a string item
    std::unique_ptr<Expr> expr;  // or an integer expression (CHR$ included)
};

struct Label {
    std::string name;
    std::string spelling;
    int line = 0;
};

struct Stmt {
    StmtKind kind = StmtKind::EndProc;
    int line = 0;
    std::vector<Label> labels;
    std::unique_ptr<Declaration> declaration;
    std::unique_ptr<Expr> target;  // assignment target, FOR variable, CAPTURE target
    std::unique_ptr<Expr> value;   // assigned value, IF condition, scan data, EXIT code, padding data
    std::unique_ptr<Expr> first;   // FOR start, scan length, WAIT cycles, padding length, FREQUENCY
    std::unique_ptr<Expr> second;  // FOR end, WAIT microseconds, COMPARE expected
    std::unique_ptr<Expr> third;   // FOR step, COMPARE mask
    std::unique_ptr<Expr> result;  // COMPARE result
    std::unique_ptr<Stmt> then;    // IF
    std::string name;              // GOTO label, CALL procedure, NEXT variable, EXPORT key
    std::string spelling;
    std::vector<PrintItem> items;  // PRINT, EXPORT values
    std::vector<TapState> states;  // STATE path; WAIT: wait state, end state; IRSTOP/DRSTOP
    // Resolved by the checker.
    int jump = -1;       // GOTO: statement index; FOR: its NEXT; NEXT: its FOR
    int procedure = -1;  // CALL
    int loop = -1;       // FOR and NEXT: the loop's index within the procedure
};

struct UsesEntry {
    std::string name;
    std::string spelling;
    int line = 0;
};

struct Procedure {
    std::string name;
    std::string spelling;
    int line = 0;
    std::vector<UsesEntry> uses;
    std::vector<Stmt> body;  // ends with the ENDPROC statement
    // Resolved by the checker.
    std::vector<int> dataBlocks;  // named in USES, initialised before the procedure runs
    int loopCount = 0;
};

struct DataBlock {
    std::string name;
    std::string spelling;
    int line = 0;
    std::vector<Stmt> declarations;
};

struct ActionStepRef {
    std::string name;
    std::string spelling;
    int line = 0;
    ActionStep::Kind kind = ActionStep::Kind::Required;
    int procedure = -1;
};

struct Action {
    ActionInfo info;
    int line = 0;
    std::vector<ActionStepRef> steps;
};

struct Variable {
    std::string name;
    std::string spelling;
    int line = 0;
    bool boolean = false;
    bool array = false;
    bool constant = false;  // an array with an initialiser
    std::uint32_t length = 0;
    std::string owner;  // the data block or procedure that declares it
    int ownerBlock = -1;      // data block index, or -1
    int ownerProcedure = -1;  // procedure index, or -1
    int slot = -1;            // scalars: index of the value; arrays: index of the array store
    std::size_t declarationOrder = 0;  // statement index of the declaration in its procedure
    // Constant arrays: the initial data, shared by every play.
    std::shared_ptr<const BitVector> constantBits;
    std::shared_ptr<const std::vector<std::int32_t>> constantInts;
};

}  // namespace stapl
