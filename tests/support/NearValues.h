#pragma once

// GLM vectors and matrices compared component by component within a tolerance; what names the value in a failure.

#include <string>

#include <glm/glm.hpp>
#include <gtest/gtest.h>

inline void expectVec3Near(const glm::vec3& actual, const glm::vec3& expected, float tolerance = 1e-4f,
                           const std::string& what = "")
{
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what << " x";
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what << " y";
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what << " z";
}

inline void expectMat4Near(const glm::mat4& actual, const glm::mat4& expected, float tolerance = 1e-4f,
                           const std::string& what = "")
{
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            EXPECT_NEAR(actual[c][r], expected[c][r], tolerance) << what << " column " << c << " row " << r;
}
