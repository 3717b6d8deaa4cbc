/*
 * Writes a DeviceState as a JSON text and reads one back. StateToJson builds the text and
 * WriteFileAtomically puts it in place by a rename. In the other direction ReadStateFile loads the
 * file into one buffer, parses it to a tree and has StateReader check it member by member; the
 * caller's state changes only when all of it is accepted. Writer and reader must agree on member
 * names, digit counts and bit order, so a change to one needs the same change in the other. Since
 * the text carries key values, the buffer and the key members of the tree are overwritten after
 * use.
 */
#include "StateJson.h"

#include "JsonReader.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace simdevice {

namespace {

// Appends text as a JSON string, the runs between escapes whole.
void AppendQuoted(std::string& out, const std::string& text)
{
    out += '"';
    // Start of the run not yet copied. For a"b the quote at 1 copies "a", writes the escape and
    // moves plain to 2; the append after the loop copies "b".
    std::size_t plain = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed and would be
        // escaped as control characters; this way they pass unchanged.
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        out.append(text, plain, i - plain);
        plain = i + 1;
        if (c == '"') {
            out += "\\\"";
        } else if (c == '\\') {
            out += "\\\\";
        } else if (c == '\n') {
            out += "\\n";
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04X", static_cast<unsigned>(c));
            out += escaped;
        }
    }
    // When the text ends in an escaped character, plain equals its size and this adds nothing.
    out.append(text, plain, std::string::npos);
    out += '"';
}

std::string Quoted(const std::string& text)
{
    std::string out;
    AppendQuoted(out, text);
    return out;
}

// Writes two members without braces, so that the caller can put an address before them, as the
// array rows do, or nothing, as rlock does.
void AppendRow(std::string& out, const StoredRow& row)
{
    out += row.encrypted ? "\"encrypted\": true, \"bits\": " : "\"encrypted\": false, \"bits\": ";
    // A text of 0 and 1, which needs no escapes: appended as it is, with no copy between.
    out += '"';
    row.bits.AppendText(out);
    out += '"';
}

// The members of a state document, read strictly: a wrong member is named, its value never shown.
class StateReader {
public:
    explicit StateReader(std::string& error) : m_error(error) {}

