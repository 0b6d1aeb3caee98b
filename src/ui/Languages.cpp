// SPDX-License-Identifier: MIT
#include "Languages.h"

namespace lumeto {
namespace {

using R = TextRole;

constexpr TextEntry MainTexts[] = {
    {"", R::UninstallPrompt,
     {"The registry key added by Lumeto is going\nto be deleted.\nDo you wish to continue?",
      "La chiave di registro contenente tutte le impostazioni\ndi Lumeto sta per essere rimossa.\nProcedere?"}},
    {"Button1", R::Caption, {"Exit", "Chiudi"}},
    {"Button1", R::Hint, {"Close Lumeto", "Esci da Lumeto"}},
    {"Button2", R::Caption, {"CD", "CD"}},
    {"Button2", R::Hint, {"Clic to select CD size", "Clic per scegliere la dimensione del CD"}},
    {"Button3", R::Caption, {"Unistall", "Disinstalla"}},
    {"Button3", R::Hint,
     {"Remove Lumeto settings from Windows registry and exit",
      "Rimuove le impostazioni di Lumeto dal registro di Windows ed esce"}},
    {"Button4", R::Caption, {"Re-compressing?", "Perfezionista..."}},
    {"Button4", R::Hint,
     {"Adjust Lumeto engine for this movie (*experimental*)",
      "Ottieni un file di dimensioni perfette (*sperimentale*)"}},
    {"CheckBox1", R::Caption, {"Enable DivX 5.0.3 Profiles", "Attiva i profili DivX 5.0.3"}},
    {"ComboBox1", R::Hint, {"Clic to select language", "Clic per scegliere la lingua"}},
    {"ComboBox1", R::AccessibleName, {"Language", "Lingua"}},
    {"ComboBox2", R::Hint, {"Select audio bitrate", "Bitrate del flusso audio"}},
    {"", R::Caption, {"Lumeto - Quivera", "Lumeto - Quivera"}},
    {"GroupBox1", R::Caption, {"DivX 5 Video Stream Bitrate", "Bitrate del Flusso Video DivX 5"}},
    {"GroupBox3", R::Caption, {"VBR Modes", "Modalità di codifica"}},
    {"Label1", R::Caption, {"Length (min.):", "Durata (min.):"}},
    {"Label2", R::Caption, {"Audio Stream Bitrate (kbps):", "Flusso Audio (kbps):"}},
    {"Label3", R::Caption, {"Final size (MB):", "Dimensione finale (MB):"}},
    {"Label4", R::Caption, {"Computed:", "Assoluto:"}},
    {"Label6", R::Caption, {"Suggested:", "Consigliato:"}},
    {"Label9", R::VersionLine, {"Version ", "Versione "}},
    {"RadioButton7", R::Caption, {"New 1-pass", "Singola passata (nuova)"}},
    {"RadioButton7", R::Hint,
     {"Set DivX 5.0.3 codec to the new single-pass mode",
      "Imposta il codec DivX 5.0.3 alla nuova modalità singola passata"}},
    {"RadioButton8", R::Caption, {"Multiple pass", "Multi-passata"}},
    {"RadioButton8", R::Hint,
     {"Set DivX 5.0.3 codec to the new multiple-pass mode",
      "Imposta il codec DivX 5.0.3 alla nuova modalità multi-passata"}},
    {"RadioButton9", R::Caption, {"1-pass mode", "Singola passata"}},
    {"RadioButton9", R::Hint,
     {"Set DivX5 codec to single-pass mode", "Imposta il codec DivX5 alla modalità singola passata"}},
    {"RadioButton10", R::Caption, {"2-pass mode", "Doppia passata"}},
    {"RadioButton10", R::Hint,
     {"Set DivX5 codec to double-pass mode", "Imposta il codec DivX5 alla modalità doppia passata"}},
    {"", R::BpsSuffix, {" bps", " bps"}},
    {"", R::KbpsSuffix, {" kbps", " kbps"}},
};

constexpr TextEntry DialogTexts[] = {
    {"", R::Caption, {"Lumeto tuning (experimental)", "Lumeto modalità adattamento"}},
    {"Label1", R::Caption, {"Length (min.): ", "Durata (min.): "}},
    {"Label2", R::Caption, {"Audio bitrate: ", "Bitrate audio: "}},
    {"Label3", R::Caption, {"Video bitrate: ", "Bitrate video: "}},
    {"Label4", R::Caption, {"Compressed file size:", "Dimensione ottenuta:"}},
    {"Button1", R::Caption, {"Tune", "Adatta"}},
    {"Button2", R::Caption, {"Abort", "Annulla"}},
};

} // namespace

std::span<const TextEntry> MainWindowTexts() { return MainTexts; }
std::span<const TextEntry> TuningDialogTexts() { return DialogTexts; }

} // namespace lumeto
