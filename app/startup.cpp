// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/startup.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/loop.h"
#include "data/fileio.h"
#include "data/indexcheck.h"
#include "data/journal.h"
#include "data/lock.h"
#include "data/records.h"
#include "data/streams.h"
#include "entry/save.h"
#include "lookup/radicals.h"
#include "lookup/search.h"
#include "lookup/strokes.h"
#include "ui/glyphs.h"
#include "ui/keys.h"
#include "ui/mouse.h"
#include "ui/linereader.h"
#include "ui/platform.h"
#include "ui/screen.h"
#include "ui/zones.h"

namespace {

// The size of a record of tarnelo3.dat.
constexpr int16_t charsize = sizeof(CharacterRecord);

// 汉英字典, "Chinese-English dictionary", in GB 2312.
const uint8_t kTitleGlyphs[4][3] = {
    {0xBA, 0xBA, 0}, {0xD3, 0xA2, 0}, {0xD7, 0xD6, 0}, {0xB5, 0xE4, 0}};

// Waits until the pointer stored a zone or a key is ready (a polling loop;
// key_ready lets the backend rest while nothing is pending).
void wait_for_event() {
    while (current_zone == ZONE_NONE && !key_ready()) {
    }
}

// What the lookup screen says of indexes that disagree with the data files.
char stale_note[77];

constexpr char kDictionaryBusy[] =
    "Another tarnelo is editing this dictionary: look-ups only, no saving.";
constexpr char kDictionaryUnlockable[] =
    "The dictionary cannot be locked here: look-ups only, no saving.";

// A line for the user at start-up, on standard error and in the message
// window, until a key is pressed.
void tell_at_start(const char* line) {
    std::fprintf(stderr, "%s\n", line);
    std::fflush(stderr);
    open_message_window();
    out_text(line);
    out_text("\npress any key to continue");
    wait_for_key();
    flush_keys();
}

// tarnelo-start leaves upgrade.note in a copy it has just upgraded to a new
// dictionary: its first line, what the upgrade kept, is shown at the next
// start, once (the note is removed; upgrade.log keeps it). Plain stdio: the
// note is no data file, and its reads are no operations of the file layer.
void tell_upgrade() {
    FILE* f = std::fopen("upgrade.note", "rb");
    if (f == nullptr) return;
    char line[160] = "";
    const size_t n = std::fread(line, 1, sizeof line - 1, f);
    std::fclose(f);
    line[n] = 0;
    line[std::strcspn(line, "\n")] = 0;
    if (unlink("upgrade.note") == 0 && line[0]) tell_at_start(line);
}

// Opens one data file; a failure is reported in the message window and on
// standard error, then start-up waits for a key and goes on with the stream
// missing (the file layer treats it as an empty file).
FILE* open_reported(const char* name, const char* mode, const char* message) {
    FILE* f = tl_open(name, mode);
    if (f == nullptr) {
        error_report(message);
        wait_for_key();
    }
    return f;
}

// Waits for one key on the terminal once the window is gone; without a
// terminal (end of input) it returns at once.
void wait_for_terminal_key() {
    termios saved{};
    bool raw = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved) == 0;
    if (raw) {
        termios t = saved;
        t.c_lflag &= tcflag_t(~(ICANON | ECHO));
        t.c_cc[VMIN] = 1;
        t.c_cc[VTIME] = 0;
        tcsetattr(STDIN_FILENO, TCSANOW, &t);
    }
    char c;
    while (read(STDIN_FILENO, &c, 1) < 0 && errno == EINTR) {
    }
    if (raw) tcsetattr(STDIN_FILENO, TCSANOW, &saved);
}

}  // namespace

