// SPDX-License-Identifier: MIT
// The fit window in Qt as a user meets it: opened from the main window, a film dropped, a real
// encode by Debian's FFmpeg, Cancel, and the window closed while a fit runs.
#include "support/TempFolder.h"
#include "qt/UiTestSupport.h"
#include "qt/QtFitWindow.h"

#include <QAccessible>
#include <QCheckBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTreeWidget>
#include <QUrl>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>

using namespace lumeto;
using namespace lumeto::test;

namespace {

using F = fitwindow::Control;
namespace fs = std::filesystem;

// A film of `seconds` made by FFmpeg: a moving test picture under noise, and a tone.
fs::path MakeFilm(const fs::path& folder, const std::string& name, int seconds, const std::string& size)
{
    const fs::path film = folder / name;
    const std::string command = "ffmpeg -v error -nostdin -y -f lavfi -i testsrc2=size=" + size + ":rate=25 -f lavfi -i sine=f=440 -t " +
                                std::to_string(seconds) + " -vf noise=alls=20:allf=t -c:v libx264 -preset ultrafast -c:a aac '" +
                                film.string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return film;
}

void DropOn(QWidget& window, const std::vector<fs::path>& files)
{
    QMimeData mime;
    QList<QUrl> urls;
    for (const fs::path& file : files)
        urls.push_back(QUrl::fromLocalFile(QString::fromStdString(file.string())));
    mime.setUrls(urls);
    const QPoint at(5, 5);
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.windowHandle(), &enter);
    ASSERT_TRUE(enter.isAccepted()) << "the window refused the film while it was dragged";
    QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.windowHandle(), &drop);
}

QString Shown(QtFitWindow& w, F control) { return QString::fromStdString(w.Text(control)); }

// Files in the folder, by name.
std::set<std::string> FilesIn(const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// FFmpeg runs this program started, still running.
int FfmpegChildren()
{
    int n = 0;
    for (const auto& task : fs::directory_iterator("/proc/self/task")) {
        std::ifstream children(task.path() / "children");
        for (long pid; children >> pid;) {
            std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
            std::string name;
            comm >> name;
            n += name == "ffmpeg";
        }
    }
    return n;
}

bool WaitForTheEnd(QtFitWindow& w, int seconds)
{
    return QTest::qWaitFor([&] { return w.Widget(F::StartButton)->isEnabled(); }, seconds * 1000);
}

// The main window, switched from its first language (Italian) to English.
std::unique_ptr<QtForm1> ShowEnglishForm()
{
    auto form = ShowForm();
    PickWithKeyboard(form->Widget<QComboBox>(M::ComboBox1), "English");
    return form;
}

// A fit window opened by a film dropped on the main window.
QtFitWindow* OpenedByDrop(QtForm1& form, const fs::path& film)
{
    DropOn(form, {film});
    QtFitWindow* w = form.FitWindow();
    EXPECT_NE(w, nullptr) << "the drop opened no fit window";
    if (w) {
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
    }
    return w;
}

// A fit of 30 s of 720p into 2 MB, started and under way: FFmpeg says how far it has come.
QtFitWindow* StartedLongFit(QtForm1& form, const fs::path& folder)
{
    const fs::path film = MakeFilm(folder, "long.mp4", 30, "1280x720");
    QtFitWindow* w = OpenedByDrop(form, film);
    if (!w)
        return nullptr;
    TypeInto(w->Widget<QLineEdit>(F::TargetEdit), "2MB");
    QTest::mouseClick(w->Widget(F::StartButton), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Shown(*w, F::StatusLabel).contains(" %"); }, 60000))
        << Shown(*w, F::ResultLabel).toStdString();
    return w;
}

} // namespace

