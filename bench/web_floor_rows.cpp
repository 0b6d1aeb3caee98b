// SPDX-License-Identifier: MIT
// The main window's records with their Italian captions, as the page is handed them, for the
// page benchmark's floor: a page that makes the same controls with page.js and no program.
#include "ui/Form1Controls.h"
#include "ui/Languages.h"
#include "web/ControlFacts.h"

#include <cstdio>
#include <string>

int main()
{
    using namespace lumeto;
    using mainwindow::Control;
    const auto& table = mainwindow::Controls;
    std::printf("{\"window\": %s, \"inputs\": %s, \"rows\": [", WindowFacts(table, true).c_str(),
                WebInputsRecord().c_str());
    const char* sep = "";
    for (const ControlRow<Control>& r : table.Rows) {
        if (r.Kind == ControlKind::Window)
            continue;
        std::string text(r.Text);
        for (const auto& e : MainWindowTexts())
            if (e.Control == r.Control && e.Role == TextRole::Caption)
                text = e.Text[1];
        std::printf("%s\n%s", sep, ControlFacts(table, r, text).c_str());
        sep = ",";
    }
    std::printf("\n]}\n");
    return 0;
}
