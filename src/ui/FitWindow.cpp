// SPDX-License-Identifier: MIT
#include "ui/FitWindow.h"

#include "ui/ApplyTexts.h"
#include "ui/Languages.h"
#include "fit/FitLines.h"
#include "fit/FitPlan.h"
#include "fit/Rates.h"
#include "platform/Paths.h"
#include "platform/Places.h"
#include "platform/Process.h"
#include "core/IntText.h"
#include "core/Quantities.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <sstream>
#include <system_error>
#include <utility>

namespace lumeto {

using fitwindow::Control;
namespace fs = std::filesystem;

using fitwindow::Bytes;
using fitwindow::FileName;
using fitwindow::Filled;

namespace {

std::string Lowered(std::string text)
{
    // The character is taken as unsigned because std::tolower is undefined for negative values,
    // which the bytes of non-ASCII letters can be where char is signed.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Asks in two ways. Comparing resolved names works even if the output does not exist yet; asking
// the file system also finds one file under two names, such as a hard link.
bool SameFile(const std::string& a, const std::string& b)
{
    std::error_code ea, eb;
    // Resolves the part of each path that exists and tidies the rest, so "/films/./a.mkv" and
    // "/films/a.mkv" come out equal.
    const fs::path pa = fs::weakly_canonical(PathOf(a), ea), pb = fs::weakly_canonical(PathOf(b), eb);
    if (!ea && !eb && pa == pb)
        return true;
    // `ea` is used afresh here. An error, as when neither file exists, counts as not the same.
    return fs::equivalent(PathOf(a), PathOf(b), ea) && !ea;
}

} // namespace

// The view is kept by reference and has to outlive this window; the services and the registry
// factory become its own.
TFitWindow::TFitWindow(FitWindowView& view, fit::Services services, RegistryFactory registry)
    : view_(view), services_(std::move(services)), registry_(std::move(registry))
{
}

namespace {

// A store error in the fit window is said in its result line; it asks and ends nothing.
class SaidInTheWindow final : public SettingsUi {
public:
    explicit SaidInTheWindow(std::function<void(const std::string&)> say) : say_(std::move(say)) {}
    void ShowMessage(const std::string& text) override { say_(text); }
    // Nobody is asked, so the answer is no.
    bool Confirm(const std::string&) override { return false; }
    void EndProgram() override {}

private:
    std::function<void(const std::string&)> say_;
};

// The values the fit window keeps beside the calculator's, by their names in the key.
constexpr std::string_view PictureValue = "FitPicture", EncoderValue = "FitEncoder", FolderValue = "FitFolder",
                           FfmpegValue = "FitFfmpeg";

} // namespace

// Called by StartButtonClick once a request has been accepted, so films_ is filled and ffmpeg_
// holds a program the user may just have shown. Without a registry nothing is kept.
void TFitWindow::Remember()
{
    if (!registry_)
        return;
    // The first film's folder, where several are given.
    folder_ = films_.empty() ? std::string() : TextOf(PathOf(films_.front()).parent_path());
    const NamedText texts[] = {{PictureValue, view_.Text(Control::PictureList)},
                               {EncoderValue, view_.Text(Control::EncoderList)},
                               {FolderValue, folder_},
                               {FfmpegValue, ffmpeg_}};
    SaidInTheWindow ui([this](const std::string& text) { Say(text); });
    SaveNamedTexts(registry_, texts, ui);
}

// A window taken down while its fit runs stops the fit first: nothing of it stays behind.
TFitWindow::~TFitWindow() { Stop(); }

// Cancels before it joins: a join alone would hold the calling thread for the rest of the fit.
// Even so the call waits until Work has returned.
void TFitWindow::Stop()
{
    if (Running()) {
        cancel_->Cancel();
        worker_.join();
    }
}

// "/films/a.MKV" gives "/films/a-fit.mkv", and "/films/a.mov" gives "/films/a-fit.mp4". The "-fit"
// keeps the suggestion apart from the film's own name.
std::string TFitWindow::SuggestedOutput(const std::string& film)
{
    const fs::path path = PathOf(film);
    std::string ending = Lowered(TextOf(path.extension()));
    // Only these four endings are kept; any other, or none at all, becomes .mp4.
    if (ending != ".mkv" && ending != ".mp4" && ending != ".webm" && ending != ".avi")
        ending = ".mp4";
    const fs::path named = path.parent_path() / PathOf(TextOf(path.stem()) + "-fit" + ending);
    return TextOf(named);
}

std::string TFitWindow::SuggestedFolder(const std::vector<std::string>& films)
{
    // Beside the films, each a name of its own as one film's is.
    std::error_code ignored;
    // Made absolute first, because a bare "a.mkv" has no parent folder of its own. If that fails
    // the result is empty, and so is the suggestion.
    return films.empty() ? std::string() : TextOf(fs::absolute(PathOf(films.front()), ignored).parent_path());
}

// The way back from FilmsText. A text that starts with a quote is read as quoted names with spaces
// between them; whatever does not fit that form to its end is taken whole as one name, and blank
// text gives no films.
std::vector<std::string> TFitWindow::FilmsIn(const std::string& text)
{
    std::size_t at = text.find_first_not_of(' ');
    if (at == std::string::npos)
        return {};
    // Without a quote at the start the text is one name, spaces and all, so "my film.mkv" can be
    // typed as it is.
    if (text[at] != '"')
        return {text};
    std::vector<std::string> films;
    while (at < text.size()) {
        // Something other than a quote follows a closed name, as in "a" b: not a list after all.
        if (text[at] != '"')
            return {text};
        std::string film;
        for (++at;; ++at) {
            // The quote is never closed, so the text is taken as one name here too.
            if (at >= text.size())
                return {text};
            if (text[at] == '"') {
                // Two quotes in a row inside a name stand for one quote that belongs to it, and
                // the name goes on.
                if (at + 1 < text.size() && text[at + 1] == '"') {
                    film += '"';
                    ++at;
                    continue;
                }
                ++at;
                break;
            }
            film += text[at];
        }
        // An empty pair of quotes names no film and is passed over.
        if (!film.empty())
            films.push_back(std::move(film));
        at = text.find_first_not_of(' ', at);
        if (at == std::string::npos)
            break;
    }
    return films;
}

// A single name is shown bare, unless it is empty or starts with a quote or a space, where FilmsIn
// could misread it. Otherwise each name is quoted, as in "a.mkv" "b.mkv".
std::string TFitWindow::FilmsText(const std::vector<std::string>& films)
{
    if (films.size() == 1 && !films.front().empty() && films.front().front() != '"' && films.front().front() != ' ')
        return films.front();
    std::string text;
    for (const std::string& film : films) {
        std::string quoted;
        // A quote within a name is doubled, which FilmsIn turns back into one.
        for (const char c : film)
            quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
        text += (text.empty() ? "\"" : " \"") + quoted + "\"";
    }
    return text;
}

// While a fit runs its fields are left as they are, and opening only applies the language, shows
// the window and sets the focus.
void TFitWindow::Open(const FitStart& start)
{
    if (!Running()) {
        // An empty picture list marks the first opening. It is given a choice below, so later
        // openings keep what the user has chosen since.
        if (view_.Text(Control::PictureList).empty()) {
            // The first opening: the choices of the last fit, where they are still choices.
            NamedText texts[] = {{PictureValue, "auto"}, {EncoderValue, "auto"}, {FolderValue, ""}, {FfmpegValue, ""}};
            if (registry_) {
                SaidInTheWindow ui([this](const std::string& text) { Say(text); });
                LoadNamedTexts(registry_, texts, ui);
            }
            // A kept text that is no longer among the choices gives an index below zero, which is
            // raised to the first item.
            view_.SetItemIndex(Control::PictureList, std::max(0, ItemIndex(fitwindow::Pictures, texts[0].Value)));
            view_.SetItemIndex(Control::EncoderList, std::max(0, ItemIndex(fitwindow::Encoders, texts[1].Value)));
            folder_ = texts[2].Value;
            ffmpeg_ = texts[3].Value;
            view_.SetEnabled(Control::CancelButton, false);
            view_.SetEnabled(Control::ShowButton, false);
            // FilmEditChange turns this on once there is more than one film.
            view_.SetEnabled(Control::EachCheck, false);
        }
        // Opened without films, the window keeps those it has.
        if (!start.Films.empty())
            view_.SetText(Control::FilmEdit, FilmsText(start.Films));
        view_.SetText(Control::TargetEdit, start.SizeText);
        // The start says "0" for no audio where the list says "none". A text the list does not
        // have falls back to the first item.
        const int audio = start.AudioText == "0" ? ItemIndex(fitwindow::Audio, "none") : ItemIndex(fitwindow::Audio, start.AudioText);
        view_.SetItemIndex(Control::AudioList, audio >= 0 ? audio : 0);
        view_.SetChecked(Control::OnePassCheck, start.OnePass);
    }
    if (!Running())
        ListTargets();
    ApplyLanguage(start.Language);
    view_.ShowWindow();
    view_.SetFocus(view_.Text(Control::FilmEdit).empty() ? Control::FilmEdit : Control::StartButton);
}

void TFitWindow::ApplyLanguage(int language)
{
    // A run of several films goes on posting its rows and status in the language it was started
    // with, since Work was given a copy.
    language_ = language;
    ApplyTexts(view_, FitWindowTexts(), language, nullptr);
    // Rows that only list the films say so in the new language; a run's are left as it left them.
    if (listedOnly_ && !Running())
        ListFilms();
}

void TFitWindow::Say(const std::string& text) { view_.SetText(Control::ResultLabel, text); }

void TFitWindow::FilmEditChange()
{
    // films_ is what ReadRequest, Remember and the browse buttons go by, so it has to follow the
    // field.
    films_ = FilmsIn(view_.Text(Control::FilmEdit));
    ListFilms();
    view_.SetEnabled(Control::EachCheck, films_.size() > 1 && !Running());
    // The output follows the films while it is the one suggested for them.
    const std::string output = view_.Text(Control::OutputEdit);
    // An output that is neither empty nor the last suggestion is the user's own, and is left
    // alone.
    if (!output.empty() && output != suggested_)
        return;
    // No film clears the output, one film suggests a file, and several suggest a folder.
    suggested_ = films_.empty() ? std::string() : films_.size() == 1 ? SuggestedOutput(films_.front()) : SuggestedFolder(films_);
    view_.SetText(Control::OutputEdit, suggested_);
}

// Every film given, by its name, before anything of it is done.
void TFitWindow::ListFilms()
{
    std::vector<BarRow> rows;
    for (const std::string& film : films_)
        rows.push_back({FileName(film), 0, std::string(T(FitSay::Waiting))});
    view_.SetRows(Control::FilmsList, rows);
    // Tells ApplyLanguage that these rows may be written again. StartButtonClick takes it back, so
    // that a run's rows are kept.
    listedOnly_ = true;
}

void TFitWindow::FilmBrowseClick()
{
    // With no film given yet, the choice begins at the folder remembered from the last fit.
    const std::string current = films_.empty() ? folder_ : films_.front();
    if (const auto films = view_.ChooseFilms(current); films && !films->empty())
        view_.SetText(Control::FilmEdit, FilmsText(*films));
}

void TFitWindow::OutputBrowseClick()
{
    const std::string current = view_.Text(Control::OutputEdit);
    // Several films go into a folder, one film into a file. With nothing chosen the field keeps
    // its text.
    if (const auto output = films_.size() > 1 ? view_.ChooseFolder(current) : view_.ChooseOutput(current))
        view_.SetText(Control::OutputEdit, *output);
}

// The built-in names, then the user's own from the file beside the settings, as it reads now.
void TFitWindow::ListTargets()
{
    std::vector<std::string> names;
    for (const NamedTarget& t : NamedTargets())
        names.emplace_back(t.Name);
    // One of the user's own that bears a name already listed is not listed a second time.
    for (const OwnTarget& t : ReadOwnTargets())
        if (std::find(names.begin(), names.end(), t.Name) == names.end())
            names.push_back(t.Name);
    view_.SetItems(Control::TargetList, names);
}

// The name goes into the target, and what it stands for under it, with when a service's limit
// was checked, since limits go stale; one of the user's own says so.
void TFitWindow::TargetListChange()
{
    const std::string name = view_.Text(Control::TargetList);
    view_.SetText(Control::TargetEdit, name);
    const auto said = [&](std::string_view what, std::uint64_t bytes, std::string_view checked) {
        view_.SetText(Control::StatusLabel, std::string(what) + ": " + IntToText(static_cast<std::int64_t>(bytes)) + " bytes" +
                                                (checked.empty() ? "" : " (" + std::string(checked) + ")"));
    };
    // The user's own targets are looked at before the built-in ones, so where both have the name
    // the text tells of the user's. The return ends the handler there.
    for (const OwnTarget& t : ReadOwnTargets())
        if (t.Name == name)
            return said(t.What.empty() ? t.Name : t.What, t.Bytes, OwnTargetsFile());
    for (const NamedTarget& t : NamedTargets())
        if (t.Name == name)
            return said(t.What, t.Bytes, t.Checked.empty() ? "" : std::string(t.Checked) + ", " + std::string(t.Source));
}

// Taken whole or not at all: during a run, or if the items do not pass as droppable files, nothing
// changes and the answer is false. Dropped films replace those in the field.
bool TFitWindow::FilesDropped(std::span<const DroppedItem> items)
{
    if (Running() || !AreDroppableFiles(items))
        return false;
    std::vector<std::string> films;
    for (const DroppedItem& item : items)
        films.push_back(item.Path);
    view_.SetText(Control::FilmEdit, FilmsText(films));
    view_.SetFocus(Control::StartButton);
    return true;
}

// Turns the fields into a request, or returns nothing once the reason has been said. The fields
// are checked before the user is asked about FFmpeg or about replacing files, so no question is
// put for a request that a bad field would stop. On the way it may fill in the output field and
// ffmpeg_.
std::optional<TFitWindow::Request> TFitWindow::ReadRequest()
{
    // Says what is wrong, puts the focus on the field to mend, and gives back the empty result, so
    // that a check can refuse in one return.
    const auto refuse = [this](FitSay what, Control field, std::string file = {}) {
        Say(Filled(T(what), {{"file", std::move(file)}}));
        view_.SetFocus(field);
        return std::nullopt;
    };
    Request request;
    fit::FitOptions& o = request.One;
    const std::vector<std::string>& films = films_;
    const bool several = films.size() > 1;
    if (films.empty())
        return refuse(FitSay::NoFilm, Control::FilmEdit);
    // No size means the film cannot be read. With several films the text names the one at fault.
    for (const std::string& film : films)
        if (!services_.FileSize(film))
            return several ? refuse(FitSay::NoSuchFilmNamed, Control::FilmEdit, film) : refuse(FitSay::NoSuchFilm, Control::FilmEdit);
    std::string output = view_.Text(Control::OutputEdit);
    // An empty output takes the suggestion, which is also noted in suggested_, so that the field
    // goes on following the films.
    if (output.empty())
        view_.SetText(Control::OutputEdit, output = suggested_ = several ? SuggestedFolder(films) : SuggestedOutput(films.front()));
    std::error_code there;
    // A folder that does not exist yet is accepted; only something there that is not a folder is
    // refused.
    if (several && fs::exists(PathOf(output), there) && !fs::is_directory(PathOf(output), there))
        return refuse(FitSay::OutputNotFolder, Control::OutputEdit);
    if (!several) {
        o.Input = films.front();
        o.Output = output;
        if (SameFile(o.Input, o.Output))
            return refuse(FitSay::SameAsFilm, Control::OutputEdit);
    }
    const std::string target = view_.Text(Control::TargetEdit);
    try {
        // The size is kept along with the text it was typed as. The user's own targets are read
        // again here, so a change in their file counts without reopening the window.
        o.Size = {ParseSize(target, ReadOwnTargets()), target};
    } catch (const EQuantityError&) {
        return refuse(FitSay::BadTarget, Control::TargetEdit);
    }
    // Zero can be read as a size, but no film fits in it.
    if (o.Size.Value == 0)
        return refuse(FitSay::BadTarget, Control::TargetEdit);

    const std::string picture = view_.Text(Control::PictureList);
    using Scale = fit::ScaleChoice::Kind;
    // Three choices are words and the rest are numbers: "720" becomes a Given scale with 720 in
    // it.
    if (picture == "best" || picture == "source" || picture == "auto")
        o.Scale = {picture == "best" ? Scale::Best : picture == "source" ? Scale::Source : Scale::Auto, 0, 0, picture};
    else
        o.Scale = {Scale::Given, 0, TextToInt(picture), picture};

    const std::string encoder = view_.Text(Control::EncoderList);
    // A pointer to the list's own entry is kept, so the entry has to last as long as the run. A
    // name that matches none leaves o.With as it was.
    for (const fit::Encoder& e : fit::KnownEncoders())
        if (e.Name == encoder)
            o.With = &e;

    const std::string audio = view_.Text(Control::AudioList);
    // "budget" sets nothing and leaves the options' default. What is not one of the three words is
    // a number: "128" gives AudioChoice{false, 128}.
    if (audio == "none")
        o.NoAudio = true;
    else if (audio == "copy")
        o.Audio = fit::AudioChoice{true, 0};
    else if (audio != "budget")
        o.Audio = fit::AudioChoice{false, TextToInt(audio)};
    // Tracks count from 1: "2" asks for the second alone, "0" or "x" is refused, and an empty
    // field leaves the list unset, for all tracks.
    if (const std::string track = view_.Text(Control::TrackEdit); !track.empty()) {
        const auto n = TryTextToInt(track);
        if (!n || *n < 1)
            return refuse(FitSay::BadTrack, Control::TrackEdit);
        o.AudioTracks = {static_cast<int>(*n)};
    }
    // The two times are read alike, each into its own option. An empty field leaves its option
    // unset; a filled one is refused when there are several films, before its text is even read.
    for (const auto& [field, into] : {std::pair{Control::FromEdit, &o.From}, std::pair{Control::ToEdit, &o.To}}) {
        const std::string text = view_.Text(field);
        if (text.empty())
            continue;
        if (several)
            return refuse(FitSay::PartOfOne, field);
        try {
            *into = fit::Given<FilmLength>{ParseLength(text), text};
        } catch (const EQuantityError&) {
            return refuse(FitSay::BadTime, field);
        }
    }
    if (view_.Checked(Control::OnePassCheck))
        o.Passes = 1;

    // What the engine's messages call each input: the window's own captions.
    const auto caption = [this](Control label) {
        // Colons and spaces at the end belong to the layout, not to the name: "Target:" is passed
        // on as "Target".
        std::string text = view_.Text(label);
        while (!text.empty() && (text.back() == ':' || text.back() == ' '))
            text.pop_back();
        return text;
    };
    // Filled by position, so the order has to follow the members of o.Names. A caption comes more
    // than once where one control stands behind several of them.
    o.Names = {caption(Control::OutputLabel), caption(Control::TargetLabel), caption(Control::OnePassCheck),
               caption(Control::AudioLabel),  caption(Control::TrackLabel),  caption(Control::AudioLabel),
               caption(Control::PictureLabel), caption(Control::PictureLabel), caption(Control::FromLabel),
               caption(Control::ToLabel),     caption(Control::ToLabel),     "FFmpeg",
               caption(Control::OutputLabel), "FFmpeg"};

    // FFmpeg where the system keeps programs, else the copy the user showed once; where there is
    // none, the user learns it now, before anything starts, and may show one.
    std::optional<std::string> ffmpeg = FindProgram("ffmpeg");
    // The copy shown in an earlier run is used only if it can still be found.
    if (!ffmpeg && !ffmpeg_.empty() && services_.FileSize(ffmpeg_))
        ffmpeg = ffmpeg_;
    if (!ffmpeg) {
        const std::string advice(FfmpegAdvice());
        // A program chosen here also goes into ffmpeg_, which Remember keeps for the next time. A
        // choice given up or not readable leads to the refusal below.
        if (view_.Ask(Filled(T(FitSay::FfmpegQuestion), {{"advice", advice}})))
            if (const auto chosen = view_.ChooseFfmpeg(); chosen && services_.FileSize(*chosen))
                ffmpeg = ffmpeg_ = *chosen;
        if (!ffmpeg) {
            Say(Filled(T(FitSay::NoFfmpeg), {{"advice", advice}}));
            return std::nullopt;
        }
    }
    o.Ffmpeg = *ffmpeg;
    if (several) {
        // Work looks at whether Many is set to choose between a run of several films and a run of
        // one.
        fit::ManyOptions& many = request.Many.emplace();
        many.Films = films;
        many.Folder = output;
        many.Size = o.Size;
        many.Shared = !view_.Checked(Control::EachCheck);
        // Start again after a Cancel, or for another target, goes on from the films made.
        many.Resume = true;
        // `o` is copied only now, when all its fields are filled. What is decided later must be
        // set in many.Each, as Force is below.
        many.Each = o;
        // What the run would refuse before anything (a film given twice) is said now.
        std::vector<std::string> inTheWay;
        try {
            inTheWay = fit::OutputsInTheWay(many, services_);
        } catch (const fit::EStatus& e) {
            Say(std::string(T(FitSay::Failed)) + e.what());
            view_.SetFocus(Control::FilmEdit);
            return std::nullopt;
        }
        if (!inTheWay.empty()) {
            // One question for all the outputs, with their count and the first of them. Force is
            // set only after a yes.
            if (!view_.Ask(Filled(T(FitSay::ReplaceMany), {{"count", std::to_string(inTheWay.size())}, {"file", inTheWay.front()}})))
                return std::nullopt;
            many.Each.Force = true;
        }
        return request;
    }
    if (fs::exists(PathOf(o.Output), there)) {
        if (!view_.Ask(std::string(T(FitSay::Replace))))
            return std::nullopt;
        o.Force = true;
    }
    return request;
}

void TFitWindow::StartButtonClick()
{
    if (Running())
        return;
    // Read before anything is cleared, so a refused request leaves the log and the rows of the
    // last run in place.
    std::optional<Request> request = ReadRequest();
    if (!request)
        return;
    view_.SetText(Control::LogBox, "");
    Say({});
    // Comes after ReadRequest, which may just have learned of an FFmpeg program to keep.
    Remember();
    view_.SetText(Control::StatusLabel, std::string(T(FitSay::Reading)));
    bar_.Reset();
    partSeconds_ = 0;
    view_.SetProgress(0);
    // Emptied for each run: FinishedMany takes the first film made only while this is empty, and
    // SetRunning enables the Show button by it.
    written_.clear();
    closeWhenEnded_ = false;
    // A new token for each run, since the last one may have been cancelled and would stop this run
    // at once.
    cancel_ = std::make_shared<CancelToken>();
    ListFilms();
    // Has to come after ListFilms, which sets it to true.
    listedOnly_ = false;
    SetRunning(true);
    // The thread gets copies of all it needs, so later changes in the window do not reach it. Only
    // the token is shared, which is how Cancel gets through to the run.
    worker_ = std::thread([this, request = std::move(*request), services = services_, cancel = cancel_, language = language_] {
        Work(request, services, cancel, language);
    });
}

// Told the state rather than asking Running(), because StartButtonClick calls it before the thread
// exists.
void TFitWindow::SetRunning(bool running)
{
    for (const Control c : {Control::FilmEdit, Control::FilmBrowse, Control::OutputEdit, Control::OutputBrowse,
                            Control::TargetEdit, Control::TargetList, Control::PictureList, Control::EncoderList,
                            Control::AudioList, Control::TrackEdit, Control::FromEdit, Control::ToEdit,
                            Control::OnePassCheck, Control::StartButton})
        view_.SetEnabled(c, !running);
    view_.SetEnabled(Control::EachCheck, !running && films_.size() > 1);
    view_.SetEnabled(Control::CancelButton, running);
    view_.SetEnabled(Control::ShowButton, !running && !written_.empty());
    // The control that had the focus may just have been disabled, so the focus moves to one that
    // can be used now: Cancel during a run, afterwards Show if there is a file, else Start.
    view_.SetFocus(running ? Control::CancelButton : written_.empty() ? Control::StartButton : Control::ShowButton);
}

void TFitWindow::Progressed(const fit::RunProgress& p)
{
    // News that is handled only after the run has ended is dropped, so that it does not write over
    // the result.
    if (!Running())
        return;
    // The bar goes by what bar_ makes of the progress and the length, while the percentage below
    // is p.Share alone, so the two need not agree.
    const int steps = static_cast<int>(bar_.Advance(p, partSeconds_) * ProgressSteps);
    view_.SetProgress(steps);
    std::string status = p.What + ": " + std::to_string(static_cast<int>(p.Share * 100)) + " %";
    if (p.SecondsLeft)
        status += ", " + fit::MinutesAndSeconds(*p.SecondsLeft) + " " + std::string(T(FitSay::Left));
    view_.SetText(Control::StatusLabel, status);
    if (films_.size() == 1)
        view_.SetRow(Control::FilmsList, 0, {FileName(films_.front()), steps, fit::RunLine(p)});
}

void TFitWindow::Finished(const std::shared_ptr<fit::FitRecord>& record)
{
    const fit::FitPlan& plan = record->Plan;
    std::ostringstream last;
    fit::WriteDelivered(*record, last);
    for (const std::string& line : SplitLines(last.str()))
        view_.AddLine(line);
    // Set before Ended, where SetRunning decides by it whether the Show button is enabled.
    written_ = plan.Output;
    // The sign is turned because the text says how far under the target the file is: -1.25 is
    // shown as 1.25.
    const double under = -fit::OffPercent(record->Bytes, plan.Goal.Target);
    std::string said = Filled(T(FitSay::Written), {{"file", TextOf(PathOf(plan.Output).filename())},
                                                   {"bytes", IntToText(static_cast<std::int64_t>(record->Bytes))},
                                                   {"under", fit::Fixed(under, 2)},
                                                   {"target", IntToText(static_cast<std::int64_t>(plan.Goal.Target))}});
    // Streams that were copied have no picture or audio choices to tell of, so a fixed sentence
    // takes their place.
    if (record->Copied) {
        said += T(FitSay::Copied);
    } else {
        std::string audio;
        // A copied track is named by the source's codec, an encoded one by the codec that goes
        // into the output's container, as in "ac3 384 kbit/s, aac 128 kbit/s".
        for (const fit::PlannedTrack& t : plan.Tracks)
            audio += (audio.empty() ? "" : ", ") +
                     (t.Copy ? plan.Facts.Audio[static_cast<std::size_t>(t.Source)].Codec : std::string(plan.Into->AudioCodec)) +
                     " " + std::to_string(t.Kbps) + " kbit/s";
        const auto [width, height] = plan.OutSize();
        said += Filled(T(FitSay::Choices), {{"picture", std::to_string(width) + "x" + std::to_string(height)},
                                                {"fps", fit::Fixed(plan.Out.FrameRate, 3)},
                                                {"audio", audio.empty() ? std::string(T(FitSay::NoAudio)) : audio},
                                                {"encodes", std::to_string(record->Outcome.Encodes.size())}});
    }
    Say(said);
    view_.SetText(Control::StatusLabel, "");
    view_.SetProgress(ProgressSteps);
    if (films_.size() == 1)
        view_.SetRow(Control::FilmsList, 0, {FileName(films_.front()), ProgressSteps, Filled(T(FitSay::MadeState), {{"bytes", Bytes(record->Bytes)}})});
    Ended();
}

void TFitWindow::FinishedMany(const std::shared_ptr<fit::ManyRecord>& record)
{
    const fit::ManyRecord& r = *record;
    using State = fit::ManyFilm::State;
    std::size_t made = 0;
    const fit::ManyFilm* failed = nullptr;
    for (const fit::ManyFilm& f : r.Films) {
        if (f.Delivered()) {
            ++made;
            // The first film delivered is the one the Show button will point to.
            if (written_.empty())
                written_ = f.Output;
        } else if (!failed && f.Now == State::Failed) {
            failed = &f;
        }
    }
    const std::string films = std::to_string(r.Films.size());
    std::string said;
    // Asked first, because a cancelled run usually has films not made as well and would otherwise
    // be told as a failure.
    if (r.Status() == fit::Exit::Interrupted)
        said = std::string(T(FitSay::CancelledMany));
    else if (made < r.Films.size())
        said = Filled(T(FitSay::NotAllMade), {{"made", std::to_string(made)},
                                              {"films", films},
                                              {"file", failed ? FileName(failed->Input) : std::string()},
                                              {"why", failed ? failed->Failure : std::string()}});
    else if (r.Shared)
        said = Filled(T(FitSay::WrittenShared), {{"films", films},
                                                 {"folder", view_.Text(Control::OutputEdit)},
                                                 {"bytes", Bytes(r.Bytes())},
                                                 {"under", fit::Fixed(-fit::OffPercent(r.Bytes(), r.Goal.Target), 2)},
                                                 {"target", Bytes(r.Goal.Target)}});
    else
        said = Filled(T(FitSay::WrittenEach), {{"films", films},
                                               {"folder", view_.Text(Control::OutputEdit)},
                                               {"target", Bytes(r.Goal.Target)},
                                               {"bytes", Bytes(r.Bytes())}});
    view_.AddLine(said);
    Say(said);
    view_.SetText(Control::StatusLabel, "");
    // The bar is filled only if all films were made; otherwise it stays where the run left it.
    if (made == r.Films.size())
        view_.SetProgress(ProgressSteps);
    Ended();
}

void TFitWindow::Failed(const std::string& message, bool cancelled)
{
    // After a cancel the exception's message is left out and a fixed text is said, which for
    // several films adds that those made are kept.
    const std::string said = cancelled ? std::string(T(films_.size() > 1 ? FitSay::CancelledMany : FitSay::Cancelled))
                                       : std::string(T(FitSay::Failed)) + message;
    view_.AddLine(cancelled ? said : message);
    if (films_.size() == 1)
        view_.SetRow(Control::FilmsList, 0, {FileName(films_.front()), 0, std::string(T(FitSay::NotMade))});
    Say(said);
    view_.SetText(Control::StatusLabel, "");
    Ended();
}

void TFitWindow::Ended()
{
    // The closing call was posted as Work's last act, so this wait is short. The join is needed
    // before the next start, since assigning to a std::thread that is still joinable ends the
    // program. The check allows for a thread that Stop has joined already.
    if (worker_.joinable())
        worker_.join();
    SetRunning(false);
    // Set by CloseButtonClick, which leaves the hiding to this point.
    if (closeWhenEnded_)
        view_.HideWindow();
}

// Only asks the run to stop and does not wait. The window stays in its running state until the
// worker's closing call arrives, and the button is disabled because one request is enough.
void TFitWindow::CancelButtonClick()
{
    if (Running()) {
        cancel_->Cancel();
        view_.SetEnabled(Control::CancelButton, false);
    }
}

void TFitWindow::ShowButtonClick()
{
    if (!written_.empty())
        view_.ShowInFileManager(written_);
}

void TFitWindow::ShowManagerFailed() { Say(std::string(T(FitSay::FileManagerFailed))); }

void TFitWindow::CloseButtonClick()
{
    if (!Running()) {
        view_.HideWindow();
        return;
    }
    if (!view_.Ask(std::string(T(FitSay::StopQuestion))))
        return;
    // Set before the cancel, so that Ended finds it and hides the window once the run has really
    // stopped. After a no the run just goes on.
    closeWhenEnded_ = true;
    CancelButtonClick();
}

// During a run Escape cancels without a question and leaves the window open, unlike the Close
// button.
void TFitWindow::EscapePressed()
{
    if (Running())
        CancelButtonClick();
    else
        view_.HideWindow();
}

// True means that the program may end. With a fit running the user is asked first, and after a yes
// the worker is joined here on the spot instead of waiting for its closing call.
bool TFitWindow::StopForEnd()
{
    if (!Running())
        return true;
    if (!view_.Ask(std::string(T(FitSay::StopQuestion))))
        return false;
    Stop();
    SetRunning(false);
    return true;
}

} // namespace lumeto