TEST(FitWindow, AFilmDroppedOnTheMainWindowIsMadeToFitItsTarget)
{
    const TempFolder folder;
    const fs::path film = MakeFilm(folder.Path(), "holiday clip.mkv", 4, "320x240");
    auto form = ShowEnglishForm();
    TypeInto(form->Widget<QLineEdit>(M::Edit3), "650");
    QtFitWindow* w = OpenedByDrop(*form, film);
    ASSERT_NE(w, nullptr);
    // What the calculator holds comes across; the output goes beside the film, a name of its own.
    EXPECT_EQ(Shown(*w, F::FilmEdit), QString::fromStdString(film.string()));
    EXPECT_EQ(Shown(*w, F::OutputEdit), QString::fromStdString((folder.Path() / "holiday clip-fit.mkv").string()));
    EXPECT_EQ(Shown(*w, F::TargetEdit), "650");
    EXPECT_EQ(Shown(*w, F::AudioList), "128");
    EXPECT_FALSE(w->Checked(F::OnePassCheck));

    TypeInto(w->Widget<QLineEdit>(F::TargetEdit), "300kB");
    PickWithKeyboard(w->Widget<QComboBox>(F::AudioList), "budget");
    // Enter in a field presses Start.
    w->Widget(F::TargetEdit)->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(w->Widget(F::TargetEdit), Qt::Key_Return);
    EXPECT_FALSE(w->Widget(F::StartButton)->isEnabled()) << "Enter did not start the fit";
    int highest = 0;
    bool wentBack = false;
    auto* bar = w->Widget<QProgressBar>(F::Bar);
    QObject::connect(bar, &QProgressBar::valueChanged, [&](int v) {
        wentBack = wentBack || v < highest;
        highest = std::max(highest, v);
    });
    ASSERT_TRUE(WaitForTheEnd(*w, 120)) << Shown(*w, F::LogBox).toStdString();

    const fs::path out = folder.Path() / "holiday clip-fit.mkv";
    ASSERT_TRUE(fs::exists(out)) << Shown(*w, F::ResultLabel).toStdString() << "\n" << Shown(*w, F::LogBox).toStdString();
    const auto bytes = fs::file_size(out);
    EXPECT_LE(bytes, 300000u);
    EXPECT_GE(bytes, 300000u * 996 / 1000);
    EXPECT_FALSE(wentBack) << "the bar went back";
    EXPECT_EQ(bar->value(), ProgressSteps);
    EXPECT_TRUE(Shown(*w, F::ResultLabel).startsWith("holiday clip-fit.mkv: " + QString::number(bytes) + " bytes, "))
        << Shown(*w, F::ResultLabel).toStdString();
    EXPECT_TRUE(Shown(*w, F::LogBox).contains("encode 1: ")) << Shown(*w, F::LogBox).toStdString();
    EXPECT_TRUE(w->Widget(F::ShowButton)->isEnabled());
    EXPECT_EQ(FilesIn(folder.Path()), (std::set<std::string>{"holiday clip.mkv", "holiday clip-fit.mkv"}));
}

// A film of `seconds` at 320x240: a still picture with a tone, or a moving one under heavy noise.
fs::path MakeKindOfFilm(const fs::path& folder, const std::string& name, bool hard)
{
    const fs::path film = folder / name;
    const std::string picture = hard ? "testsrc2=size=320x240:rate=25" : "color=c=0x336699:size=320x240:rate=25";
    const std::string command = "ffmpeg -v error -nostdin -y -f lavfi -i " + picture + " -f lavfi -i sine=f=330 -t 6" +
                                (hard ? " -vf noise=alls=60:allf=t" : "") + " -c:v libx264 -preset ultrafast -crf 18 -c:a aac '" +
                                film.string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return film;
}

// Its rows, each split into name, steps and state.
std::vector<QStringList> Rows(QtFitWindow& w)
{
    std::vector<QStringList> rows;
    for (const QString& line : Shown(w, F::FilmsList).split('\n', Qt::SkipEmptyParts))
        rows.push_back(line.split('\t'));
    return rows;
}

