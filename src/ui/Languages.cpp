// SPDX-License-Identifier: MIT
#include "ui/Languages.h"

namespace lumeto {
namespace {

using R = TextRole;
using M = mainwindow::Control;
using D = tuningdialog::Control;
using F = fitwindow::Control;

constexpr TextEntry<M> MainTexts[] = {
    {M::Form1, R::UninstallPrompt,
     {"The registry key added by Lumeto is going\nto be deleted.\nDo you wish to continue?",
      "La chiave di registro contenente tutte le impostazioni\ndi Lumeto sta per essere rimossa.\nProcedere?"}},
    {M::Button1, R::Caption, {"Exit", "Chiudi"}},
    {M::Button1, R::Hint, {"Close Lumeto", "Esci da Lumeto"}},
    {M::Button2, R::Caption, {"CD", "CD"}},
    {M::Button2, R::Hint, {"Clic to select CD size", "Clic per scegliere la dimensione del CD"}},
    {M::Button3, R::Caption, {"Unistall", "Disinstalla"}},
    {M::Button3, R::Hint,
     {"Remove Lumeto settings from Windows registry and exit",
      "Rimuove le impostazioni di Lumeto dal registro di Windows ed esce"}},
    {M::Button4, R::Caption, {"Re-compressing?", "Perfezionista..."}},
    {M::Button5, R::Caption, {"Make it fit…", "Adatta…"}},
    {M::Button5, R::Hint,
     {"Encode a film with FFmpeg to fit this size, never above it",
      "Codifica un film con FFmpeg perché stia in questa dimensione, mai oltre"}},
    {M::Form1, R::FitElsewhere,
     {"Films are made to fit by the desktop programs, Lumeto for Linux and for Windows, and by lumeto-cli fit. "
      "A page cannot run FFmpeg.",
      "I film vengono adattati dai programmi per il desktop, Lumeto per Linux e per Windows, e da lumeto-cli fit. "
      "Una pagina non può eseguire FFmpeg."}},
    {M::Button4, R::Hint,
     {"Adjust Lumeto engine for this movie (*experimental*)",
      "Ottieni un file di dimensioni perfette (*sperimentale*)"}},
    {M::CheckBox1, R::Caption, {"Enable DivX 5.0.3 Profiles", "Attiva i profili DivX 5.0.3"}},
    {M::ComboBox1, R::Hint, {"Clic to select language", "Clic per scegliere la lingua"}},
    {M::ComboBox1, R::AccessibleName, {"Language", "Lingua"}},
    {M::ComboBox2, R::Hint, {"Select audio bitrate", "Bitrate del flusso audio"}},
    {M::Form1, R::Caption, {"Lumeto - Quivera", "Lumeto - Quivera"}},
    {M::GroupBox1, R::Caption, {"DivX 5 Video Stream Bitrate", "Bitrate del Flusso Video DivX 5"}},
    {M::GroupBox3, R::Caption, {"VBR Modes", "Modalità di codifica"}},
    {M::Label1, R::Caption, {"Length (min.):", "Durata (min.):"}},
    {M::Label2, R::Caption, {"Audio Stream Bitrate (kbps):", "Flusso Audio (kbps):"}},
    {M::Label3, R::Caption, {"Final size (MB):", "Dimensione finale (MB):"}},
    {M::Label4, R::Caption, {"Computed:", "Assoluto:"}},
    {M::Label6, R::Caption, {"Suggested:", "Consigliato:"}},
    {M::Label9, R::VersionLine, {"Version ", "Versione "}},
    {M::RadioButton7, R::Caption, {"New 1-pass", "Singola passata (nuova)"}},
    {M::RadioButton7, R::Hint,
     {"Set DivX 5.0.3 codec to the new single-pass mode",
      "Imposta il codec DivX 5.0.3 alla nuova modalità singola passata"}},
    {M::RadioButton8, R::Caption, {"Multiple pass", "Multi-passata"}},
    {M::RadioButton8, R::Hint,
     {"Set DivX 5.0.3 codec to the new multiple-pass mode",
      "Imposta il codec DivX 5.0.3 alla nuova modalità multi-passata"}},
    {M::RadioButton9, R::Caption, {"1-pass mode", "Singola passata"}},
    {M::RadioButton9, R::Hint,
     {"Set DivX5 codec to single-pass mode", "Imposta il codec DivX5 alla modalità singola passata"}},
    {M::RadioButton10, R::Caption, {"2-pass mode", "Doppia passata"}},
    {M::RadioButton10, R::Hint,
     {"Set DivX5 codec to double-pass mode", "Imposta il codec DivX5 alla modalità doppia passata"}},
    {M::Form1, R::BpsSuffix, {" bps", " bps"}},
    {M::Form1, R::KbpsSuffix, {" kbps", " kbps"}},
    {M::Form1, R::RestartCaption, {"Start Lumeto again", "Avvia di nuovo Lumeto"}},
    {M::Form1, R::OkAnswer, {"OK", "OK"}},
    {M::Form1, R::YesAnswer, {"Yes", "Sì"}},
    {M::Form1, R::NoAnswer, {"No", "No"}},
};

constexpr TextEntry<D> DialogTexts[] = {
    {D::Form2, R::Caption, {"Lumeto tuning (experimental)", "Lumeto modalità adattamento"}},
    {D::Label1, R::Caption, {"Length (min.): ", "Durata (min.): "}},
    {D::Label2, R::Caption, {"Audio bitrate: ", "Bitrate audio: "}},
    {D::Label3, R::Caption, {"Video bitrate: ", "Bitrate video: "}},
    {D::Label4, R::Caption, {"Compressed file size:", "Dimensione ottenuta:"}},
    {D::Button1, R::Caption, {"Tune", "Adatta"}},
    {D::Button2, R::Caption, {"Abort", "Annulla"}},
};

constexpr TextEntry<F> FitTexts[] = {
    {F::FitForm, R::Caption, {"Lumeto - make it fit", "Lumeto - adatta"}},
    {F::FilmLabel, R::Caption, {"Film:", "Film:"}},
    {F::FilmEdit, R::Hint,
     {"A film, or several, each in quotes: \"one.mkv\" \"two.mkv\"", "Un film, o più film, ciascuno tra virgolette: \"uno.mkv\" \"due.mkv\""}},
    {F::FilmBrowse, R::Caption, {"Open…", "Apri…"}},
    {F::FilmBrowse, R::AccessibleName, {"Choose the film", "Scegli il film"}},
    {F::OutputLabel, R::Caption, {"Output:", "File finale:"}},
    {F::OutputBrowse, R::Caption, {"Save as…", "Salva come…"}},
    {F::OutputBrowse, R::AccessibleName, {"Choose the output", "Scegli il file finale"}},
    {F::TargetLabel, R::Caption, {"Target (MB):", "Dimensione (MB):"}},
    {F::TargetEdit, R::Hint,
     {"MB as in the main window (700), a size with its unit (25MB, 4.7GB) or a disc (cd80, dvd)",
      "MB come nella finestra principale (700), una dimensione con l'unità (25MB, 4.7GB) o un disco (cd80, dvd)"}},
    {F::TargetList, R::AccessibleName, {"Disc or service", "Disco o servizio"}},
    {F::TargetList, R::Hint,
     {"A disc, a service's upload limit, or a target of your own", "Un disco, il limite di un servizio, o una dimensione tua"}},
    {F::EachCheck, R::Caption, {"For each film", "Per ciascun film"}},
    {F::EachCheck, R::Hint,
     {"The target for each film; else one for all of them, shared by what each needs",
      "La dimensione per ciascun film; altrimenti una per tutti, divisa secondo quanto serve a ciascuno"}},
    {F::PictureLabel, R::Caption, {"Picture:", "Immagine:"}},
    {F::PictureList, R::Hint,
     {"auto: smaller where bits are scarce; best: scored on samples; source: as it is; or a height",
      "auto: più piccola se i bit sono pochi; best: valutata su campioni; source: com'è; o un'altezza"}},
    {F::EncoderLabel, R::Caption, {"Encoder:", "Codificatore:"}},
    {F::EncoderList, R::Hint,
     {"auto: the one the output's ending asks for", "auto: quello che chiede l'estensione del file finale"}},
    {F::AudioLabel, R::Caption, {"Audio (kbps):", "Audio (kbps):"}},
    {F::AudioList, R::Hint,
     {"budget: a share of the target; copy: as it is; none; or a rate",
      "budget: una parte della dimensione; copy: com'è; none: nessuno; o un bitrate"}},
    {F::TrackLabel, R::Caption, {"Track:", "Traccia:"}},
    {F::TrackEdit, R::Hint, {"The audio track kept, 1 the first; empty: all", "La traccia audio tenuta, 1 la prima; vuoto: tutte"}},
    {F::FromLabel, R::Caption, {"From:", "Da:"}},
    {F::FromEdit, R::Hint, {"Fit the film from this time on: 1:30, 95.5s", "Adatta il film da questo istante: 1:30, 95.5s"}},
    {F::ToLabel, R::Caption, {"To:", "A:"}},
    {F::ToEdit, R::Hint, {"Fit the film up to this time", "Adatta il film fino a questo istante"}},
    {F::OnePassCheck, R::Caption, {"One pass", "Singola passata"}},
    {F::StartButton, R::Caption, {"Start", "Avvia"}},
    {F::CancelButton, R::Caption, {"Cancel", "Annulla"}},
    {F::ShowButton, R::Caption, {"Show the file", "Mostra il file"}},
    {F::CloseButton, R::Caption, {"Close", "Chiudi"}},
    {F::FilmsList, R::AccessibleName, {"Each film and how far it has come", "Ciascun film e a che punto è"}},
    {F::Bar, R::AccessibleName, {"Progress of the whole fit", "Avanzamento dell'adattamento"}},
    {F::LogBox, R::AccessibleName, {"What the fit reports", "Resoconto dell'adattamento"}},
};

} // namespace

std::span<const TextEntry<M>> MainWindowTexts() { return MainTexts; }
std::span<const TextEntry<D>> TuningDialogTexts() { return DialogTexts; }
std::span<const TextEntry<F>> FitWindowTexts() { return FitTexts; }

} // namespace lumeto
