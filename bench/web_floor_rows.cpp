// SPDX-License-Identifier: MIT
// The main window's rows and Italian captions as JSON, for the page benchmark's floor: a page
// that makes the same controls with plain JavaScript and no program.
#include "ui/Form1Controls.h"
#include "ui/Languages.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace {

std::string Quoted(std::string_view s)
{
    std::string q = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\')
            q += '\\';
        if (c == '\n') {
            q += "\\n";
            continue;
        }
        q += c;
    }
    return q + "\"";
}

} // namespace

int main()
{
    using namespace lumeto;
    using mainwindow::Control;
    std::printf("{\"rows\": [");
    const char* sep = "";
    for (const ControlRow<Control>& r : mainwindow::Controls.Rows) {
        std::string text(r.Text), items;
        for (const auto& e : MainWindowTexts())
            if (e.Control == r.Control && e.Role == TextRole::Caption)
                text = e.Text[1];
        for (const char* item : r.Items)
            items += std::string(items.empty() ? "" : ",") + Quoted(item);
        std::printf("%s\n{\"id\": %zu, \"kind\": %d, \"name\": %s, \"parent\": %zu, \"at\": [%d, %d, %d, %d], "
                    "\"text\": %s, \"font\": %d, \"flags\": %d, \"tab\": %d, \"items\": [%s]}",
                    sep, IndexOf(r.Control), static_cast<int>(r.Kind), Quoted(r.Name).c_str(), IndexOf(r.Parent),
                    r.At.Left, r.At.Top, r.At.Width, r.At.Height, Quoted(text).c_str(), r.FontPixels,
                    (r.WordWrap ? 1 : 0) | (r.Centred ? 2 : 0) | (r.SizedToText ? 4 : 0), r.Tab, items.c_str());
        sep = ",";
    }
    std::printf("\n]}\n");
    return 0;
}