TEST(FitWindow, FilmsDroppedTogetherShareOneTargetByWhatEachNeedsEachWithItsBar)
{
    const TempFolder folder;
    const fs::path still = MakeKindOfFilm(folder.Path(), "still talk.mkv", false);
    const fs::path noisy = MakeKindOfFilm(folder.Path(), "rumore \xe9\x9b\xa8.mkv", true);
    auto form = ShowEnglishForm();
    QtFitWindow* w = OpenedByDrop(*form, still);
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->Widget(F::EachCheck)->isEnabled());
    DropOn(*w, {still, noisy});
    EXPECT_EQ(Shown(*w, F::FilmEdit).toStdString(), "\"" + still.string() + "\" \"" + noisy.string() + "\"");
    EXPECT_EQ(Shown(*w, F::OutputEdit).toStdString(), folder.Path().string());
    EXPECT_TRUE(w->Widget(F::EachCheck)->isEnabled());
    EXPECT_FALSE(w->Checked(F::EachCheck));
    ASSERT_EQ(Rows(*w).size(), 2u);
    EXPECT_EQ(Rows(*w)[0], (QStringList{"still talk.mkv", "0", "waiting"}));
    EXPECT_EQ(Rows(*w)[1], (QStringList{QString::fromUtf8("rumore \xe9\x9b\xa8.mkv"), "0", "waiting"}));
    // A screen reader finds the list by its name, and reads each cell as it is shown.
    {
        // Laid out first, as it is by the time anyone reads it.
        QCoreApplication::processEvents();
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(w->Widget(F::FilmsList));
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->text(QAccessible::Name), "Each film and how far it has come");
        QAccessibleTableInterface* table = list->tableInterface();
        ASSERT_NE(table, nullptr);
        ASSERT_EQ(table->rowCount(), 2);
        ASSERT_EQ(table->columnCount(), 3);
        QAccessibleInterface* cells[] = {table->cellAt(1, 0), table->cellAt(1, 1), table->cellAt(1, 2)};
        for (QAccessibleInterface* cell : cells)
            ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cells[0]->text(QAccessible::Name), QString::fromUtf8("rumore \xe9\x9b\xa8.mkv"));
        EXPECT_EQ(cells[1]->text(QAccessible::Name), "0 %");
        EXPECT_EQ(cells[2]->text(QAccessible::Name), "waiting");
    }

    constexpr std::uint64_t target = 700000;
    TypeInto(w->Widget<QLineEdit>(F::TargetEdit), "700kB");
    PickWithKeyboard(w->Widget<QComboBox>(F::AudioList), "budget");
    std::vector<int> whole;
    QObject::connect(w->Widget<QProgressBar>(F::Bar), &QProgressBar::valueChanged, [&](int v) { whole.push_back(v); });
    // Each film's bar seen under way, not only at its end.
    std::set<int> under;
    QObject::connect(w->Widget<QTreeWidget>(F::FilmsList)->model(), &QAbstractItemModel::dataChanged, [&] {
        for (const QStringList& row : Rows(*w))
            if (row.size() == 3 && row[1].toInt() > 0 && row[1].toInt() < ProgressSteps)
                under.insert(row[1].toInt());
    });
    QTest::mouseClick(w->Widget(F::StartButton), Qt::LeftButton);
    ASSERT_TRUE(WaitForTheEnd(*w, 240)) << Shown(*w, F::LogBox).toStdString();

    const fs::path outs[] = {folder.Path() / "still talk-fit.mkv", folder.Path() / "rumore \xe9\x9b\xa8-fit.mkv"};
    std::uint64_t total = 0, sizes[2] = {};
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(fs::exists(outs[i])) << Shown(*w, F::ResultLabel).toStdString() << "\n" << Shown(*w, F::LogBox).toStdString();
        total += sizes[i] = fs::file_size(outs[i]);
        EXPECT_EQ(Rows(*w)[i].value(1), QString::number(ProgressSteps));
        EXPECT_EQ(Rows(*w)[i].value(2), QString::number(sizes[i]) + " bytes");
    }
    EXPECT_LE(total, target);
    EXPECT_GE(total, target * 996 / 1000) << Shown(*w, F::LogBox).toStdString();
    // The film under noise needs more than the still one, and is given it.
    EXPECT_GT(sizes[1], 2 * sizes[0]) << Shown(*w, F::LogBox).toStdString();
    EXPECT_TRUE(Shown(*w, F::ResultLabel).startsWith("2 films in " + QString::fromStdString(folder.Path().string()) + ": " +
                                                     QString::number(total) + " bytes, "))
        << Shown(*w, F::ResultLabel).toStdString();
    ASSERT_FALSE(whole.empty());
    EXPECT_TRUE(std::is_sorted(whole.begin(), whole.end())) << "the whole bar went back: " << ::testing::PrintToString(whole) << Shown(*w, F::LogBox).toStdString();
    EXPECT_EQ(whole.back(), ProgressSteps);
    EXPECT_FALSE(under.empty()) << "no film's bar was seen under way";
    EXPECT_TRUE(Shown(*w, F::LogBox).contains("film 2 of 2: ")) << Shown(*w, F::LogBox).toStdString();
    // The open dialog starts next time where the films are.
    const std::string stored = StoredSettingsFile();
    EXPECT_NE(stored.find("\"FitFolder\"=\"" + folder.Path().string() + "\""), std::string::npos) << stored;
    EXPECT_TRUE(w->Widget(F::ShowButton)->isEnabled());

    // Start again: nothing asked, both kept as they are.
    QTest::mouseClick(w->Widget(F::StartButton), Qt::LeftButton);
    ASSERT_TRUE(WaitForTheEnd(*w, 120)) << Shown(*w, F::LogBox).toStdString();
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(fs::file_size(outs[i]), sizes[i]);
        EXPECT_EQ(Rows(*w)[i].value(2), QString::number(sizes[i]) + " bytes, kept from the run before");
    }
    EXPECT_EQ(FilesIn(folder.Path()), (std::set<std::string>{"still talk.mkv", "still talk-fit.mkv", "rumore \xe9\x9b\xa8.mkv",
                                                              "rumore \xe9\x9b\xa8-fit.mkv", fit::ManyStateFile}));
}

