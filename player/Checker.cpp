// The checks of a parsed program that need its names: one symbol table, scopes and USES lists,
// types, constant arrays, initialiser lengths, array bounds, labels and loops. Names are resolved
// to variable indices and slots on the way.
#include <cctype>
#include <climits>
#include <map>
#include <optional>
#include <set>

#include "Bounds.h"
#include "CompressedArray.h"
#include "Keywords.h"
#include "ProgramData.h"
#include "Rules.h"

namespace stapl {

namespace {

// One entry of the table that data blocks, procedures, variables and labels share. The entry of a
// label holds its procedure, not its statement: a GOTO finds the statement in the label map
// CheckProcedure builds, and this entry serves name clashes and the message about a label of
// another procedure.
struct Symbol {
    enum class Kind { DataBlock, Procedure, Variable, Label } kind;
    int index = -1;  // data block, procedure or variable index; label: procedure index
    int line = 0;
    std::string where;  // "DATA X" / "PROCEDURE Y"
};

const char* KindName(Symbol::Kind kind)
{
    switch (kind) {
    case Symbol::Kind::DataBlock: return "data block";
    case Symbol::Kind::Procedure: return "procedure";
    case Symbol::Kind::Variable: return "variable";
    case Symbol::Kind::Label: return "label";
    }
    return "";
}

// The names carry their article so that they drop straight into a message such as "must be an
// integer, not a Boolean". IntOrBool reads as an integer because it is the type of the literals 0
// and 1.
const char* TypeName(ValueType type)
{
    switch (type) {
    case ValueType::Int:
    case ValueType::IntOrBool: return "an integer";
    case ValueType::Bool: return "a Boolean";
    case ValueType::BoolArray: return "a Boolean array";
    case ValueType::IntArray: return "an integer array";
    default: return "nothing";
    }
}

// IntOrBool passes both tests, so a literal 0 or 1 fits wherever an integer or a Boolean is
// wanted, while 2 is of type Int and fails IsBool.
bool IsInt(ValueType t) { return t == ValueType::Int || t == ValueType::IntOrBool; }
bool IsBool(ValueType t) { return t == ValueType::Bool || t == ValueType::IntOrBool; }

// The value of a constant expression, as a play computes it: none when a step leaves 32 bits (the
// play's integer overflow) or divides by zero. The parser bounds the height of an expression
// (bound::kNesting), and so this recursion.
std::optional<std::int64_t> ConstantValue(const Expr& e)
{
    // A literal comes back without the 32-bit test. That lets -2147483648 work, as its operand
    // 2147483648 is out of range until it is negated, but a caller that stores the value must test
    // the range itself, as CheckList does.
    if (e.kind == ExprKind::Number)
        return e.number;
    if (e.height > bound::kNesting)
        return std::nullopt;
    // Steps are computed in 64 bits and tested afterwards, so 2147483647 + 1 gives no value
    // instead of wrapping to a negative one.
    const auto within = [](std::int64_t v) {
        return v >= INT32_MIN && v <= INT32_MAX ? std::optional<std::int64_t>(v) : std::nullopt;
    };
    if (e.kind == ExprKind::Unary && e.op == Op::Neg) {
        if (auto v = ConstantValue(*e.a))
            return within(-*v);
        return std::nullopt;
    }
    // Variables, array elements, NOT and function calls have no constant value here, even with
    // constant arguments: an array size written ABS(8) is refused as not constant.
    if (e.kind != ExprKind::Binary)
        return std::nullopt;
    const auto a = ConstantValue(*e.a);
    const auto b = ConstantValue(*e.b);
    if (!a || !b)
        return std::nullopt;
    switch (e.op) {
    case Op::Add: return within(*a + *b);
    case Op::Sub: return within(*a - *b);
    case Op::Mul: return within(*a * *b);
    // The quotient is cut towards zero, so -7 / 2 is -3. The range test matters here too:
    // -2147483648 / -1 would be 2147483648, one past the largest value, and gives none.
    case Op::Div: return *b == 0 ? std::nullopt : within(*a / *b);
    default: return std::nullopt;
    }
}

// Looks for the resolved variable index, not the name, so it finds something only in expressions
// Resolve has been through. An element or slice node does not itself count as a read of a scalar;
// the walk goes on into its index expressions through a and b.
bool Reads(const Expr* e, int variable)
{
    if (!e)
        return false;
    if (e->kind == ExprKind::Variable && e->variable == variable)
        return true;
    return Reads(e->a.get(), variable) || Reads(e->b.get(), variable);
}

// Whether a statement reads the value of a scalar variable (an assignment's target is written, not
// read; its indices are read).
bool StatementReads(const Stmt& s, int variable)
{
    if (Reads(s.value.get(), variable) || Reads(s.first.get(), variable) || Reads(s.second.get(), variable) ||
        Reads(s.third.get(), variable))
        return true;
    for (const Expr* written : {s.target.get(), s.result.get()}) {
        if (written && (Reads(written->a.get(), variable) || Reads(written->b.get(), variable)))
            return true;
    }
    for (const PrintItem& item : s.items) {
        if (Reads(item.expr.get(), variable))
            return true;
    }
    if (s.declaration) {
        if (Reads(s.declaration->size.get(), variable) || Reads(s.declaration->value.get(), variable))
            return true;
        for (const auto& value : s.declaration->list) {
            if (Reads(value.get(), variable))
                return true;
        }
    }
    // The statement after THEN counts as part of the IF, so a read there is found although it may
    // not happen in a play.
    return s.then && StatementReads(*s.then, variable);
}

// Whether a statement always gives a scalar variable a new value (a FOR or an assignment).
bool StatementSets(const Stmt& s, int variable)
{
    // An IF whose THEN part assigns the variable does not count, because the condition may fail
    // and leave the old value in place.
    return (s.kind == StmtKind::Assign || s.kind == StmtKind::For) && s.target && s.target->kind == ExprKind::Variable &&
           s.target->variable == variable;
}

// Where the code stands while an expression is checked.
struct Context {
    // The two indices tell which kind of code is being checked: one is set and the other stays -1.
    // The statement index is compared with a variable's declarationOrder, so both must count
    // positions in the same list.
    int procedure = -1;  // or -1 in a data block
    int block = -1;
    std::size_t statement = 0;  // index in the procedure, or in the data block
    std::string where;
};

// Checks the program in place: names, types, slots, jumps and loop numbers are written into the
// parsed tree while problems go to the shared list. Most methods return nothing on an error and
// carry on, so that one run can report several problems.
class Checker {
public:
    Checker(Program& program, Problems& problems) : p_(program), problems_(problems) {}

