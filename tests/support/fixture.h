// SPDX-License-Identifier: GPL-2.0-or-later
// Small fixture dictionaries for tests, written into a fresh temporary
// directory that becomes the current directory for the test's lifetime.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "data/records.h"

// A temporary directory, made current on construction; the previous current
// directory is restored and the directory removed on destruction.
class FixtureDir {
public:
    FixtureDir();
    ~FixtureDir();
    FixtureDir(const FixtureDir&) = delete;
    FixtureDir& operator=(const FixtureDir&) = delete;
    const std::string& path() const { return path_; }
private:
    std::string path_, previous_;
};

// Bytes written as hexadecimal pairs, spaces ignored: "04 00 60 00".
std::string hex(const char* text);

std::string read_file(const std::string& name);   // whole file; "" when missing
void write_file(const std::string& name, const std::string& bytes);
bool file_exists(const std::string& name);

// The seven files of a dictionary: the database, the compound words and the
// five indexes.
extern const char* const kDictionaryFiles[7];
using Files = std::map<std::string, std::string>;
// Each of kDictionaryFiles in the current directory and its bytes.
Files dictionary_snapshot();

// Copies the data files of the bundled dictionary (TL_SOURCE_DIR/dict) into
// the current directory and builds their indexes with tlredex, its output
// swallowed; a failed rebuild fails the test. False, copying nothing, when
// dict/tarnelo3.dat is not built yet.
bool copy_bundled_dictionary();

// Makes name a file of the kind given: "fifo" a FIFO, "dir" a directory, any
// other kind a symbolic link to device.
void make_special(const char* name, const std::string& kind, const char* device);

// A record; gb is the code as 0xB0A1 (0 = no code).
CharacterRecord make_record(int16_t rad, int16_t strokes, const char* pinyin, const char* means,
                            const char* tone, const char* sequence, uint16_t gb);
void write_database(const std::vector<CharacterRecord>& records);  // tarnelo3.dat
// The four index files from tarnelo3.dat, in database order (independent of tlredex).
void write_indexes();
// tarnelo3.rad with n radicals numbered 1..n; radical r's bitmap is a frame
// with r's number in binary along its top row, so every bitmap differs.
void write_chart(int n);
// tarnelo.f24 and tarnelo.f16 of the full layout; every glyph is a one-pixel
// frame of ink around its cell plus, in the middle row, the code's second byte
// in binary, so neighbouring glyphs differ.
void write_fonts();
// A compound-word line; text is copied into combotext (up to 39 bytes, the
// rest blanks, byte 39 = 0). Bytes 0xA1-0xFE in text are GB code bytes.
ComboRecord make_combo(int32_t owner, const std::string& text);
// tlcombos.dat and tlcombos.dex, the index in file order.
void write_combos(const std::vector<ComboRecord>& lines);

// The standard scenario fixture: the records of kStandardRecords, a chart of
// 214 radicals, fonts, indexes and a few compound words.
struct StandardChar { uint16_t gb; int16_t rad, strokes; const char *pinyin, *means, *tone, *seq; };
extern const std::vector<StandardChar> kStandardRecords;
void write_standard_fixture();
// RecordOffset of the first standard record with this GB code (-1 if none).
RecordOffset standard_offset(uint16_t gb);