    // The chain stops at the first reader that fails, so error names one problem. idcode, the mode
    // flag and the keys go straight into state while the rest waits for Fill; after false, state
    // may be half filled and must be dropped.
    bool Read(const json::Value& root, DeviceState& state)
    {
        if (root.kind != json::Value::Kind::Object)
            return Fail("the state is not a JSON object");
        std::uint64_t idcode = 0;
        if (!Hex(root, "idcode", 8, idcode) || !Bool(root, "programming_mode_entered", state.programmingModeEntered))
            return false;
        state.idcode = static_cast<std::uint32_t>(idcode);
        return Rows(root) && Rlock(root) && FromPages(root) && NvmPages(root) && Optional128(root, "urow", m_urow) &&
               Key(root, "ukey", state.ukey) && Key(root, "dmk", state.dmk) && Ulock(root) && FailedChecks(root) &&
               Fill(state);
    }

private:
    // Returns false so that a check can end with return Fail(...). Outer readers call it again
    // with their place put before m_error, which builds messages from the inside out: "member
    // "bits" is missing" becomes "array_rows item 3: member "bits" is missing".
    bool Fail(const std::string& message)
    {
        m_error = message;
        return false;
    }
    // Looks a member up and checks its kind. With nullable a JSON null passes too, and the caller
    // must test IsNull before using the value. A null member still has to be present; leaving it
    // out is an error.
    bool Member(const json::Value& object, const std::string& name, json::Value::Kind kind, const json::Value*& found,
                bool nullable = false)
    {
        const auto member = object.members.find(name);
        if (member == object.members.end())
            return Fail("member \"" + name + "\" is missing");
        found = &member->second;
        if (found->kind == kind || (nullable && found->IsNull()))
            return true;
        return Fail("member \"" + name + "\" is not " + KindName(kind) + (nullable ? " or null" : ""));
    }
    static const char* KindName(json::Value::Kind kind)
    {
        switch (kind) {
        case json::Value::Kind::Bool: return "true or false";
        case json::Value::Kind::Number: return "a number";
        case json::Value::Kind::String: return "a text";
        case json::Value::Kind::Array: return "a list";
        case json::Value::Kind::Object: return "an object";
        default: return "null";
        }
    }
    bool Bool(const json::Value& object, const std::string& name, bool& value)
    {
        const json::Value* found = nullptr;
        if (!Member(object, name, json::Value::Kind::Bool, found))
            return false;
        value = found->boolean;
        return true;
    }
    // A non-negative integer written in decimal digits.
    bool Unsigned(const json::Value& object, const std::string& name, std::uint64_t limit, std::uint64_t& value)
    {
        const json::Value* found = nullptr;
        if (!Member(object, name, json::Value::Kind::Number, found))
            return false;
        const std::string& text = found->text;
        // The largest number of 19 digits is below 2^64, so strtoull cannot overflow. Signs,
        // fractions and exponents fail the digit test, so 1.0 and 1e3 are refused.
        bool digits = !text.empty() && text.size() <= 19;
        for (const char c : text)
            digits = digits && c >= '0' && c <= '9';
        // value is assigned inside the condition, and only when the text is all digits.
        if (!digits || (value = std::strtoull(text.c_str(), nullptr, 10)) > limit)
            return Fail("member \"" + name + "\" is not a whole number from 0 to " + std::to_string(limit));
        return true;
    }
    static int Digit(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        return -1;
    }
    // The exact length and the digit test keep out signs, blanks and a 0x prefix, which strtoull
    // would otherwise accept.
    static bool HexText(const std::string& text, std::size_t digits)
    {
        if (text.size() != digits)
            return false;
        for (const char c : text)
            if (Digit(c) < 0)
                return false;
        return true;
    }
    // digits must not exceed 16, or the number would not fit the 64 bits of value. With 8 digits
    // the result fits the 32-bit fields it is cast to.
    bool Hex(const json::Value& object, const std::string& name, std::size_t digits, std::uint64_t& value)
    {
        const json::Value* found = nullptr;
        if (!Member(object, name, json::Value::Kind::String, found))
            return false;
        if (!HexText(found->text, digits))
            return Fail("member \"" + name + "\" is not " + std::to_string(digits) + " hexadecimal digits");
        value = std::strtoull(found->text.c_str(), nullptr, 16);
        return true;
    }
    // name serves only for the message, which leaves out the text because it may be a key.
    bool Value128(const std::string& name, const std::string& text, Bits128& value)
    {
        Block block{};
        if (!ParseBlockHex(text, block))
            return Fail("member \"" + name + "\" is not 32 hexadecimal digits");
        value = Bits128::FromBlock(block);
        return true;
    }
    // Null leaves value empty and counts as success, which is how an unset row or key is read.
    bool Optional128(const json::Value& object, const std::string& name, std::optional<Bits128>& value)
    {
        const json::Value* found = nullptr;
        if (!Member(object, name, json::Value::Kind::String, found, true))
            return false;
        if (found->IsNull())
            return true;
        value.emplace();
        return Value128(name, found->text, *value);
    }
    // Goes through Bits128 to share the null handling and the digit check; key is set only when
    // the member holds a value.
    bool Key(const json::Value& object, const std::string& name, std::optional<Block>& key)
    {
        std::optional<Bits128> value;
        if (!Optional128(object, name, value))
            return false;
        if (value)
            key = value->ToBlock();
        return true;
    }
    bool Row(const json::Value& row, const std::string& where, StoredRow& stored)
    {
        // Fills stored in place and puts where before its messages, so callers return its result
        // without adding to it.
        const json::Value* bits = nullptr;
        if (!Bool(row, "encrypted", stored.encrypted) || !Member(row, "bits", json::Value::Kind::String, bits))
            return Fail(where + ": " + m_error);
        // FromText takes every character other than 1 as 0, so the characters have to be checked
        // before the call. An empty text is refused.
        if (bits->text.empty() || bits->text.find_first_not_of("01") != std::string::npos)
            return Fail(where + ": member \"bits\" is not a text of 0 and 1");
        stored.bits = RowBits::FromText(bits->text);
        return true;
    }
    bool Rows(const json::Value& root)
    {
        const json::Value* rows = nullptr;
        if (!Member(root, "array_rows", json::Value::Kind::Array, rows))
            return false;
        for (std::size_t i = 0; i < rows->items.size(); ++i) {
            // Messages count items from 1.
            const std::string where = "array_rows item " + std::to_string(i + 1);
            const json::Value& row = rows->items[i];
            std::uint64_t address = 0;
            if (row.kind != json::Value::Kind::Object)
                return Fail(where + ": not an object");
            // The limit makes sure that the cast to unsigned below loses nothing.
            if (!Unsigned(row, "address", 0xFFFFFFFFU, address))
                return Fail(where + ": " + m_error);
            // Must come before m_rows[...] below, which creates the entry: tested afterwards,
            // every address would look like a duplicate.
            if (m_rows.count(static_cast<unsigned>(address)) != 0)
                return Fail(where + ": row " + std::to_string(address) + " is given twice");
            if (!Row(row, where, m_rows[static_cast<unsigned>(address)]))
                return false;
        }
        return true;
    }
    bool Rlock(const json::Value& root)
    {
        const json::Value* rlock = nullptr;
        if (!Member(root, "rlock", json::Value::Kind::Object, rlock, true))
            return false;
        if (rlock->IsNull())
            return true;
        // Row fills an existing object, so the optional gets its value first.
        m_rlock.emplace();
        return Row(*rlock, "rlock", *m_rlock);
    }
    bool FromPages(const json::Value& root)
    {
        const json::Value* pages = nullptr;
        if (!Member(root, "from_pages", json::Value::Kind::Object, pages))
            return false;
        // Eight members here and each of the names 0 to 7 found below together mean that there are
        // no others.
        if (pages->members.size() != m_fromPages.size())
            return Fail("member \"from_pages\" does not hold the pages 0 to 7");
        for (unsigned page = 0; page < m_fromPages.size(); ++page) {
            const json::Value* text = nullptr;
            const std::string name = std::to_string(page);
            if (!Member(*pages, name, json::Value::Kind::String, text) || !Value128(name, text->text, m_fromPages[page]))
                return Fail("from_pages: " + m_error);
        }
        return true;
    }
    bool NvmPages(const json::Value& root)
    {
        const json::Value* pages = nullptr;
        if (!Member(root, "nvm_pages", json::Value::Kind::Array, pages))
            return false;
        for (std::size_t i = 0; i < pages->items.size(); ++i) {
            const std::string where = "nvm_pages item " + std::to_string(i + 1);
            const json::Value& item = pages->items[i];
            std::uint64_t address = 0;
            std::uint64_t protect = 0;
            NvmPage page;
            const json::Value* data = nullptr;
            if (item.kind != json::Value::Kind::Object)
                return Fail(where + ": not an object");
            // This limit is the address of page 0xFFFFFFFF, so that address / 256 always fits the
            // 32-bit page number.
            if (!Unsigned(item, "address", 0xFFFFFFFFULL * 256, address) || !Unsigned(item, "protect", 7, protect) ||
                !Bool(item, "encrypted", page.encrypted) || !Member(item, "data", json::Value::Kind::String, data))
                return Fail(where + ": " + m_error);
            if (address % 256 != 0)
                return Fail(where + ": member \"address\" is not a multiple of 256");
            // Checked before the loop below, which can then read two digits for every byte without
            // running past the end or getting -1 from Digit.
            if (!HexText(data->text, 2 * page.data.size()))
                return Fail(where + ": member \"data\" is not " + std::to_string(2 * page.data.size()) +
                            " hexadecimal digits");
            // The first digit of a pair is the upper half of the byte: "A5" gives 10 * 16 + 5 =
            // 165.
            for (std::size_t b = 0; b < page.data.size(); ++b)
                page.data[b] = static_cast<std::uint8_t>(Digit(data->text[2 * b]) * 16 + Digit(data->text[2 * b + 1]));
            page.protect = static_cast<unsigned>(protect);
            // emplace leaves an existing page alone and returns false in second, which reveals a
            // duplicate. The map is keyed by page number: address 512 is page 2.
            if (!m_nvmPages.emplace(static_cast<std::uint32_t>(address / 256), page).second)
                return Fail(where + ": the page at address " + std::to_string(address) + " is given twice");
        }
        return true;
    }
    bool Ulock(const json::Value& root)
    {
        const json::Value* ulock = nullptr;
        if (!Member(root, "ulock", json::Value::Kind::Object, ulock, true))
            return false;
        if (ulock->IsNull())
            return true;
        std::uint64_t usercode = 0;
        const json::Value* bits = nullptr;
        if (!Hex(*ulock, "usercode", 8, usercode) || !Member(*ulock, "lock_bits", json::Value::Kind::String, bits))
            return Fail("ulock: " + m_error);
        const std::string& text = bits->text;
        // A # and 1 to 32 bits make 2 to 33 characters; more bits would be shifted out of a 32-bit
        // value.
        if (text.size() < 2 || text.size() > 33 || text[0] != '#' || text.find_first_not_of("01", 1) != std::string::npos)
            return Fail("ulock: member \"lock_bits\" is not # and up to 32 bits of 0 and 1");
        m_ulock = UserLock{static_cast<std::uint32_t>(usercode), 0};
        // The first character is the highest bit: "#101" goes through 1 and 2 to 5.
        for (std::size_t i = 1; i < text.size(); ++i)
            m_ulock->lockBits = (m_ulock->lockBits << 1) | (text[i] == '1' ? 1U : 0U);
        // The width is kept apart from the value because leading zeros count: "#001" is three bits
        // wide. LoadStartState compares it with the width of the family.
        m_ulockBits = static_cast<unsigned>(text.size() - 1);
        return true;
    }
    bool FailedChecks(const json::Value& root)
    {
        const json::Value* checks = nullptr;
        if (!Member(root, "failed_checks", json::Value::Kind::Array, checks))
            return false;
        for (std::size_t i = 0; i < checks->items.size(); ++i) {
            const json::Value& item = checks->items[i];
            const json::Value* fields[3] = {};
            const char* names[3] = {"check", "instruction", "detail"};
            for (int f = 0; f < 3; ++f) {
                // The kind is tested before Member looks for a name, so an item that is no object
                // gets that message and not one about a missing member.
                if (item.kind != json::Value::Kind::Object ||
                    !Member(item, names[f], json::Value::Kind::String, fields[f]))
                    return Fail("failed_checks item " + std::to_string(i + 1) + ": " +
                                (item.kind != json::Value::Kind::Object ? "not an object" : m_error));
            }
            m_failed.push_back(FailedCheck{fields[0]->text, fields[1]->text, fields[2]->text});
        }
        return true;
    }
    // Runs last in Read, once every member has been accepted.
    bool Fill(DeviceState& state)
    {
        state.arrayRows = m_rows;
        state.rlock = m_rlock;
        state.fromPages = m_fromPages;
        state.nvmPages = m_nvmPages;
        state.urow = m_urow;
        state.ulock = m_ulock;
        // Without a lock there is no width to report, and state keeps the value it had.
        if (m_ulock)
            state.ulockLockBits = m_ulockBits;
        state.failedChecks = m_failed;
        return true;
    }

