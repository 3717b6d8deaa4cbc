#include "output/CompressedString.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "data/gadroBitBuffer.h"
#include "frame/gadroThreads.h"

namespace {

const char kAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_@";

constexpr int kWindowSize = 8191;  // a match starts at most this many bytes back
constexpr int kMaxMatch = 255;
constexpr int kMinMatch = 4;
// The chains reach back one window only, so small head tables do: they stay in the first-level
// cache, and a position sharing a head costs one byte test.
constexpr int kHashBits = 12;

inline uint32_t Load32(const unsigned char* p) {
  uint32_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

inline uint32_t HashOf(uint32_t word) { return (word * 2654435761u) >> (32 - kHashBits); }

inline int BitLength(int value) {
  int bits = 0;
  while (value > 0) {
    ++bits;
    value >>= 1;
  }
  return bits;
}

// Longest-match search that gives the same answer as scanning every window byte, nearest of
// equally long matches first, without visiting every byte of the window.
//
// Only matches of kMinMatch bytes or more are ever used, so a candidate must share the first
// four bytes with the position. Positions whose four bytes are one byte repeated lie in a run
// of that byte; for them the match length follows from the run lengths alone, so they are
// searched run by run. All other positions are searched through hash chains: first the chain of
// their eight bytes, which holds every candidate of kLongPrefix bytes or more, and only when it
// has none the chain of their four bytes, for the shorter matches. Repetitive data makes the
// four-byte chains long, the eight-byte ones stay short.
//
// The chains are filled as the search moves on and hold only the last kChainSlots positions:
// a search never follows a link out of the window, so older slots are free to be reused.
class MatchFinder {
 public:
  // Positions before indexFrom are never offered as candidates: a finder asked only for positions
  // a whole window or more past indexFrom answers exactly as one that indexed from the start.
  MatchFinder(const unsigned char* data, int length, int indexFrom)
      : m_data(data),
        m_length(length),
        m_chain4(kChainSlots, -1),
        m_chain8(kChainSlots, -1),
        m_heads4(size_t{1} << kHashBits, -1),
        m_heads8(size_t{1} << kHashBits, -1),
        m_indexed(indexFrom) {
    std::fill(m_lastRunOfByte, m_lastRunOfByte + 256, -1);
  }

  // Best match for the position: its length (0 when shorter than kMinMatch) and start. Positions
  // are asked for in increasing order.
  int Find(int position, int windowStart, int& matchStart) {
    const int limit = std::min(kMaxMatch, m_length - position);
    if (limit < kMinMatch || position - windowStart < kMinMatch) return 0;
    IndexThrough(position);
    while (m_runCursor < m_runs.size() && m_runs[m_runCursor].end <= position) ++m_runCursor;
    const bool inLongRun = m_runCursor < m_runs.size() && m_runs[m_runCursor].start <= position;
    const int runLength = inLongRun ? m_runs[m_runCursor].end - position : 0;
    const int best = runLength >= kMinMatch ? FindInRuns(position, windowStart, limit, runLength, matchStart)
                                            : FindInChains(position, windowStart, limit, matchStart);
    return best >= kMinMatch ? best : 0;
  }

 private:
  static constexpr int kLongPrefix = 8;
  static constexpr int kChainSlots = 1 << 13;
  static_assert(kChainSlots > kWindowSize, "a slot is reused only once its position has left the window");

  struct Run {
    int start;
    int end;      // one past the last byte of the run
    int previous;          // index of the previous run of the same byte, -1 when none
    int previousSameNext;  // ... of the same byte followed by the same byte (or by the end)
  };

  static int Slot(int position) { return position & (kChainSlots - 1); }

  // The last run of byte b followed by next (256 for the end). The table of a byte is made when a
  // run of it first shows: the data hold runs of few byte values.
  int& LastRunOfPair(unsigned char b, int next) {
    std::unique_ptr<int[]>& followers = m_lastRunOfPair[b];
    if (!followers) {
      followers.reset(new int[257]);
      std::fill(followers.get(), followers.get() + 257, -1);
    }
    return followers[next];
  }

  // Links every position up to and including last into its chains, or records its run.
  void IndexThrough(int last) {
    int x = m_indexed;
    while (x <= last && x + kMinMatch <= m_length) {
      const uint32_t word = Load32(m_data + x);
      const unsigned char b = m_data[x];
      if (word == b * 0x01010101u) {
        int end = x + kMinMatch;
        while (end < m_length && m_data[end] == b) ++end;
        int& lastOfPair = LastRunOfPair(b, end < m_length ? m_data[end] : 256);
        m_runs.push_back({x, end, m_lastRunOfByte[b], lastOfPair});
        m_lastRunOfByte[b] = lastOfPair = static_cast<int>(m_runs.size()) - 1;
        x = end - (kMinMatch - 1);  // the run's last three positions hold other four-byte words
        continue;
      }
      int& head4 = m_heads4[HashOf(word)];
      m_chain4[Slot(x)] = head4;
      head4 = x;
      if (x + kLongPrefix <= m_length) {
        int& head8 = m_heads8[HashOf(word ^ (Load32(m_data + x + 4) * 0x9E3779B1u))];
        m_chain8[Slot(x)] = head8;
        head8 = x;
      }
      ++x;
    }
    m_indexed = x;
  }

  // Match length of the candidate, counted from skip bytes already known to be equal.
  int Extend(int candidate, int position, int skip, int limit) const {
    int length = skip;
#if defined(__GNUC__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    for (; length + 8 <= limit; length += 8) {
      uint64_t a;
      uint64_t b;
      std::memcpy(&a, m_data + candidate + length, 8);
      std::memcpy(&b, m_data + position + length, 8);
      if (a != b) return length + __builtin_ctzll(a ^ b) / 8;
    }
#endif
    while (length < limit && m_data[candidate + length] == m_data[position + length]) ++length;
    return length;
  }

  // The nearest of the longest candidates of the chain from position, each at least skip + 1
  // bytes long; best is the length to beat (skip at first).
  int WalkChain(const std::vector<int>& chain, int position, int windowStart, int limit, int skip, int best,
                int& matchStart) const {
    for (int c = chain[Slot(position)]; c >= windowStart; c = chain[Slot(c)]) {
      // A candidate can replace the best only by matching one byte further: test that byte first.
      if (m_data[c + best] != m_data[position + best] || std::memcmp(m_data + c, m_data + position, skip) != 0)
        continue;
      const int length = Extend(c, position, skip, limit);
      if (length > best) {  // the chain runs from near to far: only a longer match replaces
        best = length;
        matchStart = c;
        if (best == limit) break;
      }
    }
    return best;
  }

  int FindInChains(int position, int windowStart, int limit, int& matchStart) const {
    if (limit >= kLongPrefix) {
      const int best = WalkChain(m_chain8, position, windowStart, limit, kLongPrefix, kLongPrefix - 1, matchStart);
      if (best >= kLongPrefix) return best;
    }
    // No candidate reaches kLongPrefix bytes, so a match of kLongPrefix - 1 is the longest there is.
    return WalkChain(m_chain4, position, windowStart, std::min(limit, kLongPrefix - 1), kMinMatch, kMinMatch - 1,
                     matchStart);
  }

  // The position starts runLength (>= 4) repeats of its byte. A candidate inside a run of that
  // byte, followed by r repeats, matches min(r, runLength) bytes when r differs from runLength,
  // and runLength plus the match of the bytes after both runs when r equals runLength.
  int FindInRuns(int position, int windowStart, int limit, int runLength, int& matchStart) const {
    const Run& own = m_runs[m_runCursor];
    const bool byteBefore = own.start < position;  // the byte before continues the run
    const int target = std::min(runLength, limit);
    if (target < limit) {
      // Longer than target only where a run ends at least target bytes into the window and is
      // followed by the byte that follows the position's run: the runs chained by that pair.
      int best = 0;
      for (int k = own.previousSameNext; k >= 0; k = m_runs[k].previousSameNext) {
        const Run& run = m_runs[k];
        const int reach = run.end - std::max(run.start, windowStart);
        if (reach < kMinMatch) break;  // this run and all earlier ones lie outside the window
        if (reach < target) continue;
        const int length = target + Extend(run.end, position + target, 0, limit - target);
        if (length > best) {
          best = length;
          matchStart = run.end - target;
          if (best == limit) break;
        }
      }
      if (best > target) return best;
    }
    if (byteBefore) {  // the nearest candidate of all, with target bytes
      matchStart = position - 1;
      return target;
    }
    // Nothing beats target now: the nearest run reaching target wins, else the longest reach.
    int best = 0;
    for (int k = own.previous; k >= 0; k = m_runs[k].previous) {
      const Run& run = m_runs[k];
      const int low = std::max(run.start, windowStart);
      const int reach = run.end - low;
      if (reach < kMinMatch) break;
      const int length = std::min(reach, target);
      if (length > best) {
        best = length;
        matchStart = reach >= target ? run.end - target : low;
        if (best == target) break;
      }
    }
    return best;
  }

  const unsigned char* m_data;
  int m_length;
  std::vector<int> m_chain4;  // by slot: previous position with the same four-byte hash, -1 when none
  std::vector<int> m_chain8;  // ... with the same eight-byte hash
  std::vector<int> m_heads4;  // by hash: the last position linked
  std::vector<int> m_heads8;
  std::vector<Run> m_runs;    // runs of four or more equal bytes, in input order
  int m_lastRunOfByte[256];
  std::unique_ptr<int[]> m_lastRunOfPair[256];  // by byte, then by the following byte
  int m_indexed;                     // the first position not yet linked or in a run
  size_t m_runCursor = 0;
};

// One token of the parse: a match of length bytes offset bytes back, or (length 0) three literals.
struct Token {
  int position;
  uint16_t offset;
  uint8_t length;
};

// The parse is greedy and each token depends only on its position: a literal at position 0, else
// the longest nearest match there, else three literals. So a parse started anywhere agrees with
// the whole parse from the first position both reach, and the input can be parsed in parts at once.
class Parser {
 public:
  Parser(const unsigned char* data, int length, int from)
      : m_length(length), m_finder(data, length, std::max(0, from - 2 * kWindowSize)) {}

