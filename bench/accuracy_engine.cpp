// SPDX-License-Identifier: MIT
// Lumeto's own arithmetic for bench/accuracy, with the texts a user types going through the
// same rules as in the windows: the suggested rate, and the rate after one tuning run.
// usage: accuracy_engine suggest LENGTH SIZE AUDIO MODE
//        accuracy_engine tune LENGTH SIZE AUDIO MODE VIDEO_KBPS MEASURED_BYTES
// Prints the kbit/s the main window's large line shows.
#include "core/Calculator.h"
#include "core/IntText.h"

#include <cstdio>
#include <exception>
#include <string>

using namespace lumeto;

namespace {

// The main window after the length and size were typed, the audio rate and the mode picked.
CalculatorState Window(const char* length, const char* size, const char* audio, const char* mode)
{
    CalculatorState s;
    FieldChanged(LengthField(s), length);
    FieldChanged(SizeField(s), size);
    SelectAudio(s, audio);
    SelectMode(s, TextToInt(mode));
    return s;
}

} // namespace

int main(int argc, char** argv)
{
    try {
        const std::string what = argc > 1 ? argv[1] : "";
        if (what == "suggest" && argc == 6) {
            CalculatorState s = Window(argv[2], argv[3], argv[4], argv[5]);
            std::printf("%lld\n", static_cast<long long>(TruncatedKbps(ComputeVideoBitrate(s))));
            return 0;
        }
        if (what == "tune" && argc == 8) {
            CalculatorState s = Window(argv[2], argv[3], argv[4], argv[5]);
            // The dialog's fields as leaving them writes them, then read as Tune reads them.
            const std::string rate = IntToText(TextToIntDef(argv[6], 0));
            const std::string bytes = IntToText(TextToInt64Def(argv[7], 0));
            TuneOverhead(s, TextToInt(argv[2]), TextToInt(argv[4]), TextToInt(rate), TextToFloat(bytes));
            std::printf("%lld\n", static_cast<long long>(TruncatedKbps(ComputeVideoBitrate(s))));
            return 0;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    std::fprintf(stderr, "usage: accuracy_engine suggest LENGTH SIZE AUDIO MODE\n"
                         "       accuracy_engine tune LENGTH SIZE AUDIO MODE VIDEO_KBPS MEASURED_BYTES\n");
    return 2;
}
