#include "puzzle_text.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <string_view>

#include "console/standard_streams.hpp"

namespace {

constexpr std::string_view puzzle_header = "\n      ID ";
constexpr std::string_view empty_row_line = " |_|_|_|_|_|_|_|_|_|\n";
constexpr std::string_view glyphs = "_123456789";
constexpr std::string_view id_list_header = "\n Existujici ID: ";
constexpr std::string_view id_separator = "; ";
constexpr std::string_view id_list_end = "\n\n ";

// IDs are dates, DDMMYY: never negative, so they are written without a sign.
static_assert(std::ranges::all_of(puzzle_catalogue,
                                  [](const puzzle& entry) { return entry.id > 0; }),
              "an ID is a date, DDMMYY, never 0 or negative");
constexpr std::size_t max_id_length = std::numeric_limits<std::int32_t>::digits10 + 1;

// The whole text of a puzzle, made when compiling, in room enough for any ID. Each character is
// placed with at(), so a text that outgrew the room fails the build.
struct puzzle_text {
    std::array<char,
               puzzle_header.size() + max_id_length + 1 + grid_size * empty_row_line.size() + 1>
        chars{};
    std::size_t length = 0;

    consteval void append(char c) { chars.at(length++) = c; }

    consteval void append(std::string_view text) {
        for (const char c : text) {
            append(c);
        }
    }

    // The ID in decimal, without leading zeros.
    consteval void append(std::int32_t id) {
        if (id >= 10) {
            append(id / 10);
        }
        append(static_cast<char>('0' + id % 10));
    }
};

consteval puzzle_text make_text(const puzzle& entry) {
    puzzle_text text;
    text.append(puzzle_header);
    text.append(entry.id);
    text.append('\n');
    for (std::size_t row = 0; row < grid_size; ++row) {
        const std::size_t line_start = text.length;
        text.append(empty_row_line);
        for (std::size_t column = 0; column < grid_size; ++column) {
            text.chars.at(line_start + 2 + 2 * column) =
                glyphs[entry.cells[row * grid_size + column]];
        }
    }
    text.append('\n');
    return text;
}

// Each catalogue puzzle's text, in catalogue order: answering an ID costs a single copy, which
// keeps a long piped session as fast as passing its output through a pipe.
consteval std::array<puzzle_text, puzzle_catalogue.size()> make_texts() {
    std::array<puzzle_text, puzzle_catalogue.size()> texts;
    std::ranges::transform(puzzle_catalogue, texts.begin(), make_text);
    return texts;
}
constexpr auto puzzle_texts = make_texts();

}  // namespace

void write_puzzle(const puzzle& entry) {
    const puzzle_text& text =
        puzzle_texts[static_cast<std::size_t>(&entry - puzzle_catalogue.data())];
    write_output({text.chars.data(), text.length});
}

void write_id_list(std::span<const puzzle> catalogue) {
    write_output(id_list_header);
    std::string_view separator;
    for (const puzzle& entry : catalogue) {
        std::array<char, max_id_length> digits;
        const char* const end =
            std::to_chars(digits.data(), digits.data() + digits.size(), entry.id).ptr;
        write_output(separator);
        write_output({digits.data(), end});
        separator = id_separator;
    }
    write_output(id_list_end);
}
