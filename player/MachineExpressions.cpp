// Integer and Boolean expressions as 32-bit two's complement integers (Booleans as 0 and 1), and
// the bits of Boolean array expressions.
#include <climits>

#include "Machine.h"
#include "Rules.h"

namespace stapl {

namespace {

// Range check for results worked out in 64 bits. Operands that fit in 32 bits cannot overflow
// there, even multiplied, so the exact value can be tested and shown: 2147483647 + 1 arrives as
// 2147483648 and faults.
std::int64_t Checked(std::int64_t value, const Expr& e)
{
    if (value < INT32_MIN || value > INT32_MAX)
        throw Fault{e.line, rule::kIntegerOverflow,
                    "integer overflow: " + std::to_string(value) + " from operator " + e.spelling + " beyond 32 bits"};
    return value;
}

// Counts the shifts until nothing is left: 8 passes through 8, 4, 2, 1 and gives 3. Zero and
// negative values give -1, which is why callers reject them first.
std::int64_t FloorLog2(std::int64_t v)
{
    std::int64_t bits = -1;
    for (; v > 0; v >>= 1)
        ++bits;
    return bits;
}

// Steps r up while the next square still fits: 10 allows 1, 4 and 9 but not 16, so the result is
// 3. The largest 32-bit value ends at 46340, which bounds the loop.
std::int64_t FloorSqrt(std::int64_t v)
{
    std::int64_t r = 0;
    while ((r + 1) * (r + 1) <= v)
        ++r;
    return r;
}

}  // namespace

// Evaluates a subscript and tests it in 64 bits before narrowing, so a negative index faults
// instead of wrapping to a large one.
std::uint32_t Machine::Index(const Expr& index, const Variable& v)
{
    const std::int64_t i = Eval(index);
    if (i < 0 || i >= v.length)
        throw Fault{index.line, rule::kIndexOutOfBounds,
                    "index " + std::to_string(i) + " outside " + v.spelling + "[" + std::to_string(v.length) + "]"};
    return static_cast<std::uint32_t>(i);
}

// Walks the expression tree recursively. Scalars live in scalars_ by slot; array elements come
// from the program when the array is constant and from arrays_ when it can be written.
std::int64_t Machine::Eval(const Expr& e)
{
    switch (e.kind) {
    case ExprKind::Number:
        return e.number;
    case ExprKind::Variable:
        return scalars_[program_.variables[e.variable].slot];
    case ExprKind::Element: {
        const Variable& v = program_.variables[e.variable];
        const std::uint32_t i = Index(*e.a, v);
        if (v.boolean)
            return (v.constant ? *v.constantBits : arrays_[v.slot].bits).Get(i);
        return v.constant ? (*v.constantInts)[i] : arrays_[v.slot].ints[i];
    }
    case ExprKind::Unary: {
        const std::int64_t a = Eval(*e.a);
        switch (e.op) {
        // The negation happens in 64 bits, so -(-2147483648) becomes 2147483648 and is caught as
        // an overflow.
        case Op::Neg: return Checked(-a, e);
        case Op::Not: return a == 0;
        default: return ~static_cast<std::int32_t>(a);
        }
    }
    case ExprKind::Binary:
        return EvalBinary(e);
    case ExprKind::Function:
        return EvalFunction(e);
    default:
        throw Fault{e.line, rule::kTypeMismatch, "array " + e.spelling + " where a value is needed"};
    }
}

std::int64_t Machine::EvalBinary(const Expr& e)
{
    // The logical operators are settled before both sides are evaluated. A right side that would
    // divide by zero does not fault when the left side already decides the result.
    if (e.op == Op::LogAnd)
        return Eval(*e.a) != 0 && Eval(*e.b) != 0;
    if (e.op == Op::LogOr)
        return Eval(*e.a) != 0 || Eval(*e.b) != 0;
    const std::int64_t a = Eval(*e.a);
    const std::int64_t b = Eval(*e.b);
    switch (e.op) {
    case Op::Add: return Checked(a + b, e);
    case Op::Sub: return Checked(a - b, e);
    case Op::Mul: return Checked(a * b, e);
    case Op::Div:
    case Op::Mod:
        if (b == 0)
            throw Fault{e.line, rule::kDivisionByZero, "division by zero in " + std::to_string(a) + " " + e.spelling + " 0"};
        // Division truncates toward zero and the remainder follows the dividend: -7 / 2 is -3 and
        // -7 % 2 is -1. The one quotient beyond 32 bits, -2147483648 / -1, faults in Checked.
        return Checked(e.op == Op::Div ? a / b : a % b, e);
    case Op::Shl:
    case Op::Shr:
        // Shifting a 32-bit value by 32 or more is undefined in C++, so the count is tested before
        // either shift.
        if (b < 0 || b > 31)
            throw Fault{e.line, rule::kBadValue, "shift by " + std::to_string(b) + " bits, outside 0 to 31"};
        // Bits pushed out at the top are dropped without an overflow fault, unlike in
        // multiplication: 1 shifted by 31 gives -2147483648. The unsigned type keeps the shift of
        // a negative value defined.
        if (e.op == Op::Shl)
            return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) << b);
        // Shifting the signed value keeps its sign: -8 shifted by 1 is -4.
        return static_cast<std::int32_t>(a) >> b;
    case Op::BitAnd: return static_cast<std::int32_t>(a & b);
    case Op::BitOr: return static_cast<std::int32_t>(a | b);
    case Op::BitXor: return static_cast<std::int32_t>(a ^ b);
    case Op::Eq: return a == b;
    case Op::Ne: return a != b;
    case Op::Lt: return a < b;
    case Op::Le: return a <= b;
    case Op::Gt: return a > b;
    case Op::Ge: return a >= b;
    default: return 0;
    }
}

