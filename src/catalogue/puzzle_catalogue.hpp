#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>

inline constexpr std::size_t grid_size = 9;
inline constexpr std::size_t box_size = 3;
inline constexpr std::size_t cell_count = grid_size * grid_size;

// One puzzle of the database. Its ID is a date, DDMMYY: one puzzle a day.
struct puzzle {
    std::int32_t id;
    // Row by row from the top, each row from left to right; 0 is an empty cell.
    std::array<std::uint8_t, cell_count> cells;
};

// Never defined, and no constant expression: a table that breaks a rule calls it while it is
// compiled, which fails the build there, the rule in the message.
void catalogue_rule_broken(const char* rule);

// Whether a digit stands twice among the nine cells that cell(0) to cell(8) give.
consteval bool repeats_a_digit(auto cell) {
    std::array<bool, grid_size + 1> seen{};
    for (std::size_t index = 0; index < grid_size; ++index) {
        const std::uint8_t digit = cell(index);
        if (digit != 0 && std::exchange(seen[digit], true)) {
            return true;
        }
    }
    return false;
}

// Builds a puzzle from its nine rows written as digits, so that the table below reads like the
// grids themselves, and holds it to the rules of the grid.
consteval puzzle make_puzzle(std::int32_t id, std::array<std::string_view, grid_size> rows) {
    puzzle result{id, {}};
    auto& cells = result.cells;
    for (std::size_t row = 0; row < grid_size; ++row) {
        if (rows[row].size() != grid_size) {
            catalogue_rule_broken("a row is nine digits");
        }
        for (std::size_t column = 0; column < grid_size; ++column) {
            const char digit = rows[row][column];
            if (digit < '0' || digit > '9') {
                catalogue_rule_broken("a cell is a digit, 0 where it is empty");
            }
            cells[row * grid_size + column] = static_cast<std::uint8_t>(digit - '0');
        }
    }
    for (std::size_t unit = 0; unit < grid_size; ++unit) {
        if (repeats_a_digit([&](std::size_t i) { return cells[unit * grid_size + i]; })) {
            catalogue_rule_broken("no digit stands twice in a row");
        }
        if (repeats_a_digit([&](std::size_t i) { return cells[i * grid_size + unit]; })) {
            catalogue_rule_broken("no digit stands twice in a column");
        }
        // Boxes are numbered row by row, cells within a box too.
        const std::size_t top = unit / box_size * box_size;
        const std::size_t left = unit % box_size * box_size;
        if (repeats_a_digit([&](std::size_t i) {
                return cells[(top + i / box_size) * grid_size + left + i % box_size];
            })) {
            catalogue_rule_broken("no digit stands twice in a 3x3 box");
        }
    }
    return result;
}

// Every puzzle of the database, ascending by ID; the ID list follows this order too.
inline constexpr std::array puzzle_catalogue{
    make_puzzle(130206, {"800000000", "040200918", "000348000", "009002070", "680050003",
                         "005006020", "010900630", "508000000", "000000000"}),
    make_puzzle(140206, {"050200018", "000000500", "020030090", "803070400", "000000700",
                         "004061200", "002450006", "080300007", "000000800"}),
    make_puzzle(150206, {"000000000", "000036000", "018400000", "009060801", "840301670",
                         "007050009", "000000283", "354200090", "000000000"}),
    make_puzzle(160206, {"360401000", "000000010", "001085007", "048000601", "030000000",
                         "106040002", "080000000", "000504760", "005230004"}),
    make_puzzle(170206, {"070802051", "050006087", "080004000", "010008000", "690400000",
                         "005010078", "000080029", "030001000", "900200000"}),
};
// Each ID is greater than the one before it: no ID names two puzzles, and the ID list is in order.
static_assert(std::ranges::adjacent_find(puzzle_catalogue, std::ranges::greater_equal{},
                                         &puzzle::id) == puzzle_catalogue.end(),
              "IDs are strictly ascending: no ID stands twice or out of order");

// The catalogue entry with exactly this ID, or nullptr when there is none.
const puzzle* find_puzzle(std::int32_t id);