TEST(FitWindow, TabWalksItInTheOrderItIsLaidOutAndSpaceTicksASizeForEachFilm)
{
    const TempFolder folder;
    const fs::path a = folder.Path() / "a.mkv", b = folder.Path() / "b.mkv";
    std::ofstream(a) << "a";
    std::ofstream(b) << "b";
    auto form = ShowEnglishForm();
    QtFitWindow* w = OpenedByDrop(*form, a);
    ASSERT_NE(w, nullptr);
    DropOn(*w, {a, b});
    QApplication::setActiveWindow(w);
    w->Widget(F::FilmEdit)->setFocus(Qt::TabFocusReason);
    QStringList walked;
    for (int i = 0; i < 19; ++i) {
        walked << QApplication::focusWidget()->objectName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    // Cancel and Show the file are off while nothing runs and nothing is made.
    EXPECT_EQ(walked, (QStringList{"FilmEdit", "FilmBrowse", "OutputEdit", "OutputBrowse", "TargetEdit", "TargetList", "EachCheck",
                                   "PictureList", "EncoderList", "AudioList", "TrackEdit", "FromEdit", "ToEdit", "OnePassCheck",
                                   "StartButton", "CloseButton", "FilmsList", "LogBox", "FilmEdit"}));
    w->Widget(F::EachCheck)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(w->Widget(F::EachCheck), Qt::Key_Space);
    EXPECT_TRUE(w->Checked(F::EachCheck));
    // The list follows the main window's language.
    PickWithKeyboard(form->Widget<QComboBox>(M::ComboBox1), "Italiano");
    EXPECT_EQ(Shown(*w, F::FilmsList), "a.mkv\t0\tin attesa\nb.mkv\t0\tin attesa\n");
    EXPECT_EQ(w->Widget<QCheckBox>(F::EachCheck)->text(), "Per ciascun film");
}

TEST(FitWindow, OpenTakesSeveralFilmsChosenTogetherAndSaveAsThenChoosesAFolder)
{
    const TempFolder folder;
    const fs::path a = folder.Path() / "a.mkv", b = folder.Path() / "b c.mkv", into = folder.Path() / "into";
    std::ofstream(a) << "a";
    std::ofstream(b) << "b";
    fs::create_directory(into);
    auto form = ShowEnglishForm();
    QtFitWindow* w = OpenedByDrop(*form, a);
    ASSERT_NE(w, nullptr);
    // Typed into each dialog's name field, as a user would: both names, quoted, as the dialog
    // itself writes a choice of several; then the folder.
    const auto typeInto = [](QFileDialog* d, const QString& text) {
        auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!name) {
            ADD_FAILURE() << "the dialog has no name field";
            QMetaObject::invokeMethod(d, "reject");
            return;
        }
        name->setText(text);
        QMetaObject::invokeMethod(d, "accept");
    };
    WhenModal<QFileDialog>([&](QFileDialog* d) {
        EXPECT_EQ(d->fileMode(), QFileDialog::ExistingFiles);
        typeInto(d, "\"a.mkv\" \"b c.mkv\"");
    });
    QTest::mouseClick(w->Widget(F::FilmBrowse), Qt::LeftButton);
    EXPECT_EQ(Shown(*w, F::FilmEdit).toStdString(), "\"" + a.string() + "\" \"" + b.string() + "\"");
    EXPECT_EQ(Rows(*w).size(), 2u);
    WhenModal<QFileDialog>([&](QFileDialog* d) {
        EXPECT_EQ(d->fileMode(), QFileDialog::Directory);
        typeInto(d, QString::fromStdString(into.string()));
    });
    QTest::mouseClick(w->Widget(F::OutputBrowse), Qt::LeftButton);
    EXPECT_EQ(Shown(*w, F::OutputEdit).toStdString(), into.string());

    // A file of someone else's where a film would be written: asked first, and No leaves it.
    std::ofstream(into / "a.mkv") << "mine";
    auto no = CatchNextBox(QMessageBox::No);
    QTest::mouseClick(w->Widget(F::StartButton), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return no->Seen; }, 10000));
    EXPECT_EQ(no->Text.toStdString(), "Outputs are there already (1), among them " + (into / "a.mkv").string() + ". Replace them?");
    EXPECT_TRUE(w->Widget(F::StartButton)->isEnabled());
    std::ifstream kept(into / "a.mkv");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "mine");
}

