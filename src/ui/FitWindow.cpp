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
#include <array>
#include <cctype>
#include <filesystem>
#include <sstream>
#include <system_error>
#include <utility>

namespace lumeto {

using fitwindow::Control;
namespace fs = std::filesystem;

namespace {

constexpr std::array<std::array<const char*, LanguageCount>, static_cast<std::size_t>(FitSay::Count)> Says = {{
    {"Give the film to make fit.", "Indica il film da adattare."},
    {"There is no film to read at that name.", "Non c'è un film da leggere con quel nome."},
    {"The output would replace the film itself: give it another name.",
     "Il file finale sostituirebbe il film stesso: dagli un altro nome."},
    {"The target is not a size: MB (700), a size with its unit (25MB, 4.7GB) or a disc (cd80, dvd).",
     "La dimensione non è valida: MB (700), una dimensione con l'unità (25MB, 4.7GB) o un disco (cd80, dvd)."},
    {"The track is a number: 1 for the first audio track, or nothing for all of them.",
     "La traccia è un numero: 1 per la prima traccia audio, o niente per tutte."},
    {"From and To are times: 1:30, 95.5s, or nothing.", "Da e A sono istanti: 1:30, 95.5s, o niente."},
    {"FFmpeg was not found, and a film is made to fit with it: {advice}.",
     "FFmpeg non è stato trovato, e un film si adatta con FFmpeg: {advice}."},
    {"The output is there already. Replace it?", "Il file finale esiste già. Sostituirlo?"},
    {"A film is being made to fit. Stop it, and remove what it has made so far?",
     "Un film è in corso di adattamento. Fermarlo, e togliere quanto fatto finora?"},
    {"Reading the film…", "Lettura del film…"},
    {"Cancelled: FFmpeg was stopped, its files removed, and the output left as it was.",
     "Annullato: FFmpeg è stato fermato, i suoi file tolti, e il file finale lasciato com'era."},
    {"Nothing was written: ", "Non è stato scritto nulla: "},
    {"{file}: {bytes} bytes, {under} % under the target of {target} bytes.",
     "{file}: {bytes} byte, {under} % sotto la dimensione di {target} byte."},
    {" Picture {picture} at {fps} frames a second, audio {audio}; encodes: {encodes}.",
     " Immagine {picture} a {fps} fotogrammi al secondo, audio {audio}; codifiche: {encodes}."},
    {"none", "nessuno"},
    {" Within the target as it is: its streams were copied, not encoded.",
     " Già nella dimensione: i suoi flussi sono stati copiati, non codificati."},
    {"left", "alla fine"},
    {"The file manager could not be started.", "Non è stato possibile aprire il gestore dei file."},
    {"FFmpeg was not found, and a film is made to fit with it: {advice}.\n\nOr show Lumeto an ffmpeg program of "
     "yours, once. Choose it now?",
     "FFmpeg non è stato trovato, e un film si adatta con FFmpeg: {advice}.\n\nOppure indica a Lumeto un tuo "
     "programma ffmpeg, una volta per tutte. Sceglierlo ora?"},
}};

// `text` with each {name} replaced by its value.
std::string Filled(std::string_view text, std::initializer_list<std::pair<std::string_view, std::string>> values)
{
    std::string out(text);
    for (const auto& [name, value] : values) {
        const std::string key = "{" + std::string(name) + "}";
        for (std::size_t at = out.find(key); at != std::string::npos; at = out.find(key, at + value.size()))
            out.replace(at, key.size(), value);
    }
    return out;
}

std::string Lowered(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool SameFile(const std::string& a, const std::string& b)
{
    std::error_code ea, eb;
    const fs::path pa = fs::weakly_canonical(PathOf(a), ea), pb = fs::weakly_canonical(PathOf(b), eb);
    if (!ea && !eb && pa == pb)
        return true;
    return fs::equivalent(PathOf(a), PathOf(b), ea) && !ea;
}

} // namespace

std::string_view FitText(FitSay what, int language)
{
    if (language < 0 || language >= LanguageCount)
        language = 0;
    return Says[static_cast<std::size_t>(what)][static_cast<std::size_t>(language)];
}

// What the engine tells, turned on its own thread into what the window shows, and posted to
// the window's thread.
class TFitWindow::Events final : public fit::FitEvents {
public:
    Events(FitWindowView& view, TFitWindow& window) : view_(view), window_(window) {}

