// SPDX-License-Identifier: MIT
// The field rules: any sequence of typed texts and leaves keeps the value equal to the last
// usable number, and leaving always writes back the decimal of what the field then holds.
#include "core/Calculator.h"
#include "core/IntText.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    lumeto::CalculatorState state;
    const lumeto::FieldRef field = lumeto::LengthField(state);
    std::int32_t last = 0; // the model: the last usable number
    std::string text;
    std::size_t i = 0;
    while (i < size) {
        // Each step: a byte choosing the action, then up to 16 bytes of text.
        const std::uint8_t op = data[i++];
        const std::size_t n = std::min<std::size_t>(op & 0x0F, size - i);
        if (op & 0x80) {
            const std::int32_t before = last;
            const std::string written = lumeto::FieldLeft(field, text);
            const std::int32_t usable = lumeto::TextToIntDef(text, 0);
            if (state.LengthMin != (usable != 0 ? usable : before))
                std::abort();
            if (written != lumeto::IntToText(state.LengthMin))
                std::abort();
            // The field's text is then rewritten, which runs the change rule.
            if (written != text) {
                text = written;
                lumeto::FieldChanged(field, text);
                last = state.LengthMin;
            }
        } else {
            text.assign(reinterpret_cast<const char*>(data + i), n);
            i += n;
            lumeto::FieldChanged(field, text);
            if (text.empty() || text == "0")
                last = 0;
            else if (const std::int32_t v = lumeto::TextToIntDef(text, 0); v != 0)
                last = v;
            if (state.LengthMin != last || state.LastLengthMin != last)
                std::abort();
        }
        if (state.LastLengthMin != last)
            std::abort();
        // Whatever the field holds, the engine answers without trouble.
        const double x = lumeto::ComputeVideoBitrate(state);
        (void)lumeto::FormatResult(x, state);
    }
    return 0;
}