TEST(FitWindow, ForEachFilmEveryFilmComesWithinItsOwnTarget)
{
    const TempFolder folder;
    const fs::path films[] = {MakeKindOfFilm(folder.Path(), "a.mkv", true), MakeKindOfFilm(folder.Path(), "b.mkv", true)};
    auto form = ShowEnglishForm();
    QtFitWindow* w = OpenedByDrop(*form, films[0]);
    ASSERT_NE(w, nullptr);
    DropOn(*w, {films[0], films[1]});
    const fs::path out = folder.Path() / "each";
    TypeInto(w->Widget<QLineEdit>(F::OutputEdit), QString::fromStdString(out.string()));
    TypeInto(w->Widget<QLineEdit>(F::TargetEdit), "150kB");
    QTest::mouseClick(w->Widget(F::EachCheck), Qt::LeftButton);
    ASSERT_TRUE(w->Checked(F::EachCheck));
    QTest::mouseClick(w->Widget(F::StartButton), Qt::LeftButton);
    ASSERT_TRUE(WaitForTheEnd(*w, 240)) << Shown(*w, F::LogBox).toStdString();
    std::uint64_t total = 0;
    for (const char* name : {"a.mkv", "b.mkv"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(fs::exists(out / name)) << Shown(*w, F::ResultLabel).toStdString() << "\n" << Shown(*w, F::LogBox).toStdString();
        const auto bytes = fs::file_size(out / name);
        EXPECT_LE(bytes, 150000u);
        EXPECT_GE(bytes, 150000u * 996 / 1000);
        total += bytes;
    }
    EXPECT_EQ(Shown(*w, F::ResultLabel).toStdString(), "2 films in " + out.string() + ", each within its target of 150000 bytes: " +
                                                           std::to_string(total) + " bytes in all.");
}

TEST(FitWindow, CancelMidEncodeStopsFfmpegAndLeavesNothing)
{
    const TempFolder folder;
    auto form = ShowEnglishForm();
    QtFitWindow* w = StartedLongFit(*form, folder.Path());
    ASSERT_NE(w, nullptr);
    // The status line shows a run as it starts, a moment before its FFmpeg is there.
    EXPECT_TRUE(QTest::qWaitFor([] { return FfmpegChildren() >= 1; }, 10000));
    QTest::mouseClick(w->Widget(F::CancelButton), Qt::LeftButton);
    ASSERT_TRUE(WaitForTheEnd(*w, 30));
    EXPECT_EQ(Shown(*w, F::ResultLabel).toStdString(), FitText(FitSay::Cancelled, 0));
    EXPECT_EQ(FfmpegChildren(), 0);
    EXPECT_EQ(FilesIn(folder.Path()), std::set<std::string>{"long.mp4"});
    EXPECT_FALSE(w->Widget(F::ShowButton)->isEnabled());
}

TEST(FitWindow, ClosingTheWindowMidFitAsksThenStopsIt)
{
    const TempFolder folder;
    auto form = ShowEnglishForm();
    QtFitWindow* w = StartedLongFit(*form, folder.Path());
    ASSERT_NE(w, nullptr);

    // No: it goes on.
    auto no = CatchNextBox(QMessageBox::No);
    w->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return no->Seen; }, 10000));
    EXPECT_EQ(no->Text.toStdString(), FitText(FitSay::StopQuestion, 0));
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->Widget(F::CancelButton)->isEnabled());

    // Yes: stopped, nothing left, and the window goes.
    auto yes = CatchNextBox(QMessageBox::Yes);
    w->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return yes->Seen; }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->isVisible(); }, 30000));
    EXPECT_EQ(FfmpegChildren(), 0);
    EXPECT_EQ(FilesIn(folder.Path()), std::set<std::string>{"long.mp4"});
}

