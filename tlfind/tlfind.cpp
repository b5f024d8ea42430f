// SPDX-License-Identifier: GPL-2.0-or-later
#include "tlfind/tlfind.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "data/fileio.h"
#include "data/gbtext.h"
#include "data/indexcheck.h"
#include "data/records.h"
#include "data/streams.h"
#include "lookup/scan/find.h"
#include "lookup/scan/recognise.h"

namespace {

// Runs one dictionary lookup from the command line and prints the records it finds. tlfind_run
// parses the arguments into Options, checks and converts the lookup's value, and only then opens
// the dictionary directory held in Files. Each lookup fills one list of record offsets, by way of
// an index that open_index has judged to fit, or from the database or the shape table. A single
// loop then reads and prints the record at each offset. A bad value or a failed scan ends the run
// with TLFIND_TROUBLE.
constexpr char kUsage[] =
    "Usage: tlfind [-d DIR] [--limit N] LOOKUP\n"
    "Runs the lookups of the tarnelo dictionary in a terminal; never writes to it.\n"
    "Lookups (one of):\n"
    "  --pinyin P     the readings P (letters; v or \xC3\xBC for u-umlaut), e.g. hao, lv\n"
    "  --strokes S    the stroke order S, classes 1-5 (1 right, 2 down, 3 down-left,\n"
    "                 4 down-right, 5 other), e.g. 531521\n"
    "  --nearest S    the records nearest the stroke order S, nearest first\n"
    "  --draw FILE    the characters nearest a drawing, nearest first: one stroke a\n"
    "                 line of FILE (- for standard input), its points x,y separated\n"
    "                 by blanks, in pixels of the 640x480 picture\n"
    "  --radical N    radical number N (1-214)\n"
    "  --count N      N strokes\n"
    "  --gb CODE      GB 2312 code CODE (four hex digits), e.g. bac3\n"
    "  --char C       the entry of character C and its compound words\n"
    "  --english W    the records whose meaning holds the word W (those that start\n"
    "                 with it first), e.g. water, \"to be\"\n"
    "Options:\n"
    "  -d DIR         the dictionary directory (default: your copy made by tarnelo-start,\n"
    "                 else the installed dictionary)\n"
    "  --limit N      at most N records\n"
    "  --help         this text\n"
    "  --version      the version\n"
    "Prints one record a line: character, pinyin with tone, meaning, separated by tabs.\n"
    "Exit status: 0 found, 1 nothing found, 2 bad arguments or unreadable files.\n"
    "Licence: GPL-2.0-or-later; the bundled dictionary's data under their own terms (see NOTICE).\n";

// The order matters: kWant in tlfind_run is indexed by these values, from NONE = 0 to ENGLISH = 8.
// DRAW comes last because it reports its own problems and has no entry there.
enum Lookup { NONE, PINYIN, STROKES, NEAREST, RADICAL, COUNT, GB, CHAR, ENGLISH, DRAW };

// What parse_options took from the command line. value is still the raw text of the lookup; an
// empty dir means that default_dir chooses.
struct Options {
    Lookup lookup = NONE;
    std::string value;
    std::string dir;
    // -1 means no limit; a limit that was given is at least 1.
    long limit = -1;
};

// Owns the streams of one run, so that each early return in tlfind_run closes them. Pass it by
// reference: a copy would close the same streams a second time.
struct Files {
    std::string dir;
    FILE* database = nullptr;
    // The one index that the chosen lookup needs; lookups that go over the database leave it null.
    FILE* index = nullptr;
    // The two compound-word files are opened for --char only, and either may stay null when it
    // does not exist.
    FILE* combos = nullptr;
    FILE* combodex = nullptr;
    ~Files() {
        for (FILE* f : {database, index, combos, combodex}) tl_close(f);
    }
};

// ---- Text ------------------------------------------------------------------

// One GB 2312 character as UTF-8; "?" when it names none.
std::string gb_char(uint8_t b1, uint8_t b2) {
    const std::string s = gb_to_utf8(b1, b2);
    return s.empty() ? "?" : s;
}

// Stored text as UTF-8: printable ASCII as it is, byte 0x81 as u-umlaut, a
// pair of bytes 0xA1-0xFE as a GB character, anything else as '?'. Stops at
// the first NUL or after n bytes.
std::string stored_text(const void* bytes, size_t n) {
    const auto* p = static_cast<const uint8_t*>(bytes);
    std::string s;
    // The bound is tested before the byte, so a field filled to its last byte without a NUL is not
    // read past its end.
    for (size_t i = 0; i < n && p[i]; ++i) {
        const uint8_t c = p[i];
        if (c >= 0x20 && c < 0x7F) {
            s += char(c);
        } else if (c == 0x81) {
            s += "\xC3\xBC";
        } else if (c >= 0xA1 && c <= 0xFE && i + 1 < n && p[i + 1] >= 0xA1 && p[i + 1] <= 0xFE) {
            // The test above made sure that the second byte lies within n; a lead byte at the very
            // end becomes '?' instead. Both bytes are used up here, hence the extra step of i.
            s += gb_char(c, p[i + 1]);
            ++i;
        } else {
            s += '?';
        }
    }
    return s;
}

// Drops blanks at both ends, but not tabs or other white space; text of blanks alone becomes "".
std::string trim(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    size_t start = s.find_first_not_of(' ');
    return start == std::string::npos ? "" : s.substr(start);
}

// ---- Arguments ---------------------------------------------------------------

bool parse_number(const std::string& s, long lo, long hi, long& out) {
    // Nine digits at most keep the value below 2^31, so strtol cannot overflow even where long has
    // 32 bits. Signs and blanks, which strtol would accept, are refused by the digit check.
    if (s.empty() || s.size() > 9) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    out = std::strtol(s.c_str(), nullptr, 10);
    // out has been written even when the range check fails, so callers use it only after true.
    return out >= lo && out <= hi;
}

// The typed pinyin as the window reads it: letters, and u-umlaut as "\xC3\xBC".
bool pinyin_argument(const std::string& s, std::string& out) {
    out.clear();
    for (size_t i = 0; i < s.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
            out += char(c);
        } else if ((c == 0xC3 && i + 1 < s.size() && (uint8_t(s[i + 1]) == 0xBC || uint8_t(s[i + 1]) == 0x9C))) {
            out += char(0x81);
            ++i;
        } else {
            return false;
        }
    }
    // The length is counted after the conversion: "l\xC3\xBC" is three bytes typed but two here.
    // Nine is one less than the key buffer in tlfind_run.
    return !out.empty() && out.size() <= 9;
}

