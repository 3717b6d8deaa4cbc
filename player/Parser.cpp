// Statement syntax: one parser per statement kind, over the token list. A fault of syntax skips to
// the next ";" so that one load reports as many faults as it can.
#include <algorithm>
#include <cctype>
#include <set>

#include "Bounds.h"
#include "Lexer.h"
#include "ProgramData.h"
#include "Rules.h"

namespace stapl {

namespace {

// The one way a parsing method gives up: it is thrown where the fault is found and caught by the
// statement loops in Run, Data and ParseProcedure, which turn it into an entry in problems_. The
// rule pointer is not owned; the throws here pass constants from the rule namespace, which outlive
// the exception.
struct SyntaxError {
    int line;
    const char* rule;
    std::string message;
};

// Words that Statement recognises in order to refuse them by name. Without this set they would
// fall through to the assignment branch, and "PUSH 1;" would be reported as a missing '='.
const std::set<std::string>& ProcedureKeywords()
{
    static const std::set<std::string> words = {"TRST", "PUSH", "POP", "VECTOR", "VMAP"};
    return words;
}

// Recursive descent over the token list with a single cursor, at_. Run loops over the top-level
// statements; Data and ParseProcedure take over the cursor until their end keyword; Statement
// handles a procedure's statements and calls Expression for the operands. Parsed items are moved
// into program_ once their closing ";" has been read, so a faulty item is reported but not stored.
// CRC is the exception, as its position is recorded first.
class Parser {
public:
    // Keeps references only, so the tokens, program and problem list must outlive the parser. The
    // tokens must not be empty and must finish with an End token: the loops stop on that kind, and
    // Peek and Next rely on there being a last token.
    Parser(const std::vector<Token>& tokens, Program& program, Problems& problems)
        : tokens_(tokens), program_(program), problems_(problems)
    {
    }

    // Parses the whole token list and returns true only if the problem list is empty at the end,
    // so entries already in it on entry also give false. After a fault the loop carries on with
    // later statements, which means program_ may be partly filled when the result is false.
    bool Run()
    {
        // The order NOTE, then ACTION, then DATA and PROCEDURE is kept as a state that only moves
        // forward. It is advanced before the statement is parsed, so an ACTION with a syntax fault
        // still closes the NOTE section.
        enum class Section { Notes, Actions, Blocks } section = Section::Notes;
        while (Peek().kind != TokenKind::End) {
            const std::size_t start = at_;
            try {
                const Token& first = Peek();
                // Labels are read first although none is allowed here, so that a label before a
                // top-level statement gets its own message instead of a puzzling one about the ":"
                // after a name.
                std::vector<Label> labels = Labels();
                const Token& keyword = Peek();
                if (keyword.kind != TokenKind::Name)
                    throw SyntaxError{keyword.line, rule::kSyntax, "expected a statement, found '" + Describe(keyword) + "'"};
                if (!labels.empty())
                    throw SyntaxError{first.line, rule::kProgramOrder,
                                      "label " + labels[0].spelling + " outside a procedure"};
                // crcOffset doubles as the "CRC seen" flag, with npos meaning not yet. The test
                // comes before the keyword dispatch, so a second CRC statement is refused here as
                // well.
                if (program_.crcOffset != std::string::npos)
                    throw SyntaxError{keyword.line, rule::kCrc, "statement after the CRC statement: " + keyword.spelling};
                if (keyword.text == "NOTE") {
                    if (section != Section::Notes)
                        throw SyntaxError{keyword.line, rule::kProgramOrder, "NOTE after the first ACTION, DATA or PROCEDURE"};
                    Note();
                } else if (keyword.text == "ACTION") {
                    if (section == Section::Blocks)
                        throw SyntaxError{keyword.line, rule::kProgramOrder, "ACTION after the first DATA or PROCEDURE block"};
                    section = Section::Actions;
                    ParseAction();
                } else if (keyword.text == "DATA") {
                    section = Section::Blocks;
                    Data();
                } else if (keyword.text == "PROCEDURE") {
                    section = Section::Blocks;
                    ParseProcedure();
                } else if (keyword.text == "CRC") {
                    Crc();
                } else {
                    throw SyntaxError{keyword.line, rule::kProgramOrder,
                                      keyword.spelling + " statement outside a PROCEDURE or DATA block"};
                }
            } catch (const SyntaxError& e) {
                problems_.Add(e.line, e.rule, e.message);
                // Guarantees progress. When the fault is thrown before any token was consumed, at_
                // still equals start, and the same token could be met again without end; moving at
                // least one past start rules that out. If parsing got further, its position is
                // kept.
                at_ = std::max(at_, start + 1);
                SkipStatement();
            }
        }
        // Reported only when nothing else was. An earlier fault can itself hide the CRC statement:
        // with a missing ENDPROC, for instance, CRC is read as a statement inside the procedure,
        // and a second message about its absence would mislead.
        if (program_.crcOffset == std::string::npos && problems_.Empty())
            problems_.Add(Peek().line, rule::kCrc, "no CRC statement at the end of the program");
        return problems_.Empty();
    }

private:
    // One level of nesting, refused beyond the bound before the parser goes deeper.
    class Nest {
    public:
        explicit Nest(Parser& parser) : parser_(parser)
        {
            if (++parser_.depth_ > bound::kNesting) {
                // A constructor that throws never has its destructor run, so the increment must be
                // undone here. Otherwise depth_ would stay one too high for the rest of the load,
                // and later statements would reach the bound early.
                --parser_.depth_;
                throw SyntaxError{parser_.Peek().line, rule::kBound,
                                  "nested more than " + std::to_string(bound::kNesting) + " deep"};
            }
        }
        ~Nest() { --parser_.depth_; }
        Nest(const Nest&) = delete;
        Nest& operator=(const Nest&) = delete;

