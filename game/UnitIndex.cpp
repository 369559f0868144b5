#include "game/UnitIndex.h"

#include <algorithm>
#include <cmath>

#include "game/unit.h"

namespace {

// Points per leaf: a few more distances measured instead of deeper trees.
constexpr int kLeafSize = 8;

bool finite(glm::vec3 p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

}  // namespace

void UnitIndex::build(const std::vector<unit*>& units)
{
    for (int i = 0; i < teamsInUse; ++i) {
        teams[i].points.clear();
        teams[i].nodes.clear();
        teams[i].strays.clear();
    }
    teamsInUse = 0;

    for (size_t i = 0; i < units.size(); ++i) {
        unit* u = units[i];
        Team* team = nullptr;
        for (int t = 0; t < teamsInUse; ++t) {
            if (teams[t].team == u->team) {
                team = &teams[t];
                break;
            }
        }
        if (team == nullptr) {
            if (teamsInUse == static_cast<int>(teams.size()))
                teams.emplace_back();
            team = &teams[teamsInUse++];
            team->team = u->team;
        }
        Point point;
        point.position = u->position();
        point.listIndex = static_cast<int>(i);
        point.who = u;
        if (finite(point.position))
            team->points.push_back(point);
        else
            team->strays.push_back(point);
    }

    for (int t = 0; t < teamsInUse; ++t) {
        Team& team = teams[t];
        if (!team.points.empty())
            buildNode(team, 0, static_cast<int>(team.points.size()));
    }
}

int UnitIndex::buildNode(Team& team, int begin, int end)
{
    Node node;
    node.begin = begin;
    node.end = end;
    node.minX = node.maxX = team.points[begin].position.x;
    node.minZ = node.maxZ = team.points[begin].position.z;
    for (int i = begin + 1; i < end; ++i) {
        const glm::vec3& p = team.points[i].position;
        node.minX = std::min(node.minX, p.x);
        node.maxX = std::max(node.maxX, p.x);
        node.minZ = std::min(node.minZ, p.z);
        node.maxZ = std::max(node.maxZ, p.z);
    }
    const int index = static_cast<int>(team.nodes.size());
    team.nodes.push_back(node);
    if (end - begin <= kLeafSize)
        return index;

    // Split the wider side at its median; the halves need no order among equal coordinates.
    const bool alongX = node.maxX - node.minX >= node.maxZ - node.minZ;
    const int middle = begin + (end - begin) / 2;
    std::nth_element(team.points.begin() + begin, team.points.begin() + middle, team.points.begin() + end,
                     [alongX](const Point& a, const Point& b) {
                         return alongX ? a.position.x < b.position.x : a.position.z < b.position.z;
                     });
    const int left = buildNode(team, begin, middle);
    const int right = buildNode(team, middle, end);
    team.nodes[index].left = left;
    team.nodes[index].right = right;
    return index;
}

void UnitIndex::consider(const Point& point, glm::vec3 from, const unit* except, Best& best)
{
    if (point.who == except)
        return;
    // The very expression of the whole-list scan, so that equal positions give equal distances to the last bit.
    const float d = glm::length(point.position - from);
    if (d < best.distance || (d == best.distance && best.listIndex >= 0 && point.listIndex < best.listIndex)) {
        best.distance = d;
        best.listIndex = point.listIndex;
        best.who = point.who;
    }
}

float UnitIndex::groundGap(const Node& node, glm::vec3 from)
{
    // Rounded like the distances themselves: every rounding step is monotonic, so the gap never exceeds the measured
    // distance of a point inside the box.
    const float dx = std::max(std::max(node.minX - from.x, from.x - node.maxX), 0.0f);
    const float dz = std::max(std::max(node.minZ - from.z, from.z - node.maxZ), 0.0f);
    return std::sqrt(dx * dx + dz * dz);
}

void UnitIndex::search(const Team& team, int nodeIndex, float gap, glm::vec3 from, const unit* except, Best& best)
{
    // A box strictly farther than the best cannot hold a nearer point, nor an equally near one.
    if (gap > best.distance)
        return;
    const Node& node = team.nodes[static_cast<size_t>(nodeIndex)];
    if (node.left < 0) {
        for (int i = node.begin; i < node.end; ++i)
            consider(team.points[static_cast<size_t>(i)], from, except, best);
        return;
    }
    const float leftGap = groundGap(team.nodes[static_cast<size_t>(node.left)], from);
    const float rightGap = groundGap(team.nodes[static_cast<size_t>(node.right)], from);
    // The nearer box first, so that the farther one is usually pruned.
    if (leftGap <= rightGap) {
        search(team, node.left, leftGap, from, except, best);
        search(team, node.right, rightGap, from, except, best);
    } else {
        search(team, node.right, rightGap, from, except, best);
        search(team, node.left, leftGap, from, except, best);
    }
}

void UnitIndex::searchTeam(const Team& team, glm::vec3 from, const unit* except, Best& best)
{
    for (const Point& stray : team.strays)
        consider(stray, from, except, best);
    if (!team.nodes.empty())
        search(team, 0, groundGap(team.nodes.front(), from), from, except, best);
}

bool UnitIndex::shortlist(const unit& self, std::vector<unit*>& candidates) const
{
    candidates.clear();
    const glm::vec3 from = self.position();
    if (!finite(from))
        return false;

    Best best;
    best.distance = unit::noTargetDistance;
    if (!self.choosesFriends()) {
        for (int t = 0; t < teamsInUse; ++t) {
            if (teams[t].team != self.team)
                searchTeam(teams[t], from, nullptr, best);
        }
        if (best.who != nullptr)
            candidates.push_back(best.who);
        return true;
    }

    for (int t = 0; t < teamsInUse; ++t) {
        if (teams[t].team == self.team)
            searchTeam(teams[t], from, &self, best);
    }
    // The nearest other friend overrides the wounded-friend pass entirely; without one, that pass decides.
    if (best.who == nullptr)
        return false;
    candidates.push_back(best.who);
    return true;
}