// As the window's field takes it: letters, blanks, hyphens and apostrophes,
// at most 20; blanks at either end are dropped.
bool english_argument(const std::string& s, std::string& out) {
    const size_t first = s.find_first_not_of(' '), last = s.find_last_not_of(' ');
    // The limit of 20 counts the blanks at either end as well, since it looks at s before
    // trimming. An empty or blank argument has no first letter and is refused.
    if (first == std::string::npos || s.size() > 20) return false;
    // For "  to be " first is 2 and last is 6, which gives the five characters "to be"; the blank
    // inside stays.
    out = s.substr(first, last - first + 1);
    for (char c : out)
        if (!std::isalpha(static_cast<unsigned char>(c)) && c != ' ' && c != '-' && c != '\'') return false;
    return true;
}

// Accepts 1 to 34 digits, each from 1 to 5. The text needs no conversion, so the scans get it as
// typed.
bool strokes_argument(const std::string& s) {
    if (s.empty() || s.size() > 34) return false;
    for (char c : s)
        if (c < '1' || c > '5') return false;
    return true;
}

// A drawing: one stroke a line, each point "x,y" (whole pixels of the
// 640x480 picture), points separated by blanks; blank lines are skipped. At
// most 34 strokes, as the pad takes. false with the problem when a line is
// not that.
bool read_drawing(FILE* in, std::vector<ShapeStroke>& strokes, std::string& problem) {
    std::string line;
    int number = 0;
    // c keeps the last character read, so a final line without a newline is still parsed before
    // EOF ends the loop.
    for (int c = 0; c != EOF;) {
        line.clear();
        while ((c = std::fgetc(in)) != EOF && c != '\n') line += char(c);
        // After a final newline the next read meets EOF at once; that is the end of the file, not
        // one more line.
        if (c == EOF && line.empty()) break;
        // Blank lines are counted too, so the number in a message matches the line in the file.
        ++number;
        ShapeStroke stroke;
        const char* p = line.c_str();
        for (;;) {
            while (*p == ' ' || *p == '\t' || *p == '\r') ++p;
            if (!*p) break;
            long xy[2];
            for (int k = 0; k < 2; ++k) {
                // Asking for a digit first keeps out the signs and blanks that strtol would skip,
                // so no coordinate is negative and "10, 20" is refused.
                if (*p < '0' || *p > '9') return problem = "line " + std::to_string(number) + ": not x,y pairs", false;
                char* end = nullptr;
                xy[k] = std::strtol(p, &end, 10);
                p = end;
                // Only x must be followed by a comma, with no blank between, and p steps over it.
                // For "10,20 30,40" the first pass stops at the blank after 20.
                if (k == 0 && *p++ != ',') return problem = "line " + std::to_string(number) + ": not x,y pairs", false;
            }
            if (*p && *p != ' ' && *p != '\t' && *p != '\r')
                return problem = "line " + std::to_string(number) + ": not x,y pairs", false;
            // Coordinates start at 0, so 639,479 is the last point allowed. A number too long for
            // long comes back from strtol as LONG_MAX and is refused here as well.
            if (xy[0] >= 640 || xy[1] >= 480)
                return problem = "line " + std::to_string(number) + ": a point outside the 640x480 picture", false;
            stroke.push_back({float(xy[0]), float(xy[1])});
        }
        if (stroke.empty()) continue;
        // Tested before adding, so 34 strokes pass and the next line that holds a point is
        // refused.
        if (strokes.size() == 34) return problem = "more than 34 strokes", false;
        strokes.push_back(stroke);
    }
    // fgetc returns EOF for a read error as well as for the end, so a drawing cut short by an
    // error must be told apart here.
    if (std::ferror(in)) return problem = std::strerror(errno), false;
    if (strokes.empty()) return problem = "no stroke in it", false;
    return true;
}