    private:
        Parser& parser_;
    };

    // A node over its operands: its tree may not be higher than the nesting bound.
    static void Grow(Expr& e)
    {
        e.height = 1 + std::max(e.a ? e.a->height : 0, e.b ? e.b->height : 0);
        if (e.height > bound::kNesting)
            throw SyntaxError{e.line, rule::kBound,
                              "expression nested more than " + std::to_string(bound::kNesting) + " deep"};
    }

    // Looking past the end yields the last token, so callers can look ahead without a range check.
    const Token& Peek(std::size_t ahead = 0) const
    {
        const std::size_t i = at_ + ahead;
        return i < tokens_.size() ? tokens_[i] : tokens_.back();
    }
    // Returns the current token and moves on, but never past the last one: at the end it keeps
    // returning the End token. The reference points into the token list, not at the cursor, so it
    // stays valid after further calls; many methods hold on to one for later messages.
    const Token& Next()
    {
        const Token& token = Peek();
        if (at_ < tokens_.size() - 1)
            ++at_;
        return token;
    }
    // Text of a token as shown in messages. Digit literals are cut to 20 characters because array
    // data can be very long. Names use spelling, while comparisons elsewhere use text.
    static std::string Describe(const Token& token)
    {
        switch (token.kind) {
        case TokenKind::End: return "end of file";
        case TokenKind::String: return "\"" + token.text + "\"";
        case TokenKind::Hex: return "$" + token.text.substr(0, 20);
        case TokenKind::Binary: return "#" + token.text.substr(0, 20);
        case TokenKind::Compressed: return "@" + token.text.substr(0, 20);
        case TokenKind::Name: return token.spelling;
        default: return token.text;
        }
    }
    bool IsPunct(const char* text, std::size_t ahead = 0) const
    {
        const Token& token = Peek(ahead);
        return token.kind == TokenKind::Punct && token.text == text;
    }
    // Keywords have no token kind of their own; they are Name tokens recognised by their text.
    // Whether a word is a keyword therefore depends on where the parser asks.
    bool IsWord(const char* text, std::size_t ahead = 0) const
    {
        const Token& token = Peek(ahead);
        return token.kind == TokenKind::Name && token.text == text;
    }
    void Expect(const char* punct, const char* where)
    {
        if (!IsPunct(punct))
            throw SyntaxError{Peek().line, rule::kSyntax,
                              std::string("expected '") + punct + "' " + where + ", found '" + Describe(Peek()) + "'"};
        Next();
    }
    void ExpectWord(const char* word, const char* where)
    {
        if (!IsWord(word))
            throw SyntaxError{Peek().line, rule::kSyntax,
                              std::string("expected ") + word + " " + where + ", found '" + Describe(Peek()) + "'"};
        Next();
    }
    // Does the work of Expect for ";", but names the statement in the message. It runs before a
    // statement is stored, so trailing tokens make the whole statement a fault.
    void End(const char* statement)
    {
        if (!IsPunct(";"))
            throw SyntaxError{Peek().line, rule::kSyntax,
                              std::string("expected ';' to end the ") + statement + " statement, found '" +
                                  Describe(Peek()) + "'"};
        Next();
    }
    // Accepts any Name token, and so does not refuse a word that is a keyword elsewhere.
    const Token& Name(const char* what)
    {
        if (Peek().kind != TokenKind::Name)
            throw SyntaxError{Peek().line, rule::kSyntax,
                              std::string("expected ") + what + ", found '" + Describe(Peek()) + "'"};
        return Next();
    }
    std::string StringLiteral(const char* what)
    {
        if (Peek().kind != TokenKind::String)
            throw SyntaxError{Peek().line, rule::kSyntax,
                              std::string("expected ") + what + " string, found '" + Describe(Peek()) + "'"};
        return Next().text;
    }
    // Recovery after a fault: moves to just behind the next ";" or stops at End. It goes by tokens
    // alone and does not know about blocks, so the loop that caught the fault resumes in its own
    // block.
    void SkipStatement()
    {
        while (Peek().kind != TokenKind::End && !IsPunct(";"))
            Next();
        if (IsPunct(";"))
            Next();
    }

