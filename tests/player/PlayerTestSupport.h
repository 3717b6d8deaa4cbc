#pragma once
// Helpers of the player tests: programs closed with their CRC statement, and a JTAG port that
// records every clock and feeds TDO from a pattern.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "StaplPlayer.h"
#include "X25Crc.h"

// The program text followed by its correct CRC statement.
inline std::string WithCrc(const std::string& text)
{
    char crc[16];
    std::snprintf(crc, sizeof crc, "CRC %04X;\n", X25Crc(text));
    return text + crc;
}

// A procedure body wrapped into a program of one action A calling procedure P.
inline std::string OneProcedure(const std::string& declarationsAndStatements, const std::string& data = "")
{
    return WithCrc("ACTION A = P;\n" + data + "PROCEDURE P" + (data.empty() ? "" : " USES D") + ";\n" +
                   declarationsAndStatements + "ENDPROC;\n");
}

struct RecordedClock {
    bool tms;
    bool tdi;
};

class RecordingPort : public stapl::JtagPort {
public:
    // TDO for clock number n (counting every clock, repeats included).
    std::function<bool(std::uint64_t)> tdo = [](std::uint64_t) { return false; };
    std::vector<RecordedClock> clocks;
    std::vector<std::uint64_t> delays;
    std::uint64_t repeated = 0;

    bool Clock(bool tms, bool tdi) override
    {
        const bool out = tdo(clocks.size());
        clocks.push_back({tms, tdi});
        return out;
    }
    void ClockRepeat(bool tms, bool tdi, std::uint64_t count) override
    {
        repeated += count;
        for (std::uint64_t i = 0; i < count; ++i)
            clocks.push_back({tms, tdi});
    }
    void Delay(std::uint64_t microseconds) override { delays.push_back(microseconds); }

    std::string Tms(std::size_t from = 0) const
    {
        std::string s;
        for (std::size_t i = from; i < clocks.size(); ++i)
            s += clocks[i].tms ? '1' : '0';
        return s;
    }
    std::string Tdi(std::size_t from = 0) const
    {
        std::string s;
        for (std::size_t i = from; i < clocks.size(); ++i)
            s += clocks[i].tdi ? '1' : '0';
        return s;
    }
};

inline std::unique_ptr<stapl::Program> LoadOrReport(const std::string& text, std::string& report)
{
    std::vector<stapl::Diagnostic> errors;
    auto program = stapl::Load(text, "test.stp", errors);
    for (const auto& e : errors)
        report += e.ToString() + "\n";
    return program;
}