// The characters nearest the drawing by their stroke shapes; without a
// readable tarnelo3.shp (said once), the records nearest the classes of the
// drawn strokes.
bool recognise_drawing(const Files& files, const std::vector<ShapeStroke>& drawing,
                       std::vector<RecordOffset>& found, FILE* err) {
    const std::string path = files.dir + "/tarnelo3.shp";
    FILE* shapes = tl_open(path.c_str(), "rb");
    ShapeTable table;
    std::string problem;
    // The database is passed along with the shapes, and problem holds the reason for the message
    // below when loading fails.
    const bool loaded = load_shape_table(shapes, files.database, table, problem);
    tl_close(shapes);
    if (loaded) {
        std::vector<Recognised> ranked;
        recognise(table, drawing, ranked);
        for (const Recognised& r : ranked) found.push_back(r.offset);
        return true;
    }
    // A shape table that cannot be used is not an error of the run: the message goes to err and
    // the search goes on with less to compare.
    std::fprintf(err, "tlfind: %s %s; going by the stroke classes alone\n", path.c_str(), problem.c_str());
    std::string classes;
    // One class for each stroke, in drawing order, gives the same kind of string that --nearest
    // takes as its argument.
    for (const ShapeStroke& s : drawing) classes += drawn_class(s);
    std::vector<NearMatch> near;
    const bool whole = nearest_stroke_orders(files.database, classes.c_str(), near);
    for (const NearMatch& m : near) found.push_back(m.offset);
    // False means that going over the database failed; tlfind_run then reports SCAN_FAILED and
    // prints none of the matches.
    return whole;
}

