#include "game/UnitGrid.h"

#include <algorithm>
#include <cmath>

#include "game/unit.h"

namespace {

// Two radii and a margin that swallows the rounding of positions, cell numbers and distances many times over.
constexpr double kCellsPerOrdinaryRadius = 2.02;
constexpr double kReachMargin = 1.01;
// The share of units whose radius is ordinary at least; the rest may be large.
constexpr double kOrdinaryShare = 0.95;
// More cells than this along a side only cost memory; wider cells stay correct.
constexpr int kMaxCellsPerSide = 512;

}  // namespace

void UnitGrid::build(const std::vector<unit*>& units)
{
    for (std::vector<int>& cell : cells)
        cell.clear();
    filedCell.assign(units.size(), -1);
    largeUnits.clear();
    radii.clear();
    ready = false;

    double minX = 0.0;
    double maxX = 0.0;
    double minZ = 0.0;
    double maxZ = 0.0;
    bool anyPlaced = false;
    for (unit* u : units) {
        if (!std::isfinite(u->radius))
            return;
        radii.push_back(u->radius);
        const glm::vec3 p = u->position();
        if (!std::isfinite(p.x) || !std::isfinite(p.z))
            continue;
        if (!anyPlaced) {
            minX = maxX = p.x;
            minZ = maxZ = p.z;
            anyPlaced = true;
        }
        minX = std::min(minX, static_cast<double>(p.x));
        maxX = std::max(maxX, static_cast<double>(p.x));
        minZ = std::min(minZ, static_cast<double>(p.z));
        maxZ = std::max(maxZ, static_cast<double>(p.z));
    }
    if (radii.empty())
        return;
    const size_t ordinaryRank =
        std::min(radii.size() - 1, static_cast<size_t>(kOrdinaryShare * static_cast<double>(radii.size())));
    std::nth_element(radii.begin(), radii.begin() + static_cast<std::ptrdiff_t>(ordinaryRank), radii.end());
    ordinaryRadius = radii[ordinaryRank];
    if (!(ordinaryRadius > 0.0))
        return;

    const double widest = std::max(maxX - minX, maxZ - minZ);
    cellSize = std::max(ordinaryRadius * kCellsPerOrdinaryRadius, widest / (kMaxCellsPerSide - 2));
    originX = minX - cellSize;
    originZ = minZ - cellSize;
    columns = static_cast<int>(std::min<double>((maxX - minX) / cellSize + 3.0, kMaxCellsPerSide));
    rows = static_cast<int>(std::min<double>((maxZ - minZ) / cellSize + 3.0, kMaxCellsPerSide));
    const size_t cellCount = static_cast<size_t>(columns) * static_cast<size_t>(rows);
    if (cells.size() < cellCount)
        cells.resize(cellCount);
    ready = true;

    for (size_t i = 0; i < units.size(); ++i) {
        if (units[i]->radius > ordinaryRadius) {
            largeUnits.push_back(static_cast<int>(i));
            continue;
        }
        const int cell = cellOf(units[i]->position());
        cells[static_cast<size_t>(cell)].push_back(static_cast<int>(i));
        filedCell[i] = cell;
    }
}

bool UnitGrid::usable() const
{
    return ready;
}

int UnitGrid::coordinate(float value, double origin, int count) const
{
    const double t = (static_cast<double>(value) - origin) / cellSize;
    // Clamping keeps neighbours neighbours; a position that is no number has no neighbours and may go anywhere.
    if (!(t >= 0.0))
        return 0;
    if (t >= static_cast<double>(count - 1))
        return count - 1;
    return static_cast<int>(t);
}

int UnitGrid::cellOf(glm::vec3 p) const
{
    return coordinate(p.z, originZ, rows) * columns + coordinate(p.x, originX, columns);
}

void UnitGrid::around(glm::vec3 p, float radius, std::vector<int>& indices) const
{
    indices.assign(largeUnits.begin(), largeUnits.end());
    // Cells far enough out that an ordinary unit beyond them stands clear of the reach, rounding included.
    const double reach = (ordinaryRadius + std::max(static_cast<double>(radius), 0.0)) * kReachMargin;
    const int ring = std::max(1, static_cast<int>(std::ceil(reach / cellSize)));
    const int column = coordinate(p.x, originX, columns);
    const int row = coordinate(p.z, originZ, rows);
    for (int r = std::max(row - ring, 0); r <= std::min(row + ring, rows - 1); ++r) {
        for (int c = std::max(column - ring, 0); c <= std::min(column + ring, columns - 1); ++c) {
            const std::vector<int>& cell = cells[static_cast<size_t>(r) * columns + c];
            indices.insert(indices.end(), cell.begin(), cell.end());
        }
    }
    // The whole-list sums add neighbours in list order.
    std::sort(indices.begin(), indices.end());
}

void UnitGrid::moved(int index, glm::vec3 p)
{
    const int from = filedCell[static_cast<size_t>(index)];
    if (from < 0)
        return;
    const int to = cellOf(p);
    if (from == to)
        return;
    std::vector<int>& old = cells[static_cast<size_t>(from)];
    for (size_t i = 0; i < old.size(); ++i) {
        if (old[i] == index) {
            old[i] = old.back();
            old.pop_back();
            break;
        }
    }
    cells[static_cast<size_t>(to)].push_back(index);
    filedCell[static_cast<size_t>(index)] = to;
}
