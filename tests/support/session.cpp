#include "tests/support/session.h"

#include <filesystem>

#include "app/loop.h"
#include "app/startup.h"
#include "ui/headless.h"
#include "ui/platform.h"

void new_session() {
    headless_reset();
    platform_reset();
    reset_program_state();
}

int run_session() {
    try {
        tarnelo_main();
    } catch (const ScriptDone&) {
        return -1;
    } catch (const ProgramExit& e) {
        return e.status;
    }
    return -2;
}

int run_main_loop() {
    return run_guarded([] {
        for (;;) poll_events();
    });
}

std::string screen_row(int row) {
    std::string s = headless_text_row(row);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

void save_screen(const std::string& name) {
#ifdef TL_BINARY_DIR
    std::filesystem::path dir = std::filesystem::path(TL_BINARY_DIR) / "screens";
#else
    std::filesystem::path dir = "screens";
#endif
    std::filesystem::create_directories(dir);
    headless_write_png((dir / (name + ".png")).string().c_str());
}