  // Appends the tokens from position on, up to the first that starts at or past stop; returns that
  // position (or the length).
  int Run(int position, int stop, std::vector<Token>& out) {
    while (position < m_length && position < stop) position = Step(position, out);
    return position;
  }

  int Step(int position, std::vector<Token>& out) {
    int matchStart = 0;
    const int length = position == 0 ? 0 : m_finder.Find(position, std::max(0, position - kWindowSize), matchStart);
    out.push_back({position, static_cast<uint16_t>(length >= kMinMatch ? position - matchStart : 0),
                   static_cast<uint8_t>(length >= kMinMatch ? length : 0)});
    return position + (length >= kMinMatch ? length : 3);
  }

 private:
  int m_length;
  MatchFinder m_finder;
};

int TokenEnd(const Token& token) { return token.position + (token.length >= kMinMatch ? token.length : 3); }

// The most tokens a parse from start up to stop can give: each covers three bytes or more.
size_t MostTokens(int start, int stop) { return static_cast<size_t>(stop - start) / 3 + 2; }

// The whole parse as spans of tokens in input order, kept where the parts made them: no token is
// copied to join them.
struct PartedParse {
  std::vector<std::vector<Token>> parts;    // each part's tokens from its own start
  std::vector<std::vector<Token>> bridges;  // the tokens that carry the parse into each part
  std::vector<std::pair<const Token*, const Token*>> spans;

