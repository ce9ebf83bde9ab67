#pragma once
// Dense rectangular grids for terrain windows: rows first, then columns (then layers), stored row by row.
// On a terrain, rows run along z and columns along x.
#include <algorithm>
#include <cstddef>
#include <vector>

namespace eng {

template <class T>
struct Grid2 {
  int rows = 0;
  int columns = 0;
  std::vector<T> values;  // values[row * columns + column]

  Grid2() = default;
  Grid2(int rows_, int columns_, T fill = T{})
      : rows(std::max(rows_, 0)), columns(std::max(columns_, 0)),
        values(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns), fill) {}

  bool empty() const { return values.empty(); }
  std::size_t index(int row, int column) const {
    return static_cast<std::size_t>(row) * static_cast<std::size_t>(columns) + static_cast<std::size_t>(column);
  }
  typename std::vector<T>::reference at(int row, int column) { return values[index(row, column)]; }
  typename std::vector<T>::const_reference at(int row, int column) const { return values[index(row, column)]; }

  bool operator==(const Grid2&) const = default;
};

template <class T>
struct Grid3 {
  int rows = 0;
  int columns = 0;
  int layers = 0;
  std::vector<T> values;  // values[(row * columns + column) * layers + layer]

  Grid3() = default;
  Grid3(int rows_, int columns_, int layers_, T fill = T{})
      : rows(std::max(rows_, 0)), columns(std::max(columns_, 0)), layers(std::max(layers_, 0)),
        values(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns) *
                   static_cast<std::size_t>(layers),
               fill) {}

  bool empty() const { return values.empty(); }
  std::size_t index(int row, int column, int layer) const {
    return (static_cast<std::size_t>(row) * static_cast<std::size_t>(columns) + static_cast<std::size_t>(column)) *
               static_cast<std::size_t>(layers) +
           static_cast<std::size_t>(layer);
  }
  T& at(int row, int column, int layer) { return values[index(row, column, layer)]; }
  const T& at(int row, int column, int layer) const { return values[index(row, column, layer)]; }

  bool operator==(const Grid3&) const = default;
};

using HeightGrid = Grid2<float>;  // normalised heights, 0..1 of the terrain's height range
using DetailGrid = Grid2<int>;    // detail instance counts per cell
using HoleGrid = Grid2<bool>;     // true = solid ground, false = hole
using SplatGrid = Grid3<float>;   // splat weights [row, column, layer]

}  // namespace eng