    std::vector<Label> Labels()
    {
        std::vector<Label> labels;
        // Two tokens are needed to tell a label from the first word of a statement: a name counts
        // as a label only if ":" follows. The loop lets several labels stand before one statement,
        // so "A: B: x = 1;" yields A and B and leaves the cursor at x.
        while (Peek().kind == TokenKind::Name && IsPunct(":", 1)) {
            const Token& name = Next();
            Next();
            labels.push_back({name.text, name.spelling, name.line});
        }
        return labels;
    }

    void Note()
    {
        Next();
        std::string key = StringLiteral("a NOTE key");
        std::string text = StringLiteral("a NOTE text");
        End("NOTE");
        program_.notes.emplace_back(std::move(key), std::move(text));
    }

    void ParseAction()
    {
        const Token& keyword = Next();
        const Token& name = Name("an action name");
        Action action;
        action.line = keyword.line;
        action.info.name = name.spelling;
        if (Peek().kind == TokenKind::String)
            action.info.description = Next().text;
        Expect("=", "after the action name");
        while (true) {
            const Token& step = Name("a procedure name");
            // Required is the default; a following OPTIONAL or RECOMMENDED changes it before the
            // step is stored.
            ActionStepRef ref{step.text, step.spelling, step.line, ActionStep::Kind::Required, -1};
            if (IsWord("OPTIONAL")) {
                Next();
                ref.kind = ActionStep::Kind::Optional;
            } else if (IsWord("RECOMMENDED")) {
                Next();
                ref.kind = ActionStep::Kind::Recommended;
            }
            // Each step goes into two lists in the same order: info.steps holds the spelling and
            // kind, while action.steps also holds the name's text and line. This push must come
            // first, since ref is moved away by the next one.
            action.info.steps.push_back({step.spelling, ref.kind});
            action.steps.push_back(std::move(ref));
            if (!IsPunct(","))
                break;
            Next();
        }
        End("ACTION");
        program_.actions.push_back(std::move(action));
    }

    void Crc()
    {
        const Token& keyword = Next();
        // Recorded before the value is checked, so that a CRC statement with a missing or bad
        // value still counts as seen and whatever follows it is reported as being after the CRC.
        program_.crcOffset = keyword.offset;
        program_.crcLine = keyword.line;
        if (Peek().kind != TokenKind::Hex)
            throw SyntaxError{keyword.line, rule::kCrc, "CRC statement without its value"};
        program_.crcDigits = Next().text;
        End("CRC");
    }

    void Data()
    {
        const Token& keyword = Next();
        const Token& name = Name("a data block name");
        End("DATA");
        DataBlock block;
        block.name = name.text;
        block.spelling = name.spelling;
        block.line = keyword.line;
        while (true) {
            // This test stands outside the inner try on purpose: the exception must leave the
            // method and reach Run. Caught below, it would be raised again on the next pass
            // without end, because the cursor cannot move beyond the End token. The unfinished
            // block is not added to program_.
            if (Peek().kind == TokenKind::End)
                throw SyntaxError{keyword.line, rule::kSyntax, "DATA " + name.spelling + " without ENDDATA"};
            const std::size_t start = at_;
            try {
                std::vector<Label> labels = Labels();
                if (!labels.empty())
                    throw SyntaxError{labels[0].line, rule::kBlockContents,
                                      "label " + labels[0].spelling + " in DATA " + name.spelling};
                if (IsWord("ENDDATA")) {
                    Next();
                    End("ENDDATA");
                    break;
                }
                if (!IsWord("BOOLEAN") && !IsWord("INTEGER"))
                    throw SyntaxError{Peek().line, rule::kBlockContents,
                                      "DATA " + name.spelling + " holds only declarations, found '" + Describe(Peek()) + "'"};
                Stmt stmt;
                stmt.kind = StmtKind::Declare;
                stmt.line = Peek().line;
                // ParseDeclaration takes the type word as read without checking it, which is why
                // BOOLEAN or INTEGER is tested first. It also consumes the closing ";".
                stmt.declaration = ParseDeclaration();
                block.declarations.push_back(std::move(stmt));
            } catch (const SyntaxError& e) {
                problems_.Add(e.line, e.rule, e.message);
                at_ = std::max(at_, start + 1);
                SkipStatement();
            }
        }
        program_.dataBlocks.push_back(std::move(block));
    }

