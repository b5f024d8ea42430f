// SPDX-License-Identifier: GPL-2.0-or-later
// The two GB 2312 bitmap fonts and the radical chart, rendered with FreeType.
#include <ft2build.h>
#include FT_FREETYPE_H
#include <iconv.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

#include "tools/dictbuild.h"

char32_t gb_to_unicode(uint8_t b1, uint8_t b2) {
    iconv_t cd = iconv_open("UTF-32LE", "GB2312");
    if (cd == iconv_t(-1)) return 0;
    char in[2] = {char(b1), char(b2)};
    unsigned char out[8] = {};
    char* ip = in;
    char* op = reinterpret_cast<char*>(out);
    size_t il = 2, ol = sizeof out;
    size_t n = iconv(cd, &ip, &il, &op, &ol);
    iconv_close(cd);
    if (n == size_t(-1) || ol != 4) return 0;
    return char32_t(out[0] | out[1] << 8 | out[2] << 16 | out[3] << 24);
}

bool unicode_to_gb(char32_t cp, uint8_t gb[2]) {
    iconv_t cd = iconv_open("GB2312", "UTF-32LE");
    if (cd == iconv_t(-1)) return false;
    unsigned char in[4] = {uint8_t(cp), uint8_t(cp >> 8), uint8_t(cp >> 16), uint8_t(cp >> 24)};
    char out[4] = {};
    char* ip = reinterpret_cast<char*>(in);
    char* op = out;
    size_t il = 4, ol = sizeof out;
    size_t n = iconv(cd, &ip, &il, &op, &ol);
    iconv_close(cd);
    if (n == size_t(-1) || ol != 2) return false;
    gb[0] = uint8_t(out[0]);
    gb[1] = uint8_t(out[1]);
    return true;
}

namespace {

// A one-bit glyph in a square cell of size px, row by row, one byte a pixel.
struct Cell {
    int size;
    std::vector<uint8_t> px;
    explicit Cell(int s) : size(s), px(size_t(s * s), 0) {}
    bool empty() const {
        for (uint8_t p : px)
            if (p) return false;
        return true;
    }
    // Packed rows, most significant bit leftmost, set bit = ink.
    void pack(uint8_t* out) const {
        int stride = (size + 7) / 8;
        std::memset(out, 0, size_t(stride * size));
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                if (px[size_t(y * size + x)]) out[y * stride + x / 8] |= uint8_t(0x80 >> (x % 8));
    }
};

struct Face {
    FT_Face face = nullptr;
    bool bitmap = false;   // a bitmap strike: never scaled
};

// Copies the rendered glyph slot into the cell: at its own place relative to
// a baseline, then moved (never cut) so that it keeps one blank pixel from
// every edge of the cell where it is small enough, and stays inside otherwise.
void place(const FT_GlyphSlot slot, int baseline, Cell& cell) {
    const FT_Bitmap& bm = slot->bitmap;
    auto ink = [&](int x, int y) {
        const uint8_t* row = bm.buffer + y * bm.pitch;
        return bm.pixel_mode == FT_PIXEL_MODE_MONO ? ((row[x / 8] >> (7 - x % 8)) & 1) != 0 : row[x] >= 128;
    };
    // The inked box inside the bitmap (a bitmap strike pads its glyphs).
    int x0 = int(bm.width), x1 = -1, y0 = int(bm.rows), y1 = -1;
    for (int y = 0; y < int(bm.rows); ++y)
        for (int x = 0; x < int(bm.width); ++x)
            if (ink(x, y)) x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    if (x1 < 0) return;
    int adv = int(slot->advance.x >> 6);
    int left = (cell.size - adv) / 2 + slot->bitmap_left + x0;
    int top = baseline - slot->bitmap_top + y0;
    auto fit = [&](int at, int len) {
        if (len > cell.size) return (cell.size - len) / 2;
        int margin = len <= cell.size - 2 ? 1 : 0;
        if (at < margin) at = margin;
        if (at + len > cell.size - margin) at = cell.size - margin - len;
        return at;
    };
    left = fit(left, x1 - x0 + 1) - x0;
    top = fit(top, y1 - y0 + 1) - y0;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            int cx = left + x, cy = top + y;
            if (ink(x, y) && cx >= 0 && cy >= 0 && cx < cell.size && cy < cell.size)
                cell.px[size_t(cy * cell.size + cx)] = 1;
        }
}