std::int64_t Machine::EvalFunction(const Expr& e)
{
    if (e.op == Op::Ceil) {
        // CEIL takes the argument of the LOG2 or SQRT inside it and rounds up itself. Evaluating
        // the inner function would fault for a LOG2 that is not exact and lose the remainder of a
        // SQRT.
        const std::int64_t v = Eval(*e.a->a);
        if (v <= 0 && e.a->op == Op::Log2)
            throw Fault{e.line, rule::kBadValue, "LOG2 of " + std::to_string(v)};
        if (v < 0)
            throw Fault{e.line, rule::kBadValue, "SQRT of " + std::to_string(v)};
        const std::int64_t low = e.a->op == Op::Log2 ? FloorLog2(v) : FloorSqrt(v);
        // The rounded-down result is tested by undoing it: for LOG2 of 5, low is 2 and 1 << 2 is
        // 4, not 5, so the answer is 3. SQRT of 16 gives 4 * 4 and stays 4.
        const bool exact = e.a->op == Op::Log2 ? (std::int64_t{1} << low) == v : low * low == v;
        return exact ? low : low + 1;
    }
    const std::int64_t v = Eval(*e.a);
    switch (e.op) {
    case Op::Abs: return Checked(v < 0 ? -v : v, e);
    case Op::Log2:
        if (v <= 0)
            throw Fault{e.line, rule::kBadValue, "LOG2 of " + std::to_string(v)};
        // Clearing the lowest set bit leaves zero only for a power of two: 8 & 7 is 0, while 6 & 5
        // is 4.
        if ((v & (v - 1)) != 0)
            throw Fault{e.line, rule::kLog2Exact,
                        "LOG2 of " + std::to_string(v) + ", which is no power of two: players in the field round it up"};
        return FloorLog2(v);
    case Op::Sqrt:
        if (v < 0)
            throw Fault{e.line, rule::kBadValue, "SQRT of " + std::to_string(v)};
        return FloorSqrt(v);
    default: return v;  // CHR$
    }
}

// Returns a view into the literal or the array, not a copy, so a later write to the array shows
// through it.
BitsRef Machine::Bits(const Expr& e)
{
    if (e.kind == ExprKind::BoolArrayLiteral)
        return {e.literal->Words(), 0, e.literal->size()};
    const Variable& v = program_.variables[e.variable];
    const BitVector& bits = v.constant ? *v.constantBits : arrays_[v.slot].bits;
    return Span(e, v, bits.Words());
}

// Serves both the const and the writable view. Both ends of a slice pass Index, so the span stays
// inside the variable. The slice [7..4] gives start 4 and length 4, with the element at index 4 as
// bit 0.
template <typename Word>
BitsSpan<Word> Machine::Span(const Expr& e, const Variable& v, Word* words)
{
    if (e.kind == ExprKind::Variable)
        return {words, 0, v.length};
    const std::uint32_t first = Index(*e.a, v);
    const std::uint32_t second = Index(*e.b, v);
    if (first < second)
        throw Fault{e.line, rule::kSliceOrder,
                    "slice " + e.spelling + "[" + std::to_string(first) + ".." + std::to_string(second) +
                        "] runs upwards; players in the field read a slice from its high index down"};
    return {words, second, first - second + 1};
}

BitsRef Machine::BitsFor(const Expr& e, std::uint32_t n)
{
    BitsRef bits = Bits(e);
    // Only a literal is adjusted to n. An array or slice keeps its own length, so callers still
    // have to compare the lengths.
    if (e.kind == ExprKind::BoolArrayLiteral && LiteralFits(e, n))
        bits.length = n;
    return bits;
}

// The target must not be a constant array: the constructor sizes no store for those.
MutableBitsRef Machine::WritableBits(const Expr& e)
{
    const Variable& v = program_.variables[e.variable];
    return Span(e, v, arrays_[v.slot].bits.Words());
}

void Machine::Gather(const BitsRef& source, std::vector<std::uint64_t>& target, std::uint32_t at)
{
    // Computed in size_t so that at plus the length cannot wrap. With at 60 and 10 bits this gives
    // 133 / 64 + 1 = 3 words, one more than the bits occupy.
    const std::size_t words = (static_cast<std::size_t>(at) + source.length + 63) / 64 + 1;
    // The buffer only grows, so it is reused from scan to scan. Bits outside the copied range may
    // be left from earlier use, and readers must limit themselves to the length they gathered.
    if (target.size() < words)
        target.resize(words);
    CopyBits(source.words, source.start, target.data(), at, source.length);
}

// The reverse of Gather: the target's length decides how many bits are copied, so the source must
// hold that many from position at.
void Machine::Scatter(const std::uint64_t* source, std::uint32_t at, const MutableBitsRef& target)
{
    CopyBits(source, at, target.words, target.start, target.length);
}

// Stores into a scalar or one array element. For an element the subscript is evaluated here, after
// the caller has worked out the value; any nonzero value sets a Boolean element to 1.
void Machine::AssignScalar(const Expr& target, std::int64_t value)
{
    const Variable& v = program_.variables[target.variable];
    if (target.kind == ExprKind::Variable) {
        scalars_[v.slot] = static_cast<std::int32_t>(value);
        return;
    }
    const std::uint32_t i = Index(*target.a, v);
    if (v.boolean)
        arrays_[v.slot].bits.Set(i, value != 0);
    else
        arrays_[v.slot].ints[i] = static_cast<std::int32_t>(value);
}

}  // namespace stapl
