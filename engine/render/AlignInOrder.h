// Order-keeping alignment of two sequences, as frames compare their display lists.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace petal {

// Aligns two sequences of n and m items in order: their common start and end, then the longest
// common subsequence of the rest (`same(i, j)`: item i of the first equals item j of the second).
// Marks in keptA and keptB what it keeps (the k-th kept of one goes with the k-th kept of the
// other). False, the rest left unmarked, when the rest's table would pass maxCells cells (or a
// side of it 65,535 items); `table` is scratch space.
template <class Same>
bool alignInOrder(size_t n, size_t m, Same&& same, size_t maxCells, std::vector<uint16_t>& table,
                  std::vector<bool>& keptA, std::vector<bool>& keptB) {
    keptA.assign(n, false);
    keptB.assign(m, false);
    size_t p = 0;
    for (; p < n && p < m && same(p, p); ++p) keptA[p] = keptB[p] = true;
    size_t s = 0;
    for (; s < n - p && s < m - p && same(n - 1 - s, m - 1 - s); ++s) keptA[n - 1 - s] = keptB[m - 1 - s] = true;
    const size_t na = n - p - s, nb = m - p - s;
    if (na == 0 || nb == 0) return true;
    if (na * nb > maxCells || std::min(na, nb) >= 65535) return false;
    // table[i][j]: the length of the longest common subsequence of the rests from i and j on.
    const size_t cols = nb + 1;
    table.assign((na + 1) * cols, 0);
    for (size_t i = na; i-- > 0;)
        for (size_t j = nb; j-- > 0;)
            table[i * cols + j] = same(p + i, p + j) ? uint16_t(table[(i + 1) * cols + j + 1] + 1)
                                                     : std::max(table[(i + 1) * cols + j], table[i * cols + j + 1]);
    for (size_t i = 0, j = 0; i < na && j < nb;) {
        if (same(p + i, p + j)) {
            keptA[p + i] = keptB[p + j] = true;
            ++i, ++j;
        } else if (table[(i + 1) * cols + j] >= table[i * cols + j + 1]) {
            ++i;
        } else {
            ++j;
        }
    }
    return true;
}

}  // namespace petal
