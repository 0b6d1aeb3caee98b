// SPDX-License-Identifier: MIT
// Prints every text the page can show, one a line, in UTF-8: the windows' captions, hints and
// names in both languages, the lists' entries, the menu's items and the titles of the boxes.
// The page's face is subset to these characters, so a new text brings its glyphs along.
#include "ui/Application.h"
#include "ui/Languages.h"

#include <cstdio>
#include <string_view>

namespace {

using namespace lumeto;

void Print(std::string_view text) { std::printf("%.*s\n", static_cast<int>(text.size()), text.data()); }

template <typename Id, typename Entry>
void PrintWindow(const WindowTable<Id>& table, std::span<const Entry> texts)
{
    for (const ControlRow<Id>& row : table.Rows) {
        Print(row.Text);
        for (const char* item : row.Items)
            Print(item);
    }
    for (const Entry& e : texts)
        for (const char* text : e.Text)
            Print(text);
}

} // namespace

int main()
{
    PrintWindow(mainwindow::Controls, MainWindowTexts());
    PrintWindow(tuningdialog::Controls, TuningDialogTexts());
    Print(AppTitle);
    Print(ConfirmTitle);
    return 0;
}