    void ParseProcedure()
    {
        const Token& keyword = Next();
        const Token& name = Name("a procedure name");
        Procedure procedure;
        procedure.name = name.text;
        procedure.spelling = name.spelling;
        procedure.line = keyword.line;
        if (IsWord("USES")) {
            Next();
            while (true) {
                const Token& used = Name("a procedure or data block name after USES");
                // Uses are stored as plain names with their line; nothing here checks that such a
                // block exists, so a procedure may name one that appears later in the program.
                procedure.uses.push_back({used.text, used.spelling, used.line});
                if (!IsPunct(","))
                    break;
                Next();
            }
        }
        End("PROCEDURE");
        while (true) {
            // As in Data, the end of the tokens must be reported from outside the inner try, or
            // the loop would never finish. The procedure is then dropped as a whole.
            if (Peek().kind == TokenKind::End)
                throw SyntaxError{keyword.line, rule::kSyntax, "PROCEDURE " + name.spelling + " without ENDPROC"};
            const std::size_t start = at_;
            try {
                Stmt stmt;
                // Taken before the labels are read, so a labelled statement carries the line of
                // its first label.
                stmt.line = Peek().line;
                stmt.labels = Labels();
                if (IsWord("ENDPROC")) {
                    Next();
                    End("ENDPROC");
                    // ENDPROC is stored as a real last statement, so labels written in front of it
                    // have a statement to belong to and a completed body is never empty.
                    stmt.kind = StmtKind::EndProc;
                    procedure.body.push_back(std::move(stmt));
                    break;
                }
                Statement(stmt, false);
                // Reached only when the statement parsed to its end. A faulty one is left out of
                // the body together with its labels, while the following statements are still
                // parsed and checked.
                procedure.body.push_back(std::move(stmt));
            } catch (const SyntaxError& e) {
                problems_.Add(e.line, e.rule, e.message);
                at_ = std::max(at_, start + 1);
                SkipStatement();
            }
        }
        program_.procedures.push_back(std::move(procedure));
    }

    // Parses from the type word through the ";". The caller must have seen BOOLEAN or INTEGER at
    // the cursor, since any other word would be taken as INTEGER. The initialiser takes one of
    // three forms: raw digits, a list for an array, or a single value.
    std::unique_ptr<Declaration> ParseDeclaration()
    {
        auto d = std::make_unique<Declaration>();
        const Token& type = Next();
        d->boolean = type.text == "BOOLEAN";
        const Token& name = Name("a variable name");
        d->name = name.text;
        d->spelling = name.spelling;
        d->line = type.line;
        if (IsPunct("[")) {
            Next();
            d->array = true;
            d->size = Expression();
            Expect("]", "after the array size");
        }
        if (IsPunct("=")) {
            Next();
            const Token& first = Peek();
            d->digitsLine = first.line;
            // Digit tokens are caught before Expression could read them as literals, and their
            // text is kept undecoded in digits. "BOOLEAN a[8] = $FF;" thus gives Init::Hex with
            // digits "FF". They must be the whole initialiser, because End follows directly.
            if (first.kind == TokenKind::Hex || first.kind == TokenKind::Binary || first.kind == TokenKind::Compressed) {
                if (!d->array || !d->boolean)
                    throw SyntaxError{first.line, rule::kTypeMismatch,
                                      Describe(first) + " initialises only a Boolean array, not " + d->spelling};
                d->init = first.kind == TokenKind::Hex      ? Declaration::Init::Hex
                          : first.kind == TokenKind::Binary ? Declaration::Init::Binary
                                                            : Declaration::Init::Compressed;
                d->digits = Next().text;
            } else if (d->array) {
                // An array without raw digits takes one or more expressions: "INTEGER a[3] = 1, 2,
                // 3;" gives a list of three. The number is not compared with the size here, as the
                // size is itself an unevaluated expression.
                d->init = Declaration::Init::List;
                d->list.push_back(Expression());
                while (IsPunct(",")) {
                    Next();
                    d->list.push_back(Expression());
                }
            } else {
                d->init = Declaration::Init::Value;
                d->value = Expression();
            }
        }
        End(d->boolean ? "BOOLEAN" : "INTEGER");
        return d;
    }

