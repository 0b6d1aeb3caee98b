// SPDX-License-Identifier: MIT
#pragma once
// A fit's report as lines of text, the same for every front end: lumeto-cli prints them, the fit
// window lists them.

#include "fit/FilmProbe.h"
#include "fit/FitLoop.h"
#include "fit/FitPlan.h"

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>

namespace lumeto::fit {

struct FitRecord;

// How far a size is from its target, in bytes (below it: negative) and in per cent of it.
std::int64_t Off(std::uint64_t bytes, std::uint64_t target);
double OffPercent(std::uint64_t bytes, std::uint64_t target);
// The same as a text: "-4096 bytes (-0.390 %)".
std::string Distance(std::uint64_t bytes, std::uint64_t target);

// The picture as the plan stands: "picture: 1280x720, ...".
void WritePicture(const FitPlan& plan, std::ostream& out);
// What was chosen of the film, before it encodes: the picture, its frames and each audio track.
void WriteChoices(const FitPlan& plan, std::ostream& out);
// The lines of the last encode of `sofar`, as it ends.
void WriteEncode(const FitPlan& plan, const LoopOutcome& sofar, std::ostream& out);
// Nothing came within the target at the smaller picture first chosen.
std::string SourceSizeInsteadLine(const FitPlan& plan, const LoopOutcome& first, int width, int height);
// What the options after "--" made of the picture, read off the file's header.
void WriteWritten(const FitPlan& plan, const FilmFacts& written, std::ostream& out);
// What there is to say of the file a fit wrote, beside its size.
struct Delivery {
    // Why it is where it is, where that needs saying: copied, or outside the window.
    std::string Said;
    // The rate its video came to, as written; none for a copy.
    std::optional<double> VideoBps;
};
Delivery DeliveryOf(const FitRecord& record);
// The last line: the file, its size against the target, and what more there is to say of it.
void WriteDelivered(const FitRecord& record, std::ostream& out);

struct ManyFilm;
struct ManyRecord;
// How a shared budget is shared: "shared by what each needs".
std::string SharedBy(const ManyRecord& r);
// Of several films: a film's share and why ("its share 870637 bytes, by what it needs (2692
// kbit/s at one quality)"); its line among the shares, before any is encoded; the line that
// heads its report as it ends.
std::string ShareLine(const ManyFilm& film, bool shared);
std::string SharedLine(const ManyFilm& film, bool shared);
std::string FilmLine(const ManyFilm& film, std::size_t n, std::size_t films, bool shared);

} // namespace lumeto::fit