    bool Run()
    {
        // Registration comes first because the later steps look names up in the finished table: a
        // CALL or an action may name a procedure that stands further down. No step stops the run,
        // whatever it reports.
        RegisterSymbols();
        CheckActions();
        ResolveUses();
        for (std::size_t b = 0; b < p_.dataBlocks.size(); ++b)
            CheckDataBlock(static_cast<int>(b));
        for (std::size_t i = 0; i < p_.procedures.size(); ++i)
            CheckProcedure(static_cast<int>(i));
        for (const Action& action : p_.actions)
            p_.actionInfos.push_back(action.info);
        // The list belongs to the caller, so a problem already in it when the check began also
        // makes the result false.
        return problems_.Empty();
    }

private:
    void Error(int line, const char* rule, const std::string& message) { problems_.Add(line, rule, message); }

    // Enters a name under its lookup form and keeps the spelling for messages. On a clash the
    // first declaration stays in the table and later uses of the name refer to it; the caller
    // learns from the false result that its own declaration has no entry.
    bool Declare(const std::string& name, const std::string& spelling, Symbol symbol)
    {
        if (IsKeyword(name)) {
            Error(symbol.line, rule::kKeywordName, "keyword " + spelling + " used as a " + KindName(symbol.kind) + " name");
            return false;
        }
        // The emplace leaves an existing entry untouched, so after a clash the iterator points at
        // the first declaration, which the message quotes.
        const auto [it, added] = symbols_.emplace(name, symbol);
        if (!added) {
            const Symbol& first = it->second;
            Error(symbol.line, rule::kOneSymbolTable,
                  spelling + " declared again as a " + KindName(symbol.kind) + " in " + symbol.where + "; first declared as a " +
                      KindName(first.kind) + " in " + first.where + " at line " + std::to_string(first.line));
            return false;
        }
        return true;
    }

    // Sizes the variable, gives it a slot and enters it in the table. Slots and array bits are
    // taken before Declare is asked, so a refused name leaves a gap in the numbering, which does
    // no harm to the others.
    void RegisterVariable(Declaration& d, const std::string& where, int block, int procedure, std::size_t order)
    {
        Variable v;
        v.name = d.name;
        v.spelling = d.spelling;
        v.line = d.line;
        v.boolean = d.boolean;
        v.array = d.array;
        v.owner = where;
        v.ownerBlock = block;
        v.ownerProcedure = procedure;
        v.declarationOrder = order;
        if (d.array) {
            // Bits, as the bounds count them: an INTEGER value takes 32.
            const std::int64_t bitsEach = d.boolean ? 1 : 32;
            // With a bound of 2^28 bits a Boolean array may hold 268435456 values and an integer
            // array 8388608. Testing this first also keeps the product in the sum below at 2^28 or
            // less.
            const std::int64_t maxLength = static_cast<std::int64_t>(bound::kArrayBits) / bitsEach;
            const auto length = d.size ? ConstantValue(*d.size) : std::nullopt;
            if (!length || *length <= 0) {
                Error(d.line, rule::kArraySize,
                      "array " + d.spelling + " needs a constant positive size" + (length ? ", not " + std::to_string(*length) : ""));
                // A refused array goes on with length 1 so that later checks have a usable length;
                // with 0, the "length - 1" of RequireSliceOrLiteral would wrap round to a huge
                // index. It adds nothing to arrayBits_.
                v.length = 1;
            } else if (*length > maxLength) {
                Error(d.line, rule::kBound,
                      "array " + d.spelling + "[" + std::to_string(*length) + "] beyond the " + std::to_string(maxLength) +
                          (d.boolean ? " bits" : " values") + " an array may hold");
                v.length = 1;
            } else if (arrayBits_ + static_cast<std::uint64_t>(*length * bitsEach) > bound::kArrayBits) {
                Error(d.line, rule::kBound,
                      "array " + d.spelling + "[" + std::to_string(*length) + "] takes the program's arrays beyond the " +
                          std::to_string(bound::kArrayBits) + " bits they may hold together");
                v.length = 1;
            } else {
                v.length = static_cast<std::uint32_t>(*length);
                arrayBits_ += static_cast<std::uint64_t>(*length * bitsEach);
            }
            // An initialiser makes an array a constant: it gets no slot, since its contents are
            // kept in constantBits or constantInts of the variable. A scalar with an initial value
            // stays writable and takes a slot like any other.
            v.constant = d.init != Declaration::Init::None;
            if (!v.constant)
                v.slot = p_.arraySlots++;
        } else {
            v.slot = p_.scalarSlots++;
        }
        // The index is the position the variable is about to take in p_.variables, and the symbol
        // stores the same number. It holds only because the push follows at once; a refused
        // declaration is set back to -1 and pushes nothing, which keeps later indices in step.
        d.variable = static_cast<int>(p_.variables.size());
        if (Declare(d.name, d.spelling, {Symbol::Kind::Variable, d.variable, d.line, where}))
            p_.variables.push_back(std::move(v));
        else
            d.variable = -1;
    }

    // Enters the names of data blocks and procedures before those inside them. When a variable or
    // label clashes with a block or procedure, the variable or label is therefore the one
    // reported, even if it stands earlier in the text.
    void RegisterSymbols()
    {
        for (std::size_t b = 0; b < p_.dataBlocks.size(); ++b) {
            DataBlock& block = p_.dataBlocks[b];
            Declare(block.name, block.spelling, {Symbol::Kind::DataBlock, static_cast<int>(b), block.line, "DATA " + block.spelling});
        }
        for (std::size_t i = 0; i < p_.procedures.size(); ++i) {
            Procedure& proc = p_.procedures[i];
            Declare(proc.name, proc.spelling, {Symbol::Kind::Procedure, static_cast<int>(i), proc.line, "PROCEDURE " + proc.spelling});
        }
        for (std::size_t b = 0; b < p_.dataBlocks.size(); ++b) {
            DataBlock& block = p_.dataBlocks[b];
            // The position s becomes the variable's declarationOrder. CheckDataBlock counts the
            // same list the same way, which is what makes "declared before" a plain comparison of
            // numbers.
            for (std::size_t s = 0; s < block.declarations.size(); ++s)
                RegisterVariable(*block.declarations[s].declaration, "DATA " + block.spelling, static_cast<int>(b), -1, s);
        }
        for (std::size_t i = 0; i < p_.procedures.size(); ++i) {
            Procedure& proc = p_.procedures[i];
            const std::string where = "PROCEDURE " + proc.spelling;
            for (std::size_t s = 0; s < proc.body.size(); ++s) {
                Stmt& stmt = proc.body[s];
                for (const Label& label : stmt.labels)
                    Declare(label.name, label.spelling, {Symbol::Kind::Label, static_cast<int>(i), label.line, where});
                if (stmt.kind == StmtKind::Declare)
                    RegisterVariable(*stmt.declaration, where, -1, static_cast<int>(i), s);
            }
        }
    }

    // Gives null for an unknown name. The pointer stays valid while names are added, since a
    // std::map does not move its entries.
    const Symbol* Find(const std::string& name) const
    {
        const auto it = symbols_.find(name);
        return it == symbols_.end() ? nullptr : &it->second;
    }

