/*
 * Drives JTAG with one character per pin change and per read, gathered in queue_ and sent in large
 * pieces. Answers carry no label, so reads_ records in order where each run of them belongs, and
 * TakeAnswers walks that list as they come in. The tdo buffers given to Shift must stay valid
 * until Flush, which waits until awaited_ is 0.
 */
#include "RemoteBitbangCable.h"

#include "ByteBits.h"

namespace cable {

namespace {

// Queued writes leave in pieces of this size, so that a long run of idle clocks needs no huge buffer.
constexpr std::size_t kSendSize = 1 << 18;

// TCK high, TMS low and TDI high give '0' + 4 + 1, which is '5'.
char Write(bool tck, bool tms, bool tdi)
{
    return static_cast<char>('0' + (tck ? 4 : 0) + (tms ? 2 : 0) + (tdi ? 1 : 0));
}

}  // namespace

RemoteBitbangCable::RemoteBitbangCable(const std::string& host, const std::string& port,
                                       std::chrono::milliseconds timeout)
    : socket_("remote_bitbang server " + host + ":" + port, host, port, timeout)
{
}

RemoteBitbangCable::~RemoteBitbangCable()
{
    // Goes behind the clocks still queued, so the server gets those before the session ends.
    queue_ += 'Q';
    socket_.SendQuietly(queue_.data(), queue_.size());
}

void RemoteBitbangCable::SendQueue()
{
    socket_.Send(queue_.data(), queue_.size(), [this](const char* bytes, std::size_t count) { TakeAnswers(bytes, count); });
    queue_.clear();
}

void RemoteBitbangCable::TakeAnswers(const char* bytes, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        // Checked for each character, before reads_ is indexed: a surplus answer would otherwise
        // be stored past the last run.
        if (awaited_ == 0 || readIndex_ >= reads_.size())
            throw CableError(socket_.Name() + ": an answer nothing asked for");
        const char answer = bytes[i];
        if (answer != '0' && answer != '1')
            throw CableError(socket_.Name() + ": answer '" + std::string(1, answer) + "' to a read (expected '0' or '1')");
        Reads& reads = reads_[readIndex_];
        if (reads.tdo != nullptr)
            SetByteBit(reads.tdo, reads.first + answered_, answer == '1');
        --awaited_;
        if (++answered_ == reads.count) {
            ++readIndex_;
            answered_ = 0;
        }
    }
}

void RemoteBitbangCable::Shift(std::size_t count, const std::uint8_t* tms, const std::uint8_t* tdi, std::uint8_t* tdo)
{
    if (count == 0)
        return;
    if (tdo != nullptr) {
        // Recorded before the first 'R' is queued, because SendQueue in the loop below may already
        // take in answers to this same shift.
        reads_.push_back({tdo, 0, count});
        awaited_ += count;
    }
    for (std::size_t i = 0; i < count; ++i) {
        const bool tmsLevel = ByteBit(tms, i);
        const bool tdiLevel = ByteBit(tdi, i);
        queue_ += Write(false, tmsLevel, tdiLevel);
        if (tdo != nullptr)
            queue_ += 'R';
        queue_ += Write(true, tmsLevel, tdiLevel);
        if (queue_.size() >= kSendSize)
            SendQueue();
    }
    // True even when TDO was read: the last 'R' comes before the last rising edge, so its answer
    // does not prove that edge was made.
    clockedSinceRead_ = true;
}

void RemoteBitbangCable::Flush()
{
    // A read after the last clock: its answer says the server has clocked everything before it.
    if (clockedSinceRead_) {
        queue_ += 'R';
        reads_.push_back({nullptr, 0, 1});
        ++awaited_;
        clockedSinceRead_ = false;
    }
    if (!queue_.empty())
        SendQueue();
    while (awaited_ > 0)
        socket_.Receive([this](const char* bytes, std::size_t count) { TakeAnswers(bytes, count); });
    // Finished runs stay in the list until now, with readIndex_ stepping over them; it is cleared
    // only once nothing is awaited.
    reads_.clear();
    readIndex_ = 0;
    answered_ = 0;
}

std::uint32_t RemoteBitbangCable::SetFrequency(std::uint32_t)
{
    // The protocol bytes used here carry no frequency, so nothing is sent and the answer is 0 for
    // every request.
    return 0;
}

}  // namespace cable