// Takes exactly four hex digits and splits them into two bytes: "bac3" becomes 0xBA and 0xC3. Both
// must lie in 0xA1-0xFE, so "20ac" is refused. The digit check also stops a "0x" prefix, which
// strtol would accept in base 16.
bool gb_argument(const std::string& s, uint8_t code[2]) {
    if (s.size() != 4) return false;
    for (char c : s)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    const long v = std::strtol(s.c_str(), nullptr, 16);
    code[0] = uint8_t(v >> 8);
    code[1] = uint8_t(v & 0xFF);
    return code[0] >= 0xA1 && code[0] <= 0xFE && code[1] >= 0xA1 && code[1] <= 0xFE;
}

// Fills o from the arguments and returns false with the reason in problem. An option's value is
// the next argument whatever it looks like, so "--english --limit" looks for the text "--limit".
// When -d or --limit is repeated, the last one counts; a second lookup is refused.
bool parse_options(int argc, const char* const* argv, Options& o, std::string& problem) {
    // A new lookup needs a row here, a value in Lookup, and a case in both switches of tlfind_run.
    static const struct { const char* name; Lookup lookup; } kLookups[] = {
        {"--pinyin", PINYIN}, {"--strokes", STROKES}, {"--nearest", NEAREST}, {"--radical", RADICAL},
        {"--count", COUNT},   {"--gb", GB},           {"--char", CHAR},      {"--english", ENGLISH},
        {"--draw", DRAW},
    };
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool has_value = i + 1 < argc;
        Lookup lookup = NONE;
        for (const auto& l : kLookups)
            if (arg == l.name) lookup = l.lookup;
        if (lookup != NONE) {
            if (o.lookup != NONE) return problem = "give one lookup only", false;
            if (!has_value) return problem = arg + " needs a value", false;
            o.lookup = lookup;
            o.value = argv[++i];
        } else if (arg == "-d") {
            if (!has_value) return problem = "-d needs a directory", false;
            o.dir = argv[++i];
        } else if (arg == "--limit") {
            // has_value is tested first, so argv[i + 1] is not read past the last argument.
            if (!has_value || !parse_number(argv[i + 1], 1, LONG_MAX, o.limit))
                return problem = "--limit needs a number of records, 1 or more", false;
            ++i;
        } else {
            return problem = "unknown argument: " + arg, false;
        }
    }
    if (o.lookup == NONE) return problem = "no lookup given", false;
    return true;
}

// ---- Files -----------------------------------------------------------------

bool is_file(const std::string& path) {
    struct stat st;
    // stat follows symbolic links, so a link to a regular file counts, while a directory of that
    // name does not.
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The per-user copy tarnelo-start keeps, then the installed dictionary beside
// this program (../share/tarnelo); "" when neither holds a database.
std::string default_dir() {
    std::string user;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    // A relative XDG_DATA_HOME is passed over in favour of HOME. An absolute one is final: if it
    // holds no database, HOME is not tried and the installed dictionary is next.
    if (xdg && xdg[0] == '/')
        user = std::string(xdg) + "/tarnelo";
    else if (home && home[0])
        user = std::string(home) + "/.local/share/tarnelo";
    if (!user.empty() && is_file(user + "/tarnelo3.dat")) return user;
    char exe[4096];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n > 0) {
        // readlink adds no terminating NUL, so the string is built from the length it returned.
        std::string bin(exe, size_t(n));
        // Cuts the program's name off: /usr/bin/tlfind gives /usr/bin, and then
        // /usr/bin/../share/tarnelo.
        bin = bin.substr(0, bin.rfind('/'));
        const std::string shipped = bin + "/../share/tarnelo";
        if (is_file(shipped + "/tarnelo3.dat")) return shipped;
    }
    return "";
}

