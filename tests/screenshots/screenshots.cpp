// SPDX-License-Identifier: GPL-2.0-or-later
// Screenshots of tarnelo for the documentation: runs the program headless on a
// copy of the bundled dictionary with scripted input and writes each screen as
// docs/screens/<name>.png.
//
//   screenshots [DICT_DIR [OUT_DIR]]     defaults: dict and docs/screens
//
// Each screen starts from a fresh program and a fresh copy of the dictionary
// (with indexes made once by the rebuilder), so a script that saves changes
// nothing the next one sees. To add a screen, add a line to kScreens.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "tests/support/session.h"
#include "tlredex/redex.h"
#include "ui/headless.h"

namespace fs = std::filesystem;

namespace {

struct Screen {
    const char* name;
    void (*script)();  // queues the input that leads to the screen
};

// The program runs each script until the input is used up and it waits again.
// Pixel positions: the first result cell is at (15, 32); the stroke pad's
// drawing area spans x 352-623, y 32-303.
void find_zhong() {
    script_key(' ');
    script_alt('p');
    script_text("zhong\r");
}
void draw_mu() {
    script_key(' ');
    script_alt('d');
    script_drag({{400, 120}, {440, 120}, {480, 120}, {520, 120}, {560, 120}});
    script_drag({{480, 60}, {480, 120}, {480, 180}, {480, 240}, {480, 290}});
    script_drag({{475, 130}, {450, 165}, {425, 200}, {400, 230}});
    script_drag({{485, 130}, {510, 165}, {535, 200}, {560, 230}});
}

// 木 with its vertical drawn slanting to the right, a down-right stroke.
void draw_mu_slanted() {
    script_key(' ');
    script_alt('d');
    script_drag({{400, 120}, {440, 120}, {480, 120}, {520, 120}, {560, 120}});
    script_drag({{480, 60}, {495, 120}, {510, 180}, {525, 240}, {535, 290}});
    script_drag({{475, 130}, {450, 165}, {425, 200}, {400, 230}});
    script_drag({{485, 130}, {510, 165}, {535, 200}, {560, 230}});
}

const Screen kScreens[] = {
    {"title", [] {}},
    {"lookup", [] { script_key(' '); }},
    {"radical-chart", [] { script_key(' '); script_alt('r'); }},
    {"pinyin-prompt", [] { script_key(' '); script_alt('p'); script_text("zho"); }},
    {"result-grid", find_zhong},
    {"entry", [] { find_zhong(); script_click(20, 40); }},
    {"stroke-pad", draw_mu},
    {"stroke-results", [] { draw_mu(); script_alt('x'); }},
    {"nearest-strokes", [] { draw_mu_slanted(); script_alt('x'); script_alt('n'); }},
    {"result-grid-page-2", [] { script_key(' '); script_alt('s'); script_text("6\r"); script_ext(73); }},
    {"compound-words", [] { find_zhong(); script_click(20, 40); script_alt('b'); }},
    {"edit-menu", [] { find_zhong(); script_click(20, 40); script_alt('e'); }},
};

bool copy_dir(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    fs::remove_all(to, ec);
    fs::create_directories(to, ec);
    if (ec) return false;
    for (const auto& e : fs::directory_iterator(from, ec)) {
        if (!e.is_regular_file()) continue;
        fs::copy_file(e.path(), to / e.path().filename(), ec);
        if (ec) return false;
    }
    return !ec;
}

}  // namespace

int main(int argc, char** argv) {
    fs::path dict = fs::absolute(argc > 1 ? argv[1] : "dict");
    fs::path out = fs::absolute(argc > 2 ? argv[2] : "docs/screens");
    if (!fs::exists(dict / "tarnelo3.dat")) {
        std::fprintf(stderr, "screenshots: no dictionary in %s (tarnelo3.dat missing)\n",
                     dict.string().c_str());
        return 1;
    }
    std::error_code ec;
    fs::create_directories(out, ec);
    char tmpl[] = "/tmp/tarnelo-screens-XXXXXX";
    if (!mkdtemp(tmpl)) {
        std::perror("screenshots: mkdtemp");
        return 1;
    }
    fs::path work = tmpl, pristine = work / "pristine", run = work / "run";
    fs::path previous = fs::current_path();
    int status = 0;

    // Fresh indexes for the copy, as `make run` makes them.
    if (!copy_dir(dict, pristine)) {
        std::fprintf(stderr, "screenshots: cannot copy %s\n", dict.string().c_str());
        status = 1;
    } else {
        fs::current_path(pristine);
        std::fflush(stdout);
        int redex = tlredex_run();
        if (redex != 0) std::fprintf(stderr, "screenshots: tlredex ended with %d\n", redex);
    }

    for (const Screen& s : kScreens) {
        if (status != 0) break;
        if (!copy_dir(pristine, run)) {
            std::fprintf(stderr, "screenshots: cannot copy the dictionary\n");
            status = 1;
            break;
        }
        fs::current_path(run);
        new_session();
        s.script();
        int ended = run_session();
        fs::path png = out / (std::string(s.name) + ".png");
        if (ended != -1) {
            std::fprintf(stderr, "screenshots: %s: the program ended (status %d) instead of waiting\n",
                         s.name, ended);
            status = 1;
        } else if (!headless_write_png(png.string().c_str())) {
            std::fprintf(stderr, "screenshots: cannot write %s\n", png.string().c_str());
            status = 1;
        } else {
            std::printf("%s\n", png.string().c_str());
        }
        new_session();  // closes the data files before the copy goes
        fs::current_path(previous);
    }
    fs::current_path(previous);
    fs::remove_all(work, ec);
    return status;
}