    // Action names are held apart from the symbol table, in a set of their own, so an action may
    // share its name with a procedure or a variable.
    void CheckActions()
    {
        std::set<std::string> names;
        for (Action& action : p_.actions) {
            // Action names are compared in upper case: "Run" and "RUN" count as one action defined
            // twice. The cast to unsigned char is needed because toupper is undefined for negative
            // char values.
            std::string upper;
            for (char c : action.info.name)
                upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            if (IsKeyword(upper))
                Error(action.line, rule::kKeywordName, "keyword " + action.info.name + " used as an action name");
            if (!names.insert(upper).second)
                Error(action.line, rule::kActionSteps, "ACTION " + action.info.name + " defined twice");
            std::set<std::string> steps;
            for (ActionStepRef& step : action.steps) {
                // The step must be a procedure, so a data block or variable of that name is
                // reported in the same way as an unknown one. An undefined step is not entered in
                // the set of steps, and naming it twice gives the undefined error twice.
                const Symbol* symbol = Find(step.name);
                if (!symbol || symbol->kind != Symbol::Kind::Procedure) {
                    Error(step.line, rule::kUndefinedProcedure,
                          "ACTION " + action.info.name + " names procedure " + step.spelling + ", which is not defined");
                    continue;
                }
                step.procedure = symbol->index;
                if (!steps.insert(step.name).second)
                    Error(step.line, rule::kActionSteps, "ACTION " + action.info.name + " names " + step.spelling + " twice");
            }
        }
    }

    void ResolveUses()
    {
        for (Procedure& proc : p_.procedures) {
            std::set<std::string> seen;
            for (const UsesEntry& used : proc.uses) {
                if (!seen.insert(used.name).second)
                    Error(used.line, rule::kUndefinedUses, "PROCEDURE " + proc.spelling + " names " + used.spelling + " twice in USES");
                const Symbol* symbol = Find(used.name);
                if (!symbol || (symbol->kind != Symbol::Kind::DataBlock && symbol->kind != Symbol::Kind::Procedure)) {
                    Error(used.line, rule::kUndefinedUses,
                          "PROCEDURE " + proc.spelling + " USES " + used.spelling + ", which is no procedure or data block");
                    continue;
                }
                // Blocks and procedures are indexed in separate lists, so their order in the text
                // is judged by line. A procedure that names itself passes, its line being equal
                // and not greater.
                if (symbol->line > proc.line)
                    Error(used.line, rule::kUsesOrder,
                          "PROCEDURE " + proc.spelling + " USES " + used.spelling + ", which is defined after it, at line " +
                              std::to_string(symbol->line));
                if (symbol->kind == Symbol::Kind::DataBlock)
                    proc.dataBlocks.push_back(symbol->index);
            }
        }
    }

    // Compares names as written in the list, whether or not ResolveUses accepted the entry. A
    // block that is listed but defined too late thus gives one error at the USES entry and not
    // another at every use of its variables.
    bool UsesNames(const Procedure& proc, const std::string& name) const
    {
        for (const UsesEntry& used : proc.uses) {
            if (used.name == name)
                return true;
        }
        return false;
    }

    // The variable a name refers to, if the code at ctx may use it.
    int ResolveVariable(const Expr& e, const Context& ctx)
    {
        const Symbol* symbol = Find(e.name);
        if (!symbol) {
            Error(e.line, rule::kUndeclaredName, e.spelling + " is not declared");
            return -1;
        }
        if (symbol->kind != Symbol::Kind::Variable) {
            Error(e.line, rule::kTypeMismatch, e.spelling + " is a " + KindName(symbol->kind) + ", not a variable");
            return -1;
        }
        const Variable& v = p_.variables[symbol->index];
        // Inside a procedure two sources are open: its own variables, from their declaration on,
        // and those of data blocks its USES list names.
        if (ctx.procedure >= 0) {
            const Procedure& proc = p_.procedures[ctx.procedure];
            if (v.ownerProcedure == ctx.procedure) {
                // Order is that of the text, not of the play: a variable declared at statement 5
                // is refused at statement 3, even if a GOTO would bring the play there after the
                // declaration.
                if (v.declarationOrder > ctx.statement) {
                    Error(e.line, rule::kDeclareBeforeUse, e.spelling + " used before its declaration at line " + std::to_string(v.line));
                    return -1;
                }
                return symbol->index;
            }
            // A variable of another procedure has no owner block and falls through to the error,
            // even when USES names that procedure: listing a procedure allows calling it, not
            // reading its variables.
            if (v.ownerBlock >= 0 && UsesNames(proc, p_.dataBlocks[v.ownerBlock].name))
                return symbol->index;
            Error(e.line, rule::kUsesList,
                  ctx.where + " uses " + e.spelling + " of " + v.owner + (v.ownerBlock >= 0 ? ", which its USES list does not name" : ""));
            return -1;
        }
        // A data block sees just its own variables, and of those the ones declared above the
        // initialiser. The same comparison of blocks then picks between the two rules and wordings
        // of the error.
        if (v.ownerBlock == ctx.block && v.declarationOrder < ctx.statement)
            return symbol->index;
        Error(e.line, v.ownerBlock == ctx.block ? rule::kDeclareBeforeUse : rule::kUsesList,
              ctx.where + ": an initialiser uses " + e.spelling + " of " + v.owner +
                  (v.ownerBlock == ctx.block ? " before its declaration" : "; a data block uses only its own variables"));
        return -1;
    }

    // Resolves an index expression and tests it against the array when its value is constant: an
    // array of length 8 takes 0 to 7. An index that depends on a variable gets its type checked
    // here and nothing more. The cast is there because Resolve writes the type and variable into
    // the node.
    void CheckIndex(const Expr& index, const Variable& v, const Context& ctx)
    {
        const ValueType t = Resolve(const_cast<Expr&>(index), ctx);
        if (t != ValueType::None && !IsInt(t))
            Error(index.line, rule::kTypeMismatch, "the index of " + v.spelling + " is not an integer");
        if (const auto value = ConstantValue(index)) {
            if (*value < 0 || *value >= v.length)
                Error(index.line, rule::kArrayBounds,
                      "index " + std::to_string(*value) + " outside " + v.spelling + "[" + std::to_string(v.length) + "]");
        }
    }

    // The way into every type check: it stores the type in the node, which RequireArray reads back
    // later. Children are resolved without allowChr, so PRINT accepts CHR$(65) as an item of its
    // own but not CHR$(65) + 1.
    ValueType Resolve(Expr& e, const Context& ctx, bool allowChr = false)
    {
        // The parser bounds the height of an expression; the bound holds here too, before each step down.
        if (resolveDepth_ >= bound::kNesting) {
            Error(e.line, rule::kBound, "expression nested more than " + std::to_string(bound::kNesting) + " deep");
            return e.type = ValueType::None;
        }
        // Resolve and ResolveType call each other, and the count tracks how deep they stand.
        // Nothing may return between the two changes, or the count would stay too high for the
        // expressions checked afterwards.
        ++resolveDepth_;
        e.type = ResolveType(e, ctx, allowChr);
        --resolveDepth_;
        return e.type;
    }