    // One statement of a procedure; nested is set for the statement of an IF.
    void Statement(Stmt& stmt, bool nested)
    {
        // Counts the nesting of IF ... THEN IF ..., and adds to the same depth as the expressions
        // inside the statement, so the bound covers both together.
        const Nest nest(*this);
        const Token& keyword = Peek();
        if (keyword.kind != TokenKind::Name)
            throw SyntaxError{keyword.line, rule::kSyntax, "expected a statement, found '" + Describe(keyword) + "'"};
        // The order of the branches matters: an assignment starts with any name, so it can only be
        // the last case, after all the words with a meaning of their own. The reference stays
        // valid while tokens are consumed, because it refers to the token list.
        const std::string& word = keyword.text;
        if (word == "BOOLEAN" || word == "INTEGER") {
            if (nested)
                throw SyntaxError{keyword.line, rule::kSyntax, "a declaration cannot follow THEN"};
            stmt.kind = StmtKind::Declare;
            stmt.declaration = ParseDeclaration();
        } else if (word == "IF") {
            Next();
            stmt.kind = StmtKind::If;
            stmt.value = Expression();
            ExpectWord("THEN", "after the IF condition");
            stmt.then = std::make_unique<Stmt>();
            // Statement does not set the line, and ParseProcedure does so only for the outer
            // statement, so it has to be filled in here.
            stmt.then->line = Peek().line;
            // The inner statement reads the closing ";", so IF has no End call of its own. Labels
            // are not read after THEN: a name there is taken as the start of a statement.
            Statement(*stmt.then, true);
        } else if (word == "FOR") {
            if (nested)
                throw SyntaxError{keyword.line, rule::kForNext, "FOR cannot follow THEN"};
            Next();
            stmt.kind = StmtKind::For;
            stmt.target = VariableReference();
            Expect("=", "after the FOR variable");
            stmt.first = Expression();
            ExpectWord("TO", "in the FOR statement");
            stmt.second = Expression();
            // Without STEP, third stays null; readers of the statement have to treat that as the
            // default step.
            if (IsWord("STEP")) {
                Next();
                stmt.third = Expression();
            }
            End("FOR");
        } else if (word == "NEXT") {
            if (nested)
                throw SyntaxError{keyword.line, rule::kForNext, "NEXT cannot follow THEN"};
            Next();
            stmt.kind = StmtKind::Next;
            const Token& name = Name("the FOR variable after NEXT");
            stmt.name = name.text;
            stmt.spelling = name.spelling;
            End("NEXT");
        } else if (word == "GOTO" || word == "CALL") {
            Next();
            stmt.kind = word == "GOTO" ? StmtKind::Goto : StmtKind::Call;
            const Token& name = Name(word == "GOTO" ? "a label after GOTO" : "a procedure name after CALL");
            stmt.name = name.text;
            stmt.spelling = name.spelling;
            End(word.c_str());
        } else if (word == "EXIT") {
            Next();
            stmt.kind = StmtKind::Exit;
            stmt.value = Expression();
            End("EXIT");
        } else if (word == "PRINT") {
            Next();
            stmt.kind = StmtKind::Print;
            PrintItems(stmt);
            End("PRINT");
        } else if (word == "EXPORT") {
            Next();
            stmt.kind = StmtKind::Export;
            stmt.name = StringLiteral("an EXPORT key");
            // At least one value is required, so the loop below always adds an item. The items are
            // expressions only; unlike PRINT, a string is not accepted as a value.
            if (!IsPunct(","))
                throw SyntaxError{Peek().line, rule::kSyntax, "EXPORT \"" + stmt.name + "\" without a value"};
            while (IsPunct(",")) {
                Next();
                PrintItem item;
                item.expr = Expression();
                stmt.items.push_back(std::move(item));
            }
            End("EXPORT");
        } else if (word == "WAIT") {
            Next();
            stmt.kind = StmtKind::Wait;
            Wait(stmt);
        } else if (word == "IRSCAN" || word == "DRSCAN") {
            Next();
            stmt.kind = word == "IRSCAN" ? StmtKind::IrScan : StmtKind::DrScan;
            Scan(stmt, word.c_str());
        } else if (word == "IRSTOP" || word == "DRSTOP") {
            Next();
            stmt.kind = word == "IRSTOP" ? StmtKind::IrStop : StmtKind::DrStop;
            stmt.states.push_back(State());
            End(word.c_str());
        } else if (word == "STATE") {
            Next();
            stmt.kind = StmtKind::State;
            // States follow one another without commas, so the list runs for as long as names
            // follow. The do form makes the first state compulsory.
            do
                stmt.states.push_back(State());
            while (!IsPunct(";") && Peek().kind == TokenKind::Name);
            End("STATE");
        } else if (word == "FREQUENCY") {
            Next();
            stmt.kind = StmtKind::Frequency;
            // A bare "FREQUENCY;" is valid and leaves first null, which sets it apart from a given
            // value.
            if (!IsPunct(";"))
                stmt.first = Expression();
            End("FREQUENCY");
        } else if (word == "PREIR" || word == "POSTIR" || word == "PREDR" || word == "POSTDR") {
            Next();
            stmt.kind = word == "PREIR"    ? StmtKind::PreIr
                        : word == "POSTIR" ? StmtKind::PostIr
                        : word == "PREDR"  ? StmtKind::PreDr
                                           : StmtKind::PostDr;
            stmt.first = Expression();
            // The padding data is optional: "PREIR 4;" sets first and leaves value null.
            if (IsPunct(",")) {
                Next();
                stmt.value = Expression();
            }
            End(word.c_str());
        } else if (ProcedureKeywords().count(word)) {
            throw SyntaxError{keyword.line, rule::kUnsupportedStatement, word + " statements are not supported by this player"};
        } else if (word == "NOTE" || word == "ACTION" || word == "DATA" || word == "PROCEDURE" || word == "CRC" ||
                   word == "ENDDATA") {
            throw SyntaxError{keyword.line, rule::kProgramOrder, word + " inside a procedure"};
        } else {
            // LET gets a rule of its own. Without this test it would be read as a variable name,
            // and "LET x = 1;" would be reported as a missing '='.
            if (word == "LET")
                throw SyntaxError{keyword.line, rule::kLetStatement,
                                  "LET: players in the field do not take it; write the assignment without it"};
            stmt.kind = StmtKind::Assign;
            stmt.target = VariableReference();
            Expect("=", "in the assignment");
            stmt.value = Expression();
            End("assignment");
        }
    }