  void AddSpan(const Token* first, const Token* last) {
    if (first != last) spans.emplace_back(first, last);
  }
};

// The whole parse: each part from its own start on a thread of its own, then joined in order.
// Where the parse coming from the part before does not land on one of a part's token positions,
// it is continued token by token until it does (or the part is passed).
void ParseInParts(const unsigned char* data, int length, int partBytes, PartedParse& parse) {
  int parts = 1;
  if (partBytes > 0 && length > partBytes) {
    parts = static_cast<int>(std::min<long>(gadroThreadBudget(), (length + partBytes - 1L) / partBytes));
    parts = std::max(parts, 1);
  }
  std::vector<int> starts(static_cast<size_t>(parts) + 1);
  for (int k = 0; k <= parts; ++k) starts[k] = static_cast<int>(static_cast<long long>(length) * k / parts);

  parse.parts.assign(static_cast<size_t>(parts), std::vector<Token>());
  parse.bridges.assign(static_cast<size_t>(parts), std::vector<Token>());
  gadroThreadFault fault;
  auto parsePart = [&](int k) {
    fault.Run([&] {
      // Room for every token the part can give, so that the tokens are never moved; the pages
      // not reached are never touched.
      std::vector<Token>& tokens = parse.parts[k];
      tokens.reserve(MostTokens(starts[k], starts[k + 1]));
      Parser(data, length, starts[k]).Run(starts[k], starts[k + 1], tokens);
    });
  };
  {
    std::vector<std::thread> threads;
    threads.reserve(static_cast<size_t>(parts));
    // Every thread is joined before anything leaves, an exception included.
    struct Joiner {
      std::vector<std::thread>& threads;
      ~Joiner() {
        for (std::thread& thread : threads)
          if (thread.joinable()) thread.join();
      }
    } joiner{threads};
    for (int k = 1; k < parts; ++k) {
      threads.push_back(gadroStartThread([&parsePart, k] { parsePart(k); }));
      if (!threads.back().joinable()) parsePart(k);  // no room or no thread: the part is parsed here
    }
    parsePart(0);
  }
  fault.Rethrow();

  const std::vector<Token>& first = parse.parts[0];
  parse.AddSpan(first.data(), first.data() + first.size());
  int position = first.empty() ? length : TokenEnd(first.back());
  for (int k = 1; k < parts && position < length; ++k) {
    const std::vector<Token>& part = parse.parts[k];
    std::vector<Token>& bridgeTokens = parse.bridges[k];
    std::unique_ptr<Parser> bridge;
    auto landing = part.end();
    while (position < length && position < starts[k + 1]) {
      landing = std::lower_bound(part.begin(), part.end(), position,
                                 [](const Token& token, int p) { return token.position < p; });
      if (landing != part.end() && landing->position == position) break;
      if (!bridge) bridge.reset(new Parser(data, length, position));
      position = bridge->Step(position, bridgeTokens);
      landing = part.end();
    }
    parse.AddSpan(bridgeTokens.data(), bridgeTokens.data() + bridgeTokens.size());
    if (landing == part.end() || landing->position != position) continue;
    parse.AddSpan(&*landing, part.data() + part.size());
    position = TokenEnd(part.back());
  }
}

// A match is written as a flag, its offset in as many bits as its position needs (13 at most) and
// its length; three literals as a flag and the three bytes.
inline int MatchOffsetBits(int position) { return std::min(13, BitLength(position)); }

// Writes the characters of the bit stream, six bits each, least significant first, with a line
// end after every 76th character.
class CharacterWriter {
 public:
  explicit CharacterWriter(char* out) : m_out(out) {}