int tarnelo_main() {
    // SIGTERM and SIGINT end the program through shutdown, even during a
    // long command: the handler only asks, reads then end and the next wait
    // for input stops.
    struct sigaction stop{};
    stop.sa_handler = [](int) { tl_request_stop(); };
    sigemptyset(&stop.sa_mask);
    sigaction(SIGTERM, &stop, nullptr);
    sigaction(SIGINT, &stop, nullptr);
    set_stop_handler(shutdown);
    init_display();
    open_data_files();
    list_context = 'c';
    strokes_drawn = 0;
    edit_mode = 0;
    record_modified = 0;
    next_zone_id = ZONE_FIRST_DYNAMIC;
    new_line = 0;
    line_edited = 0;
    combo_saved = 1;
    combo_list_mode = 0;
    // A click during start-up may already have stored a zone.
    current_zone = ZONE_NONE;
    mouse_show();
    show_title();
    while (current_zone != ZONE_EXIT_TO_DOS) poll_events();
    close_data_files();
    shutdown();
}

void init_display() {
    if (!set_video_mode(VIDEO_GRAPHICS)) require_vga_mouse();
    clear_screen(CLEAR_SCREEN);
    if (!zone_map_create()) shutdown();
    if (mouse_reset() == 0) require_vga_mouse();
    event_mask = EVENTS_PRESSES;
    mouse_handler(event_mask);
}

void open_data_files() {
    // One writer: while another tarnelo (or tlredex) holds the dictionary,
    // this one looks things up but saves nothing. The holder alone may roll
    // back a save that did not finish, before the files are read.
    const DictionaryLock lock = lock_dictionary();
    std::string recovered;
    if (lock == LOCK_HELD && recover_journal(recovered)) tell_at_start(recovered.c_str());
    if (lock == LOCK_HELD) tell_upgrade();
    xcharfileptr = open_reported("tarnelo3.dat", "r+b", "Can't open characters file for read/write");
    xradchartptr = open_reported("tarnelo3.rad", "rb", "Can't open radicals file for read");
    xf24ptr = open_reported("tarnelo.f24", "rb", "Can't open 24X font file!");
    xf16ptr = open_reported("tarnelo.f16", "rb", "Can't open 16X font file!");
    // "a+b" creates a missing compound-word file, so this one and the index
    // below only fail when the directory cannot be written.
    xcombosptr = open_reported("tlcombos.dat", "a+b", "Can't open combos file!");
    xcombosrwptr = tl_open("tlcombos.dat", "r+b");
    if (xcombosrwptr == nullptr) {
        open_message_window();
        out_text("Can't open combos file for read/write");
        out_text("press any key to continue");
        wait_for_key();
        flush_keys();
    }
    xcombodexptr = open_reported("tlcombos.dex", "a+b", "Error opening  combos index file for append");
    xscidxptr = open_reported("tlsc.idx", "r+b", "Error opening stroke-count index file");
    xradidxptr = open_reported("tlrad.idx", "r+b", "Error opening radical index file");
    xpyidxptr = open_reported("tlpy.idx", "r+b", "Error opening pinyin index file ");
    xgbidxptr = open_reported("tlgb.idx", "r+b", "Error opening guobiao index file");
    // The stroke shapes are optional: without them drawing finds characters
    // by their stroke classes, and the pad says so at the first stroke.
    xshapeptr = tl_open("tarnelo3.shp", "rb");
    if (lock == LOCK_BUSY) tell_at_start(kDictionaryBusy);
    if (lock == LOCK_UNSUPPORTED) tell_at_start(kDictionaryUnlockable);
    // A new (empty) tlcombos.dat gets its header line and the line's index
    // entry at once, as tlredex would write them.
    if (lock == LOCK_HELD) start_combos_file();
    // Indexes that do not fit the data files find wrong records or none:
    // the lookup screen says so under the record count, until tlredex runs.
    // The note stands from column 5 of the message window and fits that row
    // whole: names too long for it give way to the others ("all but
    // tlsc.idx") or to "all five"; a name is never cut.
    stale_note[0] = 0;
    if (xcharfileptr) {
        const std::vector<std::string> stale = stale_indexes();
        auto join = [](const std::vector<std::string>& list) {
            std::string out;
            for (const std::string& name : list) out += (out.empty() ? "" : " ") + name;
            return out;
        };
        constexpr size_t kRoom = MESSAGE_RIGHT - MESSAGE_LEFT + 1 - 4;
        constexpr size_t kWords = sizeof "Stale indexes (): run tlredex here." - 1;
        std::string names = join(stale);
        if (kWords + names.size() > kRoom) {
            std::vector<std::string> fit;
            for (const char* name : kIndexNames)
                if (std::find(stale.begin(), stale.end(), name) == stale.end()) fit.push_back(name);
            names = fit.empty() ? "all five" : "all but " + join(fit);
        }
        if (!names.empty()) {
            std::snprintf(stale_note, sizeof stale_note, "Stale indexes (%s): run tlredex here.", names.c_str());
            std::fprintf(stderr, "%s\n", stale_note);
            std::fflush(stderr);
        }
    }
}

