/*
 * Packs clocks into shift commands, sends them in batches and sorts the returning TDO bytes to the
 * callers' buffers. Shift fills tms_ and tdi_, EndCommand moves a finished command to queue_ and
 * its bookkeeping to pending_, and TakeAnswers matches incoming bytes to the front of pending_.
 * Answers are told apart only by order and length, so nothing else may be asked while a shift is
 * outstanding. A caller's tdo buffer must stay valid until Flush returns.
 */
#include "XvcCable.h"

#include "ByteBits.h"

#include <algorithm>
#include <cstdlib>

namespace cable {

namespace {

const char kVersion[] = "xvcServer_v1.0:";
// Longest getinfo: answer read: the version, a number and the line end.
constexpr std::size_t kInfoLimit = 64;
// Commands leave in pieces of at least this size, so that many short scans share a send.
constexpr std::size_t kSendSize = 1 << 18;
// The longest vector this client builds, whatever larger size the server allows.
constexpr std::uint32_t kVectorLimit = 1 << 16;

void AppendLittleEndian(std::string& out, std::uint32_t value)
{
    // Lowest byte first, whatever the machine's own order: 1000 is 0x3E8 and goes out as E8 03 00
    // 00.
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::uint32_t LittleEndian(const std::string& bytes)
{
    std::uint32_t value = 0;
    // Starts at the highest byte. The cast to unsigned char keeps a byte above 0x7F from being
    // sign-extended over the others.
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[static_cast<std::size_t>(i)]);
    return value;
}

std::string Printable(const std::string& text)
{
    std::string shown;
    for (const char c : text)
        shown += (c >= 0x20 && c < 0x7F) ? std::string(1, c) : c == '\n' ? std::string("\\n") : std::string(".");
    return shown;
}

}  // namespace

XvcCable::XvcCable(const std::string& host, const std::string& port, std::chrono::milliseconds timeout)
    : socket_("XVC server " + host + ":" + port, host, port, timeout)
{
    const std::string info = Ask("getinfo:", kInfoLimit, true);
    // The min keeps substr from throwing when the answer is shorter than the version text; such an
    // answer is refused by the comparison below.
    const std::string number = info.substr(std::min(info.size(), sizeof kVersion - 1));
    char* end = nullptr;
    const unsigned long length = std::strtoul(number.c_str(), &end, 10);
    // The number must run right up to the newline. A length under 2 would give vectors of 0 bytes,
    // and Shift could then never move a bit.
    if (info.compare(0, sizeof kVersion - 1, kVersion) != 0 || number.empty() || *end != '\n' || length < 2)
        throw CableError(socket_.Name() + ": getinfo: answered \"" + Printable(info) + "\" (expected \"" + kVersion +
                         "LENGTH\\n\" with LENGTH 2 or more)");
    // The length bounds the two vectors of a shift together, as the servers in the field read
    // their buffer; a server that means each vector is asked for no more than it takes.
    const auto vectorBytes = static_cast<std::uint32_t>(std::min<unsigned long>(length / 2, kVectorLimit));
    // A server length of 2048 gives 1024 bytes per vector and 8192 bits per command.
    commandBits_ = vectorBytes * 8;
    tms_.assign(vectorBytes, 0);
    tdi_.assign(vectorBytes, 0);
}

XvcCable::~XvcCable()
{
    if (bits_ > 0) {
        // EndCommand may send and so may throw, which must not leave a destructor.
        try {
            EndCommand();
        } catch (...) {
        }
    }
    socket_.SendQuietly(queue_.data(), queue_.size());
}

std::string XvcCable::Ask(const std::string& command, std::size_t answerBytes, bool toNewline)
{
    std::string answer;
    const auto take = [&](const char* bytes, std::size_t count) {
        // Checked before the bytes are kept: with a 4-byte answer, pieces of 3 and 1 are accepted,
        // while 3 and 2 throw.
        if (answer.size() + count > answerBytes || (toNewline && answer.find('\n') != std::string::npos))
            throw CableError(socket_.Name() + ": an answer longer than " + std::to_string(answerBytes) + " bytes to " +
                             command.substr(0, command.find(':') + 1));
        answer.append(bytes, count);
    };
    // Send gets the same sink as Receive, because the answer may begin to arrive before Send
    // returns.
    socket_.Send(command.data(), command.size(), take);
    while (toNewline ? answer.find('\n') == std::string::npos : answer.size() < answerBytes)
        socket_.Receive(take);
    return answer;
}

void XvcCable::EndCommand()
{
    // 10 bits take 2 bytes in each vector, so the command is 6 + 4 + 2 + 2 = 14 bytes and its
    // answer 2 bytes.
    const std::size_t bytes = (bits_ + 7) / 8;
    queue_ += "shift:";
    AppendLittleEndian(queue_, bits_);
    queue_.append(reinterpret_cast<const char*>(tms_.data()), bytes);
    queue_.append(reinterpret_cast<const char*>(tdi_.data()), bytes);
    // Must be in pending_ before SendQueue below, which can already receive this command's answer.
    pending_.push_back({bytes, std::move(wanted_)});
    // A vector that was moved from has no guaranteed contents, so it is emptied explicitly for the
    // next command.
    wanted_.clear();
    std::fill(tms_.begin(), tms_.begin() + static_cast<std::ptrdiff_t>(bytes), 0);
    std::fill(tdi_.begin(), tdi_.begin() + static_cast<std::ptrdiff_t>(bytes), 0);
    bits_ = 0;
    if (queue_.size() >= kSendSize)
        SendQueue();
}

void XvcCable::SendQueue()
{
    if (queue_.empty())
        return;
    socket_.Send(queue_.data(), queue_.size(), [this](const char* bytes, std::size_t count) { TakeAnswers(bytes, count); });
    queue_.clear();
}

void XvcCable::TakeAnswers(const char* bytes, std::size_t count)
{
    while (count > 0) {
        if (pending_.empty())
            throw CableError(socket_.Name() + ": " + std::to_string(count) + " bytes that answer no command");
        Pending& command = pending_.front();
        // One block of input may hold the end of one answer and the start of the next, so no more
        // is taken than the front command still lacks.
        const std::size_t take = std::min(count, command.bytes - answered_);
        // Answers nobody asked for are only counted, not stored.
        if (!command.wanted.empty()) {
            answer_.resize(command.bytes);
            std::copy(bytes, bytes + take, answer_.begin() + static_cast<std::ptrdiff_t>(answered_));
        }
        answered_ += take;
        bytes += take;
        count -= take;
        if (answered_ == command.bytes) {
            // Copied only once the answer is complete, since a wanted range may span several
            // arrivals.
            for (const Wanted& wanted : command.wanted)
                CopyByteBits(answer_.data(), wanted.first, wanted.target, wanted.to, wanted.count);
            pending_.pop_front();
            answered_ = 0;
        }
    }
}

void XvcCable::Shift(std::size_t count, const std::uint8_t* tms, const std::uint8_t* tdi, std::uint8_t* tdo)
{
    for (std::size_t done = 0; done < count;) {
        // With 8192 bits per command and 8000 filled, a shift of 500 puts 192 bits here and 308 in
        // the next command, and leaves two Wanted entries, at tdo bits 0 and 192. A full command
        // is ended at once, so there is room for at least one bit here.
        const auto take = static_cast<std::uint32_t>(std::min<std::size_t>(count - done, commandBits_ - bits_));
        CopyByteBits(tms, done, tms_.data(), bits_, take);
        CopyByteBits(tdi, done, tdi_.data(), bits_, take);
        if (tdo != nullptr)
            wanted_.push_back({bits_, take, tdo, done});
        bits_ += take;
        done += take;
        if (bits_ == commandBits_)
            EndCommand();
    }
}

void XvcCable::Flush()
{
    // A partly filled command must be closed first, or its clocks would stay behind and its TDO
    // never come.
    if (bits_ > 0)
        EndCommand();
    SendQueue();
    while (!pending_.empty())
        socket_.Receive([this](const char* bytes, std::size_t count) { TakeAnswers(bytes, count); });
}

std::uint32_t XvcCable::SetFrequency(std::uint32_t hz)
{
    if (hz == 0)
        throw CableError(socket_.Name() + ": a TCK frequency of 0 Hz");
    // Ask takes whatever arrives as its own answer, so the TDO of earlier shifts must be in before
    // it. The clocks already queued also run at the old frequency.
    Flush();
    // The period is rounded up: the clock never runs faster than asked.
    const std::uint32_t period = static_cast<std::uint32_t>((std::uint64_t{1000000000} + hz - 1) / hz);
    std::string command = "settck:";
    AppendLittleEndian(command, period);
    const std::uint32_t taken = LittleEndian(Ask(command, 4, false));
    // Guards the division below.
    if (taken == 0)
        throw CableError(socket_.Name() + ": settck: answered a period of 0 ns");
    // The frequency the server really took, rounded down: a request for 3000000 Hz asks for 334
    // ns, and if the server agrees the result is 2994011.
    return static_cast<std::uint32_t>(std::uint64_t{1000000000} / taken);
}

}  // namespace cable