// Opens dir/name for reading into f. On failure it prints the reason itself, so callers only
// return TLFIND_TROUBLE.
bool open_file(const std::string& dir, const char* name, FILE*& f, FILE* err) {
    const std::string path = dir + "/" + name;
    f = tl_open(path.c_str(), "rb");
    if (f) return true;
    std::fprintf(err, "tlfind: cannot read %s: %s\n", path.c_str(), std::strerror(errno));
    return false;
}

// An index is used only when it fits its data file as tarnelo's start judges
// it (data/indexcheck.h): what tlredex would write; otherwise it is stale.
bool open_index(Files& files, int index, FILE* err) {
    const char* name = kIndexNames[index];
    if (!open_file(files.dir, name, files.index, err)) {
        std::fprintf(err, "tlfind: start tarnelo-start once, or run tlredex in %s, to make the indexes\n",
                     files.dir.c_str());
        return false;
    }
    // The mask has only this index's bit set, so just its entry in fit is looked at. A stale index
    // must stop the run, since its offsets could lead to the wrong records.
    if (judge_indexes(files.dir, 1u << index).fit[index] != INDEX_FITS) {
        std::fprintf(err, "tlfind: %s/%s does not fit its data file: run tlredex in %s\n", files.dir.c_str(),
                     name, files.dir.c_str());
        return false;
    }
    return true;
}


// ---- Output ------------------------------------------------------------------

void print_record(FILE* out, const CharacterRecord& r) {
    // A record whose first code byte is 0 has no GB character and shows "-", which keeps the
    // column filled; "?" stands for a code that names no character.
    const std::string character = r.gbcode[0] ? gb_char(r.gbcode[0], r.gbcode[1]) : "-";
    // There is no tab between pinyin and tone, so they form one column. The temporary strings last
    // until the call ends, which keeps the c_str pointers valid.
    std::fprintf(out, "%s\t%s%s\t%s\n", character.c_str(),
                 stored_text(r.char_pinyin, sizeof r.char_pinyin).c_str(),
                 trim(stored_text(r.char_tone, sizeof r.char_tone)).c_str(),
                 trim(stored_text(r.char_means, sizeof r.char_means)).c_str());
}

// The compound-word lines of the record at offset, in file order, indented.
// The owner's lines, in file order; false when a read failed (errno says why).
bool print_combos(FILE* out, const Files& files, RecordOffset offset) {
    if (!files.combodex) return true;
    // Each record printed goes through the whole index again, so it must start from the beginning
    // every time.
    if (!tl_seek(files.combodex, 0)) return false;
    const int64_t length = tl_size(files.combos);
    ComboIndexEntry e;
    size_t got;
    while ((got = tl_read(&e, sizeof e, files.combodex)) == sizeof e) {
        // Entries are compared one by one to the end, because the loop does not count on the
        // owner's lines standing together.
        if (e.coffset != offset) continue;
        ComboRecord line;
        // An entry that points outside the word file, or a missing word file, costs only that
        // line; a failed read of a valid place ends the output.
        if (!files.combos || !tl_valid_offset(length, e.combodexoffset, sizeof line)) continue;
        if (tl_pread(files.combos, &line, sizeof line, e.combodexoffset) != long(sizeof line)) return false;
        const std::string text = trim(stored_text(line.combotext, sizeof line.combotext - 1));
        if (!text.empty()) std::fprintf(out, "  %s\n", text.c_str());
    }
    // A torn last entry is the end; anything short of it a failed read.
    return got < sizeof e && std::feof(files.combodex);
}

}  // namespace