    // Works from the leaves up. The type None stands for an expression that was refused further
    // down, and operators pass it on without a message, so one mistake deep in an expression does
    // not raise an error at each level above it.
    ValueType ResolveType(Expr& e, const Context& ctx, bool allowChr)
    {
        switch (e.kind) {
        case ExprKind::Number:
            // The literals 0 and 1 get a type of their own because they serve as integers and as
            // Booleans; which one is meant is settled by whatever uses them.
            return e.number == 0 || e.number == 1 ? ValueType::IntOrBool : ValueType::Int;
        case ExprKind::BoolArrayLiteral:
            return ValueType::BoolArray;
        case ExprKind::Variable: {
            e.variable = ResolveVariable(e, ctx);
            if (e.variable < 0)
                return ValueType::None;
            const Variable& v = p_.variables[e.variable];
            if (v.array)
                return v.boolean ? ValueType::BoolArray : ValueType::IntArray;
            return v.boolean ? ValueType::Bool : ValueType::Int;
        }
        case ExprKind::Element:
        case ExprKind::Slice: {
            e.variable = ResolveVariable(e, ctx);
            if (e.variable < 0)
                return ValueType::None;
            const Variable& v = p_.variables[e.variable];
            if (!v.array) {
                Error(e.line, rule::kTypeMismatch, e.spelling + " is not an array");
                return ValueType::None;
            }
            // A bad index is reported but does not spoil the element, whose type is still known
            // from the array. The statement around it is checked as usual.
            CheckIndex(*e.a, v, ctx);
            if (e.kind == ExprKind::Element)
                return v.boolean ? ValueType::Bool : ValueType::Int;
            CheckIndex(*e.b, v, ctx);
            {
                // The order can be judged here when both ends are constant: [7..0] passes, [3..3]
                // is a slice of one bit, and [0..7] is reported with its two ends swapped as the
                // cure.
                const auto first = ConstantValue(*e.a);
                const auto second = ConstantValue(*e.b);
                if (first && second && *first < *second)
                    Error(e.line, rule::kSliceOrder,
                          "slice " + e.spelling + "[" + std::to_string(*first) + ".." + std::to_string(*second) +
                              "] runs upwards; players in the field read a slice from its high index down: write [" +
                              std::to_string(*second) + ".." + std::to_string(*first) + "]");
            }
            if (!v.boolean) {
                Error(e.line, rule::kTypeMismatch, "slice of integer array " + e.spelling);
                return ValueType::None;
            }
            return ValueType::BoolArray;
        }
        case ExprKind::Unary: {
            const ValueType a = Resolve(*e.a, ctx);
            if (a == ValueType::None)
                return a;
            // NOT takes a Boolean, including a literal 0 or 1, and gives a plain Bool. The other
            // unary operators give a plain Int, so -1 is an integer and does not pass as a Boolean
            // the way 1 does.
            if (e.op == Op::Not) {
                if (IsBool(a))
                    return ValueType::Bool;
            } else if (IsInt(a)) {
                return ValueType::Int;
            }
            Error(e.line, rule::kTypeMismatch, "operator " + e.spelling + " applied to " + TypeName(a));
            return ValueType::None;
        }
        case ExprKind::Binary: {
            const ValueType a = Resolve(*e.a, ctx);
            const ValueType b = Resolve(*e.b, ctx);
            if (a == ValueType::None || b == ValueType::None)
                return ValueType::None;
            switch (e.op) {
            case Op::LogAnd:
            case Op::LogOr:
                if (IsBool(a) && IsBool(b))
                    return ValueType::Bool;
                break;
            case Op::Eq:
            case Op::Ne:
                // Both sides must share a reading: a Boolean compared with 1 passes, since 1 reads
                // as either, but a Boolean compared with 2 is refused, and so is a Boolean
                // variable compared with an integer one.
                if ((IsInt(a) && IsInt(b)) || (IsBool(a) && IsBool(b)))
                    return ValueType::Bool;
                break;
            case Op::Lt:
            case Op::Le:
            case Op::Gt:
            case Op::Ge:
                if (IsInt(a) && IsInt(b))
                    return ValueType::Bool;
                break;
            // The operators not listed above take integers and give a plain Int. Even 0 + 1 is
            // then an integer, and cannot stand where a Boolean is wanted.
            default:
                if (IsInt(a) && IsInt(b))
                    return ValueType::Int;
                break;
            }
            Error(e.line, rule::kTypeMismatch,
                  std::string("operator ") + e.spelling + " applied to " + TypeName(a) + " and " + TypeName(b));
            return ValueType::None;
        }
        case ExprKind::Function: {
            // The argument is noted before it is resolved, so that a LOG2 just below can see that
            // its result is rounded up. The pointer is not cleared, which is no matter as it names
            // one node: in CEIL(LOG2(5)) + LOG2(5) the second LOG2 is another node and is
            // reported.
            if (e.op == Op::Ceil)
                roundedUp_ = e.a.get();
            const ValueType a = Resolve(*e.a, ctx);
            if (a == ValueType::None)
                return a;
            switch (e.op) {
            case Op::Chr:
                if (!allowChr) {
                    Error(e.line, rule::kTypeMismatch, "CHR$ stands only in PRINT");
                    return ValueType::None;
                }
                [[fallthrough]];
            case Op::Abs:
            case Op::Sqrt:
                if (IsInt(a))
                    return ValueType::Int;
                break;
            case Op::Log2:
                // A power of two shares no bit with the number below it: 8 & 7 is 0, while 6 & 5
                // is 4. For 6 the exact result lies between 2 and 3, where the two roundings part.
                // A CEIL inside the argument may overwrite roundedUp_, but such an argument has no
                // constant value and does not reach that test.
                if (const auto value = ConstantValue(*e.a); value && *value > 0 && (*value & (*value - 1)) != 0 && roundedUp_ != &e)
                    Error(e.line, rule::kLog2Exact,
                          "LOG2 of " + std::to_string(*value) +
                              ", which is no power of two: players in the field round it up, JESD71 down; write CEIL(LOG2(...))");
                if (IsInt(a))
                    return ValueType::Int;
                break;
            case Op::Floor:
                Error(e.line, rule::kFloorFunction, "FLOOR: players in the field read it otherwise; use LOG2 or SQRT alone, which round down");
                return ValueType::None;
            case Op::Ceil:
                // The rounding works on the function directly below, so CEIL(LOG2(X)) passes and
                // CEIL(LOG2(X) + 1) does not.
                if (e.a->kind == ExprKind::Function && (e.a->op == Op::Log2 || e.a->op == Op::Sqrt))
                    return ValueType::Int;
                Error(e.line, rule::kTypeMismatch, e.spelling + " applies to LOG2 or SQRT");
                return ValueType::None;
            case Op::ToBool:
            case Op::ToInt:
                Error(e.line, rule::kConversionFunction,
                      e.spelling + ": players in the field refuse or read BOOL() and INT() otherwise; 0 and 1 serve as both "
                                   "integers and Booleans, and an IF converts the other way");
                return ValueType::None;
            default:
                break;
            }
            Error(e.line, rule::kTypeMismatch, e.spelling + " applied to " + TypeName(a));
            return ValueType::None;
        }
        }
        return ValueType::None;
    }