    TapState State()
    {
        const Token& name = Name("a JTAG state name");
        const auto state = TapStateFromName(name.text);
        if (!state)
            throw SyntaxError{name.line, rule::kSyntax, name.spelling + " is not a JTAG state name"};
        return *state;
    }

    void PrintItems(Stmt& stmt)
    {
        while (true) {
            PrintItem item;
            // A string is a PRINT item by itself and cannot be part of an expression, as Primary
            // refuses it. An item therefore has either its text or its expr filled; a null expr
            // marks a text item.
            if (Peek().kind == TokenKind::String)
                item.text = Next().text;
            else
                item.expr = Expression();
            stmt.items.push_back(std::move(item));
            if (!IsPunct(","))
                break;
            Next();
        }
    }

    // WAIT [wait-state,] [cycles CYCLES,] [usec USEC] [, end-state];
    void Wait(Stmt& stmt)
    {
        TapState waitState = TapState::Idle;
        TapState endState = TapState::Idle;
        bool any = false;
        // A state name at the very start can only be the wait state, so a comma and a count must
        // follow. Both states fall back to Idle when not given.
        if (Peek().kind == TokenKind::Name && TapStateFromName(Peek().text)) {
            waitState = State();
            Expect(",", "after the WAIT state");
        }
        while (true) {
            // A state name after a count is the end state and closes the list. The test comes
            // before Expression, so a variable that shares its name with a state cannot begin a
            // count here.
            if (Peek().kind == TokenKind::Name && TapStateFromName(Peek().text)) {
                if (!any)
                    throw SyntaxError{Peek().line, rule::kSyntax, "WAIT without CYCLES or USEC"};
                endState = State();
                break;
            }
            auto count = Expression();
            // The order is enforced through the fields already filled. "WAIT 10 CYCLES, 100 USEC;"
            // sets first to 10 and second to 100; with USEC written first, second is already set
            // when CYCLES arrives, and it is refused. Expression stops before the unit word
            // because that is a name and not an operator.
            if (IsWord("CYCLES") && !stmt.first && !stmt.second) {
                Next();
                stmt.first = std::move(count);
            } else if (IsWord("USEC") && !stmt.second) {
                Next();
                stmt.second = std::move(count);
            } else {
                throw SyntaxError{Peek().line, rule::kSyntax,
                                  "expected CYCLES or USEC (once each, CYCLES first) in WAIT, found '" + Describe(Peek()) + "'"};
            }
            any = true;
            if (!IsPunct(","))
                break;
            Next();
        }
        stmt.states = {waitState, endState};
        End("WAIT");
    }

    // IRSCAN length, data [, CAPTURE array] [, COMPARE expected, mask, result];
    void Scan(Stmt& stmt, const char* word)
    {
        stmt.first = Expression();
        Expect(",", "after the scan length");
        stmt.value = Expression();
        while (IsPunct(",")) {
            Next();
            // As in Wait, the filled fields enforce "once each, CAPTURE first": target is set by
            // CAPTURE and second by COMPARE. COMPARE reads its own commas, so the one tested by
            // the loop always starts a new clause.
            if (IsWord("CAPTURE") && !stmt.target && !stmt.second) {
                Next();
                stmt.target = Expression();
            } else if (IsWord("COMPARE") && !stmt.second) {
                Next();
                stmt.second = Expression();
                Expect(",", "after the COMPARE data");
                stmt.third = Expression();
                Expect(",", "after the COMPARE mask");
                stmt.result = VariableReference();
            } else {
                throw SyntaxError{Peek().line, rule::kSyntax,
                                  std::string("expected CAPTURE or COMPARE (once each, CAPTURE first) in ") + word +
                                      ", found '" + Describe(Peek()) + "'"};
            }
        }
        End(word);
    }