    void Progressed(const fit::RunProgress& p) override
    {
        view_.Post([w = &window_, p] { w->Progressed(p); });
    }
    void RunEnded() override {}
    void Planned(const fit::FitPlan& plan) override
    {
        view_.Post([w = &window_, seconds = plan.Seconds()] { w->partSeconds_ = seconds; });
        std::string notes;
        for (const std::string& note : plan.Notes)
            notes += note + '\n';
        Lines(notes);
    }
    void NotCopied(const fit::FitPlan&, const std::string& why) override { Lines(why); }
    void Scored(const fit::FitPlan&) override {}
    void Encoding(const fit::FitPlan& plan) override
    {
        std::ostringstream out;
        fit::WriteChoices(plan, out);
        Lines(out.str());
    }
    void Encoded(const fit::FitPlan& plan, const fit::LoopOutcome& sofar) override
    {
        std::ostringstream out;
        fit::WriteEncode(plan, sofar, out);
        Lines(out.str());
    }
    void SourceSizeInstead(const fit::FitPlan& plan, const fit::LoopOutcome& first, int width, int height) override
    {
        std::ostringstream out;
        out << fit::SourceSizeInsteadLine(plan, first, width, height) << '\n';
        fit::WritePicture(plan, out);
        Lines(out.str());
    }
    void Ended(const fit::FitPlan&, const fit::LoopOutcome&) override {}
    void Written(const fit::FitPlan& plan, const fit::FilmFacts& written) override
    {
        std::ostringstream out;
        fit::WriteWritten(plan, written, out);
        Lines(out.str());
    }

private:
    void Lines(std::string text)
    {
        if (text.empty())
            return;
        view_.Post([w = &window_, text = std::move(text)] {
            for (const std::string& line : SplitLines(text))
                w->view_.AddLine(line);
        });
    }

    FitWindowView& view_;
    TFitWindow& window_;
};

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
    bool Confirm(const std::string&) override { return false; }
    void EndProgram() override {}

private:
    std::function<void(const std::string&)> say_;
};

// The values the fit window keeps beside the calculator's, by their names in the key.
constexpr std::string_view PictureValue = "FitPicture", EncoderValue = "FitEncoder", FolderValue = "FitFolder",
                           FfmpegValue = "FitFfmpeg";

} // namespace

void TFitWindow::Remember()
{
    if (!registry_)
        return;
    const std::string film = view_.Text(Control::FilmEdit);
    folder_ = TextOf(PathOf(film).parent_path());
    const NamedText texts[] = {{PictureValue, view_.Text(Control::PictureList)},
                               {EncoderValue, view_.Text(Control::EncoderList)},
                               {FolderValue, folder_},
                               {FfmpegValue, ffmpeg_}};
    SaidInTheWindow ui([this](const std::string& text) { Say(text); });
    SaveNamedTexts(registry_, texts, ui);
}

// A window taken down while its fit runs stops the fit first: nothing of it stays behind.
TFitWindow::~TFitWindow() { Stop(); }

void TFitWindow::Stop()
{
    if (Running()) {
        cancel_->Cancel();
        worker_.join();
    }
}

std::string TFitWindow::SuggestedOutput(const std::string& film)
{
    const fs::path path = PathOf(film);
    std::string ending = Lowered(TextOf(path.extension()));
    if (ending != ".mkv" && ending != ".mp4" && ending != ".webm" && ending != ".avi")
        ending = ".mp4";
    const fs::path named = path.parent_path() / PathOf(TextOf(path.stem()) + "-fit" + ending);
    return TextOf(named);
}