// Renders cp into a cell of the given size; false when the face lacks it. An
// outline face starts at the cell's size and shrinks until the ink keeps its
// margin (at most two pixels smaller).
bool render(const Face& f, char32_t cp, Cell& cell) {
    FT_UInt index = FT_Get_Char_Index(f.face, cp);
    if (index == 0) return false;
    for (int px = cell.size; px >= cell.size - 2; --px) {
        if (!f.bitmap) FT_Set_Pixel_Sizes(f.face, 0, FT_UInt(px));
        if (FT_Load_Glyph(f.face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME)) return false;
        FT_GlyphSlot slot = f.face->glyph;
        bool fits = int(slot->bitmap.width) <= cell.size - 2 && int(slot->bitmap.rows) <= cell.size - 2;
        if (fits || f.bitmap || px == cell.size - 2) {
            // The baseline sits where the face's ascent puts it in an em box
            // centred in the cell (a bitmap strike: its own pixel ascent).
            int baseline;
            if (f.bitmap) {
                baseline = int(f.face->size->metrics.ascender >> 6);
            } else {
                long asc = f.face->ascender, span = f.face->ascender - f.face->descender;
                baseline = (cell.size - px) / 2 + int((px * asc + span / 2) / std::max(1L, span));
            }
            std::fill(cell.px.begin(), cell.px.end(), 0);
            place(slot, baseline, cell);
            return true;
        }
    }
    return false;
}

bool open_face(FT_Library lib, const std::string& path, const char* family, int strike, Face& out,
               std::string& err) {
    FT_Face probe = nullptr;
    if (FT_New_Face(lib, path.c_str(), -1, &probe)) {
        err = "cannot open font " + path;
        return false;
    }
    long faces = probe->num_faces;
    FT_Done_Face(probe);
    for (long i = 0; i < faces; ++i) {
        FT_Face face = nullptr;
        if (FT_New_Face(lib, path.c_str(), i, &face)) continue;
        if (faces == 1 || (face->family_name && std::strcmp(face->family_name, family) == 0)) {
            out.face = face;
            out.bitmap = !FT_IS_SCALABLE(face);
            if (out.bitmap) {
                int best = -1;
                for (int s = 0; s < face->num_fixed_sizes; ++s)
                    if (face->available_sizes[s].height == strike || ((face->available_sizes[s].y_ppem + 32) >> 6) == strike) best = s;
                if (best < 0 || FT_Select_Size(face, best)) {
                    err = path + " has no " + std::to_string(strike) + "-pixel strike";
                    return false;
                }
            }
            FT_Select_Charmap(face, FT_ENCODING_UNICODE);
            return true;
        }
        FT_Done_Face(face);
    }
    err = path + " holds no face named " + family;
    return false;
}

// Code points to try for a GB code, in order: iconv's mapping, then the one
// some fonts carry at that place (middle dot, em dash).
std::vector<char32_t> candidates(uint8_t b1, uint8_t b2) {
    std::vector<char32_t> out;
    if (b1 == 0xA5 && b2 == 0xFE) b1 = 0xA8, b2 = 0xB9;   // unassigned: the letter pad's u-umlaut
    char32_t cp = gb_to_unicode(b1, b2);
    if (cp) out.push_back(cp);
    if (cp == 0x30FB) out.push_back(0x00B7);
    if (cp == 0x2015) out.push_back(0x2014);
    if (cp == 0xFFE3) out.push_back(0x203E), out.push_back(0x00AF);
    return out;
}

// Fills a font file: rows first..last_low, then B0-F7, glyph_bytes each.
// Each code tries its faces in order; a code no face has stays blank.
void fill_font(std::vector<uint8_t>& file, int size, uint8_t last_low, const std::vector<const Face*>& faces,
               std::string& missing) {
    const int glyph_bytes = size * ((size + 7) / 8);
    file.clear();
    auto put_row = [&](uint8_t b1) {
        for (int b2 = 0xA1; b2 <= 0xFE; ++b2) {
            Cell cell(size);
            bool drawn = false;
            std::vector<char32_t> cps = candidates(b1, uint8_t(b2));
            for (const Face* f : faces) {
                for (char32_t cp : cps)
                    if (render(*f, cp, cell) && !cell.empty()) {
                        drawn = true;
                        break;
                    }
                if (drawn) break;
            }
            if (!drawn && !cps.empty()) {
                char code[8];
                std::snprintf(code, sizeof code, " %02X%02X", b1, b2);
                missing += code;
            }
            if (!drawn) std::fill(cell.px.begin(), cell.px.end(), 0);
            size_t at = file.size();
            file.resize(at + size_t(glyph_bytes));
            cell.pack(file.data() + at);
        }
    };
    for (int b1 = 0xA1; b1 <= last_low; ++b1) put_row(uint8_t(b1));
    for (int b1 = 0xB0; b1 <= 0xF7; ++b1) put_row(uint8_t(b1));
}