void show_title() {
    mouse_hide();
    menu_level = 0;
    current_zone = ZONE_NONE;
    combo_list_mode = 0;
    combo_saved = 1;
    // Everywhere but "Exit to DOS" a click acts as Enter and leaves the title.
    zone_fill(1, 1, 79, 25, ZONE_BACKGROUND);
    set_viewport(1, 1, 639, 479);
    draw_color(COLOR_DARK_GREY);
    fill_rect(1, 1, 639, 479);
    const int x[4] = {120, 240, 360, 480};
    for (int i = 0; i < 4; ++i) draw_glyph24(kTitleGlyphs[i], 80, x[i]);

    text_color(COLOR_YELLOW);
    text_window(10, 15, 17, 65);
    clear_screen(CLEAR_WINDOW);
    text_position(2, 7);
    out_text("a Chinese-English character dictionary");
    text_position(4, 23);
    out_text("by");
    text_position(6, 18);
    out_text("the tarnelo developers");
    text_position(8, 18);
    out_text("VERSION  3.0");

    text_window(1, 1, 1, 12);
    out_text("Exit to DOS");
    zone_fill(1, 1, 12, 1, ZONE_EXIT_TO_DOS);

    open_message_window();
    text_position(1, 18);
    out_text("press any key to continue or <ESC> to exit");
    mouse_show();

    wait_for_event();
    if (current_zone == ZONE_EXIT_TO_DOS) shutdown();
    if (key_ready()) {
        const int key = read_key();
        if (key == KEY_ESC) shutdown();
        // An extended key is taken whole: its scan code left for the event
        // loop would read as a plain key there (Alt+U's 22 is Ctrl+V).
        if (key == 0) read_key();
    }

    clear_screen(CLEAR_SCREEN);
    clear_work();
    draw_lookup_menu();
    show_record_count();
}

void show_record_count() {
    long length = tl_length(xcharfileptr);
    int32_t count = length > 0 ? int32_t(length / charsize) : 0;
    tl_seek(xcharfileptr, 0);
    open_message_window();
    text_position(1, 5);
    char line[80];
    std::snprintf(line, sizeof line, "Database file contains %d character records.", int(count));
    out_text(line);
    if (stale_note[0]) {
        text_position(2, 5);
        out_text(stale_note);
    }
}

void require_vga_mouse() {
    set_video_mode(VIDEO_TEXT);
    clear_screen(CLEAR_SCREEN);
    std::fputs("This program requires VGA display ability\n", stdout);
    std::fputs("and a mouse with an installed mouse driver.\n", stdout);
    std::fflush(stdout);
    // The window is gone, so the key comes from the terminal.
    wait_for_terminal_key();
    shutdown();
}

void shutdown() {
    set_video_mode(VIDEO_TEXT);
    clear_screen(CLEAR_SCREEN);
    mouse_reset();
    zone_map_free();
    // Ending the process flushes and closes the streams; doing it here makes
    // every way out leave the files as complete as the last write made them.
    close_data_files();
    platform_exit(1);
}