int tlfind_run(int argc, const char* const* argv, FILE* out, FILE* err) {
    // Help is looked for before parsing, so it works at any position and beside arguments that
    // would be refused.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kUsage, out);
            return TLFIND_FOUND;
        }
    // Unlike help, this counts only as the sole argument; next to others parse_options calls it
    // unknown.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::fprintf(out, "tlfind %s\n", TL_VERSION);
        return TLFIND_FOUND;
    }
    Options o;
    std::string problem;
    if (!parse_options(argc, argv, o, problem)) {
        std::fprintf(err, "tlfind: %s\n%s", problem.c_str(), kUsage);
        return TLFIND_TROUBLE;
    }

    // The lookup's value, checked before any file is read.
    std::string key;
    std::vector<ShapeStroke> drawing;
    long number = 0;
    uint8_t code[2] = {0, 0};
    bool valid = true;
    switch (o.lookup) {
    case PINYIN: valid = pinyin_argument(o.value, key); break;
    case STROKES:
    case NEAREST: valid = strokes_argument(o.value); break;
    case RADICAL: valid = parse_number(o.value, 1, 214, number); break;
    case COUNT: valid = parse_number(o.value, 1, 32767, number); break;
    case GB: valid = gb_argument(o.value, code); break;
    case CHAR: valid = utf8_to_gb(o.value, code); break;
    case ENGLISH: valid = english_argument(o.value, key); break;
    case DRAW: {
        FILE* in = o.value == "-" ? stdin : std::fopen(o.value.c_str(), "r");
        // errno is taken right after the failed fopen, before another call can change it;
        // read_drawing replaces the text with its own problem.
        std::string why = in ? "" : std::strerror(errno);
        const bool read = in && read_drawing(in, drawing, why);
        // Standard input belongs to the caller and stays open.
        if (in && in != stdin) std::fclose(in);
        if (!read) {
            std::fprintf(err, "tlfind: the drawing %s: %s\n", o.value.c_str(), why.c_str());
            return TLFIND_TROUBLE;
        }
        break;
    }
    case NONE: break;
    }
    if (!valid) {
        // Indexed by Lookup, so the texts must keep the order of its values.
        static const char* const kWant[] = {"", "letters (at most 9)", "stroke classes 1-5 (at most 34)",
                                            "stroke classes 1-5 (at most 34)", "a radical number 1-214",
                                            "a stroke count 1 or more", "a GB 2312 code of four hex digits",
                                            "one character of GB 2312",
                                            "an English word (letters, blanks, - and ', at most 20)"};
        std::fprintf(err, "tlfind: \"%s\" is not %s\n", o.value.c_str(), kWant[o.lookup]);
        return TLFIND_TROUBLE;
    }

    Files files;
    files.dir = o.dir.empty() ? default_dir() : o.dir;
    if (files.dir.empty()) {
        std::fputs("tlfind: no dictionary found (no copy made by tarnelo-start, none installed); give one with -d DIR\n",
                   err);
        return TLFIND_TROUBLE;
    }
    if (!open_file(files.dir, "tarnelo3.dat", files.database, err)) return TLFIND_TROUBLE;

    // Offsets in the order in which the lookup yields them, which is also the order of printing.
    std::vector<RecordOffset> found;
    ScanEnd end = SCAN_COMPLETE;
    const long records = database_records(files.database);
    switch (o.lookup) {
    case PINYIN: {
        // Room for the 9 bytes that pinyin_argument lets through and a NUL.
        char k[10];
        pinyin_key(key.c_str(), k);
        if (!open_index(files, INDEX_PY, err)) return TLFIND_TROUBLE;
        end = scan_pinyin(files.index, records, k, found);
        break;
    }
    case STROKES:
        if (!open_index(files, INDEX_SC, err)) return TLFIND_TROUBLE;
        end = scan_stroke_order(files.index, records, files.database, o.value.c_str(), found, nullptr);
        break;
    case NEAREST: {
        std::vector<NearMatch> near;
        if (!nearest_stroke_orders(files.database, o.value.c_str(), near)) end = SCAN_FAILED;
        for (const NearMatch& m : near) found.push_back(m.offset);
        break;
    }
    case RADICAL:
        if (!open_index(files, INDEX_RAD, err)) return TLFIND_TROUBLE;
        // The value was checked to be 1-214, and a stroke count at most 32767, so the casts to
        // int16_t lose nothing.
        end = scan_radical(files.index, records, int16_t(number), found);
        break;
    case COUNT:
        if (!open_index(files, INDEX_SC, err)) return TLFIND_TROUBLE;
        end = scan_stroke_count(files.index, records, int16_t(number), found);
        break;
    case GB:
    // Both lookups have left a two-byte code in code, so they share one scan; --char differs only
    // in the compound words printed later.
    case CHAR:
        if (!open_index(files, INDEX_GB, err)) return TLFIND_TROUBLE;
        end = scan_gbcode(files.index, records, code, found);
        break;
    case ENGLISH:
        if (!scan_english(files.database, key.c_str(), found)) end = SCAN_FAILED;
        break;
    case DRAW:
        if (!recognise_drawing(files, drawing, found, err)) end = SCAN_FAILED;
        break;
    case NONE:
        break;
    }
    if (end != SCAN_COMPLETE) {
        std::fprintf(err, "tlfind: cannot read the dictionary in %s: %s\n", files.dir.c_str(), std::strerror(errno));
        return TLFIND_TROUBLE;
    }
    if (o.lookup == CHAR) {
        // A missing compound-word file only means there are no words.
        const std::string dat = files.dir + "/tlcombos.dat", dex = files.dir + "/tlcombos.dex";
        files.combos = tl_open(dat.c_str(), "rb");
        // The cause is saved at once, since opening the second file may change errno.
        const int combos_cause = files.combos ? 0 : errno;
        files.combodex = tl_open(dex.c_str(), "rb");
        const int combodex_cause = files.combodex ? 0 : errno;
        for (const auto& [name, cause] : {std::pair<const char*, int>{"tlcombos.dat", combos_cause},
                                          std::pair<const char*, int>{"tlcombos.dex", combodex_cause}})
            if (cause != 0 && cause != ENOENT) {
                std::fprintf(err, "tlfind: cannot read %s/%s: %s\n", files.dir.c_str(), name, std::strerror(cause));
                return TLFIND_TROUBLE;
            }
    }

    long printed = 0;
    const int64_t length = tl_size(files.database);  // tlfind never writes: once for every record
    for (RecordOffset offset : found) {
        // Only records printed count towards the limit, not damaged ones passed over or lines of
        // compound words. With --limit 2 and a damaged first entry, the second and third are
        // printed.
        if (o.limit >= 0 && printed >= o.limit) break;
        CharacterRecord r;
        const RecordRead got = read_record(files.database, offset, r, length);
        if (got == RECORD_SEEK_FAILED) {
            std::fprintf(err, "tlfind: cannot read the dictionary in %s: %s\n", files.dir.c_str(), std::strerror(errno));
            return TLFIND_TROUBLE;
        }
        if (got != RECORD_READ) continue;  // a damaged index entry names no whole record
        print_record(out, r);
        if (o.lookup == CHAR && !print_combos(out, files, offset)) {
            std::fprintf(err, "tlfind: cannot read the compound words in %s: %s\n", files.dir.c_str(), std::strerror(errno));
            return TLFIND_TROUBLE;
        }
        ++printed;
    }
    // Buffered output may fail only when it is written out, for example on a full disk, so the
    // flush must come before the check.
    std::fflush(out);
    if (std::ferror(out)) {
        std::fprintf(err, "tlfind: cannot write the output: %s\n", std::strerror(errno));
        return TLFIND_TROUBLE;
    }
    // Goes by what was printed: if no offset found leads to a whole record, the status is "nothing
    // found".
    return printed > 0 ? TLFIND_FOUND : TLFIND_NOTHING;
}