// The program draws at most this many chart records (zone ids 19-253).
constexpr size_t kChartCells = 235;

// Fills the chart after the Kangxi radicals with the simplified radical forms
// (the "149'" lines of CJKRadicals.txt, drawn from their unified ideograph,
// e.g. 讠 U+8BA0) that GB 2312 hanzi are written with: most used first, by
// the number of hanzi whose first kRSUnicode names the form, ties by radical
// number, while cells are left. Each carries its Kangxi radical's number, so
// 讠 finds every character of radical 149. A form the face does not draw, or
// draws exactly as its Kangxi radical, is left out for the next one.
// The simplified radical forms GB 2312 hanzi are written with, as (radical,
// hanzi) pairs: most used first, ties by radical number.
std::vector<std::pair<int, int>> simplified_forms_by_use(const Sources& src) {
    std::map<int, int> uses;
    for (const auto& [cp, h] : src.hanzi)
        if (h.simplified_radical && src.simplified_radicals.count(h.radical)) ++uses[h.radical];
    std::vector<std::pair<int, int>> order(uses.begin(), uses.end());
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    return order;
}

void add_simplified_radicals(const Face& face, const Sources& src, std::vector<RadicalChartEntry>& chart,
                             BuildReport& report) {
    std::string added, left_out;
    for (const auto& [r, n] : simplified_forms_by_use(src)) {
        char form[24];
        std::snprintf(form, sizeof form, " %d' (%d)", r, n);
        if (chart.size() >= kChartCells) {
            left_out += form;
            continue;
        }
        RadicalChartEntry e{};
        e.chart_radical = int16_t(r);
        Cell cell(24);
        char32_t cp = src.simplified_radicals.at(r);
        if (!render(face, cp, cell) || cell.empty()) {
            report.notes.push_back(std::string("simplified radical") + form + " has no glyph");
            continue;
        }
        cell.pack(e.chart_bitmap);
        if (r >= 1 && r <= int(chart.size()) &&
            std::memcmp(e.chart_bitmap, chart[size_t(r - 1)].chart_bitmap, sizeof e.chart_bitmap) == 0) {
            report.notes.push_back(std::string("simplified radical") + form + " looks like its Kangxi radical");
            continue;
        }
        chart.push_back(e);
        added += form;
    }
    report.notes.push_back("simplified radicals on the chart (hanzi written with them):" + added);
    if (!left_out.empty()) report.notes.push_back("simplified radicals without a chart cell:" + left_out);
}

// The side forms a character shows of its radical, which a learner looks
// for more than the radical itself, each with its Kangxi radical's number.
// 阝 is two radicals: drawn at the cell's left edge it is 阜 (170), at its
// right edge 邑 (163), where it stands in a character.
struct SideForm {
    char32_t cp;
    int16_t radical;
    int edge;  // -1 moved to the cell's left margin, 1 to its right, 0 as drawn
};
constexpr SideForm kSideForms[] = {
    {U'亻', 9, 0},    {U'氵', 85, 0},  {U'扌', 64, 0},   {U'艹', 140, 0}, {U'辶', 162, 0},
    {U'阝', 170, -1}, {U'阝', 163, 1}, {U'忄', 61, 0},   {U'刂', 18, 0},  {U'犭', 94, 0},
    {U'礻', 113, 0},  {U'衤', 145, 0}, {U'灬', 86, 0},   {U'⺮', 118, 0}, {U'月', 130, 0},
    {U'冫', 15, 0},   {U'彳', 60, 0},  {U'攵', 66, 0},   {U'王', 96, 0},  {U'罒', 122, 0},
    {U'牜', 93, 0},   {U'耂', 125, 0}, {U'丷', 12, 0},   {U'爫', 87, 0},  {U'覀', 146, 0},
    {U'⺶', 123, 0},
};