    // Resolves an expression and compares its type with the one wanted. Int and Bool also take the
    // literals 0 and 1, while the array types must match exactly. A type of None is left without a
    // second message.
    void Require(Expr& e, ValueType wanted, const Context& ctx, const std::string& what)
    {
        const ValueType t = Resolve(e, ctx);
        if (t == ValueType::None)
            return;
        const bool ok = wanted == ValueType::Int ? IsInt(t) : wanted == ValueType::Bool ? IsBool(t) : t == wanted;
        if (!ok) {
            const std::string found = e.kind == ExprKind::BoolArrayLiteral ? "the literal " + e.spelling : TypeName(t);
            Error(e.line, rule::kTypeMismatch, what + " must be " + TypeName(wanted) + ", not " + found);
        }
    }

    // The number of bits a Boolean array expression holds, when known at load time.
    std::optional<std::int64_t> StaticLength(const Expr& e) const
    {
        // A literal knows its own size, while the other kinds depend on the variable behind them.
        // No value means the length is unknown at load time, and callers then skip the comparison.
        if (e.kind == ExprKind::BoolArrayLiteral)
            return e.literal->size();
        if (e.variable < 0)
            return std::nullopt;
        if (e.kind == ExprKind::Variable)
            return p_.variables[e.variable].length;
        if (e.kind == ExprKind::Slice) {
            const auto a = ConstantValue(*e.a);
            const auto b = ConstantValue(*e.b);
            // The distance counts both ends, so [7..0] holds 8 bits. It is taken without regard to
            // direction, since a slice that runs upwards is reported in ResolveType and should not
            // add a wrong length to that.
            if (a && b)
                return (*a > *b ? *a - *b : *b - *a) + 1;
            // A slice [X + k..X] holds k + 1 bits whatever X is.
            if (e.a->kind == ExprKind::Binary && e.a->op == Op::Add && e.b->kind == ExprKind::Variable &&
                e.a->a->kind == ExprKind::Variable && e.a->a->name == e.b->name) {
                // Recognises just this shape, with the same variable on both sides and the
                // constant on the right of the plus: [I + 7..I] is 8 bits, while [7 + I..I] has no
                // known length.
                if (const auto k = ConstantValue(*e.a->b))
                    return *k + 1;
            }
        }
        return std::nullopt;
    }

    // Requires a Boolean array in a form a scan or assignment may take and, if a length is given,
    // of that many bits. The length is absent when it depends on a variable; type and form are
    // still checked then.
    void RequireArray(Expr& e, const Context& ctx, const std::string& what, const std::optional<std::int64_t>& length)
    {
        Require(e, ValueType::BoolArray, ctx, what);
        if (e.type != ValueType::BoolArray)
            return;
        RequireSliceOrLiteral(e, what);
        if (!length)
            return;
        // A literal goes by its digits, not by StaticLength: for 10 bits it needs 3 hex digits, as
        // (10 + 3) / 4 is 3, and the leading one may use no more than its low two bits.
        if (e.kind == ExprKind::BoolArrayLiteral) {
            if (!LiteralFits(e, static_cast<std::uint64_t>(*length)))
                Error(e.line, rule::kInitialiserLength,
                      what + " " + e.spelling + " does not hold exactly " + std::to_string(*length) + " bits (" +
                          (e.spelling[0] == '$' ? std::to_string((*length + 3) / 4) + " hex digits, the leading one within the top bits)"
                                                : std::to_string(*length) + " binary digits)"));
            return;
        }
        const auto bits = StaticLength(e);
        if (bits && *bits != *length)
            Error(e.line, rule::kScanLength,
                  what + " " + e.spelling + " holds " + std::to_string(*bits) + " bits, not " + std::to_string(*length));
    }

    // Players in the field take a Boolean array in a scan or an assignment only as a slice or a literal.
    void RequireSliceOrLiteral(const Expr& e, const std::string& what)
    {
        // Slices and literals pass. A variable here is a whole array, because RequireArray and the
        // assignment check call this after the type has proved to be a Boolean array.
        if (e.kind != ExprKind::Variable || e.variable < 0)
            return;
        const Variable& v = p_.variables[e.variable];
        Error(e.line, rule::kWholeArray,
              what + " names the whole array " + v.spelling + "; players in the field take a slice: " + v.spelling + "[" +
                  std::to_string(v.length - 1) + "..0]");
    }

    // Refuses writing to an array that has an initialiser, whether by assignment, CAPTURE or
    // COMPARE. A target whose name did not resolve has had its error already.
    void RequireWritable(const Expr& target, const std::string& what)
    {
        if (target.variable < 0)
            return;
        const Variable& v = p_.variables[target.variable];
        if (v.constant)
            Error(target.line, rule::kConstantArray,
                  "assignment to constant " + v.spelling + (what == "assignment" ? "" : " by " + what) +
                      ": an array with an initialiser is a constant");
    }

    void CheckDeclaration(Declaration& d, const Context& ctx)
    {
        // The name was refused when it was registered, so there is no variable to check an
        // initialiser against.
        if (d.variable < 0)
            return;
        Variable& v = p_.variables[d.variable];
        const std::string what = v.spelling + (v.array ? "[" + std::to_string(v.length) + "]" : "");
        switch (d.init) {
        case Declaration::Init::None:
            return;
        case Declaration::Init::Value:
            // An initial value of a scalar has its type checked and its names resolved, and need
            // not be constant. For an array initialiser the methods below also decode the contents
            // and store them.
            Require(*d.value, v.boolean ? ValueType::Bool : ValueType::Int, ctx, "the initial value of " + v.spelling);
            return;
        case Declaration::Init::List:
            CheckList(d, v, ctx, what);
            return;
        default:
            DecodeLiteral(d, v, what);
            return;
        }
    }