TEST(FitWindow, WhatCannotBeFittedIsSaidBeforeAnythingStarts)
{
    const TempFolder folder;
    const fs::path film = MakeFilm(folder.Path(), "clip.mp4", 1, "160x120");
    struct Case {
        const char* Name;
        QString Film, Output, Target, Track, From;
        FitSay Said;
        F Focused;
    };
    const QString f = QString::fromStdString(film.string());
    const Case cases[] = {
        {"no film", "", "", "700", "", "", FitSay::NoFilm, F::FilmEdit},
        {"no such film", f + "x", "", "700", "", "", FitSay::NoSuchFilm, F::FilmEdit},
        {"the output is the film", f, f, "700", "", "", FitSay::SameAsFilm, F::OutputEdit},
        {"a target that is no size", f, "", "seven", "", "", FitSay::BadTarget, F::TargetEdit},
        {"a target of nothing", f, "", "0", "", "", FitSay::BadTarget, F::TargetEdit},
        {"a track of 0", f, "", "700", "0", "", FitSay::BadTrack, F::TrackEdit},
        {"a time that is none", f, "", "700", "", "soon", FitSay::BadTime, F::FromEdit},
        {"several films into a file", "\"" + f + "\" \"" + f + "\"", f, "700", "", "", FitSay::OutputNotFolder, F::OutputEdit},
        {"a part of several films", "\"" + f + "\" \"" + f + "\"", "", "700", "", "1:00", FitSay::PartOfOne, F::FromEdit},
    };
    auto form = ShowEnglishForm();
    QTest::mouseClick(form->Widget(M::Button5), Qt::LeftButton);
    QtFitWindow* w = form->FitWindow();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TypeInto(w->Widget<QLineEdit>(F::FilmEdit), c.Film);
        TypeInto(w->Widget<QLineEdit>(F::OutputEdit), c.Output);
        TypeInto(w->Widget<QLineEdit>(F::TargetEdit), c.Target);
        TypeInto(w->Widget<QLineEdit>(F::TrackEdit), c.Track);
        TypeInto(w->Widget<QLineEdit>(F::FromEdit), c.From);
        QTest::mouseClick(w->Widget(F::StartButton), Qt::LeftButton);
        EXPECT_EQ(Shown(*w, F::ResultLabel).toStdString(), FitText(c.Said, 0));
        EXPECT_TRUE(w->Widget(F::StartButton)->isEnabled());
        EXPECT_EQ(QApplication::focusWidget(), w->Widget(c.Focused));
    }
    // Of several films, the one that is not there is named.
    TypeInto(w->Widget<QLineEdit>(F::FromEdit), "");
    TypeInto(w->Widget<QLineEdit>(F::OutputEdit), "");
    TypeInto(w->Widget<QLineEdit>(F::FilmEdit), "\"" + f + "\" \"" + f + ".gone\"");
    QTest::mouseClick(w->Widget(F::StartButton), Qt::LeftButton);
    EXPECT_EQ(Shown(*w, F::ResultLabel).toStdString(), "There is no film to read at " + film.string() + ".gone.");
    // A film given twice.
    TypeInto(w->Widget<QLineEdit>(F::OutputEdit), "");
    TypeInto(w->Widget<QLineEdit>(F::FilmEdit), "\"" + f + "\" \"" + f + "\"");
    QTest::mouseClick(w->Widget(F::StartButton), Qt::LeftButton);
    EXPECT_EQ(Shown(*w, F::ResultLabel).toStdString(), "Nothing was written: '" + film.string() + "' is given twice");
    EXPECT_TRUE(w->Widget(F::StartButton)->isEnabled());
    EXPECT_EQ(FilesIn(folder.Path()), std::set<std::string>{"clip.mp4"});
}

