// SPDX-License-Identifier: MIT
// Over the windows' whole domain (whole minutes, a size in MB, one audio rate, one of the four
// modes), lumeto-cli's reading of the same inputs gives the windows' rate to the bit.
#include "core/Calculator.h"
#include "core/IntText.h"
#include "core/Quantities.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::int32_t v[4] = {};
    std::memcpy(v, data, size < sizeof v ? size : sizeof v);
    const std::int32_t length = v[0] == INT32_MIN ? 1 : (v[0] < 0 ? -v[0] : v[0]);
    const std::int32_t mb = v[1] == INT32_MIN ? 0 : (v[1] < 0 ? -v[1] : v[1]);
    const std::int32_t audio = static_cast<std::int32_t>(static_cast<std::uint32_t>(v[2]) % 449);
    constexpr std::int32_t modes[] = {lumeto::ModeMultiPass, lumeto::ModeNewOnePass, lumeto::ModeOnePass, lumeto::ModeTwoPass};
    const std::int32_t mode = modes[static_cast<std::uint32_t>(v[3]) % 4];

    lumeto::CalculatorState windows;
    windows.LengthMin = length;
    windows.SizeMB = mb;
    windows.AudioKbps = audio;
    windows.Mode = mode;
    const double shown = lumeto::ComputeVideoBitrate(windows);

    // The command line reads the texts the windows' fields would hold.
    const lumeto::FilmLength film = lumeto::ParseLength(lumeto::IntToText(length));
    const double cli = lumeto::VideoBitrate({.Seconds = film.Seconds(),
                                             .SizeBytes = static_cast<long double>(lumeto::ParseSize(lumeto::IntToText(mb))),
                                             .AudioBps = std::int64_t{audio} * 1000,
                                             .Overhead = *lumeto::ModeOverhead(mode)});
    if (std::memcmp(&shown, &cli, sizeof shown) != 0)
        std::abort();
    if (lumeto::DisplayedBps(shown) != lumeto::DisplayedBps(cli) || lumeto::TruncatedKbps(shown) != lumeto::TruncatedKbps(cli))
        std::abort();
    return 0;
}
