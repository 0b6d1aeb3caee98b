// SPDX-License-Identifier: MIT
#pragma once
// The fit window's handlers, written once for every toolkit: a film made to fit its target by
// the engine, run off the window's thread, its events handed back through the toolkit's queue.

#include "ui/Bindings.h"
#include "ui/FitControls.h"
#include "ui/FormView.h"
#include "fit/Fitting.h"
#include "fit/FittingMany.h"
#include "fit/Progress.h"
#include "fit/Services.h"
#include "settings/Settings.h"

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace lumeto {

class CancelToken;

class FitWindowView : public FormView<fitwindow::Control> {
public:
    // Shows the window, not modally, or brings it forward; hides it.
    virtual void ShowWindow() = 0;
    virtual void HideWindow() = 0;
    // The system's open dialog, one film or several chosen in it, and its save and folder
    // dialogs; nothing where the user cancels.
    virtual std::optional<std::vector<std::string>> ChooseFilms(const std::string& current) = 0;
    virtual std::optional<std::string> ChooseOutput(const std::string& suggested) = 0;
    virtual std::optional<std::string> ChooseFolder(const std::string& current) = 0;
    // The system's open dialog for an FFmpeg program.
    virtual std::optional<std::string> ChooseFfmpeg() = 0;
    // A question with Yes and No; true for Yes.
    virtual bool Ask(const std::string& question) = 0;
    // The entries of a list, in place of those it has; none selected.
    virtual void SetItems(Control list, const std::vector<std::string>& items) = 0;
    // The bar at `steps` of ProgressSteps.
    virtual void SetProgress(int steps) = 0;
    // A Bars control's rows, in place of those it has; and one of them changed.
    virtual void SetRows(Control bars, const std::vector<BarRow>& rows) = 0;
    virtual void SetRow(Control bars, std::size_t n, const BarRow& row) = 0;
    // A line added at the end of the log.
    virtual void AddLine(const std::string& line) = 0;
    // Runs `task` on the window's thread, later; callable from any thread. A task posted to a
    // window that is gone by then is dropped.
    virtual void Post(std::function<void()> task) = 0;
    // The file shown in the system's file manager.
    virtual void ShowInFileManager(const std::string& path) = 0;
};

// What the window's messages say, in each language.
enum class FitSay {
    NoFilm,
    NoSuchFilm,
    SameAsFilm,
    BadTarget,
    BadTrack,
    BadTime,
    NoFfmpeg,
    Replace,
    StopQuestion,
    Reading,
    Cancelled,
    Failed,
    Written,
    Choices,
    NoAudio,
    Copied,
    Left,
    FileManagerFailed,
    FfmpegQuestion,
    NoSuchFilmNamed,
    OutputNotFolder,
    PartOfOne,
    ReplaceMany,
    CancelledMany,
    WrittenShared,
    WrittenEach,
    NotAllMade,
    FilmsMade,
    Waiting,
    ShareState,
    KeptState,
    MadeState,
    NotMade,
    Count
};
std::string_view FitText(FitSay what, int language);

namespace fitwindow {
// `text` with each {name} replaced by its value.
std::string Filled(std::string_view text, std::initializer_list<std::pair<std::string_view, std::string>> values);
// A size as the window says it ("1234567"), and a film by its file's name.
std::string Bytes(std::uint64_t bytes);
std::string FileName(const std::string& path);
} // namespace fitwindow

class TFitWindow {
public:
    using Control = fitwindow::Control;

    // The window's choices are remembered through `registry`, where there is one.
    TFitWindow(FitWindowView& view, fit::Services services, RegistryFactory registry = {});
    ~TFitWindow();
    TFitWindow(const TFitWindow&) = delete;
    TFitWindow& operator=(const TFitWindow&) = delete;

    // The window shown with what the calculator hands it; a film already being fitted stays.
    void Open(const FitStart& start);
    void ApplyLanguage(int language);

    void FilmEditChange();
    void FilmBrowseClick();
    void OutputBrowseClick();
    void TargetListChange();
    void StartButtonClick();
    void CancelButtonClick();
    void ShowButtonClick();
    void CloseButtonClick();
    void EscapePressed();
    // Films dropped on the window; taken where each is a readable file and no fit runs.
    bool FilesDropped(std::span<const DroppedItem> items);

    // The front end could not start the file manager.
    void ShowManagerFailed();

    bool Running() const { return worker_.joinable(); }
    // Stops a fit under way, unasked, and waits for it to end: for a window being taken down.
    void Stop();
    // Where a fit runs, asks whether to stop it; on Yes stops it and waits for it to end.
    // False where the user would rather it went on.
    bool StopForEnd();

    // What the fit window writes where no output is given: beside the film, a name of its own;
    // several films, into the first one's folder.
    static std::string SuggestedOutput(const std::string& film);
    static std::string SuggestedFolder(const std::vector<std::string>& films);

    // The films the film field names: its text as one film, or several each in double quotes (a
    // quote in a name doubled), as the system's open dialog writes several; and the other way.
    static std::vector<std::string> FilmsIn(const std::string& text);
    static std::string FilmsText(const std::vector<std::string>& films);

private:
    class FilmLines;
    class Events;
    class ManyEvents;
    // What Start was given: one film, or several.
    struct Request {
        fit::FitOptions One;
        std::optional<fit::ManyOptions> Many;
    };
    void Say(const std::string& text);
    std::string_view T(FitSay what) const { return FitText(what, language_); }
    std::optional<Request> ReadRequest();
    void ListTargets();
    void ListFilms();
    void Progressed(const fit::RunProgress& p);
    void Finished(const std::shared_ptr<fit::FitRecord>& record);
    void FinishedMany(const std::shared_ptr<fit::ManyRecord>& record);
    void Failed(const std::string& message, bool cancelled);
    // The fit itself, on the worker thread: what it tells, and how it ends, posted back.
    void Work(const Request& request, const fit::Services& services, const std::shared_ptr<CancelToken>& cancel, int language);
    void Ended();
    void SetRunning(bool running);

    void Remember();

    FitWindowView& view_;
    fit::Services services_;
    RegistryFactory registry_;
    // Where the open dialog starts when no film is given: the last film's folder.
    std::string folder_;
    // The FFmpeg program the user showed, where none was found on the system's own paths.
    std::string ffmpeg_;
    int language_ = 0;
    std::string suggested_;
    std::string written_;
    // The films the film field names, kept by its change handler; whether the list's rows are
    // only those.
    std::vector<std::string> films_;
    bool listedOnly_ = true;
    std::shared_ptr<CancelToken> cancel_;
    std::thread worker_;
    bool closeWhenEnded_ = false;
    // How far the bar has come, and what one pass of the part encodes.
    fit::ForwardBar bar_;
    double partSeconds_ = 0;
};

namespace fitwindow {

inline constexpr Binding<TFitWindow, Control> Handlers[] = {
    {Control::FilmEdit, Event::Change, &TFitWindow::FilmEditChange},
    {Control::FilmBrowse, Event::Click, &TFitWindow::FilmBrowseClick},
    {Control::OutputBrowse, Event::Click, &TFitWindow::OutputBrowseClick},
    {Control::TargetList, Event::Pick, &TFitWindow::TargetListChange},
    {Control::StartButton, Event::Click, &TFitWindow::StartButtonClick},
    {Control::CancelButton, Event::Click, &TFitWindow::CancelButtonClick},
    {Control::ShowButton, Event::Click, &TFitWindow::ShowButtonClick},
    {Control::CloseButton, Event::Click, &TFitWindow::CloseButtonClick},
    // Closing from the frame is Close; Escape cancels a fit under way, else closes.
    {Control::FitForm, Event::Close, &TFitWindow::CloseButtonClick},
    {Control::FitForm, Event::Escape, &TFitWindow::EscapePressed},
};

inline constexpr DropBinding<TFitWindow, Control> DropHandlers[] = {
    {Control::FitForm, &TFitWindow::FilesDropped, &AreDroppableFiles},
};

} // namespace fitwindow

template <>
struct HandlerTables<TFitWindow> {
    static constexpr auto& Events = fitwindow::Handlers;
    static constexpr auto& Drops = fitwindow::DropHandlers;
};

} // namespace lumeto
