// SPDX-License-Identifier: MIT
#include "core/Calculator.h"

#include "core/IntText.h"

#include <cmath>
#include <limits>

namespace lumeto {
namespace {

constexpr long double BytesPerMB = 1048576.0L;

struct ModeBit {
    std::int32_t Bit;
    double Overhead;
};
// Tested in this order, a later hit overriding an earlier one.
constexpr ModeBit ModeOverheads[] = {
    {ModeOnePass, -0.03},
    {ModeTwoPass, 0.008},
    {ModeNewOnePass, -0.02},
    {ModeMultiPass, 0.007},
};

} // namespace

void SetStartupDefaults(CalculatorState& state)
{
    state.PosX = 100;
    state.PosY = 100;
    state.LengthMin = 0;
    state.SizeMB = 700;
    state.Mode = ModeMultiPass;
    state.StoredAudioText = "128";
    state.StoredLanguage = "Italiano";
}

CalculatorState StartupDefaults()
{
    CalculatorState state;
    SetStartupDefaults(state);
    return state;
}

std::optional<double> ModeOverhead(std::int32_t mode)
{
    std::optional<double> overhead;
    for (const auto& m : ModeOverheads)
        if (mode & m.Bit)
            overhead = m.Overhead;
    return overhead;
}

double VideoBitrate(const FilmBudget& film)
{
    if (!(film.Seconds > 0))
        return -1.0;
    // Scaling by 8 is exact, so a size in MB gives the very bits the windows always used.
    const long double perSecond = (film.SizeBytes * 8.0L) / film.Seconds;
    long double video = perSecond / (1.0L + film.Overhead) - static_cast<long double>(film.AudioBps);
    if (film.ExtraBytes != 0)
        video -= film.ExtraBytes * 8.0L / film.Seconds;
    return static_cast<double>(video);
}

double ComputeVideoBitrate(CalculatorState& state)
{
    if (const auto overhead = ModeOverhead(state.Mode))
        state.Overhead = *overhead;
    const std::int64_t seconds = std::int64_t{state.LengthMin} * 60;
    return VideoBitrate({.Seconds = static_cast<long double>(seconds),
                         .SizeBytes = state.SizeMB * BytesPerMB,
                         .AudioBps = std::int64_t{state.AudioKbps} * 1000,
                         .Overhead = state.Overhead});
}

namespace {

// A tuned overhead close to -1 can push the rate past what a 64-bit integer holds.
std::int64_t TruncatedBps(double x)
{
    constexpr double limit = 9.2e18;
    if (std::isnan(x))
        return 0;
    if (x >= limit)
        return std::numeric_limits<std::int64_t>::max();
    if (x <= -limit)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(std::trunc(x));
}

} // namespace

std::optional<std::int64_t> DisplayedBps(double x)
{
    if (!(x > 0) || !std::isfinite(x))
        return std::nullopt;
    return TruncatedBps(x);
}

std::int64_t TruncatedKbps(double x) { return TruncatedBps(x) / 1000; }

ResultTexts FormatResult(double x, const CalculatorState& state)
{
    const auto bps = DisplayedBps(x);
    if (!bps)
        return {"-", "-"};
    return {IntToText(*bps) + state.BpsSuffix, IntToText(TruncatedKbps(x)) + state.KbpsSuffix};
}

void SelectAudio(CalculatorState& state, std::string_view text) { state.AudioKbps = TextToInt(text); }

void SelectMode(CalculatorState& state, std::int32_t mode)
{
    state.Mode = mode;
    if (mode == ModeMultiPass || mode == ModeNewOnePass)
        state.LastProfileMode = mode;
}

void FieldChanged(FieldRef field, std::string_view text)
{
    if (text.empty() || text == "0") {
        field.Value = 0;
        field.Remembered = 0;
        return;
    }
    // Texts that are not usable numbers ("00", "90a") leave the last good value in place.
    if (const std::int32_t n = TextToIntDef(text, 0); n != 0) {
        field.Value = n;
        field.Remembered = n;
    }
}

std::string FieldLeft(FieldRef field, std::string_view text)
{
    const std::int32_t n = TextToIntDef(text, 0);
    field.Value = n != 0 ? n : field.Remembered;
    return IntToText(field.Value);
}

long double ExpectedBytes(long double seconds, std::int64_t audioKbps, long double videoKbps, long double extraBytes)
{
    // kbit/s x 125 = bytes per second. Extended precision holds every product of two 32-bit
    // inputs exactly up to 2^64, so encodes of several GiB tune right and nothing overflows.
    long double expected =
        (static_cast<long double>(audioKbps) + videoKbps) * seconds * 125;
    if (extraBytes != 0)
        expected += extraBytes;
    return expected;
}

double TunedOverhead(long double seconds, std::int64_t audioKbps, long double videoKbps,
                     long double extraBytes, long double measuredBytes)
{
    const long double expected = ExpectedBytes(seconds, audioKbps, videoKbps, extraBytes);
    // A duration or rate of zero or below measures nothing.
    if (!(expected > 0) || !(seconds > 0))
        throw EZeroDivide("Floating point division by zero");
    return static_cast<double>(measuredBytes / expected - 1.0L);
}

void TuneOverhead(CalculatorState& state, std::int32_t lengthMin, std::int32_t audioKbps,
                  std::int32_t videoKbps, double measuredBytes)
{
    const long double seconds = static_cast<long double>(lengthMin) * 60;
    state.Overhead = TunedOverhead(seconds, audioKbps, videoKbps, 0, measuredBytes);
    state.Mode = ModeTuned;
}

} // namespace lumeto