void TFitWindow::Open(const FitStart& start)
{
    if (!Running()) {
        if (view_.Text(Control::PictureList).empty()) {
            // The first opening: the choices of the last fit, where they are still choices.
            NamedText texts[] = {{PictureValue, "auto"}, {EncoderValue, "auto"}, {FolderValue, ""}, {FfmpegValue, ""}};
            if (registry_) {
                SaidInTheWindow ui([this](const std::string& text) { Say(text); });
                LoadNamedTexts(registry_, texts, ui);
            }
            view_.SetItemIndex(Control::PictureList, std::max(0, ItemIndex(fitwindow::Pictures, texts[0].Value)));
            view_.SetItemIndex(Control::EncoderList, std::max(0, ItemIndex(fitwindow::Encoders, texts[1].Value)));
            folder_ = texts[2].Value;
            ffmpeg_ = texts[3].Value;
            view_.SetEnabled(Control::CancelButton, false);
            view_.SetEnabled(Control::ShowButton, false);
        }
        if (!start.Film.empty())
            view_.SetText(Control::FilmEdit, start.Film);
        view_.SetText(Control::TargetEdit, start.SizeText);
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
    language_ = language;
    ApplyTexts(view_, FitWindowTexts(), language, nullptr);
}

void TFitWindow::Say(const std::string& text) { view_.SetText(Control::ResultLabel, text); }

void TFitWindow::FilmEditChange()
{
    // The output follows the film while it is the one suggested for it.
    const std::string output = view_.Text(Control::OutputEdit);
    if (!output.empty() && output != suggested_)
        return;
    const std::string film = view_.Text(Control::FilmEdit);
    suggested_ = film.empty() ? std::string() : SuggestedOutput(film);
    view_.SetText(Control::OutputEdit, suggested_);
}

void TFitWindow::FilmBrowseClick()
{
    const std::string current = view_.Text(Control::FilmEdit);
    if (const auto film = view_.ChooseFilm(current.empty() ? folder_ : current))
        view_.SetText(Control::FilmEdit, *film);
}

void TFitWindow::OutputBrowseClick()
{
    if (const auto output = view_.ChooseOutput(view_.Text(Control::OutputEdit)))
        view_.SetText(Control::OutputEdit, *output);
}

// The built-in names, then the user's own from the file beside the settings, as it reads now.
void TFitWindow::ListTargets()
{
    std::vector<std::string> names;
    for (const NamedTarget& t : NamedTargets())
        names.emplace_back(t.Name);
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
    for (const OwnTarget& t : ReadOwnTargets())
        if (t.Name == name)
            return said(t.What.empty() ? t.Name : t.What, t.Bytes, OwnTargetsFile());
    for (const NamedTarget& t : NamedTargets())
        if (t.Name == name)
            return said(t.What, t.Bytes, t.Checked.empty() ? "" : std::string(t.Checked) + ", " + std::string(t.Source));
}

bool TFitWindow::FilesDropped(std::span<const DroppedItem> items)
{
    if (Running() || !IsDroppableFile(items))
        return false;
    view_.SetText(Control::FilmEdit, items.front().Path);
    view_.SetFocus(Control::StartButton);
    return true;
}

std::optional<fit::FitOptions> TFitWindow::ReadOptions()
{
    const auto refuse = [this](FitSay what, Control field) {
        Say(std::string(T(what)));
        view_.SetFocus(field);
        return std::nullopt;
    };
    fit::FitOptions o;
    o.Input = view_.Text(Control::FilmEdit);
    if (o.Input.empty())
        return refuse(FitSay::NoFilm, Control::FilmEdit);
    if (!services_.FileSize(o.Input))
        return refuse(FitSay::NoSuchFilm, Control::FilmEdit);
    o.Output = view_.Text(Control::OutputEdit);
    if (o.Output.empty())
        view_.SetText(Control::OutputEdit, o.Output = suggested_ = SuggestedOutput(o.Input));
    if (SameFile(o.Input, o.Output))
        return refuse(FitSay::SameAsFilm, Control::OutputEdit);
    const std::string target = view_.Text(Control::TargetEdit);
    try {
        o.Size = {ParseSize(target, ReadOwnTargets()), target};
    } catch (const EQuantityError&) {
        return refuse(FitSay::BadTarget, Control::TargetEdit);
    }
    if (o.Size.Value == 0)
        return refuse(FitSay::BadTarget, Control::TargetEdit);

    const std::string picture = view_.Text(Control::PictureList);
    using Scale = fit::ScaleChoice::Kind;
    if (picture == "best" || picture == "source" || picture == "auto")
        o.Scale = {picture == "best" ? Scale::Best : picture == "source" ? Scale::Source : Scale::Auto, 0, 0, picture};
    else
        o.Scale = {Scale::Given, 0, TextToInt(picture), picture};

    const std::string encoder = view_.Text(Control::EncoderList);
    for (const fit::Encoder& e : fit::KnownEncoders())
        if (e.Name == encoder)
            o.With = &e;

    const std::string audio = view_.Text(Control::AudioList);
    if (audio == "none")
        o.NoAudio = true;
    else if (audio == "copy")
        o.Audio = fit::AudioChoice{true, 0};
    else if (audio != "budget")
        o.Audio = fit::AudioChoice{false, TextToInt(audio)};
    if (const std::string track = view_.Text(Control::TrackEdit); !track.empty()) {
        const auto n = TryTextToInt(track);
        if (!n || *n < 1)
            return refuse(FitSay::BadTrack, Control::TrackEdit);
        o.AudioTracks = {static_cast<int>(*n)};
    }
    for (const auto& [field, into] : {std::pair{Control::FromEdit, &o.From}, std::pair{Control::ToEdit, &o.To}}) {
        const std::string text = view_.Text(field);
        if (text.empty())
            continue;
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
        std::string text = view_.Text(label);
        while (!text.empty() && (text.back() == ':' || text.back() == ' '))
            text.pop_back();
        return text;
    };
    o.Names = {caption(Control::OutputLabel), caption(Control::TargetLabel), caption(Control::OnePassCheck),
               caption(Control::AudioLabel),  caption(Control::TrackLabel),  caption(Control::AudioLabel),
               caption(Control::PictureLabel), caption(Control::PictureLabel), caption(Control::FromLabel),
               caption(Control::ToLabel),     caption(Control::ToLabel),     "FFmpeg",
               caption(Control::OutputLabel), "FFmpeg"};

    // FFmpeg where the system keeps programs, else the copy the user showed once; where there is
    // none, the user learns it now, before anything starts, and may show one.
    std::optional<std::string> ffmpeg = FindProgram("ffmpeg");
    if (!ffmpeg && !ffmpeg_.empty() && services_.FileSize(ffmpeg_))
        ffmpeg = ffmpeg_;
    if (!ffmpeg) {
        const std::string advice(FfmpegAdvice());
        if (view_.Ask(Filled(T(FitSay::FfmpegQuestion), {{"advice", advice}})))
            if (const auto chosen = view_.ChooseFfmpeg(); chosen && services_.FileSize(*chosen))
                ffmpeg = ffmpeg_ = *chosen;
        if (!ffmpeg) {
            Say(Filled(T(FitSay::NoFfmpeg), {{"advice", advice}}));
            return std::nullopt;
        }
    }
    o.Ffmpeg = *ffmpeg;
    std::error_code there;
    if (fs::exists(PathOf(o.Output), there)) {
        if (!view_.Ask(std::string(T(FitSay::Replace))))
            return std::nullopt;
        o.Force = true;
    }
    return o;
}

void TFitWindow::StartButtonClick()
{
    if (Running())
        return;
    std::optional<fit::FitOptions> options = ReadOptions();
    if (!options)
        return;
    view_.SetText(Control::LogBox, "");
    Say({});
    Remember();
    view_.SetText(Control::StatusLabel, std::string(T(FitSay::Reading)));
    bar_.Reset();
    partSeconds_ = 0;
    view_.SetProgress(0);
    written_.clear();
    closeWhenEnded_ = false;
    cancel_ = std::make_shared<CancelToken>();
    SetRunning(true);
    worker_ = std::thread([this, options = std::move(*options), services = services_, cancel = cancel_] {
        Events events(view_, *this);
        try {
            auto record = std::make_shared<fit::FitRecord>(fit::RunFit(options, services, events, cancel.get()));
            view_.Post([this, record] { Finished(record); });
        } catch (const std::exception& e) {
            view_.Post([this, message = std::string(e.what()), stopped = cancel->Cancelled()] { Failed(message, stopped); });
        } catch (...) {
            view_.Post([this, stopped = cancel->Cancelled()] { Failed("unknown error", stopped); });
        }
    });
}

void TFitWindow::SetRunning(bool running)
{
    for (const Control c : {Control::FilmEdit, Control::FilmBrowse, Control::OutputEdit, Control::OutputBrowse,
                            Control::TargetEdit, Control::TargetList, Control::PictureList, Control::EncoderList,
                            Control::AudioList, Control::TrackEdit, Control::FromEdit, Control::ToEdit,
                            Control::OnePassCheck, Control::StartButton})
        view_.SetEnabled(c, !running);
    view_.SetEnabled(Control::CancelButton, running);
    view_.SetEnabled(Control::ShowButton, !running && !written_.empty());
    view_.SetFocus(running ? Control::CancelButton : written_.empty() ? Control::StartButton : Control::ShowButton);
}

void TFitWindow::Progressed(const fit::RunProgress& p)
{
    if (!Running())
        return;
    view_.SetProgress(static_cast<int>(bar_.Advance(p, partSeconds_) * ProgressSteps));
    std::string status = p.What + ": " + std::to_string(static_cast<int>(p.Share * 100)) + " %";
    if (p.SecondsLeft)
        status += ", " + fit::MinutesAndSeconds(*p.SecondsLeft) + " " + std::string(T(FitSay::Left));
    view_.SetText(Control::StatusLabel, status);
}

void TFitWindow::Finished(const std::shared_ptr<fit::FitRecord>& record)
{
    const fit::FitPlan& plan = record->Plan;
    std::ostringstream last;
    fit::WriteDelivered(*record, last);
    for (const std::string& line : SplitLines(last.str()))
        view_.AddLine(line);
    written_ = plan.Output;
    const double under = -fit::OffPercent(record->Bytes, plan.Goal.Target);
    std::string said = Filled(T(FitSay::Written), {{"file", TextOf(PathOf(plan.Output).filename())},
                                                   {"bytes", IntToText(static_cast<std::int64_t>(record->Bytes))},
                                                   {"under", fit::Fixed(under, 2)},
                                                   {"target", IntToText(static_cast<std::int64_t>(plan.Goal.Target))}});
    if (record->Copied) {
        said += T(FitSay::Copied);
    } else {
        std::string audio;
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
    Ended();
}

void TFitWindow::Failed(const std::string& message, bool cancelled)
{
    const std::string said = cancelled ? std::string(T(FitSay::Cancelled)) : std::string(T(FitSay::Failed)) + message;
    view_.AddLine(cancelled ? said : message);
    Say(said);
    view_.SetText(Control::StatusLabel, "");
    Ended();
}

void TFitWindow::Ended()
{
    if (worker_.joinable())
        worker_.join();
    SetRunning(false);
    if (closeWhenEnded_)
        view_.HideWindow();
}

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
    closeWhenEnded_ = true;
    CancelButtonClick();
}

void TFitWindow::EscapePressed()
{
    if (Running())
        CancelButtonClick();
    else
        view_.HideWindow();
}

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