  // The low count bits of value (count up to 26), after the bits put before.
  void Put(uint32_t value, int count) {
    m_bits |= static_cast<uint64_t>(value) << m_count;
    m_count += count;
    while (m_count >= 6) {
      *m_out++ = kAlphabet[m_bits & 0x3F];
      if (++m_lineCount > 75) {
        m_lineCount = 0;
        *m_out++ = '\n';
      }
      m_bits >>= 6;
      m_count -= 6;
    }
  }
  // The bits still waiting, as one last character.
  void Finish() {
    if (m_count != 0) *m_out++ = kAlphabet[m_bits & 0x3F];
  }

 private:
  char* m_out;
  uint64_t m_bits = 0;
  int m_count = 0;
  int m_lineCount = 0;
};

}  // namespace

CompressedString::CompressedString(int capacityHint) {
  if (capacityHint > 0) m_text.reserve(static_cast<size_t>(capacityHint));
}

CompressedString::~CompressedString() = default;

int CompressedString::CapacityHint(uint32_t bitCount) {
  const uint64_t characters = (static_cast<uint64_t>(bitCount) + 5) / 6;
  return static_cast<int>(characters / 75 + characters + 10);
}

const std::string& CompressedString::Encode(const gadroBitBuffer& buffer) {
  return Encode(buffer.data(), static_cast<int>(buffer.size()));
}

const std::string& CompressedString::Encode(const unsigned char* bytes, int length) {
  return Encode(bytes, length, kDefaultPartBytes);
}

const std::string& CompressedString::Encode(const unsigned char* bytes, int length, int partBytes) {
  m_text.clear();
  if (bytes == nullptr || length <= 0) return m_text;

  // Every read of the parse stays inside the bytes, so they are parsed where they lie.
  PartedParse parse;
  ParseInParts(bytes, length, partBytes, parse);

  // The text's size, from the bits of the length and of every token, so that it is written in
  // place: "@", a character per six bits, a line end after every 76th, and the last bits.
  uint64_t bits = 32;
  for (const auto& span : parse.spans) {
    for (const Token* token = span.first; token != span.second; ++token)
      bits += token->length >= kMinMatch ? 1 + MatchOffsetBits(token->position) + 8 : 25;
  }
  const uint64_t whole = bits / 6;
  m_text.resize(static_cast<size_t>(1 + whole + whole / 76 + (bits % 6 != 0 ? 1 : 0)));

  m_text[0] = '@';
  CharacterWriter out(&m_text[1]);
  out.Put(static_cast<uint32_t>(length) & 0xFFFF, 16);
  out.Put((static_cast<uint32_t>(length) >> 16) & 0xFFFF, 16);
  for (const auto& span : parse.spans) {
    for (const Token* token = span.first; token != span.second; ++token) {
      if (token->length >= kMinMatch) {
        const int offsetBits = MatchOffsetBits(token->position);
        out.Put(1u | static_cast<uint32_t>(token->offset) << 1 | static_cast<uint32_t>(token->length) << (1 + offsetBits),
                1 + offsetBits + 8);
      } else {
        uint32_t literals = 0;
        for (int i = 0; i < 3; ++i)
          if (token->position + i < length) literals |= static_cast<uint32_t>(bytes[token->position + i]) << (1 + 8 * i);
        out.Put(literals, 25);
      }
    }
  }
  out.Finish();
  return m_text;
}

std::string CompressedString::TakeText() { return std::move(m_text); }