TEST(FitWindow, TheFilmFieldTakesOneFilmAsItIsOrSeveralEachInQuotes)
{
    struct Case {
        const char* Name;
        std::string Text;
        std::vector<std::string> Films;
    };
    const Case cases[] = {
        {"nothing", "", {}},
        {"spaces only", "   ", {}},
        {"one film, spaces and all", "/films/my holiday.mkv", {"/films/my holiday.mkv"}},
        {"one film with a quote inside", "/films/the \"best\" one.mkv", {"/films/the \"best\" one.mkv"}},
        {"one in quotes", "\"/films/a.mkv\"", {"/films/a.mkv"}},
        {"two, as the open dialog writes them", "\"C:\\Films\\a b.mkv\" \"C:\\Films\\c.mp4\"", {"C:\\Films\\a b.mkv", "C:\\Films\\c.mp4"}},
        {"a doubled quote is one", "\"/f/say \"\"hi\"\".mkv\" \"/f/b.mkv\"", {"/f/say \"hi\".mkv", "/f/b.mkv"}},
        {"names in any script", "\"/f/\u5c71.mkv\"  \"/f/\u00e8.webm\" ", {"/f/\u5c71.mkv", "/f/\u00e8.webm"}},
        {"a quote never closed: one name as typed", "\"/f/a.mkv\" \"/f/b", {"\"/f/a.mkv\" \"/f/b"}},
        {"words between quoted names: as typed", "\"/f/a.mkv\" and \"/f/b.mkv\"", {"\"/f/a.mkv\" and \"/f/b.mkv\""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(TFitWindow::FilmsIn(c.Text), c.Films);
    }
    // Written back, every list of films reads as it was.
    const std::vector<std::vector<std::string>> lists = {
        {"/films/my holiday.mkv"}, {"\"quoted\".mkv"}, {" leading space.mkv"}, {"/a.mkv", "/say \"hi\".mkv", "/\u5c71.mkv"}};
    for (const auto& films : lists)
        EXPECT_EQ(TFitWindow::FilmsIn(TFitWindow::FilmsText(films)), films) << TFitWindow::FilmsText(films);
    EXPECT_EQ(TFitWindow::FilmsText({"/films/my holiday.mkv"}), "/films/my holiday.mkv");
    EXPECT_EQ(TFitWindow::FilmsText({"/a.mkv", "/b c.mkv"}), "\"/a.mkv\" \"/b c.mkv\"");
}

TEST(FitWindow, SpeaksTheMainWindowsLanguage)
{
    // Italian is the main window's first language.
    auto form = ShowForm();
    ASSERT_EQ(form->Widget<QComboBox>(M::ComboBox1)->currentText(), "Italiano");
    EXPECT_EQ(form->Widget<QPushButton>(M::Button5)->text(), "Adatta…");
    QTest::mouseClick(form->Widget(M::Button5), Qt::LeftButton);
    QtFitWindow* w = form->FitWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "Lumeto - adatta");
    EXPECT_EQ(w->Widget<QPushButton>(F::StartButton)->text(), "Avvia");
    EXPECT_EQ(w->Widget<QLabel>(F::OutputLabel)->text(), "File finale:");
    // And follows it while open.
    PickWithKeyboard(form->Widget<QComboBox>(M::ComboBox1), "English");
    EXPECT_EQ(w->Widget<QPushButton>(F::StartButton)->text(), "Start");
    QTest::mouseClick(w->Widget(F::StartButton), Qt::LeftButton);
    EXPECT_EQ(Shown(*w, F::ResultLabel).toStdString(), FitText(FitSay::NoFilm, 0));
}

TEST(FitWindow, RemembersItsChoicesForTheNextRunBesideTheCalculatorsSettings)
{
    const TempFolder folder;
    const fs::path film = MakeFilm(folder.Path(), "clip.mp4", 1, "320x240");
    {
        auto form = ShowEnglishForm();
        QtFitWindow* w = OpenedByDrop(*form, film);
        ASSERT_NE(w, nullptr);
        TypeInto(w->Widget<QLineEdit>(F::TargetEdit), "100kB");
        PickWithKeyboard(w->Widget<QComboBox>(F::PictureList), "240");
        PickWithKeyboard(w->Widget<QComboBox>(F::EncoderList), "libx264");
        QTest::mouseClick(w->Widget(F::StartButton), Qt::LeftButton);
        ASSERT_TRUE(WaitForTheEnd(*w, 120)) << Shown(*w, F::LogBox).toStdString();
        EXPECT_TRUE(Shown(*w, F::LogBox).contains("picture: 320x240")) << Shown(*w, F::LogBox).toStdString();
    }
    const std::string stored = StoredSettingsFile();
    EXPECT_NE(stored.find("\"FitPicture\"=\"240\""), std::string::npos) << stored;
    EXPECT_NE(stored.find("\"FitEncoder\"=\"libx264\""), std::string::npos) << stored;

    auto form = ShowForm(true);
    QTest::mouseClick(form->Widget(M::Button5), Qt::LeftButton);
    QtFitWindow* w = form->FitWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(Shown(*w, F::PictureList), "240");
    EXPECT_EQ(Shown(*w, F::EncoderList), "libx264");
    EXPECT_EQ(Shown(*w, F::FilmEdit), "");
}

namespace {

// PATH for as long as it lives: a folder that holds no program.
class NoProgramsOnPath {
public:
    NoProgramsOnPath() : saved_(std::getenv("PATH") ? std::getenv("PATH") : "") { setenv("PATH", empty_.Path().c_str(), 1); }
    ~NoProgramsOnPath() { setenv("PATH", saved_.c_str(), 1); }
    NoProgramsOnPath(const NoProgramsOnPath&) = delete;
    NoProgramsOnPath& operator=(const NoProgramsOnPath&) = delete;

private:
    TempFolder empty_;
    std::string saved_;
};

} // namespace

TEST(FitWindow, WithoutFfmpegItSaysWhatToDoBeforeAnythingStartsAndTakesACopyTheUserShowsOnce)
{
    const TempFolder folder;
    const fs::path film = MakeFilm(folder.Path(), "clip.mp4", 2, "320x240");
    const std::string ffmpeg = "/usr/bin/ffmpeg";
    ASSERT_TRUE(fs::exists(ffmpeg));
    const NoProgramsOnPath none;
    auto form = ShowEnglishForm();
    QtFitWindow* w = OpenedByDrop(*form, film);
    ASSERT_NE(w, nullptr);
    TypeInto(w->Widget<QLineEdit>(F::TargetEdit), "200kB");

    // No: nothing starts, and the window says what to do.
    auto no = CatchNextBox(QMessageBox::No);
    QTest::mouseClick(w->Widget(F::StartButton), Qt::LeftButton);
    ASSERT_TRUE(no->Seen);
    EXPECT_TRUE(no->Text.contains("Choose it now?")) << no->Text.toStdString();
    EXPECT_EQ(Shown(*w, F::ResultLabel), "FFmpeg was not found, and a film is made to fit with it: install Debian's ffmpeg package.");
    EXPECT_TRUE(w->Widget(F::StartButton)->isEnabled());
    EXPECT_EQ(FilesIn(folder.Path()), std::set<std::string>{"clip.mp4"});

    // Yes, and the copy shown: the fit runs with it, and it is remembered.
    auto yes = CatchNextBox(QMessageBox::Yes);
    bool chosen = false;
    WhenModal<QFileDialog>([&](QFileDialog* d) {
        // Typed into the dialog's name field, as a user would.
        auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!name) {
            ADD_FAILURE() << "the open dialog has no name field";
            QMetaObject::invokeMethod(d, "reject");
            return;
        }
        name->setText(QString::fromStdString(ffmpeg));
        chosen = true;
        QMetaObject::invokeMethod(d, "accept");
    });
    QTest::mouseClick(w->Widget(F::StartButton), Qt::LeftButton);
    ASSERT_TRUE(yes->Seen);
    ASSERT_TRUE(chosen);
    ASSERT_TRUE(WaitForTheEnd(*w, 120)) << Shown(*w, F::LogBox).toStdString();
    EXPECT_TRUE(fs::exists(folder / "clip-fit.mp4")) << Shown(*w, F::ResultLabel).toStdString();
    EXPECT_NE(StoredSettingsFile().find("\"FitFfmpeg\"=\"" + ffmpeg + "\""), std::string::npos) << StoredSettingsFile();

    // The next fit asks nothing of FFmpeg: only whether to replace the file it made.
    auto replace = CatchNextBox(QMessageBox::Yes);
    QTest::mouseClick(w->Widget(F::StartButton), Qt::LeftButton);
    ASSERT_TRUE(replace->Seen);
    EXPECT_EQ(replace->Text.toStdString(), FitText(FitSay::Replace, 0));
    ASSERT_TRUE(WaitForTheEnd(*w, 120));
    EXPECT_TRUE(Shown(*w, F::ResultLabel).startsWith("clip-fit.mp4: ")) << Shown(*w, F::ResultLabel).toStdString();
}

