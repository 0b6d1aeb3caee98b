// SPDX-License-Identifier: MIT
#pragma once
// How lengths and sizes are written at the command line: the windows' plain integers, and the
// forms of today (seconds, units, named discs). Every number reads the same in every locale.

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace lumeto {

// A text that is no length or size; the message says what is wrong with it.
class EQuantityError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A film's length to the microsecond, which is as fine as containers keep it.
struct FilmLength {
    std::int64_t Microseconds = 0;

    long double Seconds() const { return static_cast<long double>(Microseconds) / 1000000.0L; }
};

// "90" (whole minutes, by the integer text rule, hexadecimal included), "3:25", "1:32:10.48",
// "205.48s". At most six decimals; never negative.
FilmLength ParseLength(std::string_view text);

// Seconds as plain decimals, to the microsecond and no further: "5400", "205.48".
std::string SecondsText(FilmLength length);

// A disc or a service's limit that a size may name. A service's limit goes stale: it says when
// and against what it was checked.
struct NamedTarget {
    std::string_view Name;
    std::uint64_t Bytes;
    std::string_view What;
    std::string_view Checked = {};
    std::string_view Source = {};
};
// The discs, then the services.
std::span<const NamedTarget> NamedTargets();

// A target of the user's own, from the file of them, which adds names and overrides built-in ones.
struct OwnTarget {
    std::string Name;
    std::uint64_t Bytes = 0;
    std::string What;
};

// The file's lines: "NAME SIZE WHAT...", the size as a size is written (a plain number is MB, as
// everywhere), "#" to the end of a line a comment. A line that is none of this is passed over
// and said in `problems` ("line 3: ...").
std::vector<OwnTarget> ParseOwnTargets(std::string_view text, std::vector<std::string>* problems = nullptr);

// "700" (the windows' MB of 1,048,576 bytes, by the integer text rule), "4.7GB", "25MiB",
// "700 MB", "cd80", "dvd". Units, as written: B, kB, MB, GB, TB (powers of 1000) and KiB, MiB,
// GiB, TiB (powers of 1024). Decimals allowed; a part of a byte is dropped. Never negative.
// A name among `own` first, then among the built-in targets.
std::uint64_t ParseSize(std::string_view text, std::span<const OwnTarget> own = {});

// Bytes: a plain integer, or a size with a unit or a name as above.
std::uint64_t ParseBytes(std::string_view text, std::span<const OwnTarget> own = {});

// A decimal number with an optional sign: "0.53", "-2". Nothing else (no exponent, no hex, no
// "inf"), so that what a user reads is what the program takes.
double ParsePlainDecimal(std::string_view text);

// A duration as decimal seconds, as ffprobe prints it ("5400.040000"), to the microsecond.
FilmLength ParseDecimalSeconds(std::string_view text);

} // namespace lumeto
