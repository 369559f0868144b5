#pragma once

#include <vector>

#include <glm/glm.hpp>

class unit;

// The units of one frame filed by ground cell, for the questions that only concern near neighbours: which units may
// push a unit (crowding) and which a projectile may hit. Cells are a little wider than two ordinary radii, so any
// ordinary unit close enough to push another, or to be hit by a projectile within its radius, lies in the same or a
// neighbouring cell; everything else would add nothing to the whole-list sums. The few units far larger than the rest
// (the ancients) are kept apart and handed out with every answer, and their own questions look as far as their radius
// reaches. Positions beyond the filed area fall into its border cells, which keeps all this true.
class UnitGrid {
public:
    // Files every unit of the list; earlier contents are dropped.
    void build(const std::vector<unit*>& units);
    // False when the radii give no sound cell size (a radius not finite, or none above 0): ask the whole list then.
    bool usable() const;
    // In ascending order, the list indices of every unit that could be within reach of a body of the given radius
    // at p (crowding: reach is both radii), together with every large unit.
    void around(glm::vec3 p, float radius, std::vector<int>& indices) const;
    // Refiles the unit at list index after it moved to p.
    void moved(int index, glm::vec3 p);

private:
    int cellOf(glm::vec3 p) const;
    int coordinate(float value, double origin, int count) const;

    bool ready = false;
    // Radii above this are large; cells are sized for two radii up to it.
    double ordinaryRadius = 0.0;
    double cellSize = 1.0;
    double originX = 0.0;
    double originZ = 0.0;
    int columns = 0;
    int rows = 0;
    std::vector<std::vector<int>> cells;
    // The cell each unit is filed in, by list index; -1 for a large unit.
    std::vector<int> filedCell;
    std::vector<int> largeUnits;
    std::vector<float> radii;
};