    // Belongs to the caller and must outlive the reader.
    std::string& m_error;
    // The members from here on collect what the readers accept until Fill copies it, so one
    // StateReader serves for one document.
    std::map<unsigned, StoredRow> m_rows;
    std::optional<StoredRow> m_rlock;
    std::array<Bits128, 8> m_fromPages{};
    std::map<std::uint32_t, NvmPage> m_nvmPages;
    std::optional<Bits128> m_urow;
    std::optional<UserLock> m_ulock;
    unsigned m_ulockBits = 0;
    std::vector<FailedCheck> m_failed;
};

// Overwrites text that held key values before its memory is given back.
void Wipe(std::string& text)
{
    // explicit_bzero is used because a compiler may drop a plain memset of memory that is not read
    // again.
    if (!text.empty())
        ::explicit_bzero(&text[0], text.size());
}

// Works on any tree, including one from a failed parse: absent members are skipped, and so are
// empty texts.
void WipeKeys(json::Value& root)
{
    for (const char* key : {"ukey", "dmk"}) {
        const auto found = root.members.find(key);
        if (found != root.members.end())
            Wipe(found->second.text);
    }
}

}  // namespace

std::string StateToJson(const DeviceState& state)
{
    // One string, its size known beforehand: the rows of a large device are megabytes of bits.
    std::size_t rowBytes = 0;
    // The sizes added per item are estimates; if they fall short the string grows and only time is
    // lost.
    for (const auto& [address, row] : state.arrayRows)
        rowBytes += row.bits.size() + 64;
    std::string out;
    out.reserve(rowBytes + (state.rlock ? state.rlock->bits.size() : 0) + state.nvmPages.size() * 400 +
                state.failedChecks.size() * 200 + 4096);
    out += "{\n";
    out += "  \"idcode\": " + Quoted(HexDigits(state.idcode, 8)) + ",\n";
    out += std::string("  \"programming_mode_entered\": ") + (state.programmingModeEntered ? "true" : "false") + ",\n";

    out += "  \"array_rows\": [";
    // Written before each item: a line break first, a comma and line break from then on, so no
    // comma follows the last item. An empty list closes on the same line as [].
    const char* separator = "\n";
    for (const auto& [address, row] : state.arrayRows) {
        out += separator;
        out += "    {\"address\": " + std::to_string(address) + ", ";
        AppendRow(out, row);
        out += "}";
        separator = ",\n";
    }
    out += state.arrayRows.empty() ? "],\n" : "\n  ],\n";

    out += "  \"rlock\": ";
    if (state.rlock) {
        out += "{";
        AppendRow(out, *state.rlock);
        out += "},\n";
    } else {
        out += "null,\n";
    }

    out += "  \"from_pages\": {";
    // The reader requires exactly these eight names, and 32 digits for each.
    for (unsigned page = 0; page < 8; ++page)
        out += (page == 0 ? "\"" : ", \"") + std::to_string(page) + "\": " + Quoted(HexDigits(state.fromPages[page], 32));
    out += "},\n";

    out += "  \"nvm_pages\": [";
    separator = "\n";
    for (const auto& [number, page] : state.nvmPages) {
        std::string data;
        for (const std::uint8_t byte : page.data)
            data += HexDigits(byte, 2);
        out += separator;
        // Widened before multiplying: page 0x1000000 times 256 is 2^32, which would wrap to 0 in
        // 32 bits.
        out += "    {\"address\": " + std::to_string(static_cast<std::uint64_t>(number) * 256) +
               ", \"protect\": " + std::to_string(page.protect) +
               ", \"encrypted\": " + (page.encrypted ? "true" : "false") + ", \"data\": " + Quoted(data) + "}";
        separator = ",\n";
    }
    out += state.nvmPages.empty() ? "],\n" : "\n  ],\n";

    out += "  \"urow\": " + (state.urow ? Quoted(HexDigits(*state.urow, 32)) : std::string("null")) + ",\n";
    out += "  \"ukey\": " + (state.ukey ? Quoted(BlockHex(*state.ukey)) : std::string("null")) + ",\n";
    out += "  \"dmk\": " + (state.dmk ? Quoted(BlockHex(*state.dmk)) : std::string("null")) + ",\n";

    out += "  \"ulock\": ";
    if (state.ulock) {
        std::string bits = "#";
        // Runs from the highest bit down to 0, the order in which the reader shifts them in. A
        // value of 5 with a width of 12 gives #000000000101.
        for (unsigned i = state.ulockLockBits; i-- > 0;)
            bits.push_back(((state.ulock->lockBits >> i) & 1U) != 0 ? '1' : '0');
        out += "{\"usercode\": " + Quoted(HexDigits(state.ulock->usercode, 8)) + ", \"lock_bits\": " + Quoted(bits) +
               "},\n";
    } else {
        out += "null,\n";
    }

    out += "  \"failed_checks\": [";
    separator = "\n";
    for (const FailedCheck& failed : state.failedChecks) {
        out += separator;
        out += "    {\"check\": " + Quoted(failed.check) + ", \"instruction\": " + Quoted(failed.instruction) +
               ", \"detail\": " + Quoted(failed.detail) + "}";
        separator = ",\n";
    }
    out += state.failedChecks.empty() ? "]\n" : "\n  ]\n";
    out += "}\n";
    return out;
}

