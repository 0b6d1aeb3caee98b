// SPDX-License-Identifier: MIT
// The page's entry routines: the program started, and started again after it ended.
#include "web/WebForms.h"
#include "web/WebJs.h"
#include "web/WebRegistry.h"

#include <emscripten.h>
#include <malloc.h>

#include <memory>

namespace {

// The running program, between the page's calls; none after it ended.
std::unique_ptr<lumeto::WebForm1> program;

void Start()
{
    lumeto::Guarded(lumeto::ShowWebErrorReport, [] {
        program = std::make_unique<lumeto::WebForm1>(lumeto::CreateWebRegistry, [] {
            // Released from the page's next task, once no handler of it is running.
            web_release_later();
        });
        program->Show();
    });
}

} // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void lumeto_start()
{
    if (!program)
        Start();
}

EMSCRIPTEN_KEEPALIVE void lumeto_release() { program.reset(); }

// The program's heap in use, in bytes: what bench/run watches across many tuning runs.
EMSCRIPTEN_KEEPALIVE int lumeto_heap_in_use() { return static_cast<int>(mallinfo().uordblks); }

} // extern "C"

int main()
{
    Start();
    return 0;
}
