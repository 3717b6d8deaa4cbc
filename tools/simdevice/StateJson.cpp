#include "StateJson.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace simdevice {

namespace {

std::string Quoted(const std::string& text)
{
    std::string out = "\"";
    for (const char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04X", static_cast<unsigned>(static_cast<unsigned char>(c)));
                out += escaped;
            } else {
                out.push_back(c);
            }
        }
    }
    return out + "\"";
}

std::string RowJson(const StoredRow& row)
{
    return std::string("\"encrypted\": ") + (row.encrypted ? "true" : "false") + ", \"bits\": " + Quoted(row.bits);
}

}  // namespace

std::string StateToJson(const DeviceState& state)
{
    std::ostringstream out;
    out << "{\n";
    out << "  \"idcode\": " << Quoted(HexDigits(state.idcode, 8)) << ",\n";
    out << "  \"programming_mode_entered\": " << (state.programmingModeEntered ? "true" : "false") << ",\n";

    out << "  \"array_rows\": [";
    const char* separator = "\n";
    for (const auto& [address, row] : state.arrayRows) {
        out << separator << "    {\"address\": " << address << ", " << RowJson(row) << "}";
        separator = ",\n";
    }
    out << (state.arrayRows.empty() ? "],\n" : "\n  ],\n");

    out << "  \"rlock\": ";
    if (state.rlock)
        out << "{" << RowJson(*state.rlock) << "},\n";
    else
        out << "null,\n";

    out << "  \"from_pages\": {";
    for (unsigned page = 0; page < 8; ++page)
        out << (page == 0 ? "" : ", ") << "\"" << page << "\": " << Quoted(HexDigits(state.fromPages[page], 32));
    out << "},\n";

    out << "  \"nvm_pages\": [";
    separator = "\n";
    for (const auto& [number, page] : state.nvmPages) {
        std::string data;
        for (const std::uint8_t byte : page.data)
            data += HexDigits(byte, 2);
        out << separator << "    {\"address\": " << (static_cast<std::uint64_t>(number) * 256)
            << ", \"protect\": " << page.protect << ", \"encrypted\": " << (page.encrypted ? "true" : "false")
            << ", \"data\": " << Quoted(data) << "}";
        separator = ",\n";
    }
    out << (state.nvmPages.empty() ? "],\n" : "\n  ],\n");

    out << "  \"urow\": " << (state.urow ? Quoted(HexDigits(*state.urow, 32)) : "null") << ",\n";
    out << "  \"ukey\": " << (state.ukey ? Quoted(BlockHex(*state.ukey)) : "null") << ",\n";
    out << "  \"dmk\": " << (state.dmk ? Quoted(BlockHex(*state.dmk)) : "null") << ",\n";

    out << "  \"ulock\": ";
    if (state.ulock) {
        std::string bits = "#";
        for (unsigned i = state.ulockLockBits; i-- > 0;)
            bits.push_back(((state.ulock->lockBits >> i) & 1U) != 0 ? '1' : '0');
        out << "{\"usercode\": " << Quoted(HexDigits(state.ulock->usercode, 8)) << ", \"lock_bits\": " << Quoted(bits)
            << "},\n";
    } else {
        out << "null,\n";
    }

    out << "  \"failed_checks\": [";
    separator = "\n";
    for (const FailedCheck& failed : state.failedChecks) {
        out << separator << "    {\"check\": " << Quoted(failed.check) << ", \"instruction\": " << Quoted(failed.instruction)
            << ", \"detail\": " << Quoted(failed.detail) << "}";
        separator = ",\n";
    }
    out << (state.failedChecks.empty() ? "]\n" : "\n  ]\n");
    out << "}\n";
    return out.str();
}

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
    std::string failure;
    if (::fchmod(fd, 0600) != 0)
        failure = std::strerror(errno);
    for (std::size_t done = 0; failure.empty() && done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n > 0)
            done += static_cast<std::size_t>(n);
        else if (n == 0 || errno != EINTR)
            failure = n == 0 ? "no byte written" : std::strerror(errno);
    }
    if (::close(fd) != 0 && failure.empty())
        failure = std::strerror(errno);
    if (!failure.empty()) {
        error = "cannot write " + temporary + ": " + failure;
        std::remove(temporary.c_str());
        return false;
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        error = "cannot rename " + temporary + " to " + path + ": " + std::strerror(errno);
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace simdevice