// The text goes to a temporary file beside path, and rename then replaces path in one step: others
// see the old file or the complete new one. Until that step a failure leaves the old file as it
// was. The same directory matters, since rename does not work across file systems.
bool WriteFileAtomically(const std::string& path, const std::string& text, std::string& error)
{
    // Owner only from the first byte: a state file holds the device's keys. fchmod covers a
    // temporary file left over by an earlier run under the same process id.
    const std::string temporary = path + ".tmp." + std::to_string(::getpid());
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = "cannot write " + temporary + ": " + std::strerror(errno);
        return false;
    }
    // Holds the first failure. The steps below go on to the close either way, so the descriptor is
    // released on every path.
    std::string failure;
    if (::fchmod(fd, 0600) != 0)
        failure = std::strerror(errno);
    // write may take only part of the text, so the loop goes on from done. A call interrupted by a
    // signal matches neither branch and is repeated.
    for (std::size_t done = 0; failure.empty() && done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n > 0)
            done += static_cast<std::size_t>(n);
        else if (n == 0 || errno != EINTR)
            failure = n == 0 ? "no byte written" : std::strerror(errno);
    }
    // close can report a write error that came late, so its result counts, though it does not
    // replace an earlier message.
    if (::close(fd) != 0 && failure.empty())
        failure = std::strerror(errno);
    if (!failure.empty()) {
        error = "cannot write " + temporary + ": " + failure;
        std::remove(temporary.c_str());
        return false;
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        // The message is built before the remove, which may change errno.
        error = "cannot rename " + temporary + " to " + path + ": " + std::strerror(errno);
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

bool ReadStateFile(const std::string& path, DeviceState& state, std::string& error)
{
    // A state file is at most a few megabytes; a larger one is no state of ours.
    constexpr off_t kLargest = 256 * 1024 * 1024;
    // O_NONBLOCK keeps the open from waiting for a writer when path is a FIFO, and O_NOCTTY keeps
    // a terminal from becoming the controlling one. Neither matters for a regular file.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        error = path + ": cannot read the state file: " + std::strerror(errno);
        return false;
    }
    struct stat info;
    // fstat asks about the open descriptor, so the check applies to the very file that is read,
    // even if path is replaced meanwhile.
    const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    if (!regular || info.st_size > kLargest) {
        error = path + (regular ? ": the state file is too large" : ": the state file is not a regular file");
        ::close(fd);
        return false;
    }
    // Allocated once at full size: a string that grew while reading would leave copies of the key
    // text in released memory.
    std::string text(static_cast<std::size_t>(info.st_size), '\0');
    std::size_t done = 0;
    // A file that shrank meanwhile gives 0 before the buffer is full and ends the loop; the
    // comparison below then reports the failure.
    while (done < text.size()) {
        const ssize_t n = ::read(fd, &text[done], text.size() - done);
        if (n > 0)
            done += static_cast<std::size_t>(n);
        else if (n == 0 || errno != EINTR)
            break;
    }
    ::close(fd);
    if (done != text.size()) {
        Wipe(text);
        error = path + ": cannot read the state file";
        return false;
    }
    json::Value root;
    json::Reader reader(text);
    const bool parsed = reader.Parse(root);
    // Overwritten as soon as parsing is done, whatever the result. From here on the tree has to
    // stand on its own copies of the texts.
    Wipe(text);
    if (!parsed) {
        // A parse that failed late may already have stored the key members.
        WipeKeys(root);
        error = path + ": the state file is not JSON (" + reader.error() + ")";
        return false;
    }
    std::string problem;
    // Filled in place of the caller's state, because StateReader may stop with half of it set.
    DeviceState read;
    const bool understood = StateReader(problem).Read(root, read);
    // The keys have been converted by now, so their texts are cleared before either return.
    WipeKeys(root);
    if (!understood) {
        error = path + ": not a state of the simulated device: " + problem;
        return false;
    }
    state = read;
    return true;
}

}  // namespace simdevice
