// SPDX-License-Identifier: MIT
// What the fit window says, in each language.
#include "ui/FitWindow.h"

#include "ui/Languages.h"
#include "platform/Paths.h"
#include "core/IntText.h"

#include <array>

namespace lumeto {
namespace {

// Looked up by FitSay first and language second, so the rows must stand in the order of FitSay's
// values, with English before Italian. A row too many does not compile, but a row too few leaves
// null pointers at the end, which FitText must not turn into a string_view. Names in braces are
// filled by Filled and have to be spelled alike in both languages, though their order may differ.
// Spaces at the start or end of a text count, because such texts are joined to others: " Picture
// {picture}…" follows the sentence that names the file.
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
    {"There is no film to read at {file}.", "Non c'è un film da leggere in {file}."},
    {"Several films go into a folder, and the output is a file: give a folder.",
     "Più film vanno in una cartella, e il file finale è un file: indica una cartella."},
    {"From and To cut a part of one film; several films are fitted whole: empty them.",
     "Da e A tagliano una parte di un film; più film si adattano interi: svuotali."},
    {"Outputs are there already ({count}), among them {file}. Replace them?",
     "Alcuni file finali esistono già ({count}), tra cui {file}. Sostituirli?"},
    {"Cancelled: FFmpeg was stopped and its files removed; the films made are kept, and Start goes on with the rest.",
     "Annullato: FFmpeg è stato fermato e i suoi file tolti; i film fatti restano, e Avvia continua con gli altri."},
    {"{films} films in {folder}: {bytes} bytes, {under} % under the target of {target} bytes.",
     "{films} film in {folder}: {bytes} byte, {under} % sotto la dimensione di {target} byte."},
    {"{films} films in {folder}, each within its target of {target} bytes: {bytes} bytes in all.",
     "{films} film in {folder}, ciascuno entro la sua dimensione di {target} byte: {bytes} byte in tutto."},
    {"{made} of {films} films made; {file}: {why}", "{made} di {films} film fatti; {file}: {why}"},
    {"{made} of {films} films made, all {share} %", "{made} di {films} film fatti, in tutto {share} %"},
    {"waiting", "in attesa"},
    {"its share {bytes} bytes", "la sua quota {bytes} byte"},
    {"{bytes} bytes, kept from the run before", "{bytes} byte, tenuto dalla volta prima"},
    {"{bytes} bytes", "{bytes} byte"},
    {"not made", "non fatto"},
}};

} // namespace

// The view points into a string literal, so it stays good for the whole program and needs no copy
// to be kept.
std::string_view FitText(FitSay what, int language)
{
    // A language outside the table, such as -1 or LanguageCount itself, falls back to the first
    // column, English.
    if (language < 0 || language >= LanguageCount)
        language = 0;
    // `what` is not checked: it has to be a text's value, below FitSay::Count.
    return Says[static_cast<std::size_t>(what)][static_cast<std::size_t>(language)];
}

// IntToText is given a signed number, so the value has to stay below 2^63, about 9.2 million
// terabytes, to come out right.
std::string fitwindow::Bytes(std::uint64_t bytes) { return IntToText(static_cast<std::int64_t>(bytes)); }

// Only the last part of the path: "/films/a.mkv" gives "a.mkv", and a path that ends in a slash
// gives an empty text.
std::string fitwindow::FileName(const std::string& path) { return TextOf(PathOf(path).filename()); }

// Puts the values in one name after another, in the order given. With made = "2" and films = "5",
// "{made} of {films}" becomes "2 of {films}" and then "2 of 5". A name the text does not hold
// changes nothing, which lets a caller pass a value that only some texts use; a placeholder
// without a value stays as it stands.
std::string fitwindow::Filled(std::string_view text, std::initializer_list<std::pair<std::string_view, std::string>> values)
{
    std::string out(text);
    for (const auto& [name, value] : values) {
        const std::string key = "{" + std::string(name) + "}";
        // The search goes on behind the value just put in. Started again at the same place, it
        // would never end for a value that contains its own placeholder.
        for (std::size_t at = out.find(key); at != std::string::npos; at = out.find(key, at + value.size()))
            out.replace(at, key.size(), value);
    }
    return out;
}

} // namespace lumeto