    // Parses something that can be written to: a variable, an element or a slice. It calls Primary
    // rather than Expression so that it stops before any operator. The kind is checked afterwards
    // because a function call such as ABS(x) also starts with a name.
    std::unique_ptr<Expr> VariableReference()
    {
        if (Peek().kind != TokenKind::Name)
            throw SyntaxError{Peek().line, rule::kSyntax, "expected a variable, found '" + Describe(Peek()) + "'"};
        auto e = Primary();
        if (e->kind != ExprKind::Variable && e->kind != ExprKind::Element && e->kind != ExprKind::Slice)
            throw SyntaxError{e->line, rule::kSyntax, "expected a variable, found " + e->spelling};
        return e;
    }

    // Expressions, lowest precedence first.
    static int Precedence(const std::string& op)
    {
        if (op == "||") return 1;
        if (op == "&&") return 2;
        if (op == "|") return 3;
        if (op == "^") return 4;
        if (op == "&") return 5;
        if (op == "==" || op == "!=") return 6;
        if (op == "<" || op == "<=" || op == ">" || op == ">=") return 7;
        if (op == "<<" || op == ">>") return 8;
        if (op == "+" || op == "-") return 9;
        if (op == "*" || op == "/" || op == "%") return 10;
        return 0;
    }
    // Must list the same operators as Precedence. One known there but absent here would build a
    // Binary node with Op::None and raise no error.
    static Op BinaryOp(const std::string& op)
    {
        static const std::pair<const char*, Op> table[] = {
            {"||", Op::LogOr}, {"&&", Op::LogAnd}, {"|", Op::BitOr}, {"^", Op::BitXor}, {"&", Op::BitAnd},
            {"==", Op::Eq},    {"!=", Op::Ne},     {"<", Op::Lt},    {"<=", Op::Le},    {">", Op::Gt},
            {">=", Op::Ge},    {"<<", Op::Shl},    {">>", Op::Shr},  {"+", Op::Add},    {"-", Op::Sub},
            {"*", Op::Mul},    {"/", Op::Div},     {"%", Op::Mod},
        };
        for (const auto& [text, value] : table) {
            if (op == text)
                return value;
        }
        return Op::None;
    }

    // Precedence climbing: takes operators that bind tighter than minimum and leaves the others to
    // the caller. In 1 + 2 * 3 the right side of "+" is read with minimum 9, so "*" (10) is taken
    // there and the result is 1 + (2 * 3).
    std::unique_ptr<Expr> Expression(int minimum = 0)
    {
        const Nest nest(*this);
        auto left = Unary();
        while (Peek().kind == TokenKind::Punct) {
            const int precedence = Precedence(Peek().text);
            // The "<=" makes operators of equal precedence group to the left. In 10 - 4 - 3 the
            // right side is read with minimum 9 and stops at the second "-", so the loop builds
            // (10 - 4) - 3 = 3 and not 10 - (4 - 3) = 9.
            if (precedence == 0 || precedence <= minimum)
                break;
            const Token& op = Next();
            auto e = std::make_unique<Expr>();
            e->kind = ExprKind::Binary;
            e->op = BinaryOp(op.text);
            e->line = op.line;
            e->spelling = op.text;
            e->a = std::move(left);
            e->b = Expression(precedence);
            Grow(*e);
            left = std::move(e);
        }
        return left;
    }

    // Prefix operators bind tighter than any binary one, so -a + b is (-a) + b. Runs such as - - a
    // recurse here without passing through Expression, hence the separate Nest.
    std::unique_ptr<Expr> Unary()
    {
        if (IsPunct("-") || IsPunct("!") || IsPunct("~") || IsPunct("+")) {
            const Nest nest(*this);
            const Token& op = Next();
            auto operand = Unary();
            // A unary plus changes nothing and leaves no node in the tree.
            if (op.text == "+")
                return operand;
            auto e = std::make_unique<Expr>();
            e->kind = ExprKind::Unary;
            e->op = op.text == "-" ? Op::Neg : op.text == "!" ? Op::Not : Op::BitNot;
            e->line = op.line;
            e->spelling = op.text;
            e->a = std::move(operand);
            Grow(*e);
            return e;
        }
        return Primary();
    }

    // In an expression these names are always functions: Primary then insists on "(", so a
    // variable with one of these names cannot be read.
    static Op FunctionOp(const std::string& name)
    {
        static const std::pair<const char*, Op> table[] = {
            {"ABS", Op::Abs},   {"LOG2", Op::Log2},   {"SQRT", Op::Sqrt}, {"CEIL", Op::Ceil},
            {"FLOOR", Op::Floor}, {"BOOL", Op::ToBool}, {"INT", Op::ToInt}, {"CHR$", Op::Chr},
        };
        for (const auto& [text, value] : table) {
            if (name == text)
                return value;
        }
        return Op::None;
    }

