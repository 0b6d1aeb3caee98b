// SPDX-License-Identifier: MIT
#include "core/Calculator.h"

#include "core/IntText.h"

#include <cmath>
#include <limits>

namespace lumeto {
namespace {

constexpr long double BitsPerMB = 8388608.0L;

struct ModeOverhead {
    std::int32_t Bit;
    double Overhead;
};
// Tested in this order, a later hit overriding an earlier one.
constexpr ModeOverhead ModeOverheads[] = {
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

double ComputeVideoBitrate(CalculatorState& state)
{
    for (const auto& m : ModeOverheads)
        if (state.Mode & m.Bit)
            state.Overhead = m.Overhead;
    const std::int64_t seconds = std::int64_t{state.LengthMin} * 60;
    if (seconds <= 0)
        return -1.0;
    const long double perSecond = (state.SizeMB * BitsPerMB) / static_cast<long double>(seconds);
    const long double video = perSecond / (1.0L + state.Overhead);
    const std::int64_t audioBps = std::int64_t{state.AudioKbps} * 1000;
    return static_cast<double>(video - static_cast<long double>(audioBps));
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

void TuneOverhead(CalculatorState& state, std::int32_t lengthMin, std::int32_t audioKbps,
                  std::int32_t videoKbps, double measuredBytes)
{
    // kbit/s x 125 = bytes per second. Extended precision holds every product of two 32-bit
    // inputs exactly up to 2^64, so encodes of several GiB tune right and nothing overflows.
    const long double expected = (static_cast<long double>(audioKbps) + videoKbps) *
                                 (static_cast<long double>(lengthMin) * 60) * 125;
    // A duration or rate of zero or below measures nothing.
    if (!(expected > 0) || lengthMin <= 0)
        throw EZeroDivide("Floating point division by zero");
    state.Overhead = static_cast<double>(measuredBytes / expected - 1.0L);
    state.Mode = ModeTuned;
}

} // namespace lumeto
