#pragma once

#include <vector>

#include <glm/glm.hpp>

class unit;

// The units of one frame filed by position, one tree per team, so that target selection need not measure every unit
// against every other. It finds the very unit a scan of the whole list would choose: the same distances, computed the
// same way, and of equally near units the earliest in the list. Positions must not change between build and the last
// question; hit points and dead flags may.
class UnitIndex {
public:
    // Files every unit of the list; earlier contents are dropped.
    void build(const std::vector<unit*>& units);

    // The units a whole-list selectTarget of self could end on: its nearest enemy (a cleric: nearest other friend), or
    // none when there is no candidate nearer than the no-target distance. selectTarget with this shortlist then gives
    // exactly the whole-list result. False, with the shortlist empty, when only the whole list can tell: a cleric with no
    // friend in reach (its choice then rests on wounded friends) or a position that is not finite.
    bool shortlist(const unit& self, std::vector<unit*>& candidates) const;

private:
    // One filed unit: its position as its drawable holds it and its place in the list.
    struct Point {
        glm::vec3 position = glm::vec3(0.0f);
        int listIndex = 0;
        unit* who = nullptr;
    };

    // A box of points in the ground plane; a leaf when left is -1.
    struct Node {
        float minX = 0.0f;
        float maxX = 0.0f;
        float minZ = 0.0f;
        float maxZ = 0.0f;
        int begin = 0;
        int end = 0;
        int left = -1;
        int right = -1;
    };

    struct Team {
        int team = 0;
        std::vector<Point> points;
        std::vector<Node> nodes;
        // Units whose position is not finite; they cannot be placed in a box and are measured on every question.
        std::vector<Point> strays;
    };

    // The best candidate so far: smallest distance, then smallest list index.
    struct Best {
        float distance = 0.0f;
        int listIndex = -1;
        unit* who = nullptr;
    };

    int buildNode(Team& team, int begin, int end);
    static void consider(const Point& point, glm::vec3 from, const unit* except, Best& best);
    static float groundGap(const Node& node, glm::vec3 from);
    static void search(const Team& team, int node, float gap, glm::vec3 from, const unit* except, Best& best);
    static void searchTeam(const Team& team, glm::vec3 from, const unit* except, Best& best);

    std::vector<Team> teams;
    int teamsInUse = 0;
};