    void CheckList(Declaration& d, Variable& v, const Context& ctx, const std::string& what)
    {
        if (v.boolean) {
            Error(d.digitsLine, rule::kTypeMismatch, "Boolean array " + what + " is initialised with $, # or @ data, not a list");
            return;
        }
        // The count must match the length exactly; a short list is not filled up with zeros.
        if (d.list.size() != v.length) {
            Error(d.digitsLine, rule::kInitialiserLength,
                  what + " initialised with " + std::to_string(d.list.size()) + " values");
            return;
        }
        auto values = std::make_shared<std::vector<std::int32_t>>(v.length);
        // The first value goes to the highest index: for an array of length 3, the list 10, 20, 30
        // puts 10 at index 2, 20 at index 1 and 30 at index 0.
        for (std::size_t i = 0; i < d.list.size(); ++i) {
            Require(*d.list[i], ValueType::Int, ctx, "an initial value of " + v.spelling);
            const auto value = ConstantValue(*d.list[i]);
            // The range is tested again because ConstantValue returns a bare literal as it stands:
            // 3000000000 would otherwise be cut down to 32 bits by the cast.
            if (!value || *value < INT32_MIN || *value > INT32_MAX) {
                Error(d.list[i]->line, rule::kTypeMismatch, "initial values of " + v.spelling + " must be constant integers");
                return;
            }
            // The list is written from the highest index down, as array data is.
            (*values)[v.length - 1 - i] = static_cast<std::int32_t>(*value);
        }
        v.constantInts = std::move(values);
    }

    // Turns hex, binary or compressed digits into the bits of a constant array. The bits are built
    // in a vector of their own and handed to the variable in the last line, so an early return
    // leaves constantBits unset and not half filled.
    void DecodeLiteral(const Declaration& d, Variable& v, const std::string& what)
    {
        const std::uint32_t n = v.length;
        const std::string& digits = d.digits;
        auto bits = std::make_shared<BitVector>(n);
        // Messages quote at most 24 digits, since array data can run to many thousands of them.
        const std::string literal = std::string(d.init == Declaration::Init::Hex ? "$" : d.init == Declaration::Init::Binary ? "#" : "@") +
                                    digits.substr(0, 24) + (digits.size() > 24 ? "..." : "");
        if (d.init == Declaration::Init::Compressed) {
            // Whole bytes are wanted: 70 bits need 9. The words of the BitVector come to 16 bytes
            // in that case, so rounding up to words leaves room for the bytes.
            const std::size_t want = (static_cast<std::size_t>(n) + 7) / 8;
            std::string error;
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
            // The words' bytes are the array's bytes in their order: the data is decoded in place.
            unsigned char* const room = reinterpret_cast<unsigned char*>(bits->Words());
            const bool decoded = DecodeCompressedArray(digits, [room](std::size_t) { return room; }, error, want);
#else
            std::vector<unsigned char> bytes;
            const bool decoded = DecodeCompressedArray(digits, bytes, error, want);
            // On machines with the other byte order the bits are set one by one. Byte i / 8,
            // position i % 8 gives the same layout that the direct decoding has: bit 0 is the
            // lowest bit of the first byte.
            for (std::uint32_t i = 0; decoded && i < n; ++i)
                bits->Set(i, (bytes[i / 8] >> (i % 8)) & 1);
#endif
            if (!decoded) {
                Error(d.digitsLine, rule::kInitialiserLength, what + ": compressed data " + literal + " does not decode: " + error);
                return;
            }
            // The bits of the last byte past the length stay clear.
            if (n % 64 != 0)
                bits->Words()[n / 64] &= (std::uint64_t{1} << (n % 64)) - 1;
        } else {
            const bool hex = d.init == Declaration::Init::Hex;
            const std::size_t expected = hex ? (static_cast<std::size_t>(n) + 3) / 4 : n;
            if (digits.size() != expected) {
                Error(d.digitsLine, rule::kInitialiserLength,
                      what + " initialised with " + std::to_string(digits.size()) + (hex ? " hex" : " binary") +
                          " digits (" + literal + "), not " + std::to_string(expected));
                return;
            }
            for (std::size_t i = 0; i < digits.size(); ++i) {
                // Digits are read from the right, because the last one written holds bit 0: in
                // #100 the 1 sets bit 2.
                const char c = digits[digits.size() - 1 - i];
                if (!hex) {
                    bits->Set(static_cast<std::uint32_t>(i), c == '1');
                    continue;
                }
                const int value = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::toupper(c) - 'A' + 10;
                // A hex digit i covers bits 4i to 4i + 3. For 10 bits the leading digit covers
                // bits 8 to 11: a 3 there is fine, while a 4 would set bit 10 and is refused.
                // Clear bits are skipped before the bound is tested, so unused top bits may be
                // written as 0.
                for (int b = 0; b < 4; ++b) {
                    const std::size_t index = i * 4 + b;
                    if (((value >> b) & 1) == 0)
                        continue;
                    if (index >= n) {
                        Error(d.digitsLine, rule::kInitialiserLength,
                              what + ": leading digit " + std::string(1, c) + " of " + literal + " sets bits beyond the array");
                        return;
                    }
                    bits->Set(static_cast<std::uint32_t>(index), true);
                }
            }
        }
        v.constantBits = std::move(bits);
    }

    void CheckDataBlock(int index)
    {
        DataBlock& block = p_.dataBlocks[index];
        for (std::size_t s = 0; s < block.declarations.size(); ++s) {
            // The procedure index -1 sends ResolveVariable down its data block branch, where s
            // decides which of the block's variables are already declared.
            const Context ctx{-1, index, s, "DATA " + block.spelling};
            CheckDeclaration(*block.declarations[s].declaration, ctx);
        }
    }