TEST(FitWindow, APickedTargetWritesItsNameAndSaysWhenItWasCheckedAndTheUsersOwnAreListedToo)
{
    const TempFolder folder;
    const fs::path film = MakeFilm(folder.Path(), "clip.mp4", 1, "320x240");
    // Names of the user's own, from the file beside the settings, read as the window opens.
    const fs::path own = fs::path(DefaultSettingsFile()).parent_path() / "Lumeto-targets.txt";
    fs::create_directories(own.parent_path());
    std::ofstream(own) << "tiny 120kB a test's own\n";
    auto form = ShowEnglishForm();
    QtFitWindow* w = OpenedByDrop(*form, film);
    fs::remove(own);
    ASSERT_NE(w, nullptr);
    auto* list = w->Widget<QComboBox>(F::TargetList);
    ASSERT_EQ(list->count(), 12);
    EXPECT_EQ(list->itemText(8), "discord");
    EXPECT_EQ(list->itemText(11), "tiny");
    PickWithKeyboard(list, "discord");
    EXPECT_EQ(Shown(*w, F::TargetEdit), "discord");
    EXPECT_EQ(Shown(*w, F::StatusLabel),
              "a file on Discord without Nitro (10 MB): 10000000 bytes (2027-01-03, "
              "https://cloudpaste-docs.pages.dev/en/guide/discord-storage-config)");

    std::ofstream(own) << "tiny 120kB a test's own\n";
    PickWithKeyboard(list, "tiny");
    EXPECT_EQ(Shown(*w, F::TargetEdit), "tiny");
    EXPECT_EQ(Shown(*w, F::StatusLabel), QString::fromStdString("a test's own: 120000 bytes (" + own.string() + ")"));
    QTest::mouseClick(w->Widget(F::StartButton), Qt::LeftButton);
    ASSERT_TRUE(WaitForTheEnd(*w, 120)) << Shown(*w, F::LogBox).toStdString();
    fs::remove(own);
    ASSERT_TRUE(fs::exists(folder / "clip-fit.mp4")) << Shown(*w, F::ResultLabel).toStdString();
    EXPECT_LE(fs::file_size(folder / "clip-fit.mp4"), 120000u);
    EXPECT_TRUE(Shown(*w, F::ResultLabel).contains("under the target of 120000 bytes")) << Shown(*w, F::ResultLabel).toStdString();
}