// Moves the ink of a cell sideways until it keeps one blank pixel from the
// left (edge -1) or the right (edge 1) edge of the cell.
void move_to_edge(Cell& cell, int edge) {
    int x0 = cell.size, x1 = -1;
    for (int y = 0; y < cell.size; ++y)
        for (int x = 0; x < cell.size; ++x)
            if (cell.px[size_t(y * cell.size + x)]) x0 = std::min(x0, x), x1 = std::max(x1, x);
    if (x1 < 0 || edge == 0) return;
    const int dx = edge < 0 ? 1 - x0 : cell.size - 2 - x1;
    Cell moved(cell.size);
    for (int y = 0; y < cell.size; ++y)
        for (int x = x0; x <= x1; ++x)
            if (x + dx >= 0 && x + dx < cell.size) moved.px[size_t(y * cell.size + x + dx)] = cell.px[size_t(y * cell.size + x)];
    cell = moved;
}

// The chart's second screen, after a full first one: the side forms, then
// every simplified form in use (those on the first screen too), so that the
// forms a learner looks for stand together. Each carries its Kangxi
// radical's number and finds what that radical finds. A form the face does
// not draw is left out with a note.
void add_second_screen(const Face& face, const Sources& src, std::vector<RadicalChartEntry>& chart,
                       BuildReport& report) {
    if (chart.size() != kChartCells) {
        report.notes.push_back("the chart's first screen is not full: no second screen");
        return;
    }
    std::vector<SideForm> forms(std::begin(kSideForms), std::end(kSideForms));
    for (const auto& [r, n] : simplified_forms_by_use(src))
        forms.push_back({src.simplified_radicals.at(r), int16_t(r), 0});
    std::string added;
    for (const SideForm& f : forms) {
        char form[24];
        std::snprintf(form, sizeof form, " U+%04X (%d)", unsigned(f.cp), f.radical);
        Cell cell(24);
        if (!render(face, f.cp, cell) || cell.empty()) {
            report.notes.push_back(std::string("chart form") + form + " has no glyph");
            continue;
        }
        move_to_edge(cell, f.edge);
        RadicalChartEntry e{};
        e.chart_radical = f.radical;
        cell.pack(e.chart_bitmap);
        chart.push_back(e);
        added += form;
    }
    report.notes.push_back("side and simplified forms on the chart's second screen:" + added);
}

}  // namespace

bool build_fonts(const FontPaths& fonts, const Sources& src, std::vector<uint8_t>& f24, std::vector<uint8_t>& f16,
                 std::vector<RadicalChartEntry>& chart, BuildReport& report, std::string& err) {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib)) {
        err = "cannot start FreeType";
        return false;
    }
    Face outline, bitmap;
    bool ok = open_face(lib, fonts.font24, "AR PL UMing CN", 24, outline, err) &&
              open_face(lib, fonts.font16, "WenQuanYi Bitmap Song", 16, bitmap, err);
    if (ok) {
        std::string missing24, missing16;
        fill_font(f24, 24, 0xA9, {&outline}, missing24);
        // The outline face stands in for the few codes the bitmap face lacks.
        fill_font(f16, 16, 0xA7, {&bitmap, &outline}, missing16);
        report.notes.push_back("24-dot codes without a glyph:" + missing24);
        report.notes.push_back("16-dot codes without a glyph:" + missing16);
        chart.clear();
        for (int r = 1; r <= 214; ++r) {
            RadicalChartEntry e{};
            e.chart_radical = int16_t(r);
            auto it = src.radicals.find(r);
            Cell cell(24);
            if (it == src.radicals.end() || !render(outline, it->second, cell))
                report.notes.push_back("radical " + std::to_string(r) + " has no glyph");
            cell.pack(e.chart_bitmap);
            chart.push_back(e);
        }
        add_simplified_radicals(outline, src, chart, report);
        add_second_screen(outline, src, chart, report);
        report.chart_records = int(chart.size());
    }
    if (outline.face) FT_Done_Face(outline.face);
    if (bitmap.face) FT_Done_Face(bitmap.face);
    FT_Done_FreeType(lib);
    return ok;
}