    // Works in passes over the body. The first collects labels, so that a GOTO can jump forward;
    // the second checks statements and pairs FOR with NEXT; the later ones need all jumps, loops
    // and variable indices resolved, and so cannot be merged into it.
    void CheckProcedure(int index)
    {
        Procedure& proc = p_.procedures[index];
        std::map<std::string, int> labels;
        for (std::size_t s = 0; s < proc.body.size(); ++s) {
            for (const Label& label : proc.body[s].labels)
                labels.emplace(label.name, static_cast<int>(s));
        }
        struct Loop {
            int first;
            int next;
        };
        std::vector<Loop> loops;
        // A stack of the statement indices of FORs still waiting for their NEXT, the innermost on
        // top.
        std::vector<int> open;
        for (std::size_t s = 0; s < proc.body.size(); ++s) {
            Stmt& stmt = proc.body[s];
            const Context ctx{index, -1, s, "PROCEDURE " + proc.spelling};
            CheckStatement(stmt, ctx, labels);
            if (stmt.kind == StmtKind::For) {
                // Loops are numbered from 0 in the order of their FOR, and the NEXT takes over the
                // number of its FOR further down. After the pass, loopCount is the number of FOR
                // statements at the top level of the body.
                stmt.loop = proc.loopCount++;
                open.push_back(static_cast<int>(s));
            } else if (stmt.kind == StmtKind::Next) {
                if (open.empty()) {
                    Error(stmt.line, rule::kForNext, "NEXT " + stmt.spelling + " without its FOR");
                    continue;
                }
                Stmt& loop = proc.body[open.back()];
                // A NEXT with the wrong name is reported and still closes the innermost loop.
                // Leaving that loop open would make the later NEXTs fail to match as well.
                if (loop.target->name != stmt.name) {
                    Error(stmt.line, rule::kForNext,
                          "NEXT " + stmt.spelling + " closes the loop of " + loop.target->spelling + " (FOR at line " +
                              std::to_string(loop.line) + ")");
                }
                // FOR and NEXT point at each other: with the FOR at statement 4 and its NEXT at 9,
                // the FOR holds jump 9 and the NEXT jump 4.
                loop.jump = static_cast<int>(s);
                stmt.jump = open.back();
                stmt.loop = loop.loop;
                loops.push_back({open.back(), static_cast<int>(s)});
                open.pop_back();
            }
        }
        for (int f : open)
            Error(proc.body[f].line, rule::kForNext, "FOR " + proc.body[f].target->spelling + " without its NEXT");
        // Has to wait until the whole body has been checked, since it compares variable indices
        // that Resolve fills in. Loops that lack a NEXT are not in the list.
        CheckLoopVariablesAfterLoops(proc, loops);
        for (std::size_t s = 0; s < proc.body.size(); ++s) {
            const Stmt& stmt = proc.body[s];
            // A GOTO behind THEN is judged from the place of its IF. One whose label was not found
            // has a negative jump and is skipped, as it has been reported.
            const Stmt& jump = stmt.kind == StmtKind::If ? *stmt.then : stmt;
            if (jump.kind != StmtKind::Goto || jump.jump < 0)
                continue;
            for (const Loop& loop : loops) {
                // A loop's inside runs from the statement after FOR up to and including NEXT. With
                // FOR at 4 and NEXT at 9, a GOTO from 6 to 9 stays inside, one from 6 to 10 or
                // back to 4 leaves, and one from 2 to 4 starts the loop properly. Every loop is
                // tested, so leaving two at once gives two errors.
                const bool from = loop.first < static_cast<int>(s) && static_cast<int>(s) <= loop.next;
                const bool to = loop.first < jump.jump && jump.jump <= loop.next;
                if (from && !to)
                    Error(jump.line, rule::kGotoOutOfFor,
                          "GOTO " + jump.spelling + " leaves the FOR " + proc.body[loop.first].target->spelling +
                              " loop of line " + std::to_string(proc.body[loop.first].line));
                else if (!from && to)
                    Error(jump.line, rule::kGotoIntoFor,
                          "GOTO " + jump.spelling + " enters the FOR " + proc.body[loop.first].target->spelling +
                              " loop of line " + std::to_string(proc.body[loop.first].line));
            }
        }
    }

    // Players in the field leave a FOR variable one step past where JESD71 leaves it, so its value
    // after the loop is read only once it has been set again.
    template <typename Loops>
    void CheckLoopVariablesAfterLoops(const Procedure& proc, const Loops& loops)
    {
        for (const auto& loop : loops) {
            const Expr& target = *proc.body[loop.first].target;
            if (target.kind != ExprKind::Variable || target.variable < 0)
                continue;
            // Goes through the statements after NEXT in the order of the text, without following
            // jumps, and stops at the first that reads or sets the variable. One loop therefore
            // gives at most one error.
            for (std::size_t s = static_cast<std::size_t>(loop.next) + 1; s < proc.body.size(); ++s) {
                const Stmt& stmt = proc.body[s];
                // Reading is tested before setting, because a statement can do both: I = I + 1
                // uses the old value and must be reported.
                if (StatementReads(stmt, target.variable)) {
                    Error(stmt.line, rule::kLoopVariableAfterLoop,
                          target.spelling + " read after its FOR loop of line " + std::to_string(proc.body[loop.first].line) +
                              " ended; players in the field leave it at another value: set it first");
                    break;
                }
                if (StatementSets(stmt, target.variable))
                    break;
            }
        }
    }