    // Reads a literal, a parenthesised expression, a function call, or a variable with an optional
    // index or range. The token is consumed before its kind is checked, so the final throw reports
    // it by reference and not through Peek.
    std::unique_ptr<Expr> Primary()
    {
        const Token& token = Next();
        auto e = std::make_unique<Expr>();
        e->line = token.line;
        switch (token.kind) {
        case TokenKind::Number:
            e->kind = ExprKind::Number;
            e->number = token.number;
            e->spelling = token.text;
            return e;
        case TokenKind::Hex:
        case TokenKind::Binary: {
            const bool hex = token.kind == TokenKind::Hex;
            e->kind = ExprKind::BoolArrayLiteral;
            e->spelling = (hex ? "$" : "#") + token.text;
            // The lexer bounds the digits (bound::kArrayBits); the bits are counted in 64 bits all the same.
            const std::uint64_t bitCount = std::uint64_t{token.text.size()} * (hex ? 4 : 1);
            // Must stay ahead of the casts to 32 bits below, so that an oversized literal is
            // refused before its size is narrowed. The width comes from the number of digits,
            // leading zeros included: $0F has 8 bits.
            if (bitCount > bound::kArrayBits)
                throw SyntaxError{token.line, rule::kBound, "literal " + Describe(token) + "... beyond the array bound"};
            const std::uint32_t digits = static_cast<std::uint32_t>(token.text.size());
            auto bits = std::make_shared<BitVector>(static_cast<std::uint32_t>(bitCount));
            // Walks the digits from the right and fills the bits from 0 upwards. For $A5, digit 5
            // (0101) sets bits 0 and 2, then A (1010) sets bits 5 and 7. For #110, bits 1 and 2
            // are set.
            for (std::uint32_t i = 0; i < digits; ++i) {
                const char c = token.text[digits - 1 - i];  // the rightmost digit holds bit 0
                if (hex) {
                    const int v = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (std::toupper(c) - 'A' + 10);
                    for (int b = 0; b < 4; ++b)
                        bits->Set(i * 4 + b, (v >> b) & 1);
                } else {
                    bits->Set(i, c == '1');
                }
            }
            e->literal = std::move(bits);
            return e;
        }
        case TokenKind::Punct:
            if (token.text == "(") {
                auto inner = Expression();
                Expect(")", "to close the parenthesis");
                // Parentheses add no node, since the shape of the tree already shows the grouping.
                // Their nesting is still bounded through the Nest in Expression.
                return inner;
            }
            break;
        case TokenKind::Name: {
            const Op function = FunctionOp(token.text);
            e->name = token.text;
            e->spelling = token.spelling;
            if (function != Op::None) {
                e->kind = ExprKind::Function;
                e->op = function;
                Expect("(", ("after " + token.spelling).c_str());
                e->a = Expression();
                Expect(")", ("to close " + token.spelling).c_str());
                Grow(*e);
                return e;
            }
            // A plain name leaves a and b null. With brackets, a holds the index, and for a slice
            // b holds the second bound, so x[7..0] gives a = 7 and b = 0 in the order written. The
            // index expression ends at ".." because Precedence gives it 0.
            e->kind = ExprKind::Variable;
            if (IsPunct("[")) {
                Next();
                e->a = Expression();
                if (IsPunct("..")) {
                    Next();
                    e->kind = ExprKind::Slice;
                    e->b = Expression();
                } else {
                    e->kind = ExprKind::Element;
                }
                Expect("]", ("after the index of " + token.spelling).c_str());
                Grow(*e);
            }
            return e;
        }
        default:
            break;
        }
        // Reached for any token that cannot start an operand. Compressed data has its own rule
        // because the token is well formed but is accepted only by ParseDeclaration.
        throw SyntaxError{token.line, token.kind == TokenKind::Compressed ? rule::kTypeMismatch : rule::kSyntax,
                          token.kind == TokenKind::Compressed ? "compressed data only initialises a Boolean array"
                                                              : "expected an expression, found '" + Describe(token) + "'"};
    }

    const std::vector<Token>& tokens_;
    Program& program_;
    Problems& problems_;
    // Index of the next unread token. Next moves it forward, and the catch blocks may push it on
    // to guarantee progress; it is never set back.
    std::size_t at_ = 0;
    int depth_ = 0;  // expressions and IF statements being parsed within each other
};

}  // namespace

// Entry point for one load. It returns false if problems holds anything at the end; program may
// then be incomplete, because faulty parts are left out.
bool ParseProgram(const std::vector<Token>& tokens, Program& program, Problems& problems)
{
    return Parser(tokens, program, problems).Run();
}

}  // namespace stapl
