// SPDX-License-Identifier: MIT
#pragma once
// The calculator's one state record and the arithmetic that turns it into a video bitrate.

#include "core/Version.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace lumeto {

inline constexpr std::string_view ContactAddress = "lumeto@example.org";
inline constexpr std::string_view SettingsKeyPath = "software\\Pardovi\\Lumeto";

// Encoding modes are bit flags; the engine tests bits, so odd stored values still mean something.
enum ModeFlag : std::int32_t {
    ModeMultiPass = 1,
    ModeNewOnePass = 2,
    ModeOnePass = 4,
    ModeTwoPass = 8,
    ModeTuned = 16,
};

struct CalculatorState {
    std::int32_t LengthMin = 0;
    std::int32_t LastLengthMin = 0;
    std::int32_t AudioKbps = 0;
    std::int32_t SizeMB = 0;
    std::int32_t LastSizeMB = 0;
    std::int32_t Mode = 0;
    double Overhead = 0.0;
    std::int32_t LastProfileMode = 0;
    // Start-up window position first, later the last pointer position over the CD button.
    std::int32_t PosX = 0;
    std::int32_t PosY = 0;
    std::string BpsSuffix;
    std::string KbpsSuffix;
    std::string UninstallPrompt;
    std::string StoredAudioText;
    std::string StoredLanguage;
};

// The inputs a first run starts with, before the stored settings replace them.
void SetStartupDefaults(CalculatorState& state);
// A state holding only those.
CalculatorState StartupDefaults();

// The overhead a mode's bits set, the last hit winning; nothing for a mode with none of the four
// bits (tuned, or an odd stored value), which keeps the overhead it has.
std::optional<double> ModeOverhead(std::int32_t mode);

// A film in general terms: any length, any size, every audio track and whatever else is muxed
// in. The main window's inputs are one case of it.
struct FilmBudget {
    long double Seconds = 0;
    long double SizeBytes = 0;
    // All audio tracks together.
    std::int64_t AudioBps = 0;
    // Subtitles, chapters, attachments, tracks already encoded: bytes the video must leave.
    long double ExtraBytes = 0;
    double Overhead = 0.0;
};

// The video bit/s that fills the size, or -1.0 for a length of zero or below.
double VideoBitrate(const FilmBudget& film);

// Sets Overhead from the mode bits (kept in the state) and returns bit/s, or -1.0 for a
// length of zero or below.
double ComputeVideoBitrate(CalculatorState& state);

// What the two result lines show for a computed rate.
struct ResultTexts {
    std::string Bps;
    std::string Kbps;
};

// The bit/s integer shown for x, or nothing when the lines show "-".
std::optional<std::int64_t> DisplayedBps(double x);
// x in whole kbit/s, truncated toward zero, whatever its sign: what the kbit/s line shows for a
// positive rate, 0 from -999 bit/s up to 0, and below that a negative number.
std::int64_t TruncatedKbps(double x);
ResultTexts FormatResult(double x, const CalculatorState& state);

void SelectAudio(CalculatorState& state, std::string_view text);
void SelectMode(CalculatorState& state, std::int32_t mode);

// A numeric field (length or size) with its value and the value restored on leaving.
struct FieldRef {
    std::int32_t& Value;
    std::int32_t& Remembered;
};
inline FieldRef LengthField(CalculatorState& s) { return {s.LengthMin, s.LastLengthMin}; }
inline FieldRef SizeField(CalculatorState& s) { return {s.SizeMB, s.LastSizeMB}; }

// Applies a change of the field's text.
void FieldChanged(FieldRef field, std::string_view text);
// Applies leaving the field and returns the text the field must then hold.
std::string FieldLeft(FieldRef field, std::string_view text);

// Raised when tuning has nothing to divide by.
class EZeroDivide : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The bytes an encode at these rates would come to with no overhead at all.
long double ExpectedBytes(long double seconds, std::int64_t audioKbps, long double videoKbps, long double extraBytes);

// The overhead of a real encode that was set to `videoKbps`, from its measured size; raises
// EZeroDivide when the encode is expected to hold nothing.
double TunedOverhead(long double seconds, std::int64_t audioKbps, long double videoKbps,
                     long double extraBytes, long double measuredBytes);

// Derives the overhead of a real encode and switches to the tuned mode.
void TuneOverhead(CalculatorState& state, std::int32_t lengthMin, std::int32_t audioKbps,
                  std::int32_t videoKbps, double measuredBytes);

} // namespace lumeto