    // Checks one statement and resolves its expressions. It calls itself for the statement behind
    // THEN, with the same context, so that statement counts as standing where its IF stands.
    void CheckStatement(Stmt& stmt, const Context& ctx, const std::map<std::string, int>& labels)
    {
        const Procedure& proc = p_.procedures[ctx.procedure];
        switch (stmt.kind) {
        case StmtKind::Declare:
            CheckDeclaration(*stmt.declaration, ctx);
            return;
        case StmtKind::Assign: {
            // The target is resolved first because its type decides what the value must be. If it
            // is refused the value is not looked at, since there is nothing to compare it with.
            const ValueType target = Resolve(*stmt.target, ctx);
            if (target == ValueType::None)
                return;
            RequireWritable(*stmt.target, "assignment");
            if (target == ValueType::IntArray) {
                Error(stmt.line, rule::kTypeMismatch, "assignment to integer array " + stmt.target->spelling + " as a whole");
                return;
            }
            if (target == ValueType::BoolArray) {
                RequireSliceOrLiteral(*stmt.target, "the assignment");
                // The target's length becomes the one demanded of the value: for A[7..0] a slice
                // B[3..0] is refused. If the target's length is unknown, the value's length is not
                // compared.
                RequireArray(*stmt.value, ctx, "the value assigned to " + stmt.target->spelling, StaticLength(*stmt.target));
            } else {
                Require(*stmt.value, target, ctx, "the value assigned to " + stmt.target->spelling);
            }
            return;
        }
        case StmtKind::If:
            Require(*stmt.value, ValueType::Bool, ctx, "the IF condition");
            CheckStatement(*stmt.then, ctx, labels);
            return;
        case StmtKind::For: {
            const ValueType t = Resolve(*stmt.target, ctx);
            // The type test alone would let through an element of an integer array, which is also
            // of type Int, so the kind is tested too.
            if (t != ValueType::None && (t != ValueType::Int || stmt.target->kind != ExprKind::Variable))
                Error(stmt.line, rule::kTypeMismatch, "the FOR variable " + stmt.target->spelling + " must be an integer variable");
            Require(*stmt.first, ValueType::Int, ctx, "the FOR start");
            Require(*stmt.second, ValueType::Int, ctx, "the FOR end");
            if (stmt.third)
                Require(*stmt.third, ValueType::Int, ctx, "the FOR step");
            return;
        }
        case StmtKind::Next:
        case StmtKind::EndProc:
        case StmtKind::Frequency:
            if (stmt.first)
                Require(*stmt.first, ValueType::Int, ctx, "the frequency");
            return;
        case StmtKind::Goto: {
            // The map holds labels of this procedure alone, which keeps a GOTO from leaving it.
            // The symbol table is consulted afterwards just to tell a label of another procedure
            // from one that exists nowhere.
            const auto label = labels.find(stmt.name);
            if (label != labels.end()) {
                stmt.jump = label->second;
                return;
            }
            const Symbol* symbol = Find(stmt.name);
            Error(stmt.line, rule::kUndefinedLabel,
                  "GOTO " + stmt.spelling + ": " +
                      (symbol && symbol->kind == Symbol::Kind::Label ? "a label of " + symbol->where + ", not of this procedure"
                                                                       : std::string("no such label in ") + ctx.where));
            return;
        }
        case StmtKind::Call: {
            const Symbol* symbol = Find(stmt.name);
            if (!symbol || symbol->kind != Symbol::Kind::Procedure) {
                Error(stmt.line, rule::kUndefinedProcedure, "CALL " + stmt.spelling + ": no such procedure");
                return;
            }
            stmt.procedure = symbol->index;
            // This holds for a procedure that calls itself too: it must list its own name, which
            // ResolveUses allows.
            if (!UsesNames(proc, stmt.name))
                Error(stmt.line, rule::kUsesList, ctx.where + " calls " + stmt.spelling + ", which its USES list does not name");
            return;
        }
        case StmtKind::Exit:
            Require(*stmt.value, ValueType::Int, ctx, "the EXIT code");
            return;
        case StmtKind::Print:
            for (PrintItem& item : stmt.items) {
                if (!item.expr)
                    continue;
                // An item without an expression is a string and needs no check. This is the one
                // place that passes allowChr, so CHR$ is refused in other statements.
                const ValueType t = Resolve(*item.expr, ctx, true);
                if (t != ValueType::None && !IsInt(t))
                    Error(item.expr->line, rule::kTypeMismatch, "PRINT takes strings and integers, not " + std::string(TypeName(t)));
            }
            return;
        case StmtKind::Export:
            if (stmt.items.size() > 1)
                Error(stmt.line, rule::kExportOneValue,
                      "EXPORT \"" + stmt.name + "\" with " + std::to_string(stmt.items.size()) +
                          " values; players in the field take one");
            for (PrintItem& item : stmt.items) {
                const ValueType t = Resolve(*item.expr, ctx);
                if (t != ValueType::None && !IsInt(t))
                    Error(item.expr->line, rule::kExportInteger,
                          "EXPORT \"" + stmt.name + "\" takes integer expressions, not " + TypeName(t) + " " + item.expr->spelling);
            }
            return;
        case StmtKind::Wait:
            if (stmt.first)
                Require(*stmt.first, ValueType::Int, ctx, "the WAIT cycle count");
            if (stmt.second)
                Require(*stmt.second, ValueType::Int, ctx, "the WAIT time");
            for (TapState state : stmt.states)
                RequireStable(state, stmt.line, "WAIT");
            return;
        case StmtKind::IrScan:
        case StmtKind::DrScan: {
            const char* word = stmt.kind == StmtKind::IrScan ? "IRSCAN" : "DRSCAN";
            Require(*stmt.first, ValueType::Int, ctx, std::string("the ") + word + " length");
            // With a constant length the data, CAPTURE and COMPARE arrays are measured against it.
            // With a length such as N there is no value, and RequireArray checks their type and
            // form without a count.
            const auto length = ConstantValue(*stmt.first);
            if (length && *length <= 0)
                Error(stmt.line, rule::kScanLength, std::string(word) + " of " + std::to_string(*length) + " bits");
            RequireArray(*stmt.value, ctx, std::string("the ") + word + " data", length);
            if (stmt.target) {
                RequireArray(*stmt.target, ctx, std::string("the ") + word + " CAPTURE array", length);
                // RequireArray takes literals, which suit the data that is sent but cannot receive
                // any, so CAPTURE needs this test of its own.
                if (stmt.target->kind == ExprKind::BoolArrayLiteral)
                    Error(stmt.line, rule::kSyntax, "CAPTURE into a literal");
                RequireWritable(*stmt.target, "CAPTURE");
            }
            // The presence of the COMPARE data decides for all three parts: mask and result are
            // used without a test of their own, so the parser must set them together.
            if (stmt.second) {
                RequireArray(*stmt.second, ctx, std::string("the ") + word + " COMPARE data", length);
                RequireArray(*stmt.third, ctx, std::string("the ") + word + " COMPARE mask", length);
                Require(*stmt.result, ValueType::Bool, ctx, "the COMPARE result");
                RequireWritable(*stmt.result, "COMPARE result");
                // An element of a Boolean array has the type Bool and passes Require, so the
                // narrower rule is tested by kind. An unresolved name is left out, having been
                // reported.
                if (stmt.result->kind == ExprKind::Element && stmt.result->variable >= 0)
                    Error(stmt.line, rule::kCompareResult,
                          "COMPARE result " + stmt.result->spelling +
                              " is an array element; players in the field take a Boolean variable only");
            }
            return;
        }
        case StmtKind::IrStop:
        case StmtKind::DrStop:
            RequireStable(stmt.states[0], stmt.line, stmt.kind == StmtKind::IrStop ? "IRSTOP" : "DRSTOP");
            return;
        case StmtKind::State:
            // The last state of the list is where the statement comes to rest, and it alone must
            // be stable; the states on the way there may be others. WAIT, in contrast, has all of
            // its states tested.
            RequireStable(stmt.states.back(), stmt.line, "STATE");
            return;
        case StmtKind::PreIr:
        case StmtKind::PostIr:
        case StmtKind::PreDr:
        case StmtKind::PostDr: {
            Require(*stmt.first, ValueType::Int, ctx, "the padding length");
            const auto length = ConstantValue(*stmt.first);
            // A padding of 0 bits is allowed, unlike a scan of 0 bits. The data is optional and is
            // measured against the length when it is given.
            if (length && *length < 0)
                Error(stmt.line, rule::kScanLength, "padding of " + std::to_string(*length) + " bits");
            if (stmt.value)
                RequireArray(*stmt.value, ctx, "the padding data", length);
            return;
        }
        }
    }

    void RequireStable(TapState state, int line, const char* statement)
    {
        if (!IsStableState(state))
            Error(line, rule::kSyntax,
                  std::string(statement) + " names " + TapStateName(state) + "; it takes a stable state (RESET, IDLE, DRPAUSE, IRPAUSE)");
    }

    Program& p_;
    Problems& problems_;
    // Holds one table for the whole program, so two procedures cannot each have a variable or
    // label of the same name.
    std::map<std::string, Symbol> symbols_;
    const Expr* roundedUp_ = nullptr;  // the LOG2 or SQRT that the CEIL being checked rounds up
    // Grows as RegisterVariable accepts sizes, constant arrays included, and is the running total
    // held against bound::kArrayBits.
    std::uint64_t arrayBits_ = 0;  // of the arrays declared so far
    // Back at 0 whenever a statement's expression is finished, so each expression has the full
    // depth of bound::kNesting to itself.
    int resolveDepth_ = 0;
};

}  // namespace

// Run it once on a freshly parsed program: variables, slots, loop numbers and action infos are
// added to what the program holds, and a second run would add them again. After a false result the
// program is only partly resolved.
bool CheckProgram(Program& program, Problems& problems) { return Checker(program, problems).Run(); }

}  // namespace stapl
